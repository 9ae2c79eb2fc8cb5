#pragma once
// Backup of the data files to removable disks (Utility > Backup). The dialog
// chooses the files and the destination and shows the progress; the work is
// DiskBackup's (disk_backup.h).

#include "shell/disk_backup.h"

#include <QDialog>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QStatusBar;

namespace ledgrix::shell {

class BackupDrive;

class TBackupForm : public QDialog {
    Q_OBJECT
public:
    explicit TBackupForm(QWidget* owner = nullptr);
    ~TBackupForm() override;

    // Fills the lists from the data directory (done when the dialog is shown).
    void FormActivate();
    void sourceDirListBoxChange();
    void BitBtn1Click();   // add the selected names to the files to back up
    void BitBtn2Click();   // remove the selected names from them
    void Button1Click();   // select every current file
    void Button3Click();   // select every file to back up
    void Button4Click();   // every file of the folder, each taken alone
    // Starts the backup onto the chosen destination; the result is the run's.
    DiskBackup::Result Button2Click();
    // The destination used by Button2Click; the chosen folder when unset (tests
    // stand disks of a small capacity here).
    void setDrive(BackupDrive* drive) { m_testDrive = drive; }

    QString SourceDir;
    bool TakeNamesLiterally = false;

    QLineEdit* sourceDirListBox = nullptr;
    QListWidget* ListBox1 = nullptr;
    QListWidget* ListBox2 = nullptr;
    QComboBox* DriveComboBox1 = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    QLineEdit* MaskEdit1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button3 = nullptr;
    QPushButton* Button4 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QPushButton* closeBtn = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QProgressBar* ProgressBar2 = nullptr;
    QProgressBar* ProgressBar3 = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QLabel* phasePanel = nullptr;
    QLabel* filePanel = nullptr;
    QLabel* bytePanel = nullptr;
    QLabel* diskPanel = nullptr;

    const DiskBackup& backup() const { return m_backup; }

public:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fillCurrentFiles();
    void setRunning(bool running);

    DiskBackup m_backup;
    BackupDrive* m_testDrive = nullptr;
    bool m_activated = false;
    bool m_running = false;
};

// The dialog while a command shows it; nullptr otherwise.
inline TBackupForm* BackupForm = nullptr;

}  // namespace ledgrix::shell
