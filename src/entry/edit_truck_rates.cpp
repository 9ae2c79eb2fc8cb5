/*
 * Builds a small dialog with a Close button above a status bar. The button is wired to
 * QDialog::reject, so clicking it gives the Rejected result, and the dialog owns the widgets as
 * their Qt parent, which lets the destructor stay defaulted.
 */
#include "entry/edit_truck_rates.h"

#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace ledgrix::entry {

TEditTruckRates::TEditTruckRates(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("EditTruckRates"));
    setWindowTitle(QStringLiteral("Edit Truck Weights and Rates"));
    auto* layout = new QVBoxLayout(this);
    auto* closeBtn = new QPushButton(QStringLiteral("&Close"), this);
    closeBtn->setObjectName(QStringLiteral("closeBtn"));
    connect(closeBtn, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(closeBtn);
    EditTruckRatesStatusBar = new QStatusBar(this);
    EditTruckRatesStatusBar->setObjectName(QStringLiteral("EditTruckRatesStatusBar"));
    layout->addWidget(EditTruckRatesStatusBar);
}

TEditTruckRates::~TEditTruckRates() = default;

}  // namespace ledgrix::entry
