/*
 * Lets the clerk pick files of a folder, choose a destination and options, and run the backup
 * without freezing the window. The left list shows what the source folder holds, the right one
 * what will be copied; Button2Click turns the right list and the options into BackupOptions and
 * passes them to a worker thread. The worker reports through callbacks that bring each widget
 * access back to the dialog's thread, while a nested event loop keeps the dialog responsive.
 * m_running links the two sides: while it is set, closing the dialog requests a stop.
 */
#include "shell/backup_form.h"

#include "data/db_tools.h"
#include "data/zyn_alias.h"
#include "platform/db/database.h"
#include "platform/db/session.h"
#include "platform/ui/app_services.h"
#include "platform/ui/control_helpers.h"
#include "platform/ui/message_service.h"
#include "shell/drives.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QThread>
#include <QVBoxLayout>

#include <sys/resource.h>
#include <unistd.h>

namespace ledgrix::shell {

namespace {

const QString caption = QStringLiteral("Backup");

QString withoutTrailingSeparator(QString dir) {
    // The size check keeps the root: "/data//" becomes "/data", but "/" stays "/" and does not
    // turn into an empty path.
    while (dir.size() > 1 && (dir.endsWith(QLatin1Char('/')) || dir.endsWith(QLatin1Char('\\'))))
        dir.chop(1);
    return dir;
}

// The names without the database engine's own companions of the data file
// (its write-ahead log, shared-memory index and rollback journal): they hold
// no data of their own to back up.
QStringList dataFiles(QStringList names) {
    const QString database = QString::fromLatin1(db::Database::FileName);
    names.removeIf([&database](const QString& name) {
        // The hyphen is part of the prefix, so the database file itself does not match and stays
        // in the list.
        return name.startsWith(database + QLatin1Char('-'), Qt::CaseInsensitive);
    });
    return names;
}

QListWidget* multiList(QWidget* parent, const char* name) {
    auto* list = new QListWidget(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Items sort themselves as they are added, so files are handed to the backup in sorted order,
    // not in the order they were picked.
    list->setSortingEnabled(true);
    return list;
}

QCheckBox* checkBox(QWidget* parent, const char* name, const QString& text, const QString& hint) {
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(QString::fromLatin1(name));
    ui::setHint(box, hint);
    return box;
}

// Runs `work` on the dialog's thread and waits for it (the worker's boxes).
template <typename Work>
void onDialogThread(QObject* dialog, Work work) {
    // A blocking queued call to the thread it is made from would wait for itself forever, so on
    // the dialog's own thread the work runs directly.
    if (QThread::currentThread() == dialog->thread())
        work();
    else
        QMetaObject::invokeMethod(dialog, work, Qt::BlockingQueuedConnection);
}

}  // namespace

TBackupForm::TBackupForm(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("BackupForm"));
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);

    auto* lists = new QGridLayout;
    lists->addWidget(new QLabel(QStringLiteral("Backup from:"), this), 0, 0);
    auto* source = new QVBoxLayout;
    RzDriveComboBox1 = new QComboBox(this);
    RzDriveComboBox1->setObjectName(QStringLiteral("RzDriveComboBox1"));
    source->addWidget(RzDriveComboBox1);
    sourceDirListBox = new QLineEdit(this);
    sourceDirListBox->setObjectName(QStringLiteral("sourceDirListBox"));
    source->addWidget(sourceDirListBox);
    lists->addLayout(source, 1, 0);
    auto* currentLabel = new QLabel(QStringLiteral("C&urrent Databases:"), this);
    lists->addWidget(currentLabel, 2, 0);
    ListBox1 = multiList(this, "ListBox1");
    currentLabel->setBuddy(ListBox1);  // the "&" marks the access key of the list
    lists->addWidget(ListBox1, 3, 0);
    Button1 = ui::plainButton(this, QStringLiteral("Button1"), QStringLiteral("&Select all"));
    lists->addWidget(Button1, 4, 0);

