/*
 * Drives the table viewer dialog, its unlock prompt and its access code against a temporary data
 * set. The fixture opens the database, stores a known code and adds two trucks. Modal dialogs and
 * message boxes are answered by a script: a test queues the expected ones first, then makes the
 * click that raises them, and usually calls verify afterwards. The counter of wrong codes is
 * shared beyond a single dialog, so the fixture resets it around each test and records the waits
 * instead of sleeping through them.
 */
#include "data/data_module.h"
#include "data/tables/table_names.h"
#include "data/db_tools.h"
#include "platform/ui/dataset_model.h"
#include "platform/ui/dataset_navigator.h"
#include "shell/set_access_code.h"
#include "shell/table_viewer.h"
#include "shell/unlock_table.h"
#include "shell/view_data_tables.h"
#include "support/db_fixture.h"
#include "support/file_system_type.h"
#include "support/ensure_application.h"
#include "support/key_input.h"
#include "support/message_script.h"
#include "support/trip_data_builder.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <chrono>
#include <sys/stat.h>

namespace ledgrix::shell {
namespace {

void ensureApplication() { test::ensureApplication("shell_maint_tests"); }

// The mixed case matters: tests type the same letters in lower case and expect a refusal.
const QString Code = QStringLiteral("Gr33n-Light");

// Common ground for the viewer tests: an open database with trucks TR1 and TR2, a stored access
// code, and a script that answers the dialogs. The members are built before the constructor body
// runs, so the body can hand out pointers to them.
class ViewerTest : public ::testing::Test {
protected:
    ViewerTest() {
        ensureApplication();
        // The global accessors receive plain pointers to members of this fixture, so the
        // destructor has to take them back before those members are gone.
        data::setDataModule(&module);
        data::setDBTools(&tools);
        // Clears wrong codes counted by an earlier test; otherwise the first wait here could be
        // longer than one second.
        accessAttempts().rightCode();
        // The hook notes each delay and returns at once, so the tests do not sleep. It captures
        // this and must not outlive the fixture.
        accessAttempts().setWait([this](std::chrono::milliseconds delay) {
            waits.push_back(delay.count());
            // Set only while typeCode presses OK. Waits started by the access-code dialog are
            // therefore counted in waits but leave nothing in shown.
            if (m_unlock)
                shown << m_unlock->Message->text() + (m_unlock->OKBtn->isEnabled() ? QString() : QStringLiteral(" [OK off]"));
        });
    }
    // The hook goes first because it refers to this object. The database is closed while the
    // module and tools are still registered, and only then are the global pointers cleared.
    ~ViewerTest() override {
        accessAttempts().setWait({});
        accessAttempts().rightCode();
        tools.CloseDB();
        data::setDBTools(nullptr);
        data::setDataModule(nullptr);
    }
    // The database is opened here and not in the constructor because a fatal gtest assertion
    // cannot be used in a constructor. If it fails, the test body is not run.
    void SetUp() override {
        ASSERT_TRUE(tools.OpenDB()) << tools.lastError().toStdString();
        ViewerAccessCode(ViewerAccessCode::settingsFileFor(m_data.session())).store(Code);
        test::TripDataBuilder rows;
        // Key 2 is added before key 1, so finding TR1 as the first row shows that the table is in
        // index order and not in order of insertion.
        for (int key : {2, 1})
            rows.add(data::tables::Truck,
                     {{"TruckKey", key}, {"TruckID", QStringLiteral("TR%1").arg(key)}, {"ActiveFlag", "Y"}});
    }

    // Answers the access dialog with `typed`.
    void typeCode(const QString& typed) {
        // This only queues the answer. The handler runs later, when a click opens the dialog, so
        // the text is captured by value and typeCode must be called before that click.
        script.expectModal(QStringLiteral("ledgrix::shell::TUnlockTable"), [this, typed](QObject& dialog) {
            auto& unlock = static_cast<TUnlockTable&>(dialog);
            // The wait after a wrong code happens inside OKBtnClick, so the pointer must be set
            // before the call for the hook to read the dialog, and cleared after it because the
            // dialog does not live on.
            m_unlock = &unlock;
            unlock.Password->setText(typed);
            unlock.OKBtnClick();
            m_unlock = nullptr;
            // Once the wait is over the countdown text must be gone, for a wrong code as well as
            // for a right one.
            EXPECT_EQ(QString(), unlock.Message->text());
            return unlock.result();
        });
    }

