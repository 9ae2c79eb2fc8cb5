/*
 * Drives the real company dialog with keys and clicks and checks both sides of it: what the
 * widgets show and what the company row holds. A test stores a row if it needs one, opens the
 * dialog through open(), queues the expected messages and then acts. The dialog takes its
 * preferences and its editor memory from global state, which the fixture points at the test's own
 * objects or resets, so tests do not influence one another through it.
 */
#include "entry/company_fixture.h"

#include "entry/master/edit_company.h"
#include "platform/ui/radio_group_box.h"
#include "support/key_input.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>

namespace ledgrix::entry::test {

using ui::Answer;
using ui::MessageKind;

// The constructor sets up the global state before a test can open a dialog, and the destructor
// undoes it in the reverse order.
class EditCompanyTest : public CompanyTest {
protected:
    EditCompanyTest() {
        // The memory outlives a single dialog. Without this reset, a remembered temporary path or
        // accepted mileage type would carry over from the test before.
        companyEditorMemory() = CompanyEditorMemory{};
        setGlobalPreferencesTarget(&prefs);
    }
    ~EditCompanyTest() override {
        // The dialog goes first, while the preferences target is still set. Left to the member's
        // own destruction, it would go only after the target had been cleared.
        dialog.reset();
        setGlobalPreferencesTarget(nullptr);
    }

    // Returns a reference to a dialog that the fixture owns. Calling it again builds the new
    // dialog and then destroys the old one, so references from an earlier call must not be used
    // afterwards.
    TEditCompany& open() {
        dialog = std::make_unique<TEditCompany>();
        dialog->show();
        return *dialog;
    }

    static void key(QWidget* target, int code, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                    const QString& typed = QString()) {
        ledgrix::test::clickKey(target, code, modifiers, typed);
    }
    // Sends one key per character. Digits get their own key code, and everything else, "-"
    // included, goes out as Key_A with the right text, so this suits boxes that go by the typed
    // text and not by the key code.
    static void type(QWidget* target, const QString& text) {
        for (QChar c : text)
            key(target, c.isDigit() ? Qt::Key_0 + c.digitValue() : Qt::Key_A, Qt::NoModifier, QString(c));
    }

