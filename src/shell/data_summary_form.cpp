#include "shell/data_summary_form.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace ledgrix::shell {

TdataSummaryForm::TdataSummaryForm(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("dataSummaryForm"));
    setWindowTitle(QStringLiteral("Data Summary"));
    auto* layout = new QVBoxLayout(this);
    auto* closeBtn = new QPushButton(QStringLiteral("&Close"), this);
    closeBtn->setObjectName(QStringLiteral("closeBtn"));
    connect(closeBtn, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(closeBtn);
}

TdataSummaryForm::~TdataSummaryForm() = default;

}  // namespace ledgrix::shell
