#include "entry/edit_truck_stop_form.h"

#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace ledgrix::entry {

TEditTruckStopForm::TEditTruckStopForm(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("EditTruckStopForm"));
    setWindowTitle(QStringLiteral("Truck Stop Edit"));
    auto* layout = new QVBoxLayout(this);
    auto* closeBtn = new QPushButton(QStringLiteral("&Close"), this);
    closeBtn->setObjectName(QStringLiteral("closeBtn"));
    connect(closeBtn, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(closeBtn);
    tsStatusBar = new QStatusBar(this);
    tsStatusBar->setObjectName(QStringLiteral("tsStatusBar"));
    layout->addWidget(tsStatusBar);
}

TEditTruckStopForm::~TEditTruckStopForm() = default;

}  // namespace ledgrix::entry