    // The name must match one entry exactly. A failed assertion leaves only this helper, not the
    // test that called it.
    void select(TViewDataTables& viewer, const QString& name) {
        const auto items = viewer.tableList->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(1, items.size());
        viewer.tableList->setCurrentItem(items.front());
    }

    QString settingsFile() { return ViewerAccessCode::settingsFileFor(m_data.session()); }
    // Answers the access-code dialog: types the codes and presses OK once.
    void changeCode(const QString& current, const QString& next, const QString& confirmation, int expectedResult) {
        // The handler runs after changeCode has returned, so the arguments are captured by value.
        script.expectModal(QStringLiteral("ledgrix::shell::TSetAccessCode"),
                           [=](QObject& object) {
                               auto& dialog = static_cast<TSetAccessCode&>(object);
                               // A disabled box for the current code is left alone; the dialog is
                               // then filled with the new code and its confirmation only.
                               if (dialog.CurrentCode->isEnabled())
                                   QTest::keyClicks(dialog.CurrentCode, current);
                               QTest::keyClicks(dialog.NewCode, next);
                               QTest::keyClicks(dialog.ConfirmCode, confirmation);
                               dialog.OKBtn->click();
                               // A refused OK leaves the result at QDialog::Rejected, the value a
                               // QDialog starts with, so Rejected here means that the dialog did
                               // not accept the codes.
                               EXPECT_EQ(expectedResult, dialog.result());
                               return dialog.result();
                           });
    }

