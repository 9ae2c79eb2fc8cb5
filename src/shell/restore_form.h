#pragma once
// Utility > Restore: puts a backup made by the Backup dialog in place of the
// data set. The clerk picks the backup (its first disk or folder), sees its
// date, data set and size, and is asked for every further disk as the backup
// asked for them; each part is checked before anything is replaced, and the
// replaced data set is kept beside the restored one under a dated name. The
// work is DataSetRestore's (data_set_restore.h); the command closes the
// database around the dialog.

#include "platform/ui/widget_fwd.h"

#include <QDialog>

namespace ledgrix::shell {

class BackupDrive;

class TRestoreForm : public QDialog {
    Q_OBJECT
public:
    // `dataDir`: the data set that a restore replaces.
    explicit TRestoreForm(QString dataDir, QWidget* owner = nullptr);
    ~TRestoreForm() override;

    void sourceBoxChange();     // lists the backups in the chosen place
    void browseBtnClick();      // the folder dialog
    void backupListChange();    // shows the chosen backup's date, data set and size
    // Restores the chosen backup; true when the data set was replaced.
    bool restoreBtnClick();
    // The drive the further disks are put in; the chosen place's when unset
    // (tests stand their disks here).
    void setDrive(BackupDrive* drive) { m_testDrive = drive; }
    // The backup folder chosen; empty when none.
    QString chosenBackup() const;

    QComboBox* sourceBox = nullptr;
    QPushButton* browseBtn = nullptr;
    QListWidget* backupList = nullptr;
    QLabel* dateLabel = nullptr;
    QLabel* dataSetLabel = nullptr;
    QLabel* sizeLabel = nullptr;
    QLabel* targetLabel = nullptr;
    QLabel* statusLabel = nullptr;
    QPushButton* restoreBtn = nullptr;
    QPushButton* closeBtn = nullptr;

protected:
    // Enter in "Restore from" lists the backups there; Enter on Restore restores.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString diskRoot() const;
    void setStatus(const QString& text);

    QString m_dataDir;
    QString m_listedPlace;
    BackupDrive* m_testDrive = nullptr;
};

// The dialog while it is shown; nullptr otherwise.
inline TRestoreForm* RestoreForm = nullptr;

// Shows the dialog for the data set in `dataDir`; true when it was replaced.
// The caller closes every connection to the data set first.
bool runRestoreForm(const QString& dataDir, QWidget* owner);

}  // namespace ledgrix::shell
