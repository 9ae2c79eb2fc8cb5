#pragma once
// Backup of the data files to removable disks (Utility > Backup). The dialog
// chooses the files, the destination and the options and shows the progress;
// the work is DiskBackup's (disk_backup.h), run in a worker thread at the
// chosen priority while the dialog stays responsive (Close stops it). The
// worker's questions and messages are shown on the dialog's thread.

#include "platform/ui/widget_fwd.h"
#include "shell/disk_backup.h"

#include <QDialog>
#include <memory>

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
    void RzDriveComboBox1Change();  // the chosen file system's root becomes the folder
    // Starts the backup onto the chosen destination; the result is the run's.
    DiskBackup::Result Button2Click();
    // The destination used by Button2Click; the chosen folder when unset (tests
    // stand disks of a small capacity here).
    void setDrive(BackupDrive* drive) { m_testDrive = drive; }
    // The record of backed-up files (the archive options); beside the engine
    // configuration unless set. The last backup's place is kept in a file
    // beside it.
    void setRecordFile(const QString& file) { m_recordFile = file; }
    QString recordFile() const;
    QString placeFile() const;
    BackupPriority priority() const;

    QString SourceDir;
    bool TakeNamesLiterally = false;

    QComboBox* RzDriveComboBox1 = nullptr;  // mounted file systems the user can read
    QLineEdit* sourceDirListBox = nullptr;
    QListWidget* ListBox1 = nullptr;
    QListWidget* ListBox2 = nullptr;
    QComboBox* DriveComboBox1 = nullptr;
    QGroupBox* RadioGroup2 = nullptr;       // "&Priority"
    QButtonGroup* priorityButtons = nullptr;  // ids 0 (highest) to 4 (lowest)
    QCheckBox* CheckBox1 = nullptr;         // "&ZIP files before backup"
    QCheckBox* CheckBox2 = nullptr;
    QLineEdit* MaskEdit1 = nullptr;
    QCheckBox* CheckBox3 = nullptr;         // "Backup files w/ &archive set only"
    QCheckBox* CheckBox4 = nullptr;         // "Set a&rchive bit after backup"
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
    void fillSourceDrives();
    void setRunning(bool running);
    DiskBackup::Callbacks workerCallbacks();
    DiskBackup::Result runInWorker(BackupOptions options, BackupDrive& drive);

    DiskBackup m_backup;
    BackupDrive* m_testDrive = nullptr;
    QString m_recordFile;
    QString m_dataDir;  // the alias's data directory, where the copies are staged
    bool m_activated = false;
    bool m_running = false;
};

// Where the installation keeps the place of its last backup (see
// lastBackupPlace), beside the engine configuration.
QString installationBackupPlaceFile();

// The dialog while a command shows it; nullptr otherwise.
inline TBackupForm* BackupForm = nullptr;

}  // namespace ledgrix::shell
