#pragma once
// Replication of the current rates into a new pending rate set (Utility > Edit State Tax Options > Replicate Tax Records).
// Until its content lands it is a shell: its caption and a Close button.

#include <QDialog>

class QStatusBar;

namespace ledgrix::entry {

class TReplicateTaxForm : public QDialog {
    Q_OBJECT
public:
    explicit TReplicateTaxForm(QWidget* owner = nullptr);
    ~TReplicateTaxForm() override;

    // The hint bar while the dialog is shown.
    QStatusBar* ReplicateRatesStatusBar = nullptr;
};

// The dialog while a command shows it; nullptr otherwise.
inline TReplicateTaxForm* ReplicateTaxForm = nullptr;

}  // namespace ledgrix::entry
