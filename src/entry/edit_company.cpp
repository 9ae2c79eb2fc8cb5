/*
 * Builds the whole dialog in its constructor: a Close button above a status bar in one vertical
 * layout, with both widgets owned by the dialog through Qt parenting.
 */
#include "entry/edit_company.h"

#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace ledgrix::entry {

TEditCompany::TEditCompany(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("EditCompany"));
    setWindowTitle(QStringLiteral("Company Information Edit"));
    auto* layout = new QVBoxLayout(this);
    auto* closeBtn = new QPushButton(QStringLiteral("&Close"), this);
    closeBtn->setObjectName(QStringLiteral("closeBtn"));
    // Leaves through reject(), as Escape does, so a modal exec() returns QDialog::Rejected.
    connect(closeBtn, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(closeBtn);
    EditCompanyStatusBar = new QStatusBar(this);
    EditCompanyStatusBar->setObjectName(QStringLiteral("EditCompanyStatusBar"));
    layout->addWidget(EditCompanyStatusBar);
}

TEditCompany::~TEditCompany() = default;

}  // namespace ledgrix::entry
