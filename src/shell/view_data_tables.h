#pragma once
// The raw table viewer (Utility > View Data Tables).
// Until its content lands it is a shell: its caption and a Close button.

#include <QDialog>

class QStatusBar;

namespace ledgrix::shell {

class TViewDataTables : public QDialog {
    Q_OBJECT
public:
    explicit TViewDataTables(QWidget* owner = nullptr);
    ~TViewDataTables() override;

    // The hint bar while the dialog is shown.
    QStatusBar* ViewTablesStatusBar = nullptr;
};

// The dialog while a command shows it; nullptr otherwise.
inline TViewDataTables* ViewDataTables = nullptr;

}  // namespace ledgrix::shell