    auto* moves = new QVBoxLayout;
    BitBtn1 = ui::plainButton(this, QStringLiteral("BitBtn1"), QStringLiteral(">"));
    BitBtn2 = ui::plainButton(this, QStringLiteral("BitBtn2"), QStringLiteral("<"));
    moves->addStretch();
    moves->addWidget(BitBtn1);
    moves->addWidget(BitBtn2);
    moves->addStretch();
    lists->addLayout(moves, 3, 1);

    auto* driveLabel = new QLabel(QStringLiteral("Dr&ive / Directory  for Backup:"), this);
    lists->addWidget(driveLabel, 0, 2);
    DriveComboBox1 = new QComboBox(this);
    driveLabel->setBuddy(DriveComboBox1);
    DriveComboBox1->setObjectName(QStringLiteral("DriveComboBox1"));
    // Editable, so a destination that is not among the proposed ones can be typed in.
    DriveComboBox1->setEditable(true);
    DriveComboBox1->addItems(backupDestinations());
    lists->addWidget(DriveComboBox1, 1, 2);
    auto* filesLabel = new QLabel(QStringLiteral("&Files to Backup:"), this);
    lists->addWidget(filesLabel, 2, 2);
    ListBox2 = multiList(this, "ListBox2");
    filesLabel->setBuddy(ListBox2);
    lists->addWidget(ListBox2, 3, 2);
    Button3 = ui::plainButton(this, QStringLiteral("Button3"), QStringLiteral("Se&lect all"));
    lists->addWidget(Button3, 4, 2);
    layout->addLayout(lists);

    auto* settings = new QHBoxLayout;
    RadioGroup2 = new QGroupBox(QStringLiteral("&Priority"), this);
    RadioGroup2->setObjectName(QStringLiteral("RadioGroup2"));
    auto* priorityLayout = new QVBoxLayout(RadioGroup2);
    priorityButtons = new QButtonGroup(this);
    const QStringList priorities = {QStringLiteral("Highest (not recommended)"), QStringLiteral("High"),
                                    QStringLiteral("Medium"), QStringLiteral("Low"), QStringLiteral("Lowest")};
    for (int i = 0; i < priorities.size(); ++i) {
        auto* choice = new QRadioButton(priorities[i], RadioGroup2);
        // The index becomes the button's id, and priority() casts that id straight to
        // BackupPriority. The order of the captions must therefore follow the values of that enum.
        priorityButtons->addButton(choice, i);
        priorityLayout->addWidget(choice);
    }
    priorityButtons->button(static_cast<int>(BackupPriority::Medium))->setChecked(true);
    settings->addWidget(RadioGroup2);

    auto* options = new QGroupBox(QStringLiteral("Additional Options"), this);
    auto* optionsLayout = new QGridLayout(options);
    CheckBox1 = checkBox(options, "CheckBox1", QStringLiteral("&ZIP files before backup"),
                         QStringLiteral("Zip databases before backup for better compression"));
    CheckBox1->setChecked(true);  // every copy is compressed unless the clerk asks otherwise
    CheckBox2 = checkBox(options, "CheckBox2", QStringLiteral("Backup files c&hanged since"),
                         QStringLiteral("Only backup databases that have been modified recently"));
    MaskEdit1 = new QLineEdit(QStringLiteral("01/01/80"), options);
    MaskEdit1->setObjectName(QStringLiteral("MaskEdit1"));
    // The mask only admits digits around fixed slashes. It lets "99/99/99" through, so
    // Button2Click still has to parse the date.
    MaskEdit1->setInputMask(QStringLiteral("99/99/00"));
    CheckBox3 = checkBox(options, "CheckBox3", QStringLiteral("Backup files w/ &archive set only"),
                         QStringLiteral("Only backup the file if the archive bit is set (eg, if file has not been "
                                        "backed up)"));
    CheckBox4 = checkBox(options, "CheckBox4", QStringLiteral("Set a&rchive bit after backup"),
                         QStringLiteral("Set the archive bit after backup (mainly for use with the archive only "
                                        "option)"));
    optionsLayout->addWidget(CheckBox1, 0, 0, 1, 2);
    optionsLayout->addWidget(CheckBox2, 1, 0);
    optionsLayout->addWidget(MaskEdit1, 1, 1);
    optionsLayout->addWidget(CheckBox3, 2, 0, 1, 2);
    optionsLayout->addWidget(CheckBox4, 3, 0, 1, 2);
    settings->addWidget(options, 1);
    layout->addLayout(settings);

