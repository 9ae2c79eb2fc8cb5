#include "entry/master/edit_driver.h"
#include "entry/master/edit_item_codes.h"
#include "entry/master/edit_trailer.h"
#include "entry/master/edit_truck.h"
#include "entry/editors_fixture.h"
#include "platform/ui/dataset_model.h"
#include "support/key_input.h"
#include "support/trip_data_builder.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>

namespace ledgrix::entry::test {
namespace {

using ui::Answer;
using ui::MessageKind;
using ledgrix::test::TripDataBuilder;
namespace tables = data::tables;

void press(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent down(QEvent::KeyPress, key, modifiers);
    QCoreApplication::sendEvent(target, &down);
    QKeyEvent up(QEvent::KeyRelease, key, modifiers);
    QCoreApplication::sendEvent(target, &up);
}

void type(QLineEdit* edit, const QString& text) {
    for (QChar c : text) {
        QKeyEvent down(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(edit, &down);
    }
}

class EditDriverTest : public EditorsTest {};

TEST_F(EditDriverTest, RegisteredWhileItExistsAndCtrlKeysRunTheSteps) {
    storeDriver(101, "JOHN", "", "SMITH");
    {
        TEditDriver dialog;
        EXPECT_EQ(data::dialogRegistry().find<data::EditDriverView>(), &dialog);
        dialog.show();
        EXPECT_EQ(module.DriverTable.indexName().toStdString(), "LastNameIdx");

        // Typing into the browsed driver starts an edit and keeps the name before it.
        type(dialog.CityEdit, QStringLiteral("x"));
        EXPECT_EQ(module.DriverTable.state(), db::Dataset::State::Edit);
        EXPECT_EQ(dialog.OriginalDriverName().toStdString(), "SMITH,JOHN,");
        EXPECT_EQ(dialog.CityEdit->text().toStdString(), "X");  // capitals

        press(dialog.FirstNameEdit, Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(module.DriverTable.state(), db::Dataset::State::Browse);

        press(dialog.FirstNameEdit, Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(module.DriverTable.state(), db::Dataset::State::Insert);
        EXPECT_EQ(dialog.activeFlagEdit->currentText().toStdString(), "Yes");
        script.expect(MessageKind::Error,
                      QStringLiteral("You are already adding (or editing) a record.  Save the record you are adding "
                                     "(editing) first."));
        press(dialog.FirstNameEdit, Qt::Key_A, Qt::ControlModifier);
        script.verify();

        type(dialog.LastNameEdit, QStringLiteral("doe"));
        script.expect(MessageKind::Confirmation, QStringLiteral("Cancel entry"), Answer::Yes);
        press(dialog.LastNameEdit, Qt::Key_X, Qt::ControlModifier);
        EXPECT_EQ(module.DriverTable.state(), db::Dataset::State::Browse);

        press(dialog.FirstNameEdit, Qt::Key_W, Qt::ControlModifier);
        EXPECT_EQ(dialog.DriverStatusBar->currentMessage().toStdString(), "EditDriver");

        dialog.EditBtn->click();
        type(dialog.ZipCodeEdit, QStringLiteral("8"));
        script.expect(MessageKind::Confirmation, QStringLiteral("Save changes?"), Answer::Yes);
        press(dialog.ZipCodeEdit, Qt::Key_Escape);
        EXPECT_FALSE(dialog.isVisible());
    }
    EXPECT_EQ(data::dialogRegistry().find<data::EditDriverView>(), nullptr);
    EXPECT_EQ(module.DriverTable.indexName().toStdString(), "");
    module.DriverTable.first();
    EXPECT_EQ(text(module.DriverTable, "Zip").toStdString(), "8");
}

TEST_F(EditDriverTest, PhoneBoxTakesOnlyDigitsAndReplacesASelectedNumber) {
    storeDriver(101, "JOHN", "", "SMITH");
    TEditDriver dialog;
    dialog.show();
    type(dialog.PhoneEdit, QStringLiteral("a2"));
    EXPECT_EQ(dialog.PhoneEdit->text().toStdString(), "2");
    dialog.PhoneEdit->selectAll();
    type(dialog.PhoneEdit, QStringLiteral("5"));
    EXPECT_EQ(dialog.PhoneEdit->text().toStdString(), "5");
    module.DriverTable.cancel();
}

TEST_F(EditDriverTest, TractorAndTrailerEditorsCloseWithoutAskingAndKeepTheChange) {
    TripDataBuilder()
        .add(tables::Truck, {{"TruckKey", 5}, {"TruckID", "T5"}, {"ActiveFlag", "Y"}})
        .add(tables::Trailer, {{"TrailerKey", 3}, {"TrailerId", "R3"}, {"ActiveFlag", "Y"}, {"Type", "H"}});
    {
        TEditTruck dialog;
        EXPECT_EQ(data::dialogRegistry().find<data::EditTruckView>(), &dialog);
        dialog.show();
        type(dialog.TruckMakeEdit, QStringLiteral("Mack"));
        EXPECT_EQ(dialog.OriginalTruckId().toStdString(), "T5");
        press(dialog.TruckMakeEdit, Qt::Key_Escape);  // no question
        EXPECT_FALSE(dialog.isVisible());
        press(dialog.TruckIdEdit, Qt::Key_W, Qt::ControlModifier);
        EXPECT_EQ(dialog.TruckEditStatusBar->currentMessage().toStdString(), "EditTruck");
    }
    module.TruckTable.first();
    EXPECT_EQ(text(module.TruckTable, "Make").toStdString(), "Mack");
    {
        TEditTrailer dialog;
        EXPECT_EQ(data::dialogRegistry().find<data::EditTrailerView>(), &dialog);
        dialog.show();
        EXPECT_EQ(dialog.TrailerTypeEdit->currentText().toStdString(), "Hopper");
        type(dialog.TrailerIdEdit, QStringLiteral("x"));
        EXPECT_EQ(dialog.OriginalTrailerId().toStdString(), "R3");
        EXPECT_EQ(dialog.TrailerIdEdit->text().toStdString(), "R3X");
        dialog.CloseBtn->click();
    }
    module.TrailerTable.first();
    EXPECT_EQ(text(module.TrailerTable, "TrailerId").toStdString(), "R3X");
}

// The Notes memos are stops of the Tab chain, not boxes that take a tab
// character; the trailer's Notes has its accelerator as the tractor's has.
TEST_F(EditDriverTest, TabLeavesTheNotesOfTractorsAndTrailers) {
    TripDataBuilder()
        .add(tables::Truck, {{"TruckKey", 5}, {"TruckID", "T5"}, {"ActiveFlag", "Y"}})
        .add(tables::Trailer, {{"TrailerKey", 3}, {"TrailerId", "R3"}, {"ActiveFlag", "Y"}});
    const auto keyNotes = [](QWidget& dialog, QPlainTextEdit* notes) {
        ledgrix::test::showActive(dialog);
        QTest::keyClick(&dialog, Qt::Key_N, Qt::AltModifier);
        ASSERT_EQ(QApplication::focusWidget(), notes);
        QTest::keyClicks(notes, QStringLiteral("REEFER"));
        QTest::keyClick(notes, Qt::Key_Tab);
        EXPECT_NE(QApplication::focusWidget(), notes);
        EXPECT_EQ(notes->toPlainText().toStdString(), "REEFER");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget(), notes);
    };
    {
        TEditTruck dialog;
        keyNotes(dialog, dialog.CommentsEdit);
        dialog.CloseBtn->click();
    }
    {
        TEditTrailer dialog;
        keyNotes(dialog, dialog.NotesEdit);
        dialog.CloseBtn->click();
    }
}

TEST_F(EditDriverTest, TripCodesAreEditedOnlyThroughTheEditButton) {
    TripDataBuilder().add(tables::TripFuel, {{"FuelEntryKey", 1}, {"TripKey", 1}, {"ItemCode", "TF"}});
    TEditItemCodes dialog;
    EXPECT_EQ(data::dialogRegistry().find<data::EditItemCodesView>(), &dialog);
    dialog.show();
    ASSERT_TRUE(module.ItemCodeTable.findKey({db::Value("TF")}));
    script.expect(MessageKind::Warning, QStringLiteral("Please click the Edit Button to begin editing a trip code"));
    type(dialog.ItemCodeDescEdit, QStringLiteral("x"));
    script.verify();
    EXPECT_EQ(module.ItemCodeTable.state(), db::Dataset::State::Browse);

    script.expect(MessageKind::Warning,
                  QStringLiteral("Note: This Trip Code is used by expense and/or revenue entries.  You can modify "
                                 "the description, but you cannot change any other fields."));
    dialog.EditBtn->click();
    EXPECT_TRUE(dialog.EditingAllowed());
    EXPECT_FALSE(dialog.ItemCodeEdit->isEnabled());
    EXPECT_FALSE(dialog.RzDBCheckBox1->isEnabled());
    EXPECT_TRUE(dialog.ItemCodeDescEdit->isEnabled());
    type(dialog.ItemCodeDescEdit, QStringLiteral("x"));
    press(dialog.ItemCodeDescEdit, Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(dialog.ItemCodeEdit->isEnabled());
    EXPECT_FALSE(dialog.EditingAllowed());
    EXPECT_EQ(text(module.ItemCodeTable, "ItemCodeDesc").toStdString(), "Tractor Fuelx");
    dialog.closeBtn->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// A state box keyed "I" and Tab: refused in words naming the box, the letter
// and the focus kept; "L" then makes the whole code, which is taken.
TEST_F(EditDriverTest, DriverAndTractorStateBoxesTakeOnlyAWholeCode) {
    const auto keyOneLetterThenWholeState = [this](QComboBox* box, const QString& caption) {
        ASSERT_EQ(QApplication::focusWidget(), box);
        ledgrix::test::clickKeys(box, QStringLiteral("I"));
        script.expect(MessageKind::Error,
                      QStringLiteral("'I' is not a state or province code: type a code of the state list in the "
                                     "%1 field")
                          .arg(caption));
        ledgrix::test::pressTab(box);
        script.verify();
        QApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), box);
        EXPECT_EQ(box->currentText().toStdString(), "I");
        ledgrix::test::clickKeys(box, QStringLiteral("L"));
        EXPECT_NE(ledgrix::test::pressTab(box), box);
        EXPECT_EQ(box->currentText().toStdString(), "IL");
    };
    {
        TEditDriver dialog;
        ledgrix::test::showActive(dialog);
        ledgrix::test::moveFocus(dialog.FirstNameEdit);
        ledgrix::test::clickKey(dialog.FirstNameEdit, Qt::Key_A, Qt::ControlModifier);
        ledgrix::test::moveFocus(dialog.CityEdit);
        ledgrix::test::pressTab(dialog.CityEdit);
        keyOneLetterThenWholeState(dialog.StateLookup, QStringLiteral("State"));
        EXPECT_EQ(text(module.DriverTable, "State").toStdString(), "IL");
        module.DriverTable.cancel();
        dialog.CloseBtn->click();
    }
    {
        TEditTruck dialog;
        ledgrix::test::showActive(dialog);
        ledgrix::test::moveFocus(dialog.TruckIdEdit);
        ledgrix::test::clickKey(dialog.TruckIdEdit, Qt::Key_A, Qt::ControlModifier);
        ledgrix::test::moveFocus(dialog.ExpireDateEdit);
        ledgrix::test::pressTab(dialog.ExpireDateEdit);
        keyOneLetterThenWholeState(dialog.LicenseStateLookup, QStringLiteral("License State"));
        EXPECT_EQ(text(module.TruckTable, "LicenseState").toStdString(), "IL");
        module.TruckTable.cancel();
        dialog.CloseBtn->click();
    }
}

// Add, Edit, Del and Save carry access keys that no other caption of their
// editor holds, and Alt with the key clicks the button.
TEST_F(EditDriverTest, EditorButtonsHaveAccessKeysOfTheirOwn) {
    storeDriver(101, "JOHN", "", "SMITH");
    const auto ownKeys = [](MasterEditorForm& dialog) {
        ledgrix::test::showActive(dialog);
        for (QPushButton* button : {dialog.AddBtn, dialog.EditBtn, dialog.DelBtn, dialog.SaveBtn}) {
            EXPECT_EQ(ledgrix::test::accessKeyFault(button), QString());
        }
        EXPECT_EQ(ledgrix::test::lettersMarkedTwice(dialog).toStdString(), "") << dialog.windowTitle().toStdString();
    };
    {
        TEditDriver dialog;
        ownKeys(dialog);
        // The labels hold A and D ("&Alternate Notify", "C&DL Number"): Add has no key.
        EXPECT_EQ(dialog.AddBtn->text(), QStringLiteral("Add"));
        EXPECT_EQ(dialog.EditBtn->text(), QStringLiteral("&Edit"));
        QTest::keyClick(&dialog, Qt::Key_E, Qt::AltModifier);
        QTest::qWait(300);  // a button's access key clicks it as it is drawn pressed and let go
        EXPECT_EQ(module.DriverTable.state(), db::Dataset::State::Edit);
        module.DriverTable.cancel();
        dialog.CloseBtn->click();
    }
    // The tractor's and trailer's labels leave A and D to Add and Del.
    {
        TEditTruck dialog;
        ownKeys(dialog);
        EXPECT_EQ(dialog.AddBtn->text(), QStringLiteral("&Add"));
        EXPECT_EQ(dialog.DelBtn->text(), QStringLiteral("&Del"));
        dialog.CloseBtn->click();
    }
    {
        TEditTrailer dialog;
        ownKeys(dialog);
        EXPECT_EQ(dialog.AddBtn->text(), QStringLiteral("&Add"));
        EXPECT_EQ(dialog.DelBtn->text(), QStringLiteral("&Del"));
        dialog.CloseBtn->click();
    }
    {
        TEditItemCodes dialog;
        ownKeys(dialog);
        dialog.closeBtn->click();
    }
}

// The trip code grid shows the two fuel flags as the editor's check boxes
// do, Yes for a ticked box and No for an unticked one, row by row.
TEST_F(EditDriverTest, TheTripCodeGridShowsTheFlagsAsTheCheckBoxes) {
    TripDataBuilder().add(tables::ItemCode, {{"ItemCode", "NT"},
                                             {"ItemCodeDesc", "Fuel untaxed"},
                                             {"ItemCodeCategory", "F"},
                                             {"ItemTaxable", false},
                                             {"TractorFuel", true}});
    toFirstRows();
    TEditItemCodes dialog;
    ledgrix::test::showActive(dialog);
    const QAbstractItemModel& grid = *dialog.RxDBGrid1->model();
    ASSERT_EQ(grid.headerData(3, Qt::Horizontal).toString(), QStringLiteral("Taxed at pump"));
    ASSERT_EQ(grid.headerData(4, Qt::Horizontal).toString(), QStringLiteral("Tractor Fuel"));
    const auto word = [](const QCheckBox* box) { return box->isChecked() ? QStringLiteral("Yes") : QStringLiteral("No"); };
    ASSERT_GE(grid.rowCount(), 3);
    for (int row = 0; row < grid.rowCount(); ++row) {
        dialog.RxDBGrid1->setFocus();
        dialog.RxDBGrid1->setCurrentIndex(grid.index(row, 0));
        const std::string code = grid.index(row, 0).data().toString().toStdString();
        EXPECT_EQ(grid.index(row, 3).data().toString(), word(dialog.ItemTaxableEdit)) << code;
        EXPECT_EQ(grid.index(row, 4).data().toString(), word(dialog.RzDBCheckBox1)) << code;
    }
    dialog.closeBtn->click();
}

}  // namespace
}  // namespace ledgrix::entry::test