    // Kept after the dialog closes, so that tests can still read its visibility, result and boxes.
    std::unique_ptr<TEditCompany> dialog;
};

TEST_F(EditCompanyTest, FirstShowOpensTheInputPageOnANewRow) {
    TEditCompany& d = open();
    EXPECT_EQ(QStringLiteral("Company Information Edit"), d.windowTitle());
    EXPECT_EQ(d.inputPage, d.CoOptions->currentWidget());
    EXPECT_TRUE(d.NewTripNoEdit->isChecked());
    EXPECT_TRUE(d.SkipOdometerEdit->isChecked());
    EXPECT_TRUE(d.AutoInsertEdit->isChecked());
    EXPECT_TRUE(d.CheckFuelAgainstMileage->isChecked());
    // Index 0 in these groups matches the letters a new row starts with: "M", "D", "S" and "P".
    EXPECT_EQ(0, d.DefaultMileageEntryEdit->itemIndex());
    EXPECT_EQ(0, d.GroupCodeFromEdit->itemIndex());
    EXPECT_EQ(0, d.UseDateEdit->itemIndex());
    EXPECT_EQ(0, d.DBRadioGroup1->itemIndex());  // Portrait
    EXPECT_EQ(0, d.rgWhichDir->itemIndex());
    EXPECT_EQ(QStringLiteral("Path for temporary files"), d.whichDirLabel->text());
    EXPECT_EQ(62, d.StateSelect->count());
}

// QDialog by itself treats Esc as a rejection; here it must save the row and close as accepted.
TEST_F(EditCompanyTest, EscSavesTheRowAndClosesWithYes) {
    TEditCompany& d = open();
    type(d.CompanyNameEdit, QStringLiteral("Acme"));
    key(d.CompanyNameEdit, Qt::Key_Escape);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(QDialog::Accepted, d.result());
    ASSERT_EQ(1, company().recordCount());
    EXPECT_EQ(QStringLiteral("Acme"), text("Name"));
    EXPECT_EQ(1, company().field(QStringLiteral("CompanyKey")).asInt());
    EXPECT_TRUE(prefs.SkipOdometerOnTrip);  // loaded on close
}

TEST_F(EditCompanyTest, AnEmptiedNameIsRefusedNamedAndKept) {
    {
        // The first dialog only puts a named row into the table, so that the second one edits a
        // stored company and has an old name to return to.
        TEditCompany& d = open();
        type(d.CompanyNameEdit, QStringLiteral("Acme"));
        key(d.CompanyNameEdit, Qt::Key_Escape);
        ASSERT_FALSE(d.isVisible());
    }
    TEditCompany& d = open();
    ledgrix::test::showActive(d);
    ledgrix::test::moveFocus(d.CompanyNameEdit);
    d.CompanyNameEdit->selectAll();
    key(d.CompanyNameEdit, Qt::Key_Backspace);
    // Tab leaves the emptied box without a message: the name is checked on saving, not on leaving
    // the box.
    QWidget* next = ledgrix::test::pressTab(d.CompanyNameEdit);
    EXPECT_EQ(next, d.Address1Edit);
    script.expect(MessageKind::Error, QStringLiteral("You must enter a Company Name - enter the name and then click "
                                                     "Save and Exit, or click Cancel and Exit to keep the name as it "
                                                     "was"));
    // Esc is pressed in the address box, so the focus found in the name box afterwards was moved
    // there by the refusal.
    key(next, Qt::Key_Escape);
    script.verify();
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(QApplication::focusWidget(), d.CompanyNameEdit);
    // The way out that the message offers: cancelling brings back the stored "Acme".
    d.cancelBtn->click();
    EXPECT_EQ(QStringLiteral("Acme"), text("Name"));
}

TEST_F(EditCompanyTest, CancelAndExitDropsTheNewRow) {
    TEditCompany& d = open();
    type(d.CompanyNameEdit, QStringLiteral("Acme"));
    d.cancelBtn->click();
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(QDialog::Rejected, d.result());
    EXPECT_TRUE(company().isEmpty());
}

// Closing the window is neither Save nor Cancel, so a changed row raises the question. Yes stores
// "Boise", No leaves the city empty, and the window closes either way.
TEST_F(EditCompanyTest, ClosingTheWindowWithAChangeAsksToSave) {
    for (Answer answer : {Answer::No, Answer::Yes}) {
        storeCompany(QString());
        TEditCompany& d = open();
        type(d.CityEdit, QStringLiteral("Boise"));
        script.expect(MessageKind::Confirmation, QStringLiteral("Save changes?"), answer);
        d.close();
        script.verify();
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(answer == Answer::Yes ? QStringLiteral("Boise") : QString(), text("City"));
        // The dialog is destroyed before its row is deleted, and the next round starts with a
        // fresh pair.
        dialog.reset();
        m_data.shellWrite(QStringLiteral("DELETE FROM zynCompany"));
    }
}

// Opening the dialog must not by itself count as a change, even though it puts the stored row into
// Edit.
TEST_F(EditCompanyTest, ClosingTheWindowWithoutAChangeAsksNothing) {
    storeCompany(QString());
    TEditCompany& d = open();
    d.close();
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(QDialog::Rejected, d.result());
}

TEST_F(EditCompanyTest, CtrlWShowsTheDialogName) {
    TEditCompany& d = open();
    key(d.CompanyNameEdit, Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(QStringLiteral("EditCompany"), d.EditCompanyStatusBar->currentMessage());
    EXPECT_TRUE(d.isVisible());
}

TEST_F(EditCompanyTest, PhoneBoxReplacesAWholeSelectionAndRefusesLetters) {
    storeCompany(QString());
    TEditCompany& d = open();
    // "208" fills the first three places, "a" is refused where the mask wants "-", then "-" and
    // "5" pass, which leaves "208-5".
    type(d.PhoneEdit, QStringLiteral("208a-5"));
    EXPECT_EQ(QStringLiteral("208-5"), text("Phone"));
    d.PhoneEdit->selectAll();
    type(d.PhoneEdit, QStringLiteral("9"));
    EXPECT_EQ(QStringLiteral("9"), d.PhoneEdit->text());
    // The row is compared as well as the box, because clearing and retyping must reach the field
    // at once, without leaving the box.
    EXPECT_EQ(QStringLiteral("9"), text("Phone"));
    d.PhoneEdit->selectAll();
    type(d.PhoneEdit, QStringLiteral("x"));  // empties the box, then refuses the letter
    EXPECT_EQ(QString(), d.PhoneEdit->text());
    EXPECT_EQ(QString(), text("Phone"));
}

TEST_F(EditCompanyTest, SkipOdometerClickWithOdometerLeavingStateSwitchesToMileage) {
    storeCompany(QString());
    m_data.shellWrite(QStringLiteral("UPDATE zynCompany SET DefaultMileageEntryType = 'O'"));
    company().first();
    TEditCompany& d = open();
    // Index 1 is "Odometer Leaving State". If the dialog opened on another type, the click below
    // would raise no warning.
    ASSERT_EQ(1, d.DefaultMileageEntryEdit->itemIndex());
    script.expect(MessageKind::Warning,
                  QStringLiteral("You cannot disable the mileage fields if the \r\n"
                                 "Default Mileage Entry Type is \"Odometer Leaving State\".\r\n"
                                 "Click Cancel to leave settings as they are, or click OK \r\n"
                                 "to change Default Mileage Entry Type to \"Mileage\"."),
                  Answer::Ok);
    // One click has to update two controls: the box stays ticked, and the mileage group moves to
    // index 0 along with the row's field.
    d.SkipOdometerEdit->click();
    script.verify();
    EXPECT_TRUE(d.SkipOdometerEdit->isChecked());
    EXPECT_EQ(0, d.DefaultMileageEntryEdit->itemIndex());
    EXPECT_EQ(QStringLiteral("M"), text("DefaultMileageEntryType"));
}

// One box serves two fields. Switching the choice shows the other field's text, and typing then
// changes only that field: "9" goes to the data path while "/tmp" stays in the temporary path.
TEST_F(EditCompanyTest, PathBoxFollowsTheDirectoryChoice) {
    storeCompany(QStringLiteral("/tmp"));
    TEditCompany& d = open();
    EXPECT_EQ(QStringLiteral("/tmp"), d.TempPathEdit->text());
    d.rgWhichDir->item(1)->click();
    EXPECT_EQ(QStringLiteral("Default data path"), d.whichDirLabel->text());
    EXPECT_EQ(QString(), d.TempPathEdit->text());
    type(d.TempPathEdit, QStringLiteral("9"));
    EXPECT_EQ(QStringLiteral("9"), text("DefaultDataPath"));
    EXPECT_EQ(QStringLiteral("/tmp"), text("TemporaryPath"));
    d.closeBtn->click();  // the temporary path is unchanged: no check
    EXPECT_FALSE(d.isVisible());
}

TEST_F(EditCompanyTest, UseHighlightedPathFillsThePathBox) {
    storeCompany(QString());
    TEditCompany& d = open();
    d.setHighlightedFolder(rootDir());
    // The button takes whatever folder is highlighted, so the highlight is confirmed before the
    // click. The choice is still on its first entry, hence the temporary path is the one filled.
    ASSERT_EQ(rootDir(), d.highlightedFolder());
    d.usePathBtn->click();
    EXPECT_EQ(rootDir(), d.TempPathEdit->text());
    EXPECT_EQ(rootDir(), text("TemporaryPath"));
}

// The company's state boxes take a code only whole: "I" and Tab is refused
// in words naming the box, the letter and the focus kept.
TEST_F(EditCompanyTest, StateBoxesTakeOnlyAWholeCode) {
    TEditCompany& d = open();
    ledgrix::test::showActive(d);
    ledgrix::test::moveFocus(d.CityEdit);
    ASSERT_EQ(ledgrix::test::pressTab(d.CityEdit), d.StateSelect);
    ledgrix::test::clickKeys(d.StateSelect, QStringLiteral("I"));
    script.expect(MessageKind::Error, QStringLiteral("'I' is not a state or province code: type a code of the state "
                                                     "list in the State field"));
    ledgrix::test::pressTab(d.StateSelect);
    script.verify();
    // Pending events are run first, so that the focus is read after it has settled.
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), d.StateSelect);
    EXPECT_EQ(d.StateSelect->currentText(), QStringLiteral("I"));
    // The refused "I" is still in the box, so adding "L" completes "IL", and Tab now moves on and
    // stores the code.
    ledgrix::test::clickKeys(d.StateSelect, QStringLiteral("L"));
    EXPECT_EQ(ledgrix::test::pressTab(d.StateSelect), d.ZipCodeEdit);
    EXPECT_EQ(text("State"), QStringLiteral("IL"));

    ledgrix::test::moveFocus(d.BaseStateLookupCombo);
    ledgrix::test::clickKeys(d.BaseStateLookupCombo, QStringLiteral("N"));
    script.expect(MessageKind::Error, QStringLiteral("'N' is not a state or province code: type a code of the state "
                                                     "list in the Base State field"));
    ledgrix::test::pressTab(d.BaseStateLookupCombo);
    script.verify();
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), d.BaseStateLookupCombo);
    // Cancel still works with the unfinished "N" in the box, and no further message is queued for
    // it.
    d.cancelBtn->click();
}

}  // namespace ledgrix::entry::test
