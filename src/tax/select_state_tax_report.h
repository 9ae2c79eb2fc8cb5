#pragma once
// Choice of a state tax report (Report > Tax Reports > State Tax Reports).
// Until its content lands it is a shell: its caption and a Close button.

#include <QDialog>

namespace ledgrix::tax {

class TselectStateTaxReport : public QDialog {
    Q_OBJECT
public:
    explicit TselectStateTaxReport(QWidget* owner = nullptr);
    ~TselectStateTaxReport() override;
};

// The dialog while a command shows it; nullptr otherwise.
inline TselectStateTaxReport* selectStateTaxReport = nullptr;

}  // namespace ledgrix::tax
