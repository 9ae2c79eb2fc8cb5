// Every folder tree and file dialog of the program lists the data directory
// without opening the data set's files: the program keeps its locks on the
// database and its shared-memory index, so another program that opens and
// closes the data set never takes itself for its last user.

#include "shell_fixture.h"

#include "data/directory_tree.h"
#include "data/new_data_dir_form.h"
#include "data/set_alias_form.h"
#include "entry/master/edit_company.h"
#include "platform/db/database.h"
#include "platform/report/document.h"
#include "platform/report/preview_dialog.h"
#include "platform/ui/file_listing.h"
#include "shell/kpdx_repair.h"
#include "shell/restore_form.h"
#include "support/key_input.h"
#include "support/posix_locks.h"
#include "support/scoped_env.h"
#include "tax/ck_exception_form.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <string>
#include <vector>

namespace ledgrix::test {
namespace {

// Waits until `model` lists the entries of `dir` (the data directory holds
// the folder "temp", so a folder tree lists something too), then lets the
// rest of the listing settle.
void waitForListing(const QAbstractItemModel* abstractModel, const QString& dir) {
    const auto* model = qobject_cast<const QFileSystemModel*>(abstractModel);
    ASSERT_NE(nullptr, model);
    const auto listed = [&] {
        const QModelIndex index = model->index(dir);
        return index.isValid() && model->rowCount(index) > 0;
    };
    for (int i = 0; i < 500 && !listed(); ++i)
        QTest::qWait(10);
    ASSERT_TRUE(listed()) << dir.toStdString() << " was never listed";
    QTest::qWait(100);
}

QFileSystemModel* modelOf(QFileDialog& dialog) { return dialog.findChild<QFileSystemModel*>(); }

QPushButton* buttonWithText(QWidget& parent, const QString& text) {
    for (QPushButton* button : parent.findChildren<QPushButton*>())
        if (button->text() == text)
            return button;
    return nullptr;
}

class DialogLocksTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        makeCompanyDataSet();
        // The company's temporary folder inside the data directory, as the
        // start-up offers it.
        ASSERT_TRUE(QDir(dataDir()).mkpath(QStringLiteral("temp")));
        sql(QStringLiteral("UPDATE zynCompany SET TemporaryPath = '") + temp() + QStringLiteral("'"));
        openDatabase();
        ASSERT_EQ(db::JournalMode::WriteAheadLog, database().journalMode());
        ASSERT_EQ(LockProbe::Held, posixLockOf(databaseFile()));
        ASSERT_EQ(LockProbe::Held, posixLockOf(indexFile()));
    }

    QString temp() const { return QDir(dataDir()).filePath(QStringLiteral("temp")); }
    QString databaseFile() const { return QDir(dataDir()).filePath(QLatin1String(db::Database::FileName)); }
    QString indexFile() const { return databaseFile() + QStringLiteral("-shm"); }

    // The locks as they stand while the dialog lists the data directory.
    void probeLocks() {
        m_databaseLock = posixLockOf(databaseFile());
        m_indexLock = posixLockOf(indexFile());
        m_probed = true;
    }

    // A file dialog the program opens at the data directory: shown, and
    // probed while it lists it.
    void expectFileDialog() {
        script().expectModal(QStringLiteral("QFileDialog"), [this](QObject& object) {
            auto& dialog = static_cast<QFileDialog&>(object);
            dialog.show();
            waitForListing(modelOf(dialog), dataDir());
            probeLocks();
            return static_cast<int>(QDialog::Rejected);
        });
    }

public:
    // ---- the dialogs, each opened at the data directory

    void newDataSetTree() {
        ScopedEnv home{"HOME", dataDir()};  // the tree opens on the user's home
        data::TnewDataDirForm form(tools());
        showActive(form);
        ASSERT_EQ(dataDir(), form.newDirO->directory());
        clickKey(form.newDirO, Qt::Key_Right);  // opens the folder
        waitForListing(form.newDirO->model(), dataDir());
        probeLocks();
    }

