/*
 * Exercises the company editor's rules without opening its dialog, by changing fields of the
 * company dataset and calling the editor's steps directly. The usual path is prepare(), which puts
 * the dataset into Insert or Edit, then field changes, then save() or cancelChanges(), then
 * closeCheck(), which loads the preferences from the stored row and looks at the temporary path.
 * The editor works on the fixture's own dataset, memory and preferences, so the tests read its
 * effects there. A message the editor is going to raise has to be queued in the script, with its
 * answer, before the call that raises it.
 */
#include "entry/company_fixture.h"

#include <QFile>
#include <QFileInfo>

namespace ledgrix::entry::test {

using ui::Answer;
using ui::MessageKind;

// The editor is built before the test body runs, so a row stored by a test reaches it through
// prepare(). Tests therefore store first and prepare second.
class CompanyEditorTest : public CompanyTest {
protected:
    // The preferences go in by address: a test can plant a value in prefs beforehand and see
    // afterwards whether closeCheck() overwrote it.
    CompanyEditor editor{company(), memory, &prefs};
};

// With no row to edit, prepare() starts an insert and fills in the defaults itself; nothing is
// written to the table until save().
TEST_F(CompanyEditorTest, EmptyTableOpensOnANewRowWithTheDefaultPreferences) {
    editor.prepare();
    EXPECT_EQ(db::Dataset::State::Insert, company().state());
    EXPECT_TRUE(flag("CreateTripNoAutomatically"));
    EXPECT_TRUE(flag("SkipOdometerOnTrip"));
    EXPECT_TRUE(flag("DataEntryAutoInsert"));
    EXPECT_TRUE(flag("ckFuelAgainstMileage"));
    EXPECT_EQ(QStringLiteral("M"), text("DefaultMileageEntryType"));
    EXPECT_EQ(QStringLiteral("D"), text("GroupCodeFrom"));
    EXPECT_EQ(QStringLiteral("S"), text("TaxCalculationDate"));
    EXPECT_EQ(QStringLiteral("P"), text("PrintMode"));
    // The memory keeps the last accepted mileage type as a number, not a letter: "M" is 0, "O" is
    // 1 and "R" is 2.
    EXPECT_EQ(0, memory.acceptedMileageEntry);
}

// The key is left out on purpose: save() has to supply it, and the first row of an empty table
// gets 1.
TEST_F(CompanyEditorTest, SavingTheNewRowFillsItsKeyAndLoadsThePreferences) {
    editor.prepare();
    company().field(QStringLiteral("Name")).setValue(db::Value(QStringLiteral("Acme Haulage")));
    ASSERT_TRUE(editor.save());
    EXPECT_TRUE(editor.closeCheck());

    EXPECT_EQ(1, company().recordCount());
    EXPECT_EQ(1, company().field(QStringLiteral("CompanyKey")).asInt());
    EXPECT_EQ(QStringLiteral("Acme Haulage"), text("Name"));
    EXPECT_TRUE(prefs.CreateTripNoAutomatically);
    EXPECT_TRUE(prefs.SkipOdometerOnTrip);
    // The row stores letters while the preferences hold numbers, so the defaults "M", "S" and "D"
    // all arrive as 0.
    EXPECT_EQ(0, prefs.DefaultMileageEntryType);
    EXPECT_EQ(0, prefs.TaxCalculationDate);
    EXPECT_EQ(0, prefs.GroupCodeFrom);
    EXPECT_TRUE(prefs.DataEntryAutoInsert);
    EXPECT_TRUE(prefs.CkFuelAgainstMileage);
}

// The planted 1 differs from the 0 that the new row's default "D" would load, so finding it
// unchanged proves that closeCheck() loaded nothing from the cancelled row.
TEST_F(CompanyEditorTest, CancelOnTheFirstStartLeavesTheTableEmpty) {
    prefs.GroupCodeFrom = 1;
    editor.prepare();
    editor.cancelChanges();
    EXPECT_TRUE(editor.closeCheck());
    EXPECT_TRUE(company().isEmpty());
    EXPECT_EQ(1, prefs.GroupCodeFrom);  // nothing to load from
}

// Each letter chosen here is one that does not map to 0: "E" gives 1, "L" gives 1 and "R" gives 2.
// A load that was skipped or fell back to the defaults would show up.
TEST_F(CompanyEditorTest, ChangedPreferencesReachGlobalPreferencesOnClose) {
    storeCompany(QString());
    editor.prepare();
    EXPECT_EQ(db::Dataset::State::Edit, company().state());
    company().field(QStringLiteral("TaxCalculationDate")).setValue(db::Value(QStringLiteral("E")));
    company().field(QStringLiteral("GroupCodeFrom")).setValue(db::Value(QStringLiteral("L")));
    company().field(QStringLiteral("DefaultMileageEntryType")).setValue(db::Value(QStringLiteral("R")));
    company().field(QStringLiteral("CreateTripNoAutomatically")).setValue(db::Value(false));
    company().field(QStringLiteral("DataEntryAutoInsert")).setValue(db::Value(false));
    ASSERT_TRUE(editor.save());
    EXPECT_TRUE(editor.closeCheck());

    EXPECT_EQ(1, prefs.TaxCalculationDate);
    EXPECT_EQ(1, prefs.GroupCodeFrom);
    EXPECT_EQ(2, prefs.DefaultMileageEntryType);
    EXPECT_FALSE(prefs.CreateTripNoAutomatically);
    // Not set in this test: the value comes from the stored row. A new row would have this box
    // ticked, so false also shows that prepare() did not apply the new-row defaults to an existing
    // company.
    EXPECT_FALSE(prefs.SkipOdometerOnTrip);
    EXPECT_FALSE(prefs.DataEntryAutoInsert);
    EXPECT_TRUE(prefs.CkFuelAgainstMileage);
    EXPECT_EQ(4, company().field(QStringLiteral("CompanyKey")).asInt());  // the stored key stays
}

// On a stored row cancelChanges() drops only the edit, and closeCheck() still lets the dialog
// close.
TEST_F(CompanyEditorTest, CancelKeepsTheStoredRow) {
    storeCompany(QString());
    editor.prepare();
    company().field(QStringLiteral("Name")).setValue(db::Value(QStringLiteral("Changed")));
    editor.cancelChanges();
    EXPECT_TRUE(editor.closeCheck());
    EXPECT_EQ(QStringLiteral("Test Carrier"), text("Name"));
}

// One answer to the warning, followed by the state expected after it: the skip box, the mileage
// letter and the accepted mileage number.
struct SkipCase {
    Answer answer;
    bool skip;
    const char* mileage;
    int accepted;
};

// Both rounds start from a stored "O" with the skip box clear. OK keeps the tick and moves the
// type to "M", so the accepted number drops from 1 to 0; Cancel takes the tick back and leaves "O"
// and 1 as they were.
TEST_F(CompanyEditorTest, TickingSkipOdometerWhileOdometerLeavingStateIsSelected) {
    const QString skipOdometerWarning = QStringLiteral(
        "You cannot disable the mileage fields if the \r\n"
        "Default Mileage Entry Type is \"Odometer Leaving State\".\r\n"
        "Click Cancel to leave settings as they are, or click OK \r\n"
        "to change Default Mileage Entry Type to \"Mileage\".");
    for (const SkipCase& c : {SkipCase{Answer::Ok, true, "M", 0}, SkipCase{Answer::Cancel, false, "O", 1}}) {
        storeCompany(QString());
        // The type is changed by SQL before prepare(), so that the editor meets "O" as the stored
        // choice and not as an edit of its own to judge.
        m_data.shellWrite(QStringLiteral("UPDATE zynCompany SET DefaultMileageEntryType = 'O'"));
        editor.prepare();
        ASSERT_EQ(1, memory.acceptedMileageEntry);
        script.expect(MessageKind::Warning, skipOdometerWarning, c.answer);
        // The field changes first and the handler runs second, as after a click on a bound check
        // box. The handler thus sees the new value and has to undo it itself on Cancel.
        company().field(QStringLiteral("SkipOdometerOnTrip")).setValue(db::Value(true));
        editor.skipOdometerClicked();
        script.verify();
        EXPECT_EQ(c.skip, flag("SkipOdometerOnTrip"));
        EXPECT_EQ(QString::fromLatin1(c.mileage), text("DefaultMileageEntryType"));
        EXPECT_EQ(c.accepted, memory.acceptedMileageEntry);
        // Both rounds share one fixture, so the pending edit is dropped and the row deleted before
        // the next storeCompany().
        company().cancel();
        m_data.shellWrite(QStringLiteral("DELETE FROM zynCompany"));
    }
}

// SQL puts the conflicting pair, "O" with the box ticked, straight into the row. Clearing the box
// resolves the conflict, so no message is queued and the type stays "O".
TEST_F(CompanyEditorTest, UntickingSkipOdometerAsksNothing) {
    storeCompany(QString());
    m_data.shellWrite(QStringLiteral("UPDATE zynCompany SET DefaultMileageEntryType = 'O', SkipOdometerOnTrip = 1"));
    editor.prepare();
    company().field(QStringLiteral("SkipOdometerOnTrip")).setValue(db::Value(false));
    editor.skipOdometerClicked();
    EXPECT_EQ(QStringLiteral("O"), text("DefaultMileageEntryType"));
}

TEST_F(CompanyEditorTest, ChoosingOdometerLeavingStateWhileSkippingOdometers) {
    const QString mileageEntryWarning = QStringLiteral(
        "You cannot select \"Odometer Leaving State\" as your Default\r\n"
        "Mileage Entry Type if \"Skip Odometer Reading Entry Fields\".\r\n"
        "is checked. Click Cancel to leave settings as they are, or click\r\n"
        "OK to clear the check in \"Skip Odometer Reading Entry Fields\".");
    // On a new row the skip box is ticked and "Route" was accepted before "Odometer Leaving State".
    editor.prepare();
    // "R" does not conflict with the ticked skip box, so it is accepted without a question and
    // becomes the value to fall back on.
    company().field(QStringLiteral("DefaultMileageEntryType")).setValue(db::Value(QStringLiteral("R")));
    editor.mileageEntryChanged();
    EXPECT_EQ(2, memory.acceptedMileageEntry);

    // Cancel returns to the last accepted type. Because that is "R" and not the new row's default
    // "M", the test can tell the two apart.
    script.expect(MessageKind::Warning, mileageEntryWarning, Answer::Cancel);
    company().field(QStringLiteral("DefaultMileageEntryType")).setValue(db::Value(QStringLiteral("O")));
    editor.mileageEntryChanged();
    script.verify();
    EXPECT_EQ(QStringLiteral("R"), text("DefaultMileageEntryType"));
    EXPECT_TRUE(flag("SkipOdometerOnTrip"));
    EXPECT_EQ(2, memory.acceptedMileageEntry);

    // OK resolves the same conflict the other way round: "O" stays, the skip box is cleared and 1
    // becomes the accepted number.
    script.expect(MessageKind::Warning, mileageEntryWarning, Answer::Ok);
    company().field(QStringLiteral("DefaultMileageEntryType")).setValue(db::Value(QStringLiteral("O")));
    editor.mileageEntryChanged();
    script.verify();
    EXPECT_EQ(QStringLiteral("O"), text("DefaultMileageEntryType"));
    EXPECT_FALSE(flag("SkipOdometerOnTrip"));
    EXPECT_EQ(1, memory.acceptedMileageEntry);
}

// The folder is made in closeCheck(), after the save, and the user is only informed. The path is
// then remembered, which makes it the unchanged path for a later check.
TEST_F(CompanyEditorTest, CloseCheckCreatesAMissingTemporaryDirectory) {
    storeCompany(QString());
    editor.prepare();
    const QString path = rootDir() + QStringLiteral("/scratch/temp");
    company().field(QStringLiteral("TemporaryPath")).setValue(db::Value(path));
    ASSERT_TRUE(editor.save());
    script.expect(MessageKind::Information, QStringLiteral("Temporary directory ") + path + QStringLiteral(" created"));
    EXPECT_TRUE(editor.closeCheck());
    EXPECT_TRUE(QFileInfo(path).isDir());
    EXPECT_EQ(path, memory.rememberedTemporaryPath);
}

// prepare() remembers the path found in the row, and closeCheck() acts only when the path differs
// from it. A stored folder that has since gone missing is therefore neither recreated nor
// reported.
TEST_F(CompanyEditorTest, CloseCheckLeavesAnUnchangedPathAlone) {
    const QString missing = rootDir() + QStringLiteral("/gone");
    storeCompany(missing);
    editor.prepare();
    EXPECT_EQ(missing, memory.rememberedTemporaryPath);
    EXPECT_TRUE(editor.closeCheck());
    EXPECT_FALSE(QFileInfo(missing).exists());
}

TEST_F(CompanyEditorTest, CloseCheckKeepsTheDialogOpenOnceForAFolderThatCannotBeMade) {
    const QString file = rootDir() + QStringLiteral("/plain");
    // Opening for writing creates an empty file, and the temporary QFile closes it at the end of
    // the statement. With a plain file as its parent, the folder "temp" cannot be made, whatever
    // rights the user running the test has.
    QFile(file).open(QIODevice::WriteOnly);
    const QString path = file + QStringLiteral("/temp");
    storeCompany(QString());
    editor.prepare();
    company().field(QStringLiteral("TemporaryPath")).setValue(db::Value(path));
    ASSERT_TRUE(editor.save());
    script.expect(MessageKind::Error, QStringLiteral("Unable to create temporary directory \"") + path
                                          + QStringLiteral("\"."));
    EXPECT_FALSE(editor.closeCheck());
    script.verify();
    EXPECT_EQ(0, prefs.GroupCodeFrom);  // loaded although the dialog stays
    EXPECT_TRUE(editor.closeCheck());   // the same path again passes unchecked
}

// The folder exists, so the creation step does not apply and it is the write check that refuses,
// with a message of its own.
TEST_F(CompanyEditorTest, CloseCheckRefusesAFolderThatCannotBeWritten) {
    const QString path = QStringLiteral("/proc");  // a folder no one can create files in
    storeCompany(QString());
    editor.prepare();
    company().field(QStringLiteral("TemporaryPath")).setValue(db::Value(path));
    ASSERT_TRUE(editor.save());
    script.expect(MessageKind::Error,
                  QStringLiteral("You do not have privileges to write to the temporary directory path ") + path);
    EXPECT_FALSE(editor.closeCheck());
}

// Only the temporary path is examined on closing. A data path to a folder that does not exist is
// saved as typed, with no message and no folder made.
TEST_F(CompanyEditorTest, DefaultDataPathIsNotChecked) {
    storeCompany(QString());
    editor.prepare();
    company().field(QStringLiteral("DefaultDataPath")).setValue(db::Value(rootDir() + QStringLiteral("/nowhere")));
    ASSERT_TRUE(editor.save());
    EXPECT_TRUE(editor.closeCheck());
    EXPECT_EQ(rootDir() + QStringLiteral("/nowhere"), text("DefaultDataPath"));
    EXPECT_TRUE(text("TemporaryPath").isEmpty());
}

// The location picks the field that is written, and the other path stays empty. Write access is
// tested at once here, not on closing, and a refused folder leaves the field as it was.
TEST_F(CompanyEditorTest, UseHighlightedPathStoresAWritableFolder) {
    storeCompany(QString());
    editor.prepare();
    EXPECT_TRUE(editor.useHighlightedPath(CompanyEditor::DefaultDataLocation, rootDir()));
    EXPECT_EQ(rootDir(), text("DefaultDataPath"));
    EXPECT_TRUE(text("TemporaryPath").isEmpty());

    script.expect(MessageKind::Error,
                  QStringLiteral("You do not have privileges to write to the directory path /proc"));
    EXPECT_FALSE(editor.useHighlightedPath(CompanyEditor::TemporaryDirectory, QStringLiteral("/proc")));
    EXPECT_TRUE(text("TemporaryPath").isEmpty());
}

TEST_F(CompanyEditorTest, CreateNewDirectoryMakesTheFolderAndStoresIt) {
    storeCompany(QString());
    editor.prepare();
    EXPECT_TRUE(editor.createNewDirectory(CompanyEditor::TemporaryDirectory, rootDir(), QStringLiteral("reports")));
    // The stored path is the parent, a slash, the new name and a closing slash, whereas
    // useHighlightedPath() stores the folder just as it was given.
    EXPECT_EQ(rootDir() + QStringLiteral("/reports/"), text("TemporaryPath"));
    EXPECT_TRUE(QFileInfo(rootDir() + QStringLiteral("/reports")).isDir());

    // Two names that must fail: "reports" exists by now from the call above, and "a/b" contains a
    // separator.
    for (const QString& name : {QStringLiteral("reports"), QStringLiteral("a/b")}) {
        script.expect(MessageKind::Error,
                      QStringLiteral("Unable to create directory.  Perhaps the new directory name contained a \\ or "
                                     "a :, or perhaps the directory ")
                          + rootDir() + QStringLiteral("contains a FILE named ") + name
                          + QStringLiteral("Please correct the problem and try again."));
        EXPECT_FALSE(editor.createNewDirectory(CompanyEditor::TemporaryDirectory, rootDir(), name));
        script.verify();
    }
    // The failed attempts must not disturb the path stored by the successful one.
    EXPECT_EQ(rootDir() + QStringLiteral("/reports/"), text("TemporaryPath"));
}

// Both lookups are static and need no row, so neither prepare() nor a stored company comes first.
TEST_F(CompanyEditorTest, DirectoryChoiceNamesItsFieldAndLabel) {
    EXPECT_EQ(QStringLiteral("TemporaryPath"), CompanyEditor::pathFieldName(CompanyEditor::TemporaryDirectory));
    EXPECT_EQ(QStringLiteral("Path for temporary files"), CompanyEditor::pathLabel(CompanyEditor::TemporaryDirectory));
    EXPECT_EQ(QStringLiteral("DefaultDataPath"), CompanyEditor::pathFieldName(CompanyEditor::DefaultDataLocation));
    EXPECT_EQ(QStringLiteral("Default data path"), CompanyEditor::pathLabel(CompanyEditor::DefaultDataLocation));
}

// The first four members are what the phone box knows when a key arrives; the last two are the
// expected outcome. The caret counts from 0, so 12 is the position after the last character of
// "555-123-4567".
struct PhoneCase {
    char16_t key;
    const char* text;
    int caret;
    bool wholeSelected;
    bool clearFirst;
    char16_t passed;  // 0: refused
};

// A key is judged by the mask at the caret: with "555" and caret 3 the mask wants "-", so "5" is
// refused and "-" passes. When the whole text is selected, a printable key is judged as if the box
// were already empty, which is why "5" passes there although the caret is at 12.
TEST(CompanyEditorPhone, KeysFollowTheMaskAndReplaceAWholeSelection) {
    const PhoneCase cases[] = {
        {u'5', "555-123-4567", 12, true, true, u'5'},  // replaces the selected text
        {u'a', "555-123-4567", 12, true, true, 0},     // emptied, and the letter refused
        {u'5', "555", 3, false, false, 0},             // a digit where the mask has "-"
        {u'-', "555", 3, false, false, u'-'},
        {u'-', "55", 2, false, false, 0},
        {u'7', "555-123-4567", 12, false, false, 0},   // past the mask
        {u'\b', "555-123-4567", 12, true, false, u'\b'},  // control keys pass and clear nothing
        {u'5', "", 0, true, false, u'5'},
    };
    for (const PhoneCase& c : cases) {
        const CompanyEditor::PhoneKey result =
            CompanyEditor::phoneKey(QChar(c.key), QString::fromLatin1(c.text), c.caret, c.wholeSelected);
        EXPECT_EQ(c.clearFirst, result.clearFirst) << c.text << " key " << int(c.key);
        // A refused key comes back as the null character, which the 0 in the table turns into
        // here.
        EXPECT_EQ(QChar(c.passed), result.key) << c.text << " key " << int(c.key);
    }
}

// Answering No keeps the edit open with its text. Yes has two outcomes: a stored row returns to
// Browse with its old values, while on an empty table a new insert begins, so that there is still
// a row to type into.
TEST_F(CompanyEditorTest, CtrlXOnAChangedRowAsksAndANewRowStartsAgain) {
    storeCompany(QString());
    editor.prepare();
    company().field(QStringLiteral("Name")).setValue(db::Value(QStringLiteral("Changed")));
    script.expect(MessageKind::Confirmation, QStringLiteral("Cancel entry"), Answer::No);
    editor.cancelEntry();
    script.verify();
    EXPECT_EQ(QStringLiteral("Changed"), text("Name"));
    script.expect(MessageKind::Confirmation, QStringLiteral("Cancel entry"), Answer::Yes);
    editor.cancelEntry();
    script.verify();
    EXPECT_EQ(db::Dataset::State::Browse, company().state());
    EXPECT_EQ(QStringLiteral("Test Carrier"), text("Name"));

    // The row is removed by SQL, so the dataset is repositioned before prepare() has to find the
    // table empty.
    m_data.shellWrite(QStringLiteral("DELETE FROM zynCompany"));
    company().first();
    editor.prepare();
    script.expect(MessageKind::Confirmation, QStringLiteral("Cancel entry"), Answer::Yes);
    editor.cancelEntry();
    EXPECT_EQ(db::Dataset::State::Insert, company().state());
    // The restarted row has its defaults again, not just empty fields.
    EXPECT_EQ(QStringLiteral("M"), text("DefaultMileageEntryType"));
}

}  // namespace ledgrix::entry::test
