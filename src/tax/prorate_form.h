#pragma once
// Options of the prorate report for vehicle licensing (Report > Licensing > Prorate Report).
// Until its content lands it is a shell: its caption and a Close button.

#include <QDialog>

class QStatusBar;

namespace ledgrix::tax {

class TprorateForm : public QDialog {
    Q_OBJECT
public:
    explicit TprorateForm(QWidget* owner = nullptr);
    ~TprorateForm() override;

    // The hint bar while the dialog is shown.
    QStatusBar* prorateStatusBar = nullptr;
};

// The dialog while a command shows it; nullptr otherwise.
inline TprorateForm* prorateForm = nullptr;

}  // namespace ledgrix::tax
