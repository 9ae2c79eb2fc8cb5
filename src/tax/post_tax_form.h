#pragma once
// Posting of calculation sets to history (Actions > Post to History).
// Until its content lands it is a shell: its caption and a Close button.

#include <QDialog>

class QStatusBar;

namespace ledgrix::tax {

class TPostTaxForm : public QDialog {
    Q_OBJECT
public:
    explicit TPostTaxForm(QWidget* owner = nullptr);
    ~TPostTaxForm() override;

    // The hint bar while the dialog is shown.
    QStatusBar* postingStatusBar = nullptr;
};

// The dialog while a command shows it; nullptr otherwise.
inline TPostTaxForm* PostTaxForm = nullptr;

}  // namespace ledgrix::tax
