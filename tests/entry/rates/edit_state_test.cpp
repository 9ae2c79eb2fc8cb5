/*
 * Drives the state tax dialog through its own widgets and then reads the dataset back, so the
 * tests cover the path from keystroke to stored row. A test opens the dialog, enters Insert or
 * Edit through a button, types or picks values, and saves or closes. Message boxes are scripted:
 * the expected box and its answer are queued before the action that raises it, in the order they
 * appear. The last test watches the rate table follow the current agency.
 */
#include "entry/states_fixture.h"

#include "entry/master/company_editor.h"
#include "entry/rates/edit_state.h"
#include "platform/ui/dataset_model.h"
#include "support/key_input.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>

namespace ledgrix::entry::test {

using ui::Answer;
using ui::MessageKind;

class EditStateTest : public StatesTest {
protected:
    EditStateTest() { setGlobalPreferencesTarget(&prefs); }
    // The dialog goes first, while the preferences target is still set; clearing the target
    // afterwards leaves no pointer to prefs behind for later tests.
    ~EditStateTest() override {
        dialog.reset();
        setGlobalPreferencesTarget(nullptr);
    }

    TEditState& open() {
        dialog = std::make_unique<TEditState>();
        dialog->show();
        return *dialog;
    }

    static void key(QWidget* target, int code, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                    const QString& typed = QString()) {
        ledgrix::test::clickKey(target, code, modifiers, typed);
    }
    static void type(QLineEdit* target, const QString& text) {
        // As the user types: the box changes and tells its binding.
        target->insert(text);
        Q_EMIT target->textEdited(target->text());
    }
    // setCurrentIndex alone does not emit activated, which Qt keeps for a choice made by the user,
    // so the helper emits it by hand.
    static void pick(QComboBox* list, int index) {
        list->setCurrentIndex(index);
        Q_EMIT list->activated(index);
    }

