/*
 * Sets up the dialog entirely in its constructor, placing a Close button above a status bar that
 * the layout positions like any other widget.
 */
#include "entry/edit_rates.h"

#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace ledgrix::entry {

TEditRates::TEditRates(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("EditRates"));
    setWindowTitle(QStringLiteral("Tax Rate Edit"));
    auto* layout = new QVBoxLayout(this);
    auto* closeBtn = new QPushButton(QStringLiteral("&Close"), this);
    closeBtn->setObjectName(QStringLiteral("closeBtn"));
    // The button ends the dialog with the Rejected result, exactly as Escape does.
    connect(closeBtn, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(closeBtn);
    EditRatesStatusBar = new QStatusBar(this);
    EditRatesStatusBar->setObjectName(QStringLiteral("EditRatesStatusBar"));
    layout->addWidget(EditRatesStatusBar);
}

TEditRates::~TEditRates() = default;

}  // namespace ledgrix::entry