    void aliasTree() {
        data::TSetAliasForm form;
        form.setStart(QStringLiteral("/"), dataDir());  // as File > Change Alias Location does
        showActive(form);
        ASSERT_EQ(dataDir(), form.aliasDirO->directory());
        clickKey(form.aliasDirO, Qt::Key_Right);
        waitForListing(form.aliasDirO->model(), dataDir());
        probeLocks();
    }

    void companyDirectoriesTree() {
        entry::TEditCompany dialog;
        showActive(dialog);
        // Ctrl+Tab twice: the Directories page, whose tree opens at the temporary folder.
        clickKey(dialog.CoOptions, Qt::Key_Tab, Qt::ControlModifier);
        clickKey(dialog.CoOptions, Qt::Key_Tab, Qt::ControlModifier);
        ASSERT_EQ(dialog.systemPage, dialog.CoOptions->currentWidget());
        waitForListing(dialog.tempPathDirTree->model(), dataDir());
        probeLocks();
    }

    void errorCheckSave() {
        tax::TckExceptionForm form;
        showActive(form);
        expectFileDialog();  // it opens in the data directory
        form.saveBtn->click();
    }

    // The preview's Save or Load, which open on the user's home.
    void previewButton(const QString& caption) {
        ScopedEnv home{"HOME", dataDir()};
        report::PreviewDialog preview(std::make_shared<const report::Document>());
        showActive(preview);
        expectFileDialog();
        QPushButton* button = buttonWithText(preview, caption);
        ASSERT_NE(nullptr, button);
        button->click();
    }
    void previewSave() { previewButton(QStringLiteral("&Save")); }
    void previewLoad() { previewButton(QStringLiteral("&Load")); }

    // The print dialog's "Print to File (PDF)" browser is Qt's own file
    // dialog, which the program gives the name-only icon source as it shows.
    void previewPrintToFileBrowse() {
        static const bool watching = [] {
            ui::listEveryFileDialogByNameOnly(*qApp);  // as the program does at its start
            return true;
        }();
        ASSERT_TRUE(watching);
        report::PreviewDialog::setPrinterLookup([] { return QStringList{QStringLiteral("Office")}; });
        report::PreviewDialog preview(std::make_shared<const report::Document>());
        showActive(preview);
        script().expectModal(QStringLiteral("QPrintDialog"), [this](QObject& object) {
            auto& print = static_cast<QDialog&>(object);
            print.show();
            auto* printers = print.findChild<QComboBox*>(QStringLiteral("printers"));
            auto* fileName = print.findChild<QLineEdit*>(QStringLiteral("filename"));
            auto* browse = print.findChild<QAbstractButton*>(QStringLiteral("fileBrowser"));
            [&] {
                ASSERT_TRUE(printers && fileName && browse);
                const int toFile = printers->findText(QStringLiteral("Print to File (PDF)"));
                ASSERT_GE(toFile, 0);
                printers->setCurrentIndex(toFile);
                fileName->clear();
                clickKeys(fileName, dataDir() + QStringLiteral("/report.pdf"));
                // The browser runs its own modal loop: it is probed and closed from there.
                QTimer::singleShot(0, [this] {
                    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                    if (!dialog) {
                        ADD_FAILURE() << "no file dialog";
                        return;
                    }
                    waitForListing(modelOf(*dialog), dataDir());
                    probeLocks();
                    dialog->reject();
                });
                browse->click();
            }();
            return static_cast<int>(QDialog::Rejected);
        });
        QPushButton* printButton = buttonWithText(preview, QStringLiteral("&Print"));
        ASSERT_NE(nullptr, printButton);
        printButton->click();
        report::PreviewDialog::setPrinterLookup({});
    }

    void restoreBrowse() {
        shell::TRestoreForm form(dataDir());
        showActive(form);
        form.sourceBox->setEditText(dataDir());  // the place the clerk typed
        expectFileDialog();  // it opens at the place typed
        form.browseBtn->click();
    }

protected:
    LockProbe m_databaseLock = LockProbe::ProbeFailed;
    LockProbe m_indexLock = LockProbe::ProbeFailed;
    bool m_probed = false;
};