    auto* bars = new QGridLayout;
    const QStringList barNames = {QStringLiteral("Current file:"), QStringLiteral("Current disk:"),
                                  QStringLiteral("Backup progress:")};
    // The slots point at the member pointers, so the loop creates each bar and stores it in its
    // member; index 0 fills ProgressBar1.
    QProgressBar** barSlots[] = {&ProgressBar1, &ProgressBar2, &ProgressBar3};
    for (int i = 0; i < 3; ++i) {
        bars->addWidget(new QLabel(barNames[i], this), i, 0);
        *barSlots[i] = new QProgressBar(this);
        (*barSlots[i])->setObjectName(QStringLiteral("ProgressBar%1").arg(i + 1));
        (*barSlots[i])->setValue(0);
        bars->addWidget(*barSlots[i], i, 1);
    }
    layout->addLayout(bars);

    auto* buttons = new QHBoxLayout;
    Button4 = ui::plainButton(this, QStringLiteral("Button4"), QStringLiteral("Backup All in Director&y"));
    Button2 = ui::plainButton(this, QStringLiteral("Button2"), QStringLiteral("&Backup Selected Files"));
    Button2->setDefault(true);
    closeBtn = ui::plainButton(this, QStringLiteral("closeBtn"), QStringLiteral("&Close"));
    buttons->addWidget(Button4);
    buttons->addStretch();
    buttons->addWidget(Button2);
    buttons->addWidget(closeBtn);
    layout->addLayout(buttons);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    phasePanel = new QLabel(QStringLiteral("Ready."), StatusBar1);
    filePanel = new QLabel(QStringLiteral("Current file: <none>"), StatusBar1);
    bytePanel = new QLabel(StatusBar1);
    diskPanel = new QLabel(QStringLiteral("Disk: 0 of 0"), StatusBar1);
    for (QLabel* panel : {phasePanel, filePanel, bytePanel, diskPanel})
        StatusBar1->addWidget(panel, 1);
    layout->addWidget(StatusBar1);

    connect(sourceDirListBox, &QLineEdit::editingFinished, this, &TBackupForm::sourceDirListBoxChange);
    connect(RzDriveComboBox1, &QComboBox::activated, this, &TBackupForm::RzDriveComboBox1Change);
    connect(BitBtn1, &QPushButton::clicked, this, &TBackupForm::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TBackupForm::BitBtn2Click);
    connect(Button1, &QPushButton::clicked, this, &TBackupForm::Button1Click);
    connect(Button3, &QPushButton::clicked, this, &TBackupForm::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TBackupForm::Button4Click);
    // The lambda drops the result, which is of use only to code that calls Button2Click directly.
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    // Close takes the same way as Escape, through the reject override, which decides between
    // closing and stopping.
    connect(closeBtn, &QPushButton::clicked, this, &TBackupForm::reject);
}

TBackupForm::~TBackupForm() = default;

void TBackupForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only the first showing fills the form; hiding and showing it again keeps the clerk's folder
    // and lists.
    if (!m_activated) {
        m_activated = true;
        FormActivate();
    }
}

// Sets the flag itself too, so that a direct call ahead of the first showing is not repeated by
// showEvent. SourceDir has to be set before the two fill methods, which both read it. setText does
// not emit editingFinished, so the file list must be filled explicitly. m_dataDir keeps the data
// folder for staging even after the clerk browses elsewhere.
void TBackupForm::FormActivate() {
    m_activated = true;
    m_dataDir = withoutTrailingSeparator(data::DBTools().GetAliasPath(data::zynAlias()));
    SourceDir = m_dataDir;
    sourceDirListBox->setText(SourceDir);
    fillSourceDrives();
    fillCurrentFiles();
    TakeNamesLiterally = false;
}