    std::vector<long long> waits;  // milliseconds of each wait after a wrong code
    QStringList shown;             // the access dialog's message at each wait
    TUnlockTable* m_unlock = nullptr;
    // Members are destroyed in reverse order: tools, module, script and last the data set. Tools
    // refers to module, and the data files must outlast both, so keep this order.
    test::TempDataSet m_data;
    test::ScopedMessageScript script;
    data::TzynDataModule module;
    data::TDBTools tools{module};
};

// The end entries pin the order of the list. The lookup ignores case, as "trip / MILEAGE" shows,
// and an unknown name gives an empty optional.
TEST(ViewerTables, ListOfThirtyNine) {
    const auto& tables = viewerTables();
    ASSERT_EQ(39u, tables.size());
    EXPECT_EQ(QStringLiteral("Tax Rate Edit"), tables.front().first);
    EXPECT_EQ(QStringLiteral("Truck Stop / City"), tables.back().first);
    EXPECT_EQ(QStringLiteral("zyntripmileage.db"), viewerTableFile(QStringLiteral("trip / MILEAGE")).value_or(""));
    EXPECT_FALSE(viewerTableFile(QStringLiteral("Nothing")).has_value());
}

TEST_F(ViewerTest, OpensLockedAndRefusesWrites) {
    TViewDataTables dialog;
    dialog.FormActivate();
    EXPECT_EQ(39, dialog.tableList->count());
    select(dialog, QStringLiteral("Tractor"));
    dialog.openBtnClick();
    db::Table& table = dialog.viewer().viewTable();
    ASSERT_TRUE(table.active());
    EXPECT_EQ(QStringLiteral("Locked"), dialog.StatusLabel->text());
    // In the palette's text colour, not a colour of its own.
    EXPECT_EQ(QString(), dialog.StatusLabel->styleSheet());
    EXPECT_EQ(dialog.palette().color(QPalette::WindowText),
              dialog.StatusLabel->palette().color(dialog.StatusLabel->foregroundRole()));
    EXPECT_EQ(QStringLiteral("&Unlock"), dialog.lockBtn->text());
    EXPECT_EQ(QStringLiteral("2"), dialog.numRecLabel->text());
    // The three are the primary index, shown as [0], and the two named ones that the sort button
    // steps through.
    EXPECT_EQ(QStringLiteral("3"), dialog.numIndexLabel->text());
    EXPECT_EQ(QStringLiteral("[0]"), dialog.currentIdxLabel->text());
    EXPECT_EQ(QStringLiteral("[TruckKey;TruckId]"), dialog.idxFieldsLabel->text());
    // While locked, edit() raises no error; the table simply stays in Browse.
    table.edit();
    EXPECT_EQ(db::Dataset::State::Browse, table.state());
}

// The unlocked viewer's Post of a row another program changed meanwhile
// goes through the guarded save: the clerk reads what the other user
// changed, with the navigator's own buttons as the next step, nothing is
// written, and Post again keeps both changes. Both journal modes.
class ViewerTwoProgramsTest : public test::JournalModeParam, public ViewerTest {
protected:
    // Reads through a connection of its own, so it sees what is committed and not an edit still
    // pending in the viewer. "(none)" means that no row matched.
    QString stored(const QString& sql) {
        db::Database other(m_data.dataDir());
        auto s = other.prepare(sql);
        return s->step() ? s->column(0).toString() : QStringLiteral("(none)");
    }
    // The tractors open and unlocked, on TR1.
    void unlockTractors(TViewDataTables& dialog) {
        // The code is queued before the Lock button is clicked, since that click opens the prompt.
        // The last assertion makes sure the cursor is on the row that otherProgramChangesTR1
        // alters.
        dialog.FormActivate();
        select(dialog, QStringLiteral("Tractor"));
        dialog.openBtnClick();
        typeCode(Code);
        dialog.lockBtnClick();
        script.verify();
        ASSERT_TRUE(dialog.viewer().unlocked());
        ASSERT_EQ(QStringLiteral("TR1"), dialog.viewer().viewTable().field(QStringLiteral("TruckID")).asString());
    }
    // Another program changes TR1's model to 579.
    void otherProgramChangesTR1() {
        test::commitAsAnotherProgram(m_data.dataDir(),
                                     QStringLiteral("UPDATE zynTruck SET Model = '579' WHERE TruckKey = 1"));
    }
};

TEST_P(ViewerTwoProgramsTest, APostOfARowAnotherProgramChangedShowsTheGuardedBox) {
    TViewDataTables dialog;
    unlockTractors(dialog);
    db::Table& table = dialog.viewer().viewTable();
    dialog.editNav->click(ui::DatasetNavigator::Button::Edit);
    ASSERT_EQ(db::Dataset::State::Edit, table.state());
    table.field(QStringLiteral("Make")).setValue(db::Value(QStringLiteral("PETERBILT")));
    // The change has to come after Edit was pressed, so that the row being edited is out of date
    // by the time it is posted.
    otherProgramChangesTR1();

    script.expect(ui::MessageKind::Error,
                  QStringLiteral("Another user changed this tractor while you were editing it: Model is now 579. Your "
                                 "changes were not saved. The tractor now shows what is stored, with your changes on "
                                 "top: press Post edit again to keep them, or press Cancel edit to drop them."));
    // The first Post is refused and writes nothing: Model keeps the other program's 579 and Make
    // is still empty.
    dialog.editNav->click(ui::DatasetNavigator::Button::Post);
    script.verify();
    // Make is NULL at this point, and joining NULL with || makes the whole SQL result NULL. The
    // coalesce turns it into '-', giving "579 -".
    EXPECT_EQ(QStringLiteral("579 -"), stored(QStringLiteral("SELECT Model || ' ' || coalesce(Make, '-') FROM zynTruck "
                                                             "WHERE TruckKey = 1")));
    // The second Post starts from the row as now stored, so Model 579 and the user's own Make both
    // end up in the table.
    dialog.editNav->click(ui::DatasetNavigator::Button::Post);
    EXPECT_EQ(QStringLiteral("579 PETERBILT"),
              stored(QStringLiteral("SELECT Model || ' ' || Make FROM zynTruck WHERE TruckKey = 1")));
}

// The navigator's Delete of a row another program changed meanwhile deletes
// nothing, and the box's next step is the navigator's own Delete button,
// which then deletes it.
TEST_P(ViewerTwoProgramsTest, ADeleteOfARowAnotherProgramChangedNamesTheNavigatorsDeleteAsTheNextStep) {
    TViewDataTables dialog;
    unlockTractors(dialog);
    otherProgramChangesTR1();

    // The question comes before the refusal: the row is compared with the stored one only after
    // the user has confirmed.
    script.expect(ui::MessageKind::Confirmation, QStringLiteral("Delete record?"), ui::Answer::Ok);
    script.expect(ui::MessageKind::Error,
                  QStringLiteral("Another user changed this tractor while it was shown: Model is now 579. It was not "
                                 "deleted. The tractor now shows what is stored: press Delete record again to delete "
                                 "it."));
    dialog.editNav->click(ui::DatasetNavigator::Button::Delete);
    script.verify();
    EXPECT_EQ(QStringLiteral("579"), stored(QStringLiteral("SELECT Model FROM zynTruck WHERE TruckKey = 1")));
    // The user is asked again, but no error is expected this time because the viewer now shows the
    // row as stored.
    script.expect(ui::MessageKind::Confirmation, QStringLiteral("Delete record?"), ui::Answer::Ok);
    dialog.editNav->click(ui::DatasetNavigator::Button::Delete);
    script.verify();
    EXPECT_EQ(QStringLiteral("(none)"), stored(QStringLiteral("SELECT Model FROM zynTruck WHERE TruckKey = 1")));
}

// Runs each TEST_P of the class twice, once with the write-ahead log and once with the rollback
// journal.
INSTANTIATE_TEST_SUITE_P(JournalModes, ViewerTwoProgramsTest,
                         ::testing::Values(db::JournalMode::WriteAheadLog, db::JournalMode::RollbackJournal),
                         test::journalModeName);


// The navigators' buttons take no focus: Alt and the letter their hints name
// reach them from the keyboard, and no caption of the dialog marks one of
// those letters.
TEST_F(ViewerTest, TheNavigatorsButtonsAreReachedByTheirAccessKeys) {
    TViewDataTables dialog;
    // The dialog must be visible and active, because the keys are sent to
    // QApplication::focusWidget(), which is null when no window has the focus.
    test::showActive(dialog);
    dialog.FormActivate();
    select(dialog, QStringLiteral("Tractor"));
    dialog.openBtnClick();
    db::Table& table = dialog.viewer().viewTable();
    ASSERT_EQ(1, table.field(QStringLiteral("TruckKey")).asInt());
    // The navigator buttons take no focus, so it stays in the grid and each Alt key below starts
    // from there.
    dialog.tableGrid->setFocus();
    const auto alt = [](Qt::Key key) {
        QTest::keyClick(QApplication::focusWidget(), key, Qt::AltModifier);
        QTest::qWait(300);  // a button's access key clicks it as it is drawn pressed and let go
    };
    // With two rows each step has one possible result: N moves from key 1 to 2, P back to 1, L to
    // the last row 2 and F to the first row 1.
    alt(Qt::Key_N);
    EXPECT_EQ(2, table.field(QStringLiteral("TruckKey")).asInt());
    alt(Qt::Key_P);
    EXPECT_EQ(1, table.field(QStringLiteral("TruckKey")).asInt());
    alt(Qt::Key_L);
    EXPECT_EQ(2, table.field(QStringLiteral("TruckKey")).asInt());
    alt(Qt::Key_F);
    EXPECT_EQ(1, table.field(QStringLiteral("TruckKey")).asInt());
    EXPECT_EQ(QStringLiteral("Next record (Alt+N)"), dialog.DBNavigator1->button(ui::DatasetNavigator::Button::Next)->statusTip());
    EXPECT_EQ(QStringLiteral("Post edit (Alt+T)"), dialog.editNav->button(ui::DatasetNavigator::Button::Post)->statusTip());
    // Collects the access letters that button captions claim. Qt treats a letter claimed twice as
    // ambiguous and no longer clicks the button directly, so none of the navigators' ten letters
    // may be among them.
    QString marked;
    for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>())
        if (const QChar letter = test::accessLetter(button->text()); !letter.isNull())
            marked += letter;
    for (const QChar navigatorKey : QStringLiteral("FPNLRIDETX"))
        EXPECT_FALSE(marked.contains(navigatorKey)) << QString(navigatorKey).toStdString();
}

TEST_F(ViewerTest, SortCyclesThroughTheIndexes) {
    TViewDataTables dialog;
    dialog.FormActivate();
    select(dialog, QStringLiteral("Tractor"));
    dialog.openBtnClick();
    QStringList seen;
    // Four clicks over three indexes: the table opens on [0], then goes to [1], [2], back to [0]
    // and again to [1]. The fourth click shows that the cycle goes on after wrapping.
    for (int i = 0; i < 4; ++i) {
        dialog.sortBtnClick();
        seen << dialog.currentIdxLabel->text() + QLatin1Char(' ') + dialog.idxFieldsLabel->text();
    }
    EXPECT_EQ(QStringLiteral("TruckIDIdx[1] [TruckId]|idxTruckKey[2] [TruckKey]|[0] [TruckKey;TruckId]|"
                             "TruckIDIdx[1] [TruckId]"),
              seen.join(QLatin1Char('|')));
}

TEST_F(ViewerTest, WrongCodeAndCaseAreRefused) {
    TViewDataTables dialog;
    dialog.FormActivate();
    select(dialog, QStringLiteral("Tractor"));
    dialog.openBtnClick();
    // The second entry is the right code in lower case, so it fails only because case counts.
    for (const QString& typed : {QStringLiteral("nope"), QStringLiteral("gr33n-light")}) {
        typeCode(typed);
        script.expect(ui::MessageKind::Error, QStringLiteral("Access Denied"));
        dialog.lockBtnClick();
        script.verify();
        EXPECT_FALSE(dialog.viewer().unlocked());
        EXPECT_EQ(QStringLiteral("Locked"), dialog.StatusLabel->text());
    }
}

TEST_F(ViewerTest, RightCodeUnlocksUntilTheNextLock) {
    TViewDataTables dialog;
    dialog.FormActivate();
    select(dialog, QStringLiteral("Tractor"));
    dialog.openBtnClick();
    typeCode(Code);
    dialog.lockBtnClick();
    script.verify();
    ASSERT_TRUE(dialog.viewer().unlocked());
    EXPECT_EQ(QStringLiteral("Unlocked"), dialog.StatusLabel->text());
    EXPECT_EQ(QStringLiteral("&Lock"), dialog.lockBtn->text());
    db::Table& table = dialog.viewer().viewTable();
    // Writes straight through the table object, the same call that left a locked table in Browse.
    table.edit();
    table.field(QStringLiteral("TruckID")).setValue(db::Value(QStringLiteral("TRX")));
    table.post();
    EXPECT_EQ(QStringLiteral("TRX"), table.field(QStringLiteral("TruckID")).asString());

    // Another table opens locked; unlocking it does not ask again.
    select(dialog, QStringLiteral("Driver"));
    dialog.openBtnClick();
    EXPECT_FALSE(dialog.viewer().unlocked());
    // No answer is queued here: the right code given for the tractors still counts, although the
    // new table itself opened locked.
    dialog.lockBtnClick();
    EXPECT_TRUE(dialog.viewer().unlocked());

    // After a Lock the code is asked again.
    dialog.lockBtnClick();
    EXPECT_FALSE(dialog.viewer().unlocked());
    // A wrong code shows that the prompt really came back; the right one would unlock with or
    // without it.
    typeCode(QStringLiteral("wrong"));
    script.expect(ui::MessageKind::Error, QStringLiteral("Access Denied"));
    dialog.lockBtnClick();
    EXPECT_FALSE(dialog.viewer().unlocked());
}

TEST_F(ViewerTest, NoSelectionAndNoStoredCode) {
    TViewDataTables dialog;
    dialog.FormActivate();
    script.expect(ui::MessageKind::Confirmation,
                  QStringLiteral("Please select a table from the list above and then click \"Open\""));
    dialog.openBtnClick();
    script.verify();

    ViewerAccessCode code(ViewerAccessCode::settingsFileFor(m_data.session()));
    // Storing an empty string removes the code. After that nothing matches, not even empty input,
    // so a missing code does not leave the viewer open to a blank entry.
    code.store(QString());
    EXPECT_FALSE(code.isSet());
    EXPECT_FALSE(code.matches(QString()));
    EXPECT_FALSE(code.matches(Code));
}

// Uses TableViewer without its dialog. A name that is not in the list is reported in a message box
// and by a false result, not by an exception.
TEST_F(ViewerTest, UnknownDisplayName) {
    TableViewer viewer([] { return false; });
    script.expect(ui::MessageKind::Error, QStringLiteral("Unable to determine table name from select list"));
    EXPECT_FALSE(viewer.openTable(QStringLiteral("Nothing")));
}

TEST_F(ViewerTest, StoredCodeIsASlowKeyInAPrivateFile) {
    QFile file(settingsFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray stored = file.readAll();
    // Neither the code itself nor its plain hex form may appear in the file.
    EXPECT_FALSE(stored.contains(Code.toUtf8()));
    EXPECT_FALSE(stored.contains(Code.toUtf8().toHex()));
    EXPECT_TRUE(stored.contains("AccessCodeIterations=600000")) << stored.toStdString();
    struct stat info{};
    ASSERT_EQ(0, ::stat(QFile::encodeName(settingsFile()).constData(), &info));
    // The mask keeps the permission bits and drops the file type. 0600 lets the owner read and
    // write and gives group and others nothing.
    EXPECT_EQ(0600u, info.st_mode & 0777u);
    // A digest of the single-round form is not accepted.
    {
        // The inner block matters: QSettings writes its changes out when it is destroyed, so the
        // key is gone from the file before the next check reads it.
        QSettings settings(settingsFile(), QSettings::IniFormat);
        settings.remove(QStringLiteral("Viewer/AccessCodeIterations"));
    }
    EXPECT_FALSE(ViewerAccessCode(settingsFile()).matches(Code));
}

// The wait is 2^(n-1) seconds for n wrong codes and nothing for none: the third gives 4 s, the
// sixth 32 s. From there it stays at 32 s, so a count of 40 neither grows the wait nor overflows
// it.
TEST(AccessAttemptsRule, DelayDoublesUpToHalfAMinute) {
    const std::pair<int, long long> cases[] = {{0, 0}, {1, 1000}, {2, 2000}, {3, 4000}, {6, 32000}, {40, 32000}};
    for (const auto& [wrong, ms] : cases)
        EXPECT_EQ(ms, AccessAttempts::delayAfter(wrong).count()) << wrong;
}

TEST_F(ViewerTest, EachWrongCodeWaitsLongerUntilARightOne) {
    TViewDataTables dialog;
    dialog.FormActivate();
    select(dialog, QStringLiteral("Tractor"));
    dialog.openBtnClick();
    for (int i = 0; i < 3; ++i) {
        typeCode(QStringLiteral("wrong"));
        script.expect(ui::MessageKind::Error, QStringLiteral("Access Denied"));
        dialog.lockBtnClick();
    }
    // The right code sets the count back to zero, which is why the wrong one after the next lock
    // waits one second and not eight.
    typeCode(Code);
    dialog.lockBtnClick();
    EXPECT_TRUE(dialog.viewer().unlocked());
    dialog.lockBtnClick();  // lock again
    typeCode(QStringLiteral("wrong"));
    script.expect(ui::MessageKind::Error, QStringLiteral("Access Denied"));
    dialog.lockBtnClick();
    // The waits of 1, 2, 4 and again 1 second, counted down a second at a time.
    EXPECT_EQ(std::vector<long long>(8, 1000), waits);
    const auto left = [](int seconds) { return TUnlockTable::waitText(seconds) + QStringLiteral(" [OK off]"); };
    // Read per wait the texts are 1; 2, 1; 4, 3, 2, 1; and 1. The suffix shows that OK stays
    // disabled during the whole countdown.
    EXPECT_EQ((QStringList{left(1), left(2), left(1), left(4), left(3), left(2), left(1), left(1)}), shown);
    EXPECT_EQ(QStringLiteral("Wrong access code. You can try again in 3 seconds."), TUnlockTable::waitText(3));
    EXPECT_EQ(QStringLiteral("Wrong access code. You can try again in 1 second."), TUnlockTable::waitText(1));
}

TEST_F(ViewerTest, AccessCodeDialogRefusesAWrongCurrentCodeThenChangesIt) {
    TViewDataTables dialog;
    dialog.FormActivate();
    // Both tries happen in one opening of the dialog: a refused current code keeps it open for
    // another attempt.
    script.expectModal(QStringLiteral("ledgrix::shell::TSetAccessCode"), [this](QObject& object) {
        auto& codes = static_cast<TSetAccessCode&>(object);
        EXPECT_TRUE(codes.CurrentCode->isEnabled());
        QTest::keyClicks(codes.CurrentCode, QStringLiteral("guess"));
        QTest::keyClicks(codes.NewCode, QStringLiteral("Blue-42"));
        QTest::keyClicks(codes.ConfirmCode, QStringLiteral("Blue-42"));
        codes.OKBtn->click();
        EXPECT_NE(QDialog::Accepted, codes.result());
        // Only the current code is emptied after the refusal. The new code and its confirmation
        // stay, so the second OK succeeds without typing them again.
        EXPECT_TRUE(codes.CurrentCode->text().isEmpty());
        QTest::keyClicks(codes.CurrentCode, Code);
        codes.OKBtn->click();
        EXPECT_EQ(QDialog::Accepted, codes.result());
        return codes.result();
    });
    // These boxes appear while the handler above is running, so they must be queued before the
    // button is clicked.
    script.expect(ui::MessageKind::Error, QStringLiteral("The current access code is not correct."));
    script.expect(ui::MessageKind::Information, QStringLiteral("The access code is stored."));
    dialog.codeBtn->click();
    script.verify();
    // A wrong current code is slowed down like a wrong unlock code: one mistake, one wait of a
    // second.
    EXPECT_EQ((std::vector<long long>{1000}), waits);

    const ViewerAccessCode stored(settingsFile());
    EXPECT_TRUE(stored.matches(QStringLiteral("Blue-42")));
    EXPECT_FALSE(stored.matches(Code));
    QFile file(settingsFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains("Blue-42"));

    select(dialog, QStringLiteral("Tractor"));
    dialog.openBtnClick();
    // The viewer dialog was open before the change, yet it must accept the new code without being
    // opened again.
    typeCode(QStringLiteral("Blue-42"));
    dialog.lockBtnClick();
    EXPECT_TRUE(dialog.viewer().unlocked());
}

// viewer.ini as an earlier version wrote it: a salt and a one-round SHA-256
// digest of the salt and the code, without the current key.
void writeEarlierViewerIni(const QString& file, const QString& code) {
    // The digest is taken over the raw salt bytes followed by the code in UTF-8, while the file
    // holds salt and digest as hex text.
    const QByteArray salt = QByteArray::fromHex("00112233445566778899aabbccddeeff");
    QFile ini(file);
    // Truncating removes what SetUp stored, so the earlier form is the only code left in the file.
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.write("[Viewer]\nAccessCodeSalt=" + salt.toHex() + "\nAccessCodeDigest=" +
              QCryptographicHash::hash(salt + code.toUtf8(), QCryptographicHash::Sha256).toHex() + "\n");
}

// A file that cannot be opened reads as an empty text.
QByteArray fileText(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A code an earlier version stored is still the code: the Access Code
// dialog asks for it before it takes a new one, and the right code unlocks
// the viewer, after which the code is kept in the current form.
TEST_F(ViewerTest, ACodeStoredByAnEarlierVersionStaysTheCode) {
    writeEarlierViewerIni(settingsFile(), Code);
    ASSERT_TRUE(ViewerAccessCode(settingsFile()).isSet());
    TViewDataTables dialog;
    dialog.FormActivate();
    // Without the current code the new one is refused.
    changeCode(QString(), QStringLiteral("Taken-Over"), QStringLiteral("Taken-Over"), QDialog::Rejected);
    script.expect(ui::MessageKind::Error, QStringLiteral("The current access code is not correct."));
    dialog.codeBtn->click();
    script.verify();
    EXPECT_FALSE(ViewerAccessCode(settingsFile()).matches(QStringLiteral("Taken-Over")));

    select(dialog, QStringLiteral("Tractor"));
    dialog.openBtnClick();
    typeCode(QStringLiteral("gr33n-light"));
    script.expect(ui::MessageKind::Error, QStringLiteral("Access Denied"));
    dialog.lockBtnClick();
    EXPECT_FALSE(dialog.viewer().unlocked());
    // A wrong code must not convert the file; the old digest is still there for the next attempt.
    EXPECT_TRUE(fileText(settingsFile()).contains("AccessCodeDigest="));
    typeCode(Code);
    dialog.lockBtnClick();
    EXPECT_TRUE(dialog.viewer().unlocked());

    // Unlocking with the right code has rewritten the file: the old digest is gone and the
    // iteration count is present. The code still matches, and case still counts.
    const QByteArray stored = fileText(settingsFile());
    EXPECT_FALSE(stored.contains("AccessCodeDigest")) << stored.toStdString();
    EXPECT_TRUE(stored.contains("AccessCodeIterations=600000")) << stored.toStdString();
    EXPECT_TRUE(ViewerAccessCode(settingsFile()).matches(Code));
    EXPECT_FALSE(ViewerAccessCode(settingsFile()).matches(QStringLiteral("gr33n-light")));
}

// The current code typed in the dialog also brings an earlier one to the current form.
TEST_F(ViewerTest, AnEarlierVersionsCodeIsChangedWithTheCurrentOne) {
    writeEarlierViewerIni(settingsFile(), Code);
    TViewDataTables dialog;
    dialog.FormActivate();
    // Here the current code is checked against the old digest, and the new code is then stored in
    // the current form, leaving no digest behind.
    changeCode(Code, QStringLiteral("Blue-42"), QStringLiteral("Blue-42"), QDialog::Accepted);
    script.expect(ui::MessageKind::Information, QStringLiteral("The access code is stored."));
    dialog.codeBtn->click();
    script.verify();
    EXPECT_TRUE(ViewerAccessCode(settingsFile()).matches(QStringLiteral("Blue-42")));
    EXPECT_FALSE(ViewerAccessCode(settingsFile()).matches(Code));
    EXPECT_FALSE(fileText(settingsFile()).contains("AccessCodeDigest"));
}

TEST_F(ViewerTest, AccessCodeDialogWithoutAStoredCodeAndAMismatch) {
    // Removes the code from SetUp, so the dialog has no current code to ask for and an empty one
    // is passed below.
    ViewerAccessCode(settingsFile()).store(QString());
    TViewDataTables dialog;
    dialog.FormActivate();
    changeCode(QString(), QStringLiteral("one"), QStringLiteral("two"), QDialog::Rejected);
    script.expect(ui::MessageKind::Error, QStringLiteral("The new access code and its confirmation differ."));
    dialog.codeBtn->click();
    script.verify();
    // A mismatch stores nothing, so the viewer is still without a code and the next try is again a
    // first one.
    EXPECT_FALSE(ViewerAccessCode(settingsFile()).isSet());

    changeCode(QString(), QStringLiteral("first-code"), QStringLiteral("first-code"), QDialog::Accepted);
    script.expect(ui::MessageKind::Information, QStringLiteral("The access code is stored."));
    dialog.codeBtn->click();
    script.verify();
    EXPECT_TRUE(ViewerAccessCode(settingsFile()).matches(QStringLiteral("first-code")));
}

TEST_F(ViewerTest, CommandLineReadsTheNewCodeTwice) {
    // One run of the terminal prompt. In typed, nullopt stands for input that ended without a
    // line, which differs from an empty line: the first says that nothing was stored, the second
    // asks for a code.
    struct Case {
        std::vector<std::optional<QString>> typed;
        int exitCode;
        const char* said;
        const char* works;  // the code that matches afterwards
    };
    const Case cases[] = {
        {{QStringLiteral("Terminal-9"), QStringLiteral("Terminal-9")}, 0, "The access code is stored.", "Terminal-9"},
        {{QStringLiteral("Terminal-9"), QStringLiteral("Terminal-8")}, 1,
         "The new access code and its confirmation differ.", "Gr33n-Light"},
        {{QString(), QString()}, 1, "Type the new access code.", "Gr33n-Light"},
        {{QStringLiteral("Terminal-9"), std::nullopt}, 1, "No access code was stored.", "Gr33n-Light"},
    };
    for (const Case& c : cases) {
        ViewerAccessCode code(settingsFile());
        // Each case starts from the same code again, because the first one replaces it.
        ASSERT_TRUE(code.store(Code));
        std::size_t next = 0;
        QStringList prompts, said;
        const int exitCode = setAccessCodeFromTerminal(
            code,
            [&](const QString& prompt) {
                prompts << prompt;
                // Once the list is used up the reader reports end of input, so an extra prompt
                // ends the run instead of reading past the vector.
                return next < c.typed.size() ? c.typed[next++] : std::nullopt;
            },
            [&](const QString& text) { said << text; });
        EXPECT_EQ(c.exitCode, exitCode) << c.said;
        // Exactly one message is expected per run, whether the code was stored or refused.
        EXPECT_EQ(QStringList{QString::fromLatin1(c.said)}, said);
        EXPECT_EQ(QStringLiteral("New viewer access code: "), prompts.value(0));
        // After each refusal the previous code must still be the one that works.
        EXPECT_TRUE(code.matches(QString::fromLatin1(c.works))) << c.said;
    }
}

}  // namespace
}  // namespace ledgrix::shell
