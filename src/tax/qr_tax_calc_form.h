#pragma once
// Report form of the tax calculation report; created hidden at start-up.
// Until the report lands it is a shell: a hidden form with nothing to print.

#include <QDialog>

namespace ledgrix::tax {

class TqrTaxCalcForm : public QDialog {
    Q_OBJECT
public:
    explicit TqrTaxCalcForm(QWidget* owner = nullptr);
    ~TqrTaxCalcForm() override;
};

// The instance created at start-up; nullptr before and after the run.
inline TqrTaxCalcForm* qrTaxCalcForm = nullptr;

}  // namespace ledgrix::tax