struct DialogCase {
    const char* name;  // a test name
    void (DialogLocksTest::*open)();
};

const DialogCase dialogCases[] = {
    {"NewDataSetFolderTree", &DialogLocksTest::newDataSetTree},
    {"ChangeAliasLocationFolderTree", &DialogLocksTest::aliasTree},
    {"EditCompanyDirectoriesTree", &DialogLocksTest::companyDirectoriesTree},
    {"CheckDataForErrorsSave", &DialogLocksTest::errorCheckSave},
    {"PrintPreviewSave", &DialogLocksTest::previewSave},
    {"PrintPreviewLoad", &DialogLocksTest::previewLoad},
    {"PrintPreviewPrintToFileBrowse", &DialogLocksTest::previewPrintToFileBrowse},
    {"RestoreBrowse", &DialogLocksTest::restoreBrowse},
};

void PrintTo(const DialogCase& c, std::ostream* out) { *out << c.name; }

class EachDialog : public DialogLocksTest, public ::testing::WithParamInterface<DialogCase> {};

// While the dialog lists the data directory, and after it closed, the
// program still holds its locks on the database and on its index.
TEST_P(EachDialog, KeepsTheLocksOnTheDataSet) {
    (this->*GetParam().open)();
    script().verify();
    ASSERT_TRUE(m_probed);
    EXPECT_EQ(LockProbe::Held, m_databaseLock);
    EXPECT_EQ(LockProbe::Held, m_indexLock);
    EXPECT_EQ(LockProbe::Held, posixLockOf(databaseFile()));
    EXPECT_EQ(LockProbe::Held, posixLockOf(indexFile()));
}

INSTANTIATE_TEST_SUITE_P(FolderTreesAndFileDialogs, EachDialog, ::testing::ValuesIn(dialogCases),
                         [](const ::testing::TestParamInfo<DialogCase>& param) { return std::string(param.param.name); });

// The copy of the data set that Repair Data Files takes before it rebuilds a
// table is taken without opening the database file.
TEST_F(DialogLocksTest, TheRepairsCopyKeepsTheLocks) {
    shell::TKPdxRepair repair;
    repair.setDatabaseName(QStringLiteral("zyn"));
    repair.TempDir = temp();
    ASSERT_TRUE(repair.RepairTable(QStringLiteral("zynCompany.db"))) << repair.problems().join("; ").toStdString();
    EXPECT_TRUE(QFileInfo(QDir(temp()).filePath(QStringLiteral("backup.db"))).size() > 0);
    EXPECT_EQ(LockProbe::Held, posixLockOf(databaseFile()));
    EXPECT_EQ(LockProbe::Held, posixLockOf(indexFile()));
}

// Another program on the data set: its output, or a failure.
QString otherProgram(const QString& dataDir, const QString& sql) {
    QProcess process;
    process.start(QStringLiteral(LEDGRIX_OTHER_PROGRAM), {dataDir, sql});
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        ADD_FAILURE() << "the other program failed: " << process.readAllStandardError().toStdString();
        return QString();
    }
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// The clerk opens Edit Company; a second program opens the data set and
// quits; the clerk's next save is in the data set a third program reads.
TEST_F(DialogLocksTest, ASaveAfterAFolderTreeReachesTheNextProgram) {
    companyDirectoriesTree();
    ASSERT_TRUE(m_probed);
    EXPECT_EQ(QStringLiteral("Test Carrier"), otherProgram(dataDir(), QStringLiteral("SELECT Name FROM zynCompany")));
    {
        db::Transaction save(database(), db::Transaction::Mode::Immediate);  // as the program saves
        database().execute(QStringLiteral("UPDATE zynCompany SET Name = 'Saved After The Tree'"));
        save.commit();
    }
    EXPECT_EQ(QStringLiteral("Saved After The Tree"),
              otherProgram(dataDir(), QStringLiteral("SELECT Name FROM zynCompany")));
}

}  // namespace
}  // namespace ledgrix::test
