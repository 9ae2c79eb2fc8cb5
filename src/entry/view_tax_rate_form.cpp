/*
 * Builds a dialog with a Close button above a status bar. The constructor creates each widget and
 * hands it to Qt's parent ownership, so the destructor has nothing to delete.
 */
#include "entry/view_tax_rate_form.h"

#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace ledgrix::entry {

TViewTaxRateForm::TViewTaxRateForm(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("ViewTaxRateForm"));
    setWindowTitle(QStringLiteral("View Tax Rates"));
    auto* layout = new QVBoxLayout(this);
    auto* closeBtn = new QPushButton(QStringLiteral("&Close"), this);
    closeBtn->setObjectName(QStringLiteral("closeBtn"));
    // Ends the dialog with the Rejected result, the same way Escape does.
    connect(closeBtn, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(closeBtn);
    ViewTaxRatesStatusBar = new QStatusBar(this);
    ViewTaxRatesStatusBar->setObjectName(QStringLiteral("ViewTaxRatesStatusBar"));
    layout->addWidget(ViewTaxRatesStatusBar);
}

TViewTaxRateForm::~TViewTaxRateForm() = default;

}  // namespace ledgrix::entry