void TBackupForm::fillSourceDrives() {
    RzDriveComboBox1->clear();
    RzDriveComboBox1->addItems(readableFileSystems());
    // The file system that holds the folder: the longest root it starts with.
    const QString folder = QDir(SourceDir).absolutePath() + QLatin1Char('/');
    // Both sides end in a slash, so only whole folder names match. For "/mnt/data/books/" the
    // roots "/", "/mnt" and "/mnt/data" all fit and the last wins, while "/mnt/da" does not fit.
    int best = -1;
    for (int i = 0; i < RzDriveComboBox1->count(); ++i) {
        QString root = RzDriveComboBox1->itemText(i);
        if (!root.endsWith(QLatin1Char('/')))
            root += QLatin1Char('/');
        if (folder.startsWith(root) && (best < 0 || root.size() > RzDriveComboBox1->itemText(best).size()))
            best = i;
    }
    // With no fitting root, -1 leaves the box without a selection. Setting the index in code does
    // not emit activated, so the source folder is not moved to the root.
    RzDriveComboBox1->setCurrentIndex(best);
}

void TBackupForm::RzDriveComboBox1Change() {
    if (RzDriveComboBox1->currentText().isEmpty())
        return;
    // Choosing a file system moves the source to its root. The handler is called by hand because
    // setText does not emit editingFinished.
    sourceDirListBox->setText(RzDriveComboBox1->currentText());
    sourceDirListBoxChange();
}

namespace {
const QString PlaceFileName = QStringLiteral("last_backup.ini");
}

QString installationBackupPlaceFile() {
    // The file lies beside the session's configuration file, so its place depends on the
    // installation and not on the source folder chosen.
    return QFileInfo(db::defaultSession().configFile()).absoluteDir().filePath(PlaceFileName);
}

QString TBackupForm::recordFile() const {
    // A path set in m_recordFile takes precedence over the default beside the configuration file.
    if (!m_recordFile.isEmpty())
        return m_recordFile;
    return QFileInfo(db::defaultSession().configFile()).absoluteDir().filePath(QStringLiteral("backup_record.ini"));
}

QString TBackupForm::placeFile() const {
    // Follows an overriding record file into its folder, so that the two files stay together.
    return m_recordFile.isEmpty() ? installationBackupPlaceFile()
                                  : QFileInfo(m_recordFile).absoluteDir().filePath(PlaceFileName);
}

BackupPriority TBackupForm::priority() const {
    const int id = priorityButtons->checkedId();
    // The button group reports -1 when no button is checked, which counts as Medium.
    return id < 0 ? BackupPriority::Medium : static_cast<BackupPriority>(id);
}

// Only the left list is refilled. The names already picked stay, and Button2Click passes them
// along with the SourceDir in force at that moment.
void TBackupForm::sourceDirListBoxChange() {
    SourceDir = withoutTrailingSeparator(sourceDirListBox->text());
    fillCurrentFiles();
}

void TBackupForm::fillCurrentFiles() {
    // The old names go first, and a folder that does not exist simply leaves the list empty.
    ListBox1->clear();
    // The data set's database file and any table files of the folder.
    ListBox1->addItems(QDir(SourceDir).entryList(
        {QStringLiteral("*.db"), QString::fromLatin1(db::Database::FileName)},
        QDir::Files | QDir::Hidden | QDir::System));
}

void TBackupForm::BitBtn1Click() {
    for (QListWidgetItem* item : ListBox1->selectedItems())
        if (ListBox2->findItems(item->text(), Qt::MatchFixedString | Qt::MatchCaseSensitive).isEmpty())
            ListBox2->addItem(item->text());
}

// Deleting an item also takes it out of its list widget. selectedItems returns a separate list, so
// the deletions do not disturb the loop.
void TBackupForm::BitBtn2Click() { qDeleteAll(ListBox2->selectedItems()); }

void TBackupForm::Button1Click() { ListBox1->selectAll(); }

void TBackupForm::Button3Click() { ListBox2->selectAll(); }

// Replaces the picked names with all files of the folder, not just the database files of the left
// list, leaving out the engine's companion files. It only fills the list; copying starts with
// Button2.
void TBackupForm::Button4Click() {
    ListBox2->clear();
    ListBox2->addItems(dataFiles(QDir(SourceDir).entryList(QDir::Files | QDir::Hidden | QDir::System)));
    TakeNamesLiterally = true;
}

