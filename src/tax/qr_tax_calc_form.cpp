#include "tax/qr_tax_calc_form.h"

namespace ledgrix::tax {

TqrTaxCalcForm::TqrTaxCalcForm(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("qrTaxCalcForm"));
}

TqrTaxCalcForm::~TqrTaxCalcForm() = default;

}  // namespace ledgrix::tax
