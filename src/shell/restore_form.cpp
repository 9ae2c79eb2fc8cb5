/*
 * Lets the user pick a backup and replaces the data set in m_dataDir with it. A place typed,
 * selected or browsed to goes through sourceBoxChange(), which lists the backups there, and the
 * current row drives the details shown and the folder restored. restoreBtnClick() first collects
 * every disk through DataSetRestore, then asks for confirmation and only then calls replace(), so
 * each ending before that point can say that nothing was changed. runRestoreForm() shows the
 * dialog and reports whether a restore was completed.
 */
#include "shell/restore_form.h"

#include "platform/ui/app_services.h"
#include "platform/ui/control_helpers.h"
#include "platform/ui/message_service.h"
#include "shell/backup_form.h"
#include "shell/data_set_restore.h"
#include "shell/disk_backup.h"
#include "shell/drives.h"
#include "shell/open_failure.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace ledgrix::shell {

namespace {

const QString caption = QStringLiteral("Restore");
// Belongs only in messages given before replace() is called; a failure of replace() itself is told
// in the words of DataSetRestore alone.
const QString nothingChanged = QStringLiteral("Nothing was changed.");

QString diskCountText(int disks) {
    return disks == 1 ? QStringLiteral("1 disk") : QStringLiteral("%1 disks").arg(disks);
}

// Counts in steps of 1024 with one decimal, so 1536 bytes come out as 1.5 kilobytes, written in
// the style of the system locale.
QString dataSizeText(std::int64_t bytes) {
    return QLocale::system().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

// The place of the last backup first, while it is there; then the places a
// backup is proposed to go to.
QStringList restorePlaces(const QString& lastBackupPlace) {
    // The last place is taken out before it is put in front, so it is not listed twice: with A and
    // B proposed and B used last, the list is B, A.
    QStringList places = backupDestinations();
    if (!lastBackupPlace.isEmpty() && QFileInfo(lastBackupPlace).isDir()) {
        places.removeAll(lastBackupPlace);
        places.prepend(lastBackupPlace);
    }
    return places;
}

}  // namespace

// Builds the dialog and fills the list once at the end, when every label and connection that the
// listing touches exists.
TRestoreForm::TRestoreForm(QString dataDir, QWidget* owner) : QDialog(owner), m_dataDir(std::move(dataDir)) {
    setObjectName(QStringLiteral("RestoreForm"));
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);

    auto* sourceLabel = new QLabel(QStringLiteral("Restore &from (first disk or folder of the backup):"), this);
    layout->addWidget(sourceLabel);
    auto* sourceRow = new QHBoxLayout;
    sourceBox = new QComboBox(this);
    sourceBox->setObjectName(QStringLiteral("sourceBox"));
    sourceBox->setEditable(true);
    // A place that was typed is used as it is but not added to the drop-down list.
    sourceBox->setInsertPolicy(QComboBox::NoInsert);
    sourceBox->addItems(restorePlaces(lastBackupPlace(installationBackupPlaceFile())));
    sourceBox->setMinimumContentsLength(40);
    sourceLabel->setBuddy(sourceBox);
    sourceRow->addWidget(sourceBox, 1);
    browseBtn = ui::plainButton(this, sourceRow, QStringLiteral("browseBtn"), QStringLiteral("Bro&wse..."));
    layout->addLayout(sourceRow);

    auto* listLabel = new QLabel(QStringLiteral("&Backups found there:"), this);
    layout->addWidget(listLabel);
    backupList = new QListWidget(this);
    backupList->setObjectName(QStringLiteral("backupList"));
    listLabel->setBuddy(backupList);
    layout->addWidget(backupList, 1);

    auto* details = new QFormLayout;
    dateLabel = new QLabel(this);
    dataSetLabel = new QLabel(this);
    sizeLabel = new QLabel(this);
    // Set once, because the target stays the same whatever backup is chosen.
    targetLabel = new QLabel(QDir::toNativeSeparators(m_dataDir), this);
    for (QLabel* label : {dateLabel, dataSetLabel, sizeLabel, targetLabel})
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    details->addRow(QStringLiteral("Backup date:"), dateLabel);
    details->addRow(QStringLiteral("Data set backed up:"), dataSetLabel);
    details->addRow(QStringLiteral("Size:"), sizeLabel);
    details->addRow(QStringLiteral("Data set to replace:"), targetLabel);
    layout->addLayout(details);