void TBackupForm::setRunning(bool running) {
    // reject() reads this flag. closeBtn is not among the widgets disabled below, because during a
    // run it is the clerk's way to stop.
    m_running = running;
    for (QWidget* w : std::initializer_list<QWidget*>{Button1, Button2, Button3, Button4, BitBtn1, BitBtn2,
                                                      RadioGroup2, CheckBox1, CheckBox2, CheckBox3, CheckBox4})
        w->setEnabled(!running);
}

// Reads every widget before the worker starts, so the worker needs only the options and the drive.
// Returns the outcome after the clerk has been told about it; an invalid date returns Failed
// without starting anything.
DiskBackup::Result TBackupForm::Button2Click() {
    BackupOptions options;
    options.sourceDir = SourceDir;
    for (int i = 0; i < ListBox2->count(); ++i)
        options.entries << ListBox2->item(i)->text();
    options.takeNamesLiterally = TakeNamesLiterally;
    options.compress = CheckBox1->isChecked();
    options.archiveSetOnly = CheckBox3->isChecked();
    options.setArchiveAfter = CheckBox4->isChecked();
    // The record file is named only when one of the two archive options needs it.
    if (options.archiveSetOnly || options.setArchiveAfter)
        options.recordFile = recordFile();
    options.priority = priority();
    // The archive option takes precedence: with both boxes checked the date is not even read, so
    // an invalid one does not hold up the backup.
    if (CheckBox2->isChecked() && !options.archiveSetOnly) {
        const std::optional<Date> since = ui::dateFormat().parseDate(MaskEdit1->text());
        if (!since) {
            ui::showError(QStringLiteral("\"") + MaskEdit1->text() + QStringLiteral("\" is not a valid date."), caption);
            return DiskBackup::Result::Failed;
        }
        options.changedSince = since;
    }

    // Stays on the stack for the whole run, since drive may refer to it and the worker uses that
    // reference. A drive set in m_testDrive replaces the clerk's choice.
    FileSystemDrive chosen(DriveComboBox1->currentText());
    BackupDrive& drive = m_testDrive ? *m_testDrive : static_cast<BackupDrive&>(chosen);
    // Taken before the run, so that what gets recorded on completion is the place where the backup
    // began.
    const QString firstDiskPlace = drive.root();

    // The copies are staged in the data directory, never in the system's temporary folder.
    options.stagingDir = m_dataDir;
    setRunning(true);
    DiskBackup::Result result = DiskBackup::Result::Failed;
    {
        // The inner block ends the busy cursor before any message box of the outcome appears.
        ui::BusyCursor busy;
        result = runInWorker(options, drive);
    }
    setRunning(false);
    // A completed backup leaves its bars full; a stopped or failed one empty.
    for (QProgressBar* bar : {ProgressBar1, ProgressBar2, ProgressBar3})
        bar->setValue(result == DiskBackup::Result::Completed ? bar->maximum() : 0);

    switch (result) {
    case DiskBackup::Result::Completed:
        // Restore proposes this place; a record that cannot be written only loses the proposal.
        setLastBackupPlace(placeFile(), firstDiskPlace);
        phasePanel->setText(QStringLiteral("Backup complete"));
        ui::showInformation(QStringLiteral("Backup Complete"), caption);
        break;
    case DiskBackup::Result::Cancelled:
        phasePanel->setText(QStringLiteral("Backup canceled"));
        ui::showInformation(QStringLiteral("Backup Canceled"), caption);
        break;
    case DiskBackup::Result::Failed:
        phasePanel->setText(QStringLiteral("Backup failed"));
        ui::showError(QStringLiteral("The backup failed: ") + m_backup.failure(), caption);
        break;
    }
    return result;
}

