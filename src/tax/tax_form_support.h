#pragma once
// Small pieces the tax dialogs share.

#include "data/date_utils.h"
#include "platform/ui/control_helpers.h"
#include "platform/ui/message_service.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QString>
#include <QVBoxLayout>
#include <QWidget>
#include <vector>

namespace ledgrix::tax {

// The hint of a control: its status-bar text and its tool tip.
inline void hint(QWidget* control, const QString& text) { ui::setHint(control, text); }

// Shows the boxes a calculation found, in order. False when the clerk
// answered Cancel to a box that offers it; with `stopAtCancel` the boxes
// after it are then not shown.
inline bool tellAll(const std::vector<ui::MessageBox>& told, bool stopAtCancel = true) {
    bool goOn = true;
    for (const ui::MessageBox& box : told) {
        if (ui::messages().show(box) != ui::Answer::Cancel || box.buttons != ui::Buttons::OkCancel) continue;
        goOn = false;
        if (stopAtCancel) break;
    }
    return goOn;
}

// The layout of a calculation dialog: two columns side by side at the top
// of `root`; the dialog adds what goes under them to `root`.
struct ColumnLayout {
    QVBoxLayout* root = nullptr;
    QVBoxLayout* left = nullptr;
    QVBoxLayout* right = nullptr;
};

inline ColumnLayout columnLayout(QWidget& window) {
    ColumnLayout layout{new QVBoxLayout(&window), new QVBoxLayout, new QVBoxLayout};
    auto* columns = new QHBoxLayout;
    layout.root->addLayout(columns);
    columns->addLayout(layout.left);
    columns->addLayout(layout.right);
    return layout;
}

// The period combos: MonthCombo lists "Jan" to "Dec", QuarterCombo "01" to "04".
inline QComboBox* monthCombo(QWidget* parent) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QStringLiteral("MonthCombo"));
    for (int m = 1; m <= 12; ++m) combo->addItem(data::TdateUtils::MonthAbbreviation(m));
    return combo;
}

inline QComboBox* quarterCombo(QWidget* parent) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QStringLiteral("QuarterCombo"));
    combo->addItems({QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("03"), QStringLiteral("04")});
    return combo;
}

// Counts the dialog's own changes of its controls while alive, so that
// handlers can tell them from the user's.
struct Updating {
    int& depth;
    explicit Updating(int& d) : depth(d) { ++depth; }
    ~Updating() { --depth; }
};

}  // namespace ledgrix::tax