    statusLabel = new QLabel(QStringLiteral("Ready."), this);
    statusLabel->setObjectName(QStringLiteral("statusLabel"));
    layout->addWidget(statusLabel);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    // Not the default button: Enter restores only on the Restore button itself.
    restoreBtn = ui::plainButton(this, buttons, QStringLiteral("restoreBtn"), QStringLiteral("&Restore"));
    closeBtn = ui::plainButton(this, buttons, QStringLiteral("closeBtn"), QStringLiteral("&Close"));
    layout->addLayout(buttons);

    setTabOrder(sourceBox, browseBtn);
    setTabOrder(browseBtn, backupList);
    setTabOrder(backupList, restoreBtn);
    setTabOrder(restoreBtn, closeBtn);

    // Enter may arrive at the box or at the line edit inside it, so both are watched.
    for (QObject* control : {static_cast<QObject*>(sourceBox), static_cast<QObject*>(sourceBox->lineEdit()),
                             static_cast<QObject*>(restoreBtn)})
        control->installEventFilter(this);
    // Leaving the field and picking an entry may both report the same place; sourceBoxChange()
    // ignores the repeat once backups are listed.
    connect(sourceBox->lineEdit(), &QLineEdit::editingFinished, this, &TRestoreForm::sourceBoxChange);
    connect(sourceBox, &QComboBox::activated, this, &TRestoreForm::sourceBoxChange);
    connect(browseBtn, &QPushButton::clicked, this, &TRestoreForm::browseBtnClick);
    connect(backupList, &QListWidget::currentRowChanged, this, &TRestoreForm::backupListChange);
    connect(restoreBtn, &QPushButton::clicked, this, [this] { restoreBtnClick(); });
    connect(closeBtn, &QPushButton::clicked, this, &TRestoreForm::reject);
    sourceBoxChange();
}

TRestoreForm::~TRestoreForm() = default;

