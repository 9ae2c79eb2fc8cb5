// The editors' boxes driven as a clerk types into them: a date, a phone
// number, Tab between boxes, and the automatic insert's untouched new row.
#include "entry/master/company_editor.h"
#include "entry/master/edit_driver.h"
#include "entry/master/edit_truck.h"
#include "entry/editors_fixture.h"
#include "support/key_input.h"
#include "support/trip_data_builder.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace ledgrix::entry::test {
namespace {

using ui::Answer;
using ui::MessageKind;

// Sends real key presses and focus moves to the driver and truck editors, then checks the box
// text, the focus, the scripted messages and the stored row. Each expected message is scripted
// just before the action that should raise it, so its place in a test also fixes when the editor
// must speak. Steps without an expectation are meant to pass silently.
class TypedValuesTest : public EditorsTest {
protected:
    TypedValuesTest() { setGlobalPreferencesTarget(&prefs); }
    // prefs is inherited, so this destructor runs while it still exists, and the global target
    // never points at a destroyed record.
    ~TypedValuesTest() override { setGlobalPreferencesTarget(nullptr); }

};

TEST_F(TypedValuesTest, AnImpossibleDateIsRefusedAndNeverStoredAsAnotherDate) {
    storeDriver(101, "JOHN", "", "SMITH");
    // The first two have a day their month lacks; the third stops before the year. Each pass opens
    // a new dialog on the same stored driver.
    for (const char* typed : {"02/31/27", "04/31/27", "02/3"}) {
        SCOPED_TRACE(typed);
        TEditDriver dialog;
        ledgrix::test::showActive(dialog);
        dialog.CDLExpireDate->setFocus();
        ledgrix::test::clickKeys(dialog.CDLExpireDate, QString::fromLatin1(typed));
        const QString message =
            QStringLiteral("'%1' is not a valid date in the Expire Date field").arg(QString::fromLatin1(typed));
        // Scripted before the focus moves, because leaving the box is what raises the message.
        script.expect(MessageKind::Error, message);
        ledgrix::test::moveFocus(dialog.ZipCodeEdit);  // leaving the box
        // Lets queued events run, so the focus checked below is the settled one.
        QApplication::processEvents();
        script.verify();
        EXPECT_EQ(dialog.CDLExpireDate->text().toStdString(), typed);  // kept for correction, with the cursor
        EXPECT_EQ(QApplication::focusWidget(), dialog.CDLExpireDate);
        // These keys go straight to the Zip box although the cursor is back in the date box. They
        // give the record a second, valid change that the refused save must not store either.
        ledgrix::test::clickKeys(dialog.ZipCodeEdit, QStringLiteral("68102"));
        // The same message is due again: saving checks the date anew, even though it was already
        // reported on leaving the box.
        script.expect(MessageKind::Error, message);
        ledgrix::test::clickKey(dialog.ZipCodeEdit, Qt::Key_S, Qt::ControlModifier);
        script.verify();
        EXPECT_NE(module.DriverTable.state(), db::Dataset::State::Browse);
        // Cancelling drops the refused entry and first() goes back to a stored row, so the null
        // checks below look at stored values and the next pass starts from a browsing table.
        module.DriverTable.cancel();
        module.DriverTable.first();
        EXPECT_TRUE(module.DriverTable.field(QStringLiteral("CDLExpireDate")).isNull());
        EXPECT_TRUE(module.DriverTable.field(QStringLiteral("Zip")).isNull());
    }
}

TEST_F(TypedValuesTest, ACorrectedDateIsStoredAsTyped) {
    storeDriver(101, "JOHN", "", "SMITH");
    TEditDriver dialog;
    ledgrix::test::showActive(dialog);
    dialog.CDLExpireDate->setFocus();
    ledgrix::test::clickKeys(dialog.CDLExpireDate, QStringLiteral("02/31/27"));
    script.expect(MessageKind::Error, QStringLiteral("'02/31/27' is not a valid date in the Expire Date field"));
    ledgrix::test::moveFocus(dialog.ZipCodeEdit);
    script.verify();
    dialog.CDLExpireDate->setFocus();
    // Five Backspaces take "31/27" off "02/31/27" and leave "02/"; typing "28/27" then makes
    // "02/28/27". This counts on the cursor still being at the end of the text.
    ledgrix::test::clickKey(dialog.CDLExpireDate, Qt::Key_Backspace);
    ledgrix::test::clickKey(dialog.CDLExpireDate, Qt::Key_Backspace);
    ledgrix::test::clickKey(dialog.CDLExpireDate, Qt::Key_Backspace);
    ledgrix::test::clickKey(dialog.CDLExpireDate, Qt::Key_Backspace);
    ledgrix::test::clickKey(dialog.CDLExpireDate, Qt::Key_Backspace);
    ledgrix::test::clickKeys(dialog.CDLExpireDate, QStringLiteral("28/27"));
    ledgrix::test::clickKey(dialog.CDLExpireDate, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(module.DriverTable.state(), db::Dataset::State::Browse);
    EXPECT_EQ(module.DriverTable.field(QStringLiteral("CDLExpireDate")).asDate(), Date::fromYmd(2027, 2, 28));
}

TEST_F(TypedValuesTest, ATaxWeightWithALetterIsRefusedNamedAndKeptWithTheCursor) {
    // TaxWeight is left out, so it starts null and a value stored by mistake would show.
    ledgrix::test::TripDataBuilder().add(data::tables::Truck, {{"TruckKey", 5}, {"TruckID", "T5"}, {"ActiveFlag", "Y"}});
    module.TruckTable.first();
    TEditTruck dialog;
    ledgrix::test::showActive(dialog);
    ledgrix::test::moveFocus(dialog.TaxWeightEdit);
    // Everything before the final x is a number by itself, so an editor that stored at each key
    // would already have put a value in the field.
    ledgrix::test::clickKeys(dialog.TaxWeightEdit, QStringLiteral("80000.5x"));
    script.expect(MessageKind::Error, QStringLiteral("'80000.5x' is not a valid number in the Tax Weight field"));
    ledgrix::test::moveFocus(dialog.ActiveFlagEdit);
    QApplication::processEvents();
    script.verify();
    EXPECT_EQ(dialog.TaxWeightEdit->text().toStdString(), "80000.5x");
    EXPECT_EQ(QApplication::focusWidget(), dialog.TaxWeightEdit);
    EXPECT_TRUE(module.TruckTable.field(QStringLiteral("TaxWeight")).isNull());  // not 80000.5, typed on the way
    // Ends any open edit while the dialog still exists, so it is not destroyed over a half-entered
    // record.
    module.TruckTable.cancel();
}

TEST_F(TypedValuesTest, ANegativeTaxWeightIsRefusedNamedAndNotStored) {
    ledgrix::test::TripDataBuilder().add(data::tables::Truck,
                                         {{"TruckKey", 5}, {"TruckID", "T5"}, {"TaxWeight", 80000}, {"ActiveFlag", "Y"}});
    module.TruckTable.first();
    TEditTruck dialog;
    ledgrix::test::showActive(dialog);
    ledgrix::test::moveFocus(dialog.TaxWeightEdit);
    // Selected first so that the typing replaces the stored 80000 instead of adding to it.
    dialog.TaxWeightEdit->selectAll();
    ledgrix::test::clickKeys(dialog.TaxWeightEdit, QStringLiteral("-80000"));
    // -80000 does parse as a number, so Tab has to leave the box without a message. The
    // expectation comes only after this step: the sign is refused on saving, not on leaving.
    QWidget* next = ledgrix::test::pressTab(dialog.TaxWeightEdit);
    ASSERT_NE(next, dialog.TaxWeightEdit);
    script.expect(MessageKind::Error, QStringLiteral("The Tax Weight cannot be negative - enter a weight of 0 or more "
                                                     "and then save the record or press Ctrl-X to cancel the entry"));
    ledgrix::test::clickKey(next, Qt::Key_S, Qt::ControlModifier);
    script.verify();
    EXPECT_EQ(QApplication::focusWidget(), dialog.TaxWeightEdit);
    // A refused save keeps the record in edit, so the clerk can correct it; only the cancel below
    // brings the stored 80000 back.
    EXPECT_EQ(module.TruckTable.state(), db::Dataset::State::Edit);
    module.TruckTable.cancel();
    EXPECT_EQ(module.TruckTable.field(QStringLiteral("TaxWeight")).asFixed(), *Fixed::parse("80000"));
}

TEST_F(TypedValuesTest, ATerminateDateBeforeTheStartIsRefusedNamedAndNotStored) {
    storeDriver(101, "JOHN", "", "SMITH");
    TEditDriver dialog;
    ledgrix::test::showActive(dialog);
    ledgrix::test::moveFocus(dialog.AvailableFromDateEdit);
    ledgrix::test::clickKeys(dialog.AvailableFromDateEdit, QStringLiteral("03/01/26"));
    QWidget* to = ledgrix::test::pressTab(dialog.AvailableFromDateEdit);
    ASSERT_EQ(to, dialog.AvailableToDateEdit);
    // Both dates are valid alone, but 02/27/26 falls two days before 03/01/26. Tab therefore
    // passes quietly, and the comparison is made when the record is saved.
    ledgrix::test::clickKeys(to, QStringLiteral("02/27/26"));
    QWidget* next = ledgrix::test::pressTab(to);
    script.expect(MessageKind::Error,
                  QStringLiteral("The Terminate date cannot be before the Start date - enter a later Terminate date and "
                                 "then save the record or press Ctrl-X to cancel the entry"));
    ledgrix::test::clickKey(next, Qt::Key_S, Qt::ControlModifier);
    script.verify();
    EXPECT_EQ(QApplication::focusWidget(), dialog.AvailableToDateEdit);
    // Corrected, it is stored as typed.
    dialog.AvailableToDateEdit->selectAll();
    ledgrix::test::clickKeys(dialog.AvailableToDateEdit, QStringLiteral("03/27/26"));
    ledgrix::test::clickKey(dialog.AvailableToDateEdit, Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(module.DriverTable.state(), db::Dataset::State::Browse);
    EXPECT_EQ(module.DriverTable.field(QStringLiteral("AvailableToDate")).asDate(), Date::fromYmd(2026, 3, 27));
}

TEST_F(TypedValuesTest, PhoneDigitsStepOverTheDashes) {
    storeDriver(101, "JOHN", "", "SMITH");
    TEditDriver dialog;
    ledgrix::test::showActive(dialog);
    dialog.PhoneEdit->setFocus();
    // Ten digits become twelve characters: after 402 and after 555 the dash is supplied without
    // being typed.
    ledgrix::test::clickKeys(dialog.PhoneEdit, QStringLiteral("4025550199"));
    EXPECT_EQ(dialog.PhoneEdit->text().toStdString(), "402-555-0199");
    dialog.PhoneEdit->selectAll();
    // The trailing x must leave no trace in the text, and a typed dash must not be doubled.
    ledgrix::test::clickKeys(dialog.PhoneEdit, QStringLiteral("402-555-0188x"));  // dashes typed are taken too
    EXPECT_EQ(dialog.PhoneEdit->text().toStdString(), "402-555-0188");
    ledgrix::test::clickKey(dialog.PhoneEdit, Qt::Key_S, Qt::ControlModifier);
    // The dashes are part of the stored value, not just of the display.
    EXPECT_EQ(text(module.DriverTable, "Phone").toStdString(), "402-555-0188");
}

TEST_F(TypedValuesTest, TabFollowsTheReadingOrder) {
    storeDriver(101, "JOHN", "", "SMITH");
    TEditDriver dialog;
    ledgrix::test::showActive(dialog);
    dialog.CityEdit->setFocus();
    ledgrix::test::clickKey(dialog.CityEdit, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), dialog.StateLookup);
    ledgrix::test::clickKey(dialog.StateLookup, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), dialog.ZipCodeEdit);
}

TEST_F(TypedValuesTest, AnUntouchedAutoInsertRowGoesWithoutAWord) {
    // Set before any dialog opens, since showing the editor is what starts the insert.
    prefs.DataEntryAutoInsert = true;
    storeDriver(101, "JOHN", "", "SMITH");
    storeDriver(102, "MARY", "", "JONES");
    {
        // Each dialog has its own block, so it is destroyed before the next one opens on the same
        // tables.
        TEditDriver dialog;
        ledgrix::test::showActive(dialog);
        ASSERT_EQ(module.DriverTable.state(), db::Dataset::State::Insert);
        dialog.CloseBtn->click();  // no "Save changes?"
        EXPECT_FALSE(dialog.isVisible());
    }
    EXPECT_EQ(module.DriverTable.recordCount(), 2);
    {
        TEditDriver dialog;
        ledgrix::test::showActive(dialog);
        ASSERT_EQ(module.DriverTable.state(), db::Dataset::State::Insert);
        // Moving to a stored row must drop the blank insert instead of posting it.
        module.DriverTable.first();  // another grid row
        EXPECT_EQ(module.DriverTable.state(), db::Dataset::State::Browse);
        // JONES was stored second, under key 102, yet comes first, so the rows are not in key
        // order here.
        EXPECT_EQ(dialog.LastNameEdit->text().toStdString(), "JONES");
        dialog.AddBtn->click();
        ledgrix::test::clickKey(dialog.FirstNameEdit, Qt::Key_X, Qt::ControlModifier);  // no "Cancel entry"
        EXPECT_EQ(module.DriverTable.state(), db::Dataset::State::Browse);
        EXPECT_EQ(dialog.LastNameEdit->text(), module.DriverTable.field(QStringLiteral("LastName")).asString());
        dialog.CloseBtn->click();
    }
    // Still the two stored drivers: neither moving away, Ctrl-X nor closing has posted a blank
    // row.
    EXPECT_EQ(module.DriverTable.recordCount(), 2);
    {
        TEditTruck dialog;
        ledgrix::test::showActive(dialog);
        // No truck was stored, so the insert row is all the editor has, and the count of 0 below
        // shows that it was dropped.
        ASSERT_EQ(module.TruckTable.state(), db::Dataset::State::Insert);
        dialog.CloseBtn->click();  // no "You must enter a Tractor ID"
        EXPECT_FALSE(dialog.isVisible());
    }
    EXPECT_EQ(module.TruckTable.recordCount(), 0);
}

}  // namespace
}  // namespace ledgrix::entry::test
