/*
 * Tests the truck stop editor from two sides: by calling TruckStopEditor directly, and by sending
 * keys and clicks to TEditTruckStopForm. Both work on the shared module.tsCityTable, so a test can
 * fill the table's open entry itself and let the dialog save it. Message boxes are queued in the
 * script with their answers before the action that raises them, and script.verify() then checks
 * that they came. Results are read by counting tscity rows in SQL, where an entry shows up only
 * once it has been saved.
 */
#include "entry/master/edit_truck_stop_form.h"
#include "entry/routes_fixture.h"
#include "entry/master/truck_stop_editor.h"
#include "data/tables/table_names.h"
#include "support/key_input.h"
#include "support/trip_data_builder.h"

#include "platform/db/database.h"
#include "platform/ui/widget_message_service.h"

#include <QApplication>
#include <QDir>
#include <optional>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>

namespace ledgrix::entry::test {
namespace {

using ui::Answer;
using ui::MessageKind;

const QString BuildConfirm = QStringLiteral(
    "This process will update the Truckstop table with new entries from the Fuel purchase table. Continue?");

class TruckStopEditorTest : public RoutesTest {
protected:
    // Inserts by SQL, past the editor's own checks, under a key the test picks. A test can
    // therefore ask later whether that very row is still there.
    void storeStop(int key, const char* name, const char* city, const char* state) {
        exec("INSERT INTO tscity (TSCityKey, TruckStop, City, State) VALUES (?,?,?,?)", {key, name, city, state});
    }
    // All purchases hang on trip 1, so only the key has to differ between calls; the three text
    // fields may be empty or repeated.
    void storeFuel(int key, const char* name, const char* city, const char* state) {
        ledgrix::test::TripDataBuilder().add(
            data::tables::TripFuel, {{"FuelEntryKey", key}, {"TripKey", 1}, {"TruckStop", QString::fromLatin1(name)},
                                     {"City", QString::fromLatin1(city)}, {"StateID", QString::fromLatin1(state)}});
    }
    // Puts the values straight into the table's current entry, with no widget, focus or key event
    // involved. The table must already be inserting, so callers start an entry first.
    void type(const char* name, const char* city, const char* state) {
        db::Table& t = module.tsCityTable;
        set(t, "TruckStop", db::Value(QString::fromLatin1(name)));
        set(t, "City", db::Value(QString::fromLatin1(city)));
        set(t, "State", db::Value(QString::fromLatin1(state)));
    }
    // The condition is pasted into the SQL as it stands; without one, "1 = 1" counts the whole
    // table. The joined string is a temporary that lives until count() has returned, so passing
    // its c_str() is valid.
    std::int64_t stops(const char* where = "1 = 1") {
        return count((std::string("SELECT count(*) FROM tscity WHERE ") + where).c_str());
    }