// Gives Enter its own meaning on the source box and the Restore button, and takes the key so that
// the dialog does not act on it as well.
bool TRestoreForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Enter on the number pad carries the keypad modifier, which is masked out here; with
        // Shift, Ctrl or Alt held the key is not treated as Enter.
        const bool enter = (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
                           (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        if (enter && watched == restoreBtn) {
            restoreBtn->click();
            return true;
        }
        if (enter && (watched == sourceBox || watched == sourceBox->lineEdit())) {
            sourceBoxChange();  // lists the backups there; nothing is restored yet
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Lists the backups at the place in the box and selects the first.
void TRestoreForm::sourceBoxChange() {
    const QString place = sourceBox->currentText().trimmed();
    // Listing the same place again would throw away the row the user has selected. An empty list
    // is read again, so a disk inserted since then is found by pressing Enter once more.
    if (place == m_listedPlace && backupList->count() > 0)
        return;
    // Set before the list is cleared, because clearing can change the current row and so call
    // backupListChange(), which reads it.
    m_listedPlace = place;
    backupList->clear();
    for (const QString& folder : DataSetRestore::backupsIn(place)) {
        // A folder whose catalog cannot be read is still listed, with "?" for its date, so the
        // user sees that something is there.
        const std::optional<BackupCatalog> catalog =
            BackupCatalog::read(QDir(folder).filePath(QString::fromLatin1(BackupCatalog::FileName)));
        auto* item = new QListWidgetItem(
            (catalog ? catalog->backupDate : QStringLiteral("?")) + QStringLiteral("   (") +
                QFileInfo(folder).fileName() + QStringLiteral(")"),
            backupList);
        // The row text shows only the folder name; chosenBackup() takes the full path from here.
        item->setData(Qt::UserRole, folder);
    }
    // The newest backup is proposed.
    if (backupList->count() > 0)
        backupList->setCurrentRow(0);
    else
        backupListChange();
}

void TRestoreForm::browseBtnClick() {
    const BackupFolderChooser& choose = backupFolderChooser();
    // With no chooser set, or an empty answer from it, the place and the list stay as they are.
    const QString folder = choose ? choose(this, sourceBox->currentText()) : QString();
    if (folder.isEmpty())
        return;
    sourceBox->setEditText(QDir::toNativeSeparators(folder));
    // Setting the text from code sends neither of the signals connected to this method, so it is
    // called directly.
    sourceBoxChange();
}

// Returns the full folder path of the current row, or an empty string when no row is current.
QString TRestoreForm::chosenBackup() const {
    const QListWidgetItem* item = backupList->currentItem();
    return item ? item->data(Qt::UserRole).toString() : QString();
}

// Fills the details for the current row, reading the catalog from the disk again each time.
// Restore is not disabled for an unfinished backup; restoreBtnClick() opens the backup itself and
// reports what it finds.
void TRestoreForm::backupListChange() {
    const QString folder = chosenBackup();
    if (folder.isEmpty()) {
        // With no place given yet the label stays blank, as there is nowhere a backup could be
        // lacking.
        dateLabel->setText(m_listedPlace.isEmpty() ? QString() : QStringLiteral("No backup in this place."));
        dataSetLabel->clear();
        sizeLabel->clear();
        return;
    }
    const std::optional<BackupCatalog> catalog =
        BackupCatalog::read(QDir(folder).filePath(QString::fromLatin1(BackupCatalog::FileName)));
    if (!catalog || !catalog->complete) {
        dateLabel->setText(QStringLiteral("This backup is unfinished or damaged."));
        dataSetLabel->clear();
        sizeLabel->clear();
        return;
    }
    dateLabel->setText(catalog->backupDate);
    dataSetLabel->setText(catalog->dataSet.isEmpty() ? QStringLiteral("(not recorded in this backup)")
                                                     : catalog->dataSet);
    // A catalog without a recorded data size falls back on the bytes stored on the disks.
    const std::int64_t bytes = catalog->dataSize.value_or(catalog->bytesOnDisks());
    sizeLabel->setText(dataSizeText(bytes) + QStringLiteral(" on ") + diskCountText(catalog->disks));
}

// Tells where the folder of a further disk is looked for. For a chosen backup D:/Saves/B1 this is
// D:/Saves, and the folder name of the backup is added to it for disk 2.
QString TRestoreForm::diskRoot() const {
    if (m_testDrive)
        return m_testDrive->root();
    // Further disks go where the first one was: a backup folder's disk, or the chosen place.
    const QString folder = chosenBackup();
    return folder.isEmpty() ? m_listedPlace : QFileInfo(folder).absolutePath();
}

// Repaints at once, because the reading or replacing that follows holds up the event loop.
void TRestoreForm::setStatus(const QString& text) {
    statusLabel->setText(text);
    statusLabel->repaint();
}

// Returns true only when the data set has been replaced; every refusal, failure or cancel returns
// false and leaves the dialog open for another try.
bool TRestoreForm::restoreBtnClick() {
    const QString folder = chosenBackup();
    if (folder.isEmpty()) {
        ui::showError(QStringLiteral("Choose the backup to restore: the first disk or the folder it is in."), caption);
        return false;
    }
    // Lives for this one attempt, so a second click starts again from disk 1.
    DataSetRestore restore(m_dataDir);
    if (!restore.open(folder)) {
        ui::showError(restore.message() + QStringLiteral("\r\n") + nothingChanged, caption);
        return false;
    }
    const QString date = restore.catalog().backupDate;
    // Ends the attempt over a fault in the backup. It returns false so that the caller can return
    // its result directly.
    auto refuse = [&](const QString& text) {
        setStatus(QStringLiteral("Restore failed."));
        ui::showError(text + QStringLiteral("\r\nThe backup cannot be restored. ") + nothingChanged, caption);
        return false;
    };
    // Used only before replace() is called, which is what makes its message true.
    auto cancelled = [&] {
        setStatus(QStringLiteral("Restore canceled."));
        ui::showInformation(QStringLiteral("Restore canceled. ") + nothingChanged, caption);
        return false;
    };

    // Every disk is read and checked before anything is replaced; further
    // disks are asked for as the backup asked for them.
    for (int disk = 1; disk <= restore.diskCount(); ++disk) {
        // Stays on one disk until it has been collected or the attempt ends; only a wrong disk
        // comes round again, and the user can cancel at each prompt.
        for (;;) {
            QString diskFolder = folder;
            // The first disk is the folder chosen in the list, so it is read without a prompt.
            if (disk > 1) {
                if (ui::confirm(QStringLiteral("Please insert disk #%1.").arg(disk), ui::Buttons::OkCancel, caption) !=
                    ui::Answer::Ok)
                    return cancelled();
                diskFolder = QDir(diskRoot()).filePath(restore.backupFolderName());
            }
            setStatus(QStringLiteral("Reading disk #%1 of %2...").arg(disk).arg(restore.diskCount()));
            DiskRestore::Result result = DiskRestore::Result::Failed;
            {
                // The inner block ends the busy cursor before any message box opens.
                ui::BusyCursor busy;
                result = restore.collect(disk, diskFolder);
            }
            if (result == DiskRestore::Result::Restored)
                break;
            if (result == DiskRestore::Result::NoRoom) {
                // The backup is not at fault: only the room for it.
                setStatus(QStringLiteral("Restore failed."));
                ui::showError(restore.message() + QStringLiteral("\r\n") + nothingChanged, caption);
                return false;
            }
            // A wrong disk can be swapped only from disk 2 on. For disk 1 there is no prompt, so
            // another round would read the same folder again without end.
            if (result != DiskRestore::Result::WrongDisk || disk == 1)
                return refuse(restore.message());
            // The numbers are filled into the literal before it is joined to the message, so a
            // percent sign in the message is left alone.
            ui::showWarning(restore.message() + QStringLiteral("\r\nInsert disk #%1 of the backup of %2.")
                                                    .arg(disk)
                                                    .arg(date),
                            ui::Buttons::Ok, caption);
        }
    }

    // Fixed before the question, so that the name the user agrees to is the one passed to
    // replace() and shown at the end.
    const QString kept = DataSetRestore::keptName(ui::dateFormat().now());
    const QString where = QDir::toNativeSeparators(m_dataDir);
    // The last chance to cancel. The three texts go in through one arg() call, so a "%1" or "%2"
    // inside the path is not taken for a marker.
    if (ui::confirm(QStringLiteral("The data set in %1 will be replaced by the backup of %2.\r\n"
                                   "The data set now there is kept beside it as %3.\r\n"
                                   "Close Ledgrix on every other computer that uses this data set before you go "
                                   "on.\r\nReplace the data set?")
                        .arg(where, date, kept),
                    ui::Buttons::YesNo, caption) != ui::Answer::Yes)
        return cancelled();
    setStatus(QStringLiteral("Restoring and checking the data set..."));
    bool replaced = false;
    {
        ui::BusyCursor busy;
        replaced = restore.replace(kept);
    }
    // The message stands alone here, without the assurance that nothing was changed, because the
    // replacement had already begun.
    if (!replaced) {
        setStatus(QStringLiteral("Restore failed."));
        ui::showError(restore.message(), caption);
        return false;
    }
    setStatus(QStringLiteral("Restore complete."));
    // The second sentence is left out when restore reports no kept file.
    ui::showInformation(QStringLiteral("The data set in %1 was restored from the backup of %2.").arg(where, date) +
                            (restore.keptFile().isEmpty()
                                 ? QString()
                                 : QStringLiteral(" The data set it replaced is kept beside it as %1.").arg(kept)),
                        caption);
    // Closes the dialog as accepted, which runRestoreForm() passes on as true.
    accept();
    return true;
}

// Shows the dialog modally and returns true only after a completed restore. RestoreForm points to
// it meanwhile.
bool runRestoreForm(const QString& dataDir, QWidget* owner) {
    TRestoreForm form(dataDir, owner);
    RestoreForm = &form;
    // Declared after the form and so run before the form is destroyed, also on an exception; the
    // global pointer never outlives the dialog.
    const auto clearReference = qScopeGuard([] { RestoreForm = nullptr; });
    return ui::showModal(form, [&form] { return form.exec(); }) == QDialog::Accepted;
}

}  // namespace ledgrix::shell
