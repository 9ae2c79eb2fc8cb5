/*
 * Stacks a Close button and a status bar in the constructor; the dialog is their Qt parent, so
 * they are deleted along with it.
 */
#include "entry/edit_item_codes.h"

#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace ledgrix::entry {

TEditItemCodes::TEditItemCodes(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("EditItemCodes"));
    setWindowTitle(QStringLiteral("Trip Code Edit"));
    auto* layout = new QVBoxLayout(this);
    auto* closeBtn = new QPushButton(QStringLiteral("&Close"), this);
    closeBtn->setObjectName(QStringLiteral("closeBtn"));
    // Close uses the same reject() path as Escape, so both ways out give the same dialog result.
    connect(closeBtn, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(closeBtn);
    ItemCodeStatusBar = new QStatusBar(this);
    ItemCodeStatusBar->setObjectName(QStringLiteral("ItemCodeStatusBar"));
    layout->addWidget(ItemCodeStatusBar);
}

TEditItemCodes::~TEditItemCodes() = default;

}  // namespace ledgrix::entry
