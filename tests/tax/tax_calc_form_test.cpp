// The IFTA calculation dialog: what it proposes, how the period is chosen and
// checked, and that Calculate runs and closes it.

#include "tax_fixture.h"

#include "tax/tax_calc_form.h"
#include "support/file_system_type.h"
#include "support/key_input.h"
#include "platform/ui/widget_message_service.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QMessageBox>
#include <QTimer>
#include <QVBoxLayout>

namespace ledgrix::tax::test {
namespace {

using ui::Answer;
using ui::MessageKind;

// Opens the calculation dialog on the worked quarter that quarter() stores and checks the period
// it proposes, the boxes it shows and what a run leaves in the tables. Data has to be stored
// before the form is built, because opening already reads it. Many tests set a widget and then
// call the matching handler themselves, since a programmatic setChecked does not emit clicked. A
// box is announced to the script before the call that shows it. The last two tests work with real
// focus and key presses instead, and the last one also replaces the script with real message
// boxes.
class TaxCalcFormTest : public TaxTest {};

// The fixture's clock stands at 05/15/2024, in the second quarter, yet the first is proposed: the
// period comes from the stored entries, not from today.
TEST_F(TaxCalcFormTest, ProposesTheQuarterOfTheLatestEntryInItsOwnYear) {
    quarter();  // the latest entry is 02/19/2024
    TTaxCalcForm form;
    form.show();
    EXPECT_EQ(form.windowTitle(), "Tax Calculation");
    EXPECT_EQ(form.YearCombo->currentText(), "2024");
    EXPECT_EQ(form.YearCombo->count(), 11);
    EXPECT_EQ(form.YearCombo->itemText(0), "2019");
    EXPECT_EQ(form.QuarterCombo->currentText(), "01");
    // In quarter mode the month list still holds the month of the latest entry, but it is
    // disabled.
    EXPECT_EQ(form.MonthCombo->currentText(), "Feb");
    EXPECT_FALSE(form.MonthCombo->isEnabled());
    EXPECT_EQ(form.StartDateEdit->text(), "01/01/2024");
    EXPECT_EQ(form.EndDateEdit->text(), "03/31/2024");
    // quarter() stores StateTaxRate rows for the first quarter of 2024 alone, so this text holds
    // for that period and other periods give the warning.
    EXPECT_EQ(form.RateStatusLabel->text(), "Rates found");
    // No calculation has been stored yet, so the fields about the last one show their blank
    // values.
    EXPECT_EQ(form.lastCalcId->text(), "");
    EXPECT_EQ(form.lastCalcYear->text(), "0");
    EXPECT_EQ(form.lastCalcPeriod->text(), "Month");
    EXPECT_EQ(form.lastCalcQuarter->text(), "n/a");
    // The groups are the GroupCode values of the two stored trucks, East and West.
    ASSERT_EQ(form.groupListBox->count(), 2);
    EXPECT_EQ(form.groupListBox->item(0)->text(), "East");
    EXPECT_FALSE(form.eraseBtn->isVisible());
}

// Opening the form gives a blank surcharge flag its value, and only then
// takes the write lock: with no flag blank, another program in the middle
// of a save keeps nothing of the opening waiting. Both journal modes.
class TaxCalcFormTwoProgramsTest : public ledgrix::test::JournalModeParam, public TaxCalcFormTest {};

TEST_P(TaxCalcFormTwoProgramsTest, OpeningWithNoBlankSurchargeFlagTakesNoWriteLock) {
    quarter();  // every jurisdiction's flag set
    db::Database other(m_data.dataDir());
    // Immediate takes the write lock at the start, and the transaction stays open while the form
    // opens. SQLite lets others read beside this lock, so only a write by the form would have to
    // wait.
    db::Transaction saving(other, db::Transaction::Mode::Immediate);
    other.prepare(QStringLiteral("UPDATE zynTruck SET Model = 'W900' WHERE TruckKey = 101"))->step();
    TTaxCalcForm form;
    form.show();  // an unexpected box (the data set in use) fails the test
    script.verify();
    EXPECT_EQ(form.RateStatusLabel->text(), "Rates found");
    // Confirms the premise of the test: state() stores a flag for each jurisdiction, so opening
    // had nothing to fill in.
    EXPECT_EQ(0, count(QStringLiteral("SELECT COUNT(*) FROM zynState WHERE FuelSurchargeTaxFlag IS NULL")));
}

TEST_P(TaxCalcFormTwoProgramsTest, OpeningGivesABlankSurchargeFlagItsValue) {
    quarter();
    ledgrix::test::commitAsAnotherProgram(
        m_data.dataDir(), QStringLiteral("UPDATE zynState SET FuelSurchargeTaxFlag = NULL WHERE StateId = 'OH'"));
    TTaxCalcForm form;
    form.show();
    // quarter() had stored N for Ohio before the flag was blanked, so the F can only come from
    // opening the form.
    EXPECT_EQ(QStringList{QStringLiteral("F")},
              row(QStringLiteral("SELECT FuelSurchargeTaxFlag FROM zynState WHERE StateId = 'OH'")));
}

// Runs each TEST_P above once per journal mode, with the mode in the test's name.
INSTANTIATE_TEST_SUITE_P(JournalModes, TaxCalcFormTwoProgramsTest,
                         ::testing::Values(db::JournalMode::WriteAheadLog, db::JournalMode::RollbackJournal),
                         ledgrix::test::journalModeName);

TEST_F(TaxCalcFormTest, MonthModeStartsWithLastMonthAndFollowsTheMonthList) {
    quarter();
    TTaxCalcForm form;
    form.show();
    form.rbMonth->setChecked(true);
    // Unlike the quarter proposed on opening, the month is taken from the clock. The quarter list
    // follows it: April lies in quarter 02, which has no rates.
    form.rgCalcPeriodClick();  // today is 05/15/2024: April is proposed
    EXPECT_EQ(form.MonthCombo->currentText(), "Apr");
    EXPECT_EQ(form.StartDateEdit->text(), "04/01/2024");
    EXPECT_EQ(form.EndDateEdit->text(), "04/30/2024");
    EXPECT_EQ(form.QuarterCombo->currentText(), "02");
    EXPECT_EQ(form.RateStatusLabel->text(), "Warning: No tax rates found");
    struct Case {
        int month;
        const char* year;
        const char* start;
        const char* end;
    };
    // The end date must be the true last day of the month: 30 for September, 29 for February in
    // the leap year 2024 and 28 in 2023.
    const Case cases[] = {{9, "2024", "09/01/2024", "09/30/2024"},
                          {2, "2024", "02/01/2024", "02/29/2024"},
                          {2, "2023", "02/01/2023", "02/28/2023"}};
    for (const Case& c : cases) {
        form.YearCombo->setCurrentIndex(form.YearCombo->findText(QString::fromLatin1(c.year)));
        // The list starts with Jan at index 0, so month 9 is index 8.
        form.MonthCombo->setCurrentIndex(c.month - 1);
        form.MonthComboChange();
        EXPECT_EQ(form.StartDateEdit->text(), c.start);
        EXPECT_EQ(form.EndDateEdit->text(), c.end);
    }
    form.rbQuarter->setChecked(true);
    form.rgCalcPeriodClick();
    // The last case left February 2023, so the switch keeps that year, takes the quarter holding
    // February and moves the month list to the quarter's first month.
    EXPECT_EQ(form.StartDateEdit->text(), "01/01/2023");
    EXPECT_EQ(form.MonthCombo->currentText(), "Jan");
}

TEST_F(TaxCalcFormTest, TypedYearsAndQuartersAreCheckedAndSelected) {
    quarter();
    TTaxCalcForm form;
    form.show();
    // setEditText changes the text of the combo box but not its current index, so the exit handler
    // has to find or add the item itself.
    form.YearCombo->setEditText(QStringLiteral("1985"));
    EXPECT_TRUE(form.YearComboExit());  // accepted and added to the list, so that the run reads it
    EXPECT_EQ(form.YearCombo->currentText(), "1985");
    // The added year goes in front of 2019, which keeps the list in ascending order.
    EXPECT_EQ(form.YearCombo->itemText(0), "1985");
    EXPECT_EQ(form.StartDateEdit->text(), "01/01/1985");
    form.YearCombo->setEditText(QStringLiteral("1979"));
    script.expect(MessageKind::Error, "1979 is an invalid year. Select a valid year from the drop-down list.");
    EXPECT_FALSE(form.YearComboExit());
    script.verify();
    // Puts a valid year back after the refused one, so that the quarter checks below start from
    // 2024.
    form.YearCombo->setCurrentIndex(form.YearCombo->findText(QStringLiteral("2024")));
    form.QuarterCombo->setEditText(QStringLiteral("3"));
    EXPECT_TRUE(form.QuarterComboExit());
    // A single digit is matched to its two-digit item. Quarter 3 starts in month (3 - 1) * 3 + 1 =
    // 7, hence July to September.
    EXPECT_EQ(form.QuarterCombo->currentText(), "03");
    EXPECT_EQ(form.StartDateEdit->text(), "07/01/2024");
    EXPECT_EQ(form.EndDateEdit->text(), "09/30/2024");
    form.QuarterCombo->setEditText(QStringLiteral("5"));
    script.expect(MessageKind::Error, "5 is an invalid quarter. Select a valid quarter from the drop-down list.");
    EXPECT_FALSE(form.QuarterComboExit());
}

TEST_F(TaxCalcFormTest, CheckBoxesAskFirst) {
    quarter();
    TTaxCalcForm form;
    form.show();
    script.expect(MessageKind::Confirmation,
                  "These rates should only be used for special-purpose reports; never for actual IFTA reports! Are "
                  "you sure?",
                  Answer::No);
    // The handler runs after the box has changed, as with a real click, so a refusal means setting
    // it back.
    form.cbUseTempRates->setChecked(true);
    form.cbUseTempRatesClick();
    EXPECT_FALSE(form.cbUseTempRates->isChecked());
    script.expect(MessageKind::Confirmation,
                  "These rates should only be used for special-purpose reports; never for actual IFTA reports! Are "
                  "you sure?",
                  Answer::Yes);
    form.cbUseTempRates->setChecked(true);
    form.cbUseTempRatesClick();
    EXPECT_TRUE(form.cbUseTempRates->isChecked());
    EXPECT_EQ(form.RateStatusLabel->text(), "Warning: No tax rates found");  // no pending set
    // Here the question comes when the box is cleared, and Cancel counts as a refusal just as No
    // does above: the tick returns.
    script.expect(MessageKind::Confirmation, "Are you sure you want non-IFTA entities included in the calculation",
                  Answer::Cancel);
    form.cbExcludeNonIFTA->setChecked(false);
    form.cbExcludeNonIFTAClick();
    EXPECT_TRUE(form.cbExcludeNonIFTA->isChecked());
}

TEST_F(TaxCalcFormTest, WithoutAGroupSourceTheListIsDisabled) {
    quarter();
    seed(QStringLiteral("UPDATE zynCompany SET GroupCodeFrom = 'X'"));
    // Announced before the form is built, because the message comes up while it opens.
    script.expect(MessageKind::Information, "Please edit the Company information (select Utility->Edit Company) to "
                                            "indicate from where the group information should be taken");
    TTaxCalcForm form;
    form.show();
    EXPECT_FALSE(form.groupListBox->isEnabled());
}

TEST_F(TaxCalcFormTest, EraseIsRevealedByTheHiddenGestureAndEmptiesTheLines) {
    quarter();
    TTaxCalcForm form;
    form.show();
    // The gesture needs the right button, Alt and a point near the left edge. Without Alt it does
    // nothing, and with Alt x = 25 is too far while x = 5 is accepted.
    form.Label2MouseUp(Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_FALSE(form.eraseBtn->isVisible());
    form.Label2MouseUp(Qt::RightButton, Qt::AltModifier, QPoint(25, 5));
    EXPECT_FALSE(form.eraseBtn->isVisible());
    form.Label2MouseUp(Qt::RightButton, Qt::AltModifier, QPoint(5, 5));
    EXPECT_TRUE(form.eraseBtn->isVisible());
    EXPECT_TRUE(form.eraseBtn->isEnabled());
    // One stored row lets the two answers be told apart: the count stays 1 after No and falls to 0
    // after Yes.
    insert("taxcalculation", {"StateId", "SeqNo", "TaxCalculationID"}, {db::Value("IL"), db::Value(1), db::Value(1)});
    script.expect(MessageKind::Confirmation, "Remove all tax calculation records - are you sure?", Answer::No);
    script.expect(MessageKind::Information, "Data was NOT removed");
    form.eraseBtnClick();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM taxcalculation")), 1);
    script.expect(MessageKind::Confirmation, "Remove all tax calculation records - are you sure?", Answer::Yes);
    script.expect(MessageKind::Information, "Calculation Data was removed");
    form.eraseBtnClick();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM taxcalculation")), 0);
}

TEST_F(TaxCalcFormTest, CalculateRunsTheChosenPeriodAndCloses) {
    quarter();
    TTaxCalcForm form;
    form.show();
    form.rbGroup->setChecked(true);
    form.rbGroupClick();  // selects the first group
    // Moves both the selection and the current row from East, picked by the handler, to West.
    form.groupListBox->item(1)->setSelected(true);
    form.groupListBox->setCurrentRow(1);
    form.rgCalcScope->button(0)->setChecked(true);  // States Only
    // runRequest() turns the widgets' state into the request without starting a run, so the
    // choices can be checked first.
    const IftaRunRequest request = form.runRequest();
    EXPECT_EQ(request.PeriodType, QLatin1Char('Q'));
    EXPECT_EQ(request.PeriodNumber, 1);
    EXPECT_EQ(request.TaxYear, 2024);
    EXPECT_EQ(request.Scope, CalcScope::StatesOnly);
    EXPECT_TRUE(request.Group.isGroup);
    EXPECT_EQ(request.Group.code, "West");
    // Trips carry no ItemGroup: the group has no trip in the period and the set is removed.
    script.expect(MessageKind::Error,
                  "There are no trip records with dates in the range you specified.  Please enter different dates.");
    script.expect(MessageKind::Information,
                  "Tax calculations were not completed successfully. Calculation set 1 is not valid and is being removed!");
    form.CalculateBtnClick();
    // The dialog closes as accepted although the run failed, so its result does not tell whether a
    // calculation was stored.
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM taxid")), 0);
    script.verify();

    // A new form starts from its own defaults, without the group chosen above. Its run gets set
    // number 1 again, as the failed set left no row in taxid.
    TTaxCalcForm again;
    again.show();
    script.expect(MessageKind::Information, "Tax calculation complete.");
    again.CalculateBtnClick();
    EXPECT_EQ(again.result(), QDialog::Accepted);
    EXPECT_EQ(row(QStringLiteral("SELECT TaxCalculationID, PeriodType, TaxPeriodNumber, CalculationType FROM taxid")),
              (QStringList{"1", "Q", "1", "F"}));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM truckcalcid")), 1);
}

}  // namespace
}  // namespace ledgrix::tax::test

namespace ledgrix::tax::test {
namespace {

// Esc closes the dialog from whichever of its fields has the focus; the
// fields are reached by Tab, as the clerk moves.
TEST_F(TaxCalcFormTest, EscClosesTheDialogFromEveryField) {
    quarter();
    QStringList fieldsLeftOpen;
    int fields = 0;
    for (int tabs = 0;; ++tabs) {
        // Esc closes the form, so each pass builds a new one and presses Tab once more than the
        // pass before.
        TTaxCalcForm form;
        ledgrix::test::showActive(form);
        for (int i = 0; i < tabs; ++i) ledgrix::test::clickKey(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* field = QApplication::focusWidget();
        ASSERT_NE(field, nullptr);
        // The focus starts on Calculate, so the first pass must not end the loop; meeting the
        // button again later means that each field has had its turn.
        if (tabs > 0 && field == form.CalculateBtn) break;  // round the whole Tab chain
        // Bounds the loop in case Tab never leads back to Calculate.
        ASSERT_LT(tabs, 40);
        ++fields;
        const QString name = QString::fromLatin1(field->metaObject()->className()) + u' ' + field->objectName();
        ledgrix::test::clickKey(field, Qt::Key_Escape);
        // Names are collected instead of failing at once, so that one run reports each field that
        // keeps Esc to itself.
        if (form.isVisible()) fieldsLeftOpen << name;
        EXPECT_EQ(form.result(), QDialog::Rejected);
    }
    // Guards against passing with hardly any field visited, for instance when Tab does not move
    // the focus.
    EXPECT_GE(fields, 10);
    EXPECT_EQ(fieldsLeftOpen.join(u'\n').toStdString(), "");
}

}  // namespace
}  // namespace ledgrix::tax::test

namespace ledgrix::tax::test {
namespace {

// The run's last box and the dialog close on screen; the window the dialog
// was opened from is active again, with the focus where it was.
TEST_F(TaxCalcFormTest, TheOpeningWindowHasTheFocusAfterTheRunClosesTheDialog) {
    quarter();
    ui::WidgetMessageService screen;
    // Installing a service returns the one it replaces; the script is kept here and put back after
    // the dialog closes.
    ui::MessageService* scripted = ui::installMessageService(&screen);
    QWidget main;
    auto* column = new QVBoxLayout(&main);
    auto* control = new QPushButton(QStringLiteral("Menu"), &main);
    column->addWidget(control);
    ledgrix::test::showActive(main);
    control->setFocus();
    ASSERT_TRUE(main.isActiveWindow());

    // Answers what comes up, as the clerk would; each look plans the next
    // first, since a box opened by a key waits inside this look.
    QStringList boxes;
    bool watching = true;
    std::function<void()> look = [&] {
        // A look already planned when watching ends returns here without planning another, which
        // ends the chain.
        if (!watching) return;
        QTimer::singleShot(10, &main, look);
        QWidget* modal = QApplication::activeModalWidget();
        // While a box is up it is the active modal widget in place of the dialog, so the key goes
        // to whichever is on top.
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            // A box that is not active yet would not get the key; the next look, 10 ms later,
            // tries again.
            if (!box->isActiveWindow()) return;
            boxes << box->text();
            ledgrix::test::clickKey(QApplication::focusWidget(), Qt::Key_Return);
        } else if (auto* calc = qobject_cast<TTaxCalcForm*>(modal); calc && calc->isActiveWindow()) {
            ledgrix::test::clickKey(QApplication::focusWidget(), Qt::Key_Return);  // Calculate has the focus
        }
    };
    // Must be planned before exec() blocks; the dialog's own event loop then fires the timer.
    QTimer::singleShot(10, &main, look);
    {
        TTaxCalcForm form(&main);
        ui::showModal(form, [&form] { return form.exec(); });
        EXPECT_EQ(form.result(), QDialog::Accepted);
    }
    watching = false;
    ui::installMessageService(scripted);
    EXPECT_EQ(boxes, QStringList{QStringLiteral("Tax calculation complete.")});
    // The window system may hand activation back only after some events, so up to 100 rounds are
    // allowed before the check.
    for (int i = 0; i < 100 && !main.isActiveWindow(); ++i) QApplication::processEvents();
    EXPECT_TRUE(main.isActiveWindow());
    EXPECT_EQ(QApplication::focusWidget(), control);
}

}  // namespace
}  // namespace ledgrix::tax::test