    // Built after the base fixture and destroyed before it, so the pointer to prefs stays valid
    // for the editor's whole life.
    TruckStopEditor editor{&prefs};
};

// The new entry equals row 7 except for letter case, while row 8 differs in its state. The error
// box does not stop the save: it returns true, row 7 gives way to the new row, and row 8 is left
// alone. That makes 2 stored + 1 new - 1 replaced = 2.
TEST_F(TruckStopEditorTest, SavedDuplicateIsMergedIntoOneNewRow) {
    storeStop(7, "PILOT", "AMES", "IA");
    storeStop(8, "PILOT", "AMES", "IL");
    editor.activate();
    EXPECT_EQ(module.tsCityTable.indexName().toStdString(), "tsCityStateIdx");
    ASSERT_TRUE(editor.add());
    type("Pilot", "Ames", "IA");
    // The box quotes the entry in the letters just typed, not in the stored capitals.
    script.expect(MessageKind::Error, QStringLiteral("The entry :\r\nPilot\r\nAmes, IA\r\n already exists."));
    EXPECT_TRUE(editor.save());
    script.verify();
    EXPECT_EQ(stops("upper(TruckStop) = 'PILOT' AND upper(City) = 'AMES' AND State = 'IA'"), 1);
    EXPECT_EQ(stops("TSCityKey = 7"), 0);  // the merged row has a key of its own
    EXPECT_EQ(stops("State = 'IL'"), 1);
    EXPECT_EQ(stops(), 2);
}

TEST_F(TruckStopEditorTest, SaveNeedsAllThreeFields) {
    editor.activate();
    // Each field is left empty once; the last entry shows that a name of one blank counts as
    // missing too.
    const char* const entries[][3] = {{"Pilot", "", "IA"}, {"", "Ames", "IA"}, {"Pilot", "Ames", ""}, {" ", "Ames", "IA"}};
    for (const auto& e : entries) {
        // A refused save leaves the entry open, so add() is needed only in the first round. type()
        // sets all three fields each time, so nothing carries over from the entry before.
        if (!editor.inserting()) {
            ASSERT_TRUE(editor.add());
        }
        type(e[0], e[1], e[2]);
        script.expect(MessageKind::Error,
                      QStringLiteral("You must enter all three fields before you can save the entry."));
        EXPECT_FALSE(editor.save());
        script.verify();
        EXPECT_TRUE(editor.inserting());
    }
    EXPECT_EQ(stops(), 0);
}

// Seven purchases give two truck stops: 1, 2 and 4 fold into one because letter case is ignored, 3
// is the second, and 5, 6 and 7 each lack one of the three fields and are skipped.
TEST_F(TruckStopEditorTest, BuildFromFuelAddsEachNewTruckStopOnce) {
    storeFuel(1, "Pilot", "Ames", "IA");
    storeFuel(2, "Pilot", "Ames", "IA");
    storeFuel(3, "Love's", "Ames", "IA");
    storeFuel(4, "PILOT", "AMES", "IA");  // the same truck stop in other letters
    storeFuel(5, "Flying J", "", "IA");   // no city
    storeFuel(6, "", "Ames", "IA");       // no name
    storeFuel(7, "TA", "Walcott", "");    // no jurisdiction
    editor.activate();
    script.expect(MessageKind::Confirmation, BuildConfirm, Answer::Yes);
    script.expect(MessageKind::Information,
                  QStringLiteral("2 entries added to Truckstop database for a total of 2 entries"));
    editor.rebuild();
    script.verify();
    EXPECT_EQ(stops("upper(City) = 'AMES'"), 2);
    // The build leaves the table on another index than the tsCityStateIdx that activate() chooses.
    EXPECT_EQ(module.tsCityTable.indexName().toStdString(), "tsCSTSIdx");

    // Run again: nothing new; a truck stop already listed stays single.
    storeStop(50, "TA", "Walcott", "IA");
    // Matches the row just stored except for letter case, so nothing is added and the total is 2 +
    // 1 = 3.
    storeFuel(8, "ta", "walcott", "IA");
    // Called directly, the build asks and reports nothing through boxes; its counts come back in
    // the result.
    const TruckStopEditor::BuildResult again = TruckStopEditor::addFromFuel();
    EXPECT_EQ(again.added, 0);
    EXPECT_EQ(again.total, 3);

    // After Cancel only the question is expected, with no box of counts following it.
    script.expect(MessageKind::Confirmation, BuildConfirm, Answer::Cancel);
    editor.rebuild();
    script.verify();
}

// Three deletes in a row, each acting on what is current at that moment: the stored row (answered
// No), the empty new entry (Yes), and the stored row again (Yes). Only the last one changes the
// count, from 1 to 0.
TEST_F(TruckStopEditorTest, DelFollowedByNoLeavesANewEntry) {
    storeStop(7, "PILOT", "AMES", "IA");
    editor.activate();
    script.expect(MessageKind::Warning, QStringLiteral("Delete the current record - Are you sure?"), Answer::No);
    editor.del();
    script.verify();
    EXPECT_TRUE(editor.inserting());
    EXPECT_EQ(stops(), 1);

    // Del on that new, empty entry drops it, not the stored truck stop.
    script.expect(MessageKind::Warning, QStringLiteral("Delete the current record - Are you sure?"), Answer::Yes);
    editor.del();
    script.verify();
    EXPECT_EQ(stops(), 1);
    EXPECT_TRUE(editor.inserting());

    // Leaves the insert and goes back to the stored row; otherwise the next Del would meet the
    // empty entry once more.
    module.tsCityTable.cancel();
    module.tsCityTable.first();
    script.expect(MessageKind::Warning, QStringLiteral("Delete the current record - Are you sure?"), Answer::Yes);
    editor.del();
    script.verify();
    EXPECT_EQ(stops(), 0);
}

// The key filter returns true for a key to be dropped and tells the user why; other letters pass
// with false and no box.
TEST_F(TruckStopEditorTest, ApostropheRefusedInTheName) {
    script.expect(MessageKind::Warning, QStringLiteral("Apostrophe not allowed."));
    EXPECT_TRUE(TruckStopEditor::refuseTruckStopKey(QLatin1Char('\'')));
    script.verify();
    EXPECT_FALSE(TruckStopEditor::refuseTruckStopKey(QLatin1Char('a')));
}

TEST_F(TruckStopEditorTest, EmptyRemovesEveryTruckStop) {
    storeStop(7, "PILOT", "AMES", "IA");
    storeStop(8, "LOVES", "AMES", "IA");
    editor.activate();
    const QString confirm = QStringLiteral("This process will remove all entries from the Truckstop table. Continue?");
    script.expect(MessageKind::Confirmation, confirm, Answer::Cancel);
    // The return value tells whether the table was emptied, so Cancel gives false and brings no
    // second box.
    EXPECT_FALSE(editor.empty());
    script.expect(MessageKind::Confirmation, confirm, Answer::Yes);
    script.expect(MessageKind::Information, QStringLiteral("Truckstop Data was removed"));
    EXPECT_TRUE(editor.empty());
    script.verify();
    EXPECT_EQ(stops(), 0);
}

// Emptying is a write as every other: while another program holds the data
// set, the clerk is offered to wait again; Cancel keeps every truck stop and
// says the change was not saved, and once the other program is done it empties.
TEST_F(TruckStopEditorTest, EmptyMeetsABusyDataSetAsEveryWrite) {
    storeStop(7, "PILOT", "AMES", "IA");
    editor.activate();
    // A second connection to the same directory stands for the other program.
    db::Database other(m_data.dataDir());
    // Immediate mode takes the write lock at once, before any statement is run. The optional lets
    // the test end the transaction midway by reset().
    std::optional<db::Transaction> held(std::in_place, other, db::Transaction::Mode::Immediate);
    ui::offerRetryWhenBusy();
    const QString busy = QStringLiteral("The data set in ") + QDir::toNativeSeparators(m_data.dataDir()) +
                         QStringLiteral(" is in use by another program. Try again in a moment.");
    const QString confirm = QStringLiteral("This process will remove all entries from the Truckstop table. Continue?");
    script.expect(MessageKind::Confirmation, confirm, Answer::Yes);
    // Cancel at the offer to wait ends the attempt, and the error that follows repeats the same
    // busy text after its own opening words.
    script.expect(MessageKind::Warning, busy, Answer::Cancel);
    script.expect(MessageKind::Error, QStringLiteral("The change was not saved: ") + busy);
    EXPECT_FALSE(editor.empty());
    script.verify();
    EXPECT_EQ(stops(), 1);
    held.reset();  // the other program is done
    script.expect(MessageKind::Confirmation, confirm, Answer::Yes);
    script.expect(MessageKind::Information, QStringLiteral("Truckstop Data was removed"));
    EXPECT_TRUE(editor.empty());
    // Removes the busy hook again, so that the retry offer does not carry over into tests run
    // later in the same process.
    db::setBusyRetryHook(nullptr);
    script.verify();
    EXPECT_EQ(stops(), 0);
}

TEST_F(TruckStopEditorTest, DialogSavesOnCloseAndPutsTheIndexBack) {
    // Starts from an index other than the dialog's own, so that putting it back on close can be
    // told from leaving it alone.
    module.tsCityTable.setIndexName(QStringLiteral("tsCityIdx"));
    TEditTruckStopForm dialog;
    dialog.show();
    EXPECT_EQ(module.tsCityTable.indexName().toStdString(), "tsCityStateIdx");
    dialog.AddBtnClick();
    type("Pilot", "Ames", "IA");
    // Closing with an entry still open asks first; Yes saves it, and the dialog then closes.
    script.expect(MessageKind::Confirmation, QStringLiteral("Save changes?"), Answer::Yes);
    dialog.closeBtnClick();
    script.verify();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(stops(), 1);
    EXPECT_EQ(module.tsCityTable.indexName().toStdString(), "tsCityIdx");
}

// In the name box Ctrl+A starts a new entry instead of selecting the text, Ctrl+S saves, Ctrl+W
// shows the form's name in the status bar, and Escape closes. The keys are sent to the name box
// itself, wherever the focus is.
TEST_F(TruckStopEditorTest, DialogKeysAddSaveAndClose) {
    TEditTruckStopForm dialog;
    dialog.show();
    QLineEdit* name = dialog.tsTruckStopEdit;
    QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
    ASSERT_EQ(module.tsCityTable.state(), db::Dataset::State::Insert);
    script.expect(MessageKind::Warning, QStringLiteral("Apostrophe not allowed."));
    // Five keys are sent and one is refused, with a single box, which leaves the four letters
    // JOES.
    QTest::keyClicks(name, "JOE'S");
    script.verify();
    EXPECT_EQ(name->text().toStdString(), "JOES");
    type("JOES", "AMES", "IA");
    QTest::keyClick(name, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(stops("TruckStop = 'JOES'"), 1);
    QTest::keyClick(name, Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(dialog.tsStatusBar->currentMessage().toStdString(), "EditTruckStopForm");
    QTest::keyClick(name, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(TruckStopEditorTest, YesToSaveChangesRunsSavesChecksAndKeepsTheEditorOpen) {
    TEditTruckStopForm dialog;
    ledgrix::test::showActive(dialog);
    // Asks anew at each call, because saves and Tab move the focus between the steps.
    const auto focused = [] { return QApplication::focusWidget(); };
    ASSERT_EQ(focused(), dialog.tsTruckStopEdit);
    ledgrix::test::clickKey(focused(), Qt::Key_A, Qt::ControlModifier);
    ledgrix::test::clickKeys(focused(), QStringLiteral("PILOT"));
    const QString missing = QStringLiteral("You must enter all three fields before you can save the entry.");
    script.expect(MessageKind::Error, missing);
    ledgrix::test::clickKey(focused(), Qt::Key_S, Qt::ControlModifier);
    script.verify();
    EXPECT_EQ(focused(), dialog.tsCityEdit);  // the first field missing
    // Yes runs the same checks as Ctrl+S, so two boxes come in a row. The failed save cancels the
    // close: the dialog stays up with the entry open and the focus in the city box, where the test
    // types on.
    script.expect(MessageKind::Confirmation, QStringLiteral("Save changes?"), Answer::Yes);
    script.expect(MessageKind::Error, missing);
    ledgrix::test::clickKey(focused(), Qt::Key_Escape);
    script.verify();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(stops(), 0);
    ASSERT_EQ(focused(), dialog.tsCityEdit);
    ledgrix::test::clickKeys(focused(), QStringLiteral("AMES"));
    ledgrix::test::pressTab(focused());
    ASSERT_EQ(focused(), dialog.StateEdit);
    dialog.StateEdit->setCurrentIndex(dialog.StateEdit->findText(QStringLiteral("IA")));
    // QComboBox emits activated() for a user's choice but not for setCurrentIndex(). Down and then
    // Up comes back to IA by keys, as a user would pick it.
    ledgrix::test::clickKey(focused(), Qt::Key_Down);
    ledgrix::test::clickKey(focused(), Qt::Key_Up);
    script.expect(MessageKind::Confirmation, QStringLiteral("Save changes?"), Answer::Yes);
    ledgrix::test::clickKey(focused(), Qt::Key_Escape);
    script.verify();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(stops("TruckStop = 'PILOT' AND City = 'AMES' AND State = 'IA'"), 1);
}

// The state box takes a code only whole: "I" and Tab is refused in words and
// kept, as is a save with it; "IA" then goes on and is stored.
TEST_F(TruckStopEditorTest, TheStateBoxTakesOnlyAWholeCode) {
    TEditTruckStopForm dialog;
    ledgrix::test::showActive(dialog);
    const auto focused = [] { return QApplication::focusWidget(); };
    ASSERT_EQ(focused(), dialog.tsTruckStopEdit);
    ledgrix::test::clickKey(focused(), Qt::Key_A, Qt::ControlModifier);
    ledgrix::test::clickKeys(focused(), QStringLiteral("PILOT"));
    ledgrix::test::pressTab(focused());
    ledgrix::test::clickKeys(focused(), QStringLiteral("AMES"));
    ASSERT_EQ(ledgrix::test::pressTab(focused()), dialog.StateEdit);
    ledgrix::test::clickKeys(focused(), QStringLiteral("I"));
    const QString refused =
        QStringLiteral("'I' is not a state or province code: type a code of the state list in the State field");
    script.expect(MessageKind::Error, refused);
    ledgrix::test::pressTab(focused());
    script.verify();
    // Lets queued events run first, so the check sees where the focus finally settles and not a
    // state in passing.
    QApplication::processEvents();
    EXPECT_EQ(focused(), dialog.StateEdit);
    EXPECT_EQ(dialog.StateEdit->currentText().toStdString(), "I");
    script.expect(MessageKind::Error, refused);
    ledgrix::test::clickKey(focused(), Qt::Key_S, Qt::ControlModifier);
    script.verify();
    QApplication::processEvents();
    EXPECT_EQ(stops(), 0);
    EXPECT_EQ(focused(), dialog.StateEdit);
    // The refused "I" is still in the box, so one more letter completes it to "IA".
    ledgrix::test::clickKeys(focused(), QStringLiteral("A"));
    EXPECT_NE(ledgrix::test::pressTab(focused()), dialog.StateEdit);
    ledgrix::test::clickKey(focused(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(stops("TruckStop = 'PILOT' AND City = 'AMES' AND State = 'IA'"), 1);
    dialog.closeBtnClick();
}

// Add, Edit, Del and Save carry access keys that no other caption of the
// editor holds, and Alt with Add's key starts a truck stop.
TEST_F(TruckStopEditorTest, ButtonsHaveAccessKeysOfTheirOwn) {
    TEditTruckStopForm dialog;
    ledgrix::test::showActive(dialog);
    for (QPushButton* button : {dialog.AddBtn, dialog.EditBtn, dialog.DelBtn, dialog.SaveBtn}) {
        // An empty string means the helper found nothing wrong with the button's key; otherwise
        // the failure prints what it returned.
        EXPECT_EQ(ledgrix::test::accessKeyFault(button), QString());
    }
    const QChar add = ledgrix::test::accessLetter(dialog.AddBtn->text());
    // The letter is read from the caption, so the test follows a changed caption. The cast works
    // for capital letters, since Qt's key codes for A to Z equal their character codes.
    QTest::keyClick(&dialog, static_cast<Qt::Key>(add.unicode()), Qt::AltModifier);
    QTest::qWait(300);  // a button's access key clicks it as it is drawn pressed and let go
    EXPECT_EQ(module.tsCityTable.state(), db::Dataset::State::Insert);
    dialog.closeBtnClick();
}

}  // namespace
}  // namespace ledgrix::entry::test
