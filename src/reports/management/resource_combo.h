#pragma once
// Options of the resource combinations report (Report > Management > Resource Combinations).
// Until its content lands it is a shell: its caption and a Close button.

#include <QDialog>

class QStatusBar;

namespace ledgrix::reports::management {

class TResourceCombo : public QDialog {
    Q_OBJECT
public:
    explicit TResourceCombo(QWidget* owner = nullptr);
    ~TResourceCombo() override;

    // The hint bar while the dialog is shown.
    QStatusBar* resourceComboStatusBar = nullptr;
};

// The dialog while a command shows it; nullptr otherwise.
inline TResourceCombo* ResourceCombo = nullptr;

}  // namespace ledgrix::reports::management
