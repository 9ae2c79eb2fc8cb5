#pragma once
// Small pieces the tax dialogs share.

#include <QString>
#include <QWidget>

namespace ledgrix::tax {

// The hint of a control: its status-bar text and its tool tip.
inline void hint(QWidget* control, const QString& text) {
    control->setStatusTip(text);
    control->setToolTip(text);
}

// Counts the dialog's own changes of its controls while alive, so that
// handlers can tell them from the user's.
struct Updating {
    int& depth;
    explicit Updating(int& d) : depth(d) { ++depth; }
    ~Updating() { --depth; }
};

}  // namespace ledgrix::tax