// The worker calls these functions, but widgets may be used only on the dialog's thread, so each
// one hands its work over there.
DiskBackup::Callbacks TBackupForm::workerCallbacks() {
    // Questions block the worker until answered; progress is posted and the
    // worker goes on.
    DiskBackup::Callbacks callbacks;
    callbacks.insertDisk = [this](int disk, bool wipe) {
        const QString text = QStringLiteral("Please insert disk #%1.").arg(disk)
                             + (wipe ? QStringLiteral("  All data on it will be deleted.") : QString());
        bool ok = false;
        // Writing to ok by reference works because the call returns only after the box has been
        // answered. Any answer but OK makes the callback return false.
        onDialogThread(this, [&] { ok = ui::confirm(text, ui::Buttons::OkCancel, caption) == ui::Answer::Ok; });
        return ok;
    };
    callbacks.fileMissing = [this](const QString& entry) {
        onDialogThread(this, [&] {
            ui::showWarning(QStringLiteral("File not found, removing from list"), ui::Buttons::Ok, entry);
        });
    };
    callbacks.diskRefused = [this](const QString& text) {
        onDialogThread(this, [&] { ui::showWarning(text, ui::Buttons::Ok, caption); });
    };
    callbacks.phase = [this](const QString& text) {
        // The text is captured by value: the worker does not wait, and its own string may be gone
        // when the dialog gets to the call.
        QMetaObject::invokeMethod(this, [this, text] { phasePanel->setText(text); });
    };
    callbacks.progress = [this](const QString& file, int done, int count, int disk, int disks) {
        QMetaObject::invokeMethod(this, [=, this] {
            filePanel->setText(QStringLiteral("Current file: ") + (file.isEmpty() ? QStringLiteral("<none>") : file));
            diskPanel->setText(QStringLiteral("Disk %1 of %2").arg(disk).arg(disks));
            // A progress bar whose minimum and maximum are both 0 shows a busy animation, so an
            // empty backup counts as 1.
            ProgressBar3->setMaximum(std::max(count, 1));
            ProgressBar3->setValue(done);
            ProgressBar2->setMaximum(disks);
            ProgressBar2->setValue(disk);
        });
    };
    callbacks.fileBytes = [this](std::int64_t written, std::int64_t size) {
        QMetaObject::invokeMethod(this, [=, this] {
            // The bar counts KB so that large files stay within its int range.
            ProgressBar1->setMaximum(static_cast<int>(std::max<std::int64_t>(size / 1024, 1)));
            // A file of 5000000000 bytes gives a maximum of 4882812, well within an int. One of
            // 500 bytes divides to 0, so its maximum is raised to 1 and the bar stays at 0; the
            // panel below shows the exact bytes.
            ProgressBar1->setValue(static_cast<int>(written / 1024));
            bytePanel->setText(QStringLiteral("%1 of %2 bytes").arg(written).arg(size));
        });
    };
    return callbacks;
}

// Looks like an ordinary call to Button2Click but keeps handling events while it waits. Without
// that, the worker's blocking questions would never be answered and neither progress nor Close
// would get through.
DiskBackup::Result TBackupForm::runInWorker(BackupOptions options, BackupDrive& drive) {
    DiskBackup::Result result = DiskBackup::Result::Failed;
    const DiskBackup::Callbacks callbacks = workerCallbacks();
    // The lambda refers to the parameters and locals of this method, which is sound only because
    // the method does not return before the thread has ended.
    std::unique_ptr<QThread> worker(QThread::create([&] {
        // Linux threads take a nice value of their own; raising the priority
        // needs the privilege, and without it the thread stays at normal.
        ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), DiskBackup::niceValue(options.priority));
        result = m_backup.run(options, drive, callbacks);
    }));
    QEventLoop loop;
    // Connected before the start, so a quick finish is not missed: the loop belongs to the
    // dialog's thread, and the signal from the worker is queued until exec handles it.
    connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    loop.exec();
    // finished is emitted shortly before the thread really ends, and destroying a QThread that
    // still runs aborts the program.
    worker->wait();
    // Progress the worker posted last arrives before the result is shown.
    QCoreApplication::sendPostedEvents(this);
    return result;
}

void TBackupForm::reject() {
    // Closing while a backup runs stops it; the sources were never changed.
    if (m_running) {
        // The dialog stays open here. Once the worker has returned, Button2Click reports the
        // outcome and clears m_running, and only then does another Close shut the dialog.
        m_backup.requestStop();
        return;
    }
    QDialog::reject();
}

}  // namespace ledgrix::shell
