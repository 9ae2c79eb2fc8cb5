#pragma once
// What the Mileage page's scheme files share: the data module, the route
// grid's date column and the small control builders.

#include "data/data_module.h"
#include "platform/ui/control_helpers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableWidgetItem>

namespace ledgrix::entry::mileage_page {

inline data::TzynDataModule& module() { return data::zynDataModule(); }

inline constexpr int RouteDateColumn = 2;

inline QLabel* label(QWidget* parent, const char* name, const QString& text = QString()) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

inline QPushButton* infoButton(QWidget* parent, QHBoxLayout* row, const char* name) {
    QPushButton* b = ui::plainButton(parent, row, QString::fromLatin1(name), QStringLiteral("?"));
    b->setToolTip(QStringLiteral("Click to see information about selected trip"));
    return b;
}

inline QTableWidgetItem* textItem(const QString& text, bool editable) {
    auto* item = new QTableWidgetItem(text);
    if (!editable)
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

}  // namespace ledgrix::entry::mileage_page
