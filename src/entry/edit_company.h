#pragma once
// The company information and preferences editor (Utility > Edit Company / Preferences, and the start-up while no company row exists).
// Until its content lands it is a shell: its caption and a Close button.

#include <QDialog>

class QStatusBar;

namespace ledgrix::entry {

class TEditCompany : public QDialog {
    Q_OBJECT
public:
    explicit TEditCompany(QWidget* owner = nullptr);
    ~TEditCompany() override;

    // The hint bar while the dialog is shown.
    QStatusBar* EditCompanyStatusBar = nullptr;
};

// The dialog while a command shows it; nullptr otherwise.
inline TEditCompany* EditCompany = nullptr;

}  // namespace ledgrix::entry
