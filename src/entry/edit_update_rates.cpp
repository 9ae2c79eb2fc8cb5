/*
 * Lays out a Close button over a status bar and sets the window caption. Clicking the button
 * rejects the dialog through QDialog::reject with no other work, and the widgets, parented to the
 * dialog, are deleted along with it.
 */
#include "entry/edit_update_rates.h"

#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace ledgrix::entry {

TeditUpdateRates::TeditUpdateRates(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("editUpdateRates"));
    setWindowTitle(QStringLiteral("Edit Updated Rates"));
    auto* layout = new QVBoxLayout(this);
    auto* closeBtn = new QPushButton(QStringLiteral("&Close"), this);
    closeBtn->setObjectName(QStringLiteral("closeBtn"));
    connect(closeBtn, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(closeBtn);
    EditUpdateRatesStatusBar = new QStatusBar(this);
    EditUpdateRatesStatusBar->setObjectName(QStringLiteral("EditUpdateRatesStatusBar"));
    layout->addWidget(EditUpdateRatesStatusBar);
}

TeditUpdateRates::~TeditUpdateRates() = default;

}  // namespace ledgrix::entry
