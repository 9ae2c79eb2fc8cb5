#pragma once
// The state tax agency editor (Utility > Edit State Tax Options > Edit State Codes).
// Until its content lands it is a shell: its caption and a Close button.

#include <QDialog>

class QStatusBar;

namespace ledgrix::entry {

class TEditState : public QDialog {
    Q_OBJECT
public:
    explicit TEditState(QWidget* owner = nullptr);
    ~TEditState() override;

    // The hint bar while the dialog is shown.
    QStatusBar* StateAgencyStatusBar = nullptr;
};

// The dialog while a command shows it; nullptr otherwise.
inline TEditState* EditState = nullptr;

}  // namespace ledgrix::entry
