#pragma once
// Backup of the data files to removable disks (Utility > Backup).
// Until its content lands it is a shell: its caption and a Close button.

#include <QDialog>

namespace ledgrix::shell {

class TBackupForm : public QDialog {
    Q_OBJECT
public:
    explicit TBackupForm(QWidget* owner = nullptr);
    ~TBackupForm() override;
};

// The dialog while a command shows it; nullptr otherwise.
inline TBackupForm* BackupForm = nullptr;

}  // namespace ledgrix::shell
