/*
 * Builds a small dialog with a Close button above a status bar; the constructor does all the work,
 * and Qt's parent links delete the controls with the dialog.
 */
#include "entry/replicate_tax_form.h"

#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace ledgrix::entry {

TReplicateTaxForm::TReplicateTaxForm(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("ReplicateTaxForm"));
    setWindowTitle(QStringLiteral("Replicate Tax Records for New Quarter"));
    auto* layout = new QVBoxLayout(this);
    auto* closeBtn = new QPushButton(QStringLiteral("&Close"), this);
    closeBtn->setObjectName(QStringLiteral("closeBtn"));
    // Close goes through reject(), so the dialog ends with Rejected as its result.
    connect(closeBtn, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(closeBtn);
    ReplicateRatesStatusBar = new QStatusBar(this);
    ReplicateRatesStatusBar->setObjectName(QStringLiteral("ReplicateRatesStatusBar"));
    layout->addWidget(ReplicateRatesStatusBar);
}

TReplicateTaxForm::~TReplicateTaxForm() = default;

}  // namespace ledgrix::entry