    std::unique_ptr<TEditState> dialog;
};

TEST_F(EditStateTest, AddTypeAndSaveStoresTheAgencyWithItsSettings) {
    TEditState& d = open();
    EXPECT_EQ(QStringLiteral("Edit State Tax"), d.windowTitle());
    ASSERT_NE(nullptr, d.letterList(QStringLiteral("FuelTypeSelect")));
    EXPECT_EQ(d.FuelTypeSelect, d.letterList(QStringLiteral("FuelTypeSelect")));
    d.AddBtn->click();
    EXPECT_EQ(QStringLiteral("Diesel"), d.FuelTypeSelect->currentText());  // the default shows
    type(d.StateIdEdit, QStringLiteral("ID"));
    type(d.AgencyEdit, QStringLiteral("idaho transportation department"));
    QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(d.AgencyEdit, &leave);  // leaving the agency box proper-cases it
    EXPECT_EQ(QStringLiteral("Idaho Transportation Department"), d.AgencyEdit->text());
    // Index 1 is a list position, not what is stored: the row keeps a one-letter code, so
    // "Gasoline" is read back below as G.
    pick(d.FuelTypeSelect, 1);                 // "Gasoline"
    pick(d.WDTEditCombo, 1);                   // "Truck"
    pick(d.ReportTypeSelect, 1);               // "Fuel (non-IFTA)"
    key(d.StateIdEdit, Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(db::Dataset::State::Browse, states().state());
    ASSERT_EQ(1, states().recordCount());
    EXPECT_EQ(QStringLiteral("ID"), text("StateId"));
    EXPECT_EQ(QStringLiteral("Idaho Transportation Department"), text("TaxAgency"));
    EXPECT_EQ(QStringLiteral("G"), text("FuelType"));
    EXPECT_EQ(QStringLiteral("T"), text("WDTFlag"));
    EXPECT_EQ(QStringLiteral("F"), text("ReportType"));
    // Nothing was picked in the mileage list, so S is what the new row carries by default.
    EXPECT_EQ(QStringLiteral("S"), text("MileageTaxType"));
    EXPECT_EQ(QStringLiteral("Schedules"), d.mileageTypeSelect->currentText());
}

TEST_F(EditStateTest, SaveWithoutAgencyNameShowsTheErrorAndCloseDropsTheRow) {
    TEditState& d = open();
    d.AddBtn->click();
    type(d.StateIdEdit, QStringLiteral("OH"));
    script.expect(MessageKind::Error, StateAgencyEditor::missingIdText());
    d.SaveBtn->click();
    script.verify();
    EXPECT_EQ(db::Dataset::State::Insert, states().state());
    // Esc with an unsaved row asks first. Yes tries the save again, which fails with the same
    // error, yet the dialog closes as Rejected and the row is gone.
    script.expect(MessageKind::Confirmation, QStringLiteral("Save changes?"), Answer::Yes);
    script.expect(MessageKind::Error, StateAgencyEditor::missingIdText());
    key(d.StateIdEdit, Qt::Key_Escape);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(QDialog::Rejected, d.result());
    EXPECT_EQ(0, states().recordCount());
}

TEST_F(EditStateTest, ALetterInDueByIsRefusedNamingTheFieldAndKeptWithTheCursor) {
    storeAgency("OH", "Ohio");
    TEditState& d = open();
    // A widget has focus only in the active window, so hasFocus below depends on this.
    QApplication::setActiveWindow(&d);
    d.EditBtn->click();
    d.DueByEdit->setFocus();
    d.DueByEdit->clear();
    type(d.DueByEdit, QStringLiteral("Y"));
    const QString message = QStringLiteral("'Y' is not a valid whole number in the Due By field");
    script.expect(MessageKind::Error, message);
    Q_EMIT d.DueByEdit->editingFinished();  // leaving the box
    QApplication::processEvents();
    script.verify();
    EXPECT_EQ(QStringLiteral("Y"), d.DueByEdit->text());
    EXPECT_TRUE(d.DueByEdit->hasFocus());
    // The bad text is still in the box, so Save meets the same refusal and the dataset stays in
    // Edit.
    script.expect(MessageKind::Error, message);
    d.SaveBtn->click();
    script.verify();
    EXPECT_EQ(db::Dataset::State::Edit, states().state());
    // Ends the open edit before the dialog is torn down.
    states().cancel();
}

TEST_F(EditStateTest, KeysOfTheRateBoxesAndCtrlW) {
    storeAgency("OH", "Ohio");
    TEditState& d = open();
    d.EditBtn->click();
    d.WDTRateEdit->clear();
    d.WDTRateEdit->setText(QStringLiteral("0.12345"));
    key(d.WDTRateEdit, Qt::Key_6, Qt::NoModifier, QStringLiteral("6"));
    EXPECT_EQ(QStringLiteral("0.12345"), d.WDTRateEdit->text());  // a sixth decimal is refused
    // This box stops at four decimals, not five: 0.123 takes the 6 and becomes 0.1236, then the 7
    // is refused.
    d.SurchargeTaxRateEdit->setText(QStringLiteral("0.123"));
    key(d.SurchargeTaxRateEdit, Qt::Key_6, Qt::NoModifier, QStringLiteral("6"));
    EXPECT_EQ(QStringLiteral("0.1236"), d.SurchargeTaxRateEdit->text());  // a fourth passes
    key(d.SurchargeTaxRateEdit, Qt::Key_7, Qt::NoModifier, QStringLiteral("7"));
    EXPECT_EQ(QStringLiteral("0.1236"), d.SurchargeTaxRateEdit->text());
    key(d.StateGrid, Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(QStringLiteral("EditState"), d.StateAgencyStatusBar->currentMessage());
    // The row is still in Edit, so closing asks first.
    script.expect(MessageKind::Confirmation, QStringLiteral("Save changes?"), Answer::No);
    d.closeBtn->click();
}

}  // namespace ledgrix::entry::test

namespace ledgrix::entry::test {

TEST_F(EditStateTest, RatesFollowTheCurrentAgencyWhileShown) {
    storeAgency("OH", "Ohio");
    storeAgency("OR", "Oregon");
    storeRate("OH", 2024, 1, "2024-01-01", nullptr, "0.3850");
    storeRate("OR", 2024, 1, "2024-01-01", nullptr, "0.3400");
    storeRate("OR", 2024, 2, "2024-04-01", nullptr, "0.3500");
    db::Table& rates = module.StateTaxRateTable;
    TEditState& d = open();
    EXPECT_TRUE(rates.filtered());
    EXPECT_EQ(1, rates.recordCount());
    // Moving the agency row refilters the rates: OH has one, OR has two. Closing lifts the filter
    // and all three count again.
    states().next();
    EXPECT_EQ(2, rates.recordCount());
    d.closeBtn->click();
    EXPECT_FALSE(rates.filtered());
    EXPECT_EQ(3, rates.recordCount());
}

}  // namespace ledgrix::entry::test
