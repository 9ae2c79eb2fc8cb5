#include "tax/ifta_report_setup_form.h"

#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace ledgrix::tax {

TIFTAReportSetupForm::TIFTAReportSetupForm(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("IFTAReportSetupForm"));
    setWindowTitle(QStringLiteral("IFTA Report Setup"));
    auto* layout = new QVBoxLayout(this);
    auto* closeBtn = new QPushButton(QStringLiteral("&Close"), this);
    closeBtn->setObjectName(QStringLiteral("closeBtn"));
    connect(closeBtn, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(closeBtn);
    iftaReportStatusBar = new QStatusBar(this);
    iftaReportStatusBar->setObjectName(QStringLiteral("iftaReportStatusBar"));
    layout->addWidget(iftaReportStatusBar);
}

TIFTAReportSetupForm::~TIFTAReportSetupForm() = default;

}  // namespace ledgrix::tax
