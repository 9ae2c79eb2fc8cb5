#include "reports/trips/list_report_option.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace ledgrix::reports::trips {

TListReportOption::TListReportOption(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("ListReportOption"));
    setWindowTitle(QStringLiteral("List Report Options"));
    auto* layout = new QVBoxLayout(this);
    auto* closeBtn = new QPushButton(QStringLiteral("&Close"), this);
    closeBtn->setObjectName(QStringLiteral("closeBtn"));
    connect(closeBtn, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(closeBtn);
}

TListReportOption::~TListReportOption() = default;

}  // namespace ledgrix::reports::trips
