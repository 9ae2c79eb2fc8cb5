/*
 * Lets the user pick a state and a period and runs that state's mileage tax calculation. Period,
 * combos and date boxes feed one another: a combo writes both dates, a changed date moves a combo
 * and loads the rates again, and the number of rates loaded decides whether Calculate may go on.
 * Calculate checks state, rates, filing frequency and dates in that order; runState then opens the
 * tables, calls the state's routine and, when asked, shows the return. The state table's current
 * record follows the list, and StatePicked tells whether the list's search found a state.
 */
#include "tax/calculate_state_taxes_form.h"

#include "platform/ui/control_helpers.h"
#include "platform/ui/date_texts.h"
#include "tax/tax_form_support.h"

#include "data/data_module.h"
#include "data/date_utils.h"
#include "data/db_tools.h"
#include "platform/ui/app_services.h"
#include "platform/ui/message_service.h"
#include "reports/report_run.h"
#include "tax/calculate_state_taxes_data.h"
#include "tax/ifta_common.h"
#include "tax/select_state_tax_report.h"
#include "tax/state_mileage_taxes.h"
#include "tax/state_tax_return_data.h"
#include "tax/tax_calc_form.h"
#include "tax/tax_rates.h"
#include "tax/tax_sql.h"

#include <QButtonGroup>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <vector>

namespace ledgrix::tax {

using ledgrix::Date;

// A const at namespace scope is local to its file by default; these texts can be used elsewhere
// because the included header declares them extern.
const QString StatePickText = QStringLiteral("You must select a state ");
const QString DateRangeRatesText = QStringLiteral("Please select a date range that includes rates");
const QString FrequencyMismatchText = QStringLiteral(
    "The calculation frequency you have selected does not match the value stored in the state table for this "
    "state. Are you sure?");
const QString StartBeforeEndText = QStringLiteral("The start date must be prior to the end date");
const QString NoDataFitText = QStringLiteral("No data fit the criteria you specified.");

// The letter is compared with the state's stored filing frequency and handed to the tax routines.
// Quarterly leaves the switch for the last return, so a value outside the enum also gives "Q".
QChar periodLetter(CalcPeriod period) {
    switch (period) {
        case CalcPeriod::Annually:
            return QLatin1Char('A');
        case CalcPeriod::Monthly:
            return QLatin1Char('M');
        case CalcPeriod::Quarterly:
            break;
    }
    return QLatin1Char('Q');
}

// Works from `today` alone and touches no control. On 10 May 2024 it proposes April, quarter 1 and
// 2024; on 10 February 2024 it proposes January, quarter 4 and 2023.
StateTaxProposal proposeStateTaxPeriod(Date today) {
    StateTaxProposal p;
    const int month = today.month();
    p.month = month == 1 ? 12 : month - 1;
    // Whole-number division groups the months by three: 1-3 give quarter 1, 10-12 give quarter 4.
    // For May, (5 - 1) / 3 + 1 is 2.
    const int quarter = (month - 1) / 3 + 1;
    p.quarter = quarter == 1 ? 4 : quarter - 1;
    p.firstYear = today.year() - 5;
    // The list starts five years back, so index 5 is this year and 4 is last year. Before April
    // the previous quarter lies in last year: in February 2024 the list starts at 2019 and index 4
    // is 2023.
    p.yearIndex = month >= 4 ? 5 : 4;
    p.start = data::TdateUtils::PreviousQuarterStart(today);
    p.end = data::TdateUtils::PreviousQuarterEnd(today);
    return p;
}

// Only the arguments that belong to the period are read: annually ignores month and quarter,
// monthly ignores the quarter, quarterly ignores the month.
StatePeriodDates statePeriodDates(CalcPeriod period, int year, int month, int quarter) {
    switch (period) {
        case CalcPeriod::Annually:
            return {Date::fromYmd(year, 1, 1), Date::fromYmd(year, 12, 31)};
        case CalcPeriod::Monthly:
            // The last day depends on the year too: February 2024 ends on the 29th, February 2023
            // on the 28th.
            return {Date::fromYmd(year, month, 1),
                    Date::fromYmd(year, month, data::TdateUtils::DaysInMonth(month, year))};
        case CalcPeriod::Quarterly:
            break;
    }
    // The quarter's last month, from which the first is two back: quarter 2 gives 6, so April 1 to
    // June 30; quarter 4 gives 12, so October 1 to December 31.
    const int last = 3 * quarter;
    return {Date::fromYmd(year, last - 2, 1), Date::fromYmd(year, last, data::TdateUtils::DaysInMonth(last, year))};
}

namespace {

data::TzynDataModule& dm() { return data::zynDataModule(); }

// The tables a run opened, closed again when it ends however it ends.
class OpenedTables {
public:
    // Closes in the reverse order of opening. The pointers are not owned, so the tables must
    // outlive this object; here they belong to the data module.
    ~OpenedTables() {
        for (auto it = m_opened.rbegin(); it != m_opened.rend(); ++it) {
            try {
                data::DBTools().CloseTable(**it);
            } catch (...) {
                // closing never fails in practice; a destructor never throws
            }
        }
    }
    bool open(db::Table& table) {
        if (table.active()) return true;  // open before the run: left as it was
        if (!data::DBTools().CreateOrOpen(table)) return false;
        // Recorded only after a successful open, so the destructor closes neither a table that
        // failed nor one that was active before. If the third table fails, the first two are still
        // closed.
        m_opened.push_back(&table);
        return true;
    }

private:
    std::vector<db::Table*> m_opened;
};

}  // namespace

// Builds the controls, which Qt deletes with their parents, and connects the signals last, so that
// setting up a control here runs none of the handlers. The state and year lists stay empty until
// FormActivate fills them.
TCalculateStateTaxesForm::TCalculateStateTaxesForm(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("CalculateStateTaxesForm"));
    ui::actOnOwnKeyReleases(*this);
    setWindowTitle(QStringLiteral("Calculate State Taxes"));
    const ColumnLayout layout = columnLayout(*this);
    QVBoxLayout* root = layout.root;
    QVBoxLayout* left = layout.left;
    QVBoxLayout* right = layout.right;

    auto* periodBox = new QGroupBox(QStringLiteral("Calculation &Period"), this);
    auto* periodLayout = new QVBoxLayout(periodBox);
    rgCalcPeriod = new QButtonGroup(this);
    // The order must match CalcPeriod: the loop index becomes the button's id, and calcPeriod and
    // setCalcPeriod convert between that id and the enum value.
    const char* kinds[] = {"Annually", "Monthly", "Quarterly"};
    for (int i = 0; i < 3; ++i) {
        auto* button = new QRadioButton(QString::fromLatin1(kinds[i]), periodBox);
        rgCalcPeriod->addButton(button, i);
        periodLayout->addWidget(button);
    }
    rgCalcPeriod->button(2)->setChecked(true);
    left->addWidget(periodBox);

    auto* grid = new QGridLayout;
    YearCombo = new QComboBox(this);
    YearCombo->setObjectName(QStringLiteral("YearCombo"));
    hint(YearCombo, QStringLiteral("Select the calculation year"));
    MonthCombo = monthCombo(this);
    QuarterCombo = quarterCombo(this);
    auto* yearLabel = new QLabel(QStringLiteral("&Year"), this);
    yearLabel->setBuddy(YearCombo);
    MonthLabel = new QLabel(QStringLiteral("Month"), this);
    QuarterLabel = new QLabel(QStringLiteral("&Quarter"), this);
    QuarterLabel->setBuddy(QuarterCombo);
    grid->addWidget(yearLabel, 0, 0);
    grid->addWidget(YearCombo, 0, 1);
    grid->addWidget(MonthLabel, 1, 0);
    grid->addWidget(MonthCombo, 1, 1);
    grid->addWidget(QuarterLabel, 2, 0);
    grid->addWidget(QuarterCombo, 2, 1);
    left->addLayout(grid);

    auto* datesBox = new QGroupBox(QStringLiteral("Selected Dates:"), this);
    auto* datesLayout = new QHBoxLayout(datesBox);
    StartDateEdit = new QLineEdit(datesBox);
    StartDateEdit->setObjectName(QStringLiteral("StartDateEdit"));
    EndDateEdit = new QLineEdit(datesBox);
    EndDateEdit->setObjectName(QStringLiteral("EndDateEdit"));
    for (QLineEdit* edit : {StartDateEdit, EndDateEdit}) {
        datesLayout->addWidget(edit);
        auto* pick = new QToolButton(datesBox);
        pick->setText(QStringLiteral("..."));
        // The button is named after its box, for example "StartDateEditCalendar".
        pick->setObjectName(edit->objectName() + QStringLiteral("Calendar"));
        // `edit` is captured by value because the loop variable changes; each button keeps its own
        // date box.
        connect(pick, &QToolButton::clicked, this, [this, edit] { pickDate(edit); });
        datesLayout->addWidget(pick);
    }
    left->addWidget(datesBox);

    auto* stateBox = new QGroupBox(QStringLiteral("For State"), this);
    auto* stateLayout = new QVBoxLayout(stateBox);
    StateList = new QListWidget(stateBox);
    StateList->setObjectName(QStringLiteral("StateList"));
    // Lines are sorted by their text, which starts with the state id, so the list runs by id. A
    // row number is therefore no lasting key; the code finds a state by the first two characters
    // of its line.
    StateList->setSortingEnabled(true);
    hint(StateList, QStringLiteral("Select the state / province"));
    // Key presses in the list go through eventFilter first, which does the incremental search
    // itself.
    StateList->installEventFilter(this);
    searchBtn = new QPushButton(QStringLiteral("&Search"), stateBox);
    searchBtn->setObjectName(QStringLiteral("searchBtn"));
    stateLayout->addWidget(StateList);
    stateLayout->addWidget(searchBtn);
    right->addWidget(stateBox);

    auto* ratesBox = new QGroupBox(QStringLiteral("Tax Rates Status"), this);
    auto* ratesLayout = new QVBoxLayout(ratesBox);
    cbUseTempRates = new QCheckBox(QStringLiteral("Use Temporary Rates"), ratesBox);
    cbUseTempRates->setObjectName(QStringLiteral("cbUseTempRates"));
    TaxRateStatusLabel = new QLabel(ratesBox);
    TaxRateStatusLabel->setObjectName(QStringLiteral("TaxRateStatusLabel"));
    ratesLayout->addWidget(cbUseTempRates);
    ratesLayout->addWidget(TaxRateStatusLabel);
    right->addWidget(ratesBox);

    auto* reportBox = new QGroupBox(QStringLiteral("View Report Option"), this);
    auto* reportLayout = new QVBoxLayout(reportBox);
    cbShowReport = new QCheckBox(QStringLiteral("Show report after calculation"), reportBox);
    cbShowReport->setObjectName(QStringLiteral("cbShowReport"));
    reportLayout->addWidget(cbShowReport);
    right->addWidget(reportBox);

    auto* buttons = new QHBoxLayout;
    CalculateBtn = new QPushButton(QStringLiteral("Calcula&te"), this);
    CalculateBtn->setObjectName(QStringLiteral("CalculateBtn"));
    CalculateBtn->setDefault(true);
    closeBtn = new QPushButton(QStringLiteral("Close"), this);
    closeBtn->setObjectName(QStringLiteral("closeBtn"));
    buttons->addWidget(CalculateBtn);
    buttons->addStretch();
    buttons->addWidget(closeBtn);
    root->addLayout(buttons);
    calcstatetaxStatusBar = new QStatusBar(this);
    calcstatetaxStatusBar->setObjectName(QStringLiteral("calcstatetaxStatusBar"));
    root->addWidget(calcstatetaxStatusBar);

    connect(rgCalcPeriod, &QButtonGroup::idClicked, this, [this] { rgCalcPeriodClick(); });
    // `activated` is sent only when the user chooses an item. The handlers set each other's combos
    // with setCurrentIndex, which does not send it, so month and quarter cannot call each other in
    // a loop.
    connect(YearCombo, &QComboBox::activated, this, [this] { YearComboChange(); });
    connect(MonthCombo, &QComboBox::activated, this, [this] { MonthComboChange(); });
    connect(QuarterCombo, &QComboBox::activated, this, [this] { QuarterComboChange(); });
    // `textChanged`, unlike `textEdited`, is also sent when code sets the text, so dates written
    // by a combo or the calendar take the same path as typed ones.
    connect(StartDateEdit, &QLineEdit::textChanged, this, [this] { StartDateEditChange(); });
    connect(EndDateEdit, &QLineEdit::textChanged, this, [this] { EndDateEditChange(); });
    connect(cbUseTempRates, &QCheckBox::clicked, this, [this] { cbUseTempRatesClick(); });
    connect(StateList, &QListWidget::currentRowChanged, this, [this] {
        // The state table follows the list, so that its scroll rule sees the pick.
        const QListWidgetItem* item = StateList->currentItem();
        db::Table& states = dm().StateTable;
        // Clearing the list also changes the current row and leaves no current item, hence the
        // test. The first two characters of the line are the StateId: "NY - New York" looks up
        // "NY".
        if (item && states.active()) states.locate({QStringLiteral("StateId")}, {db::Value(item->text().left(2))});
    });
    connect(searchBtn, &QPushButton::clicked, this, [this] { searchBtnClick(); });
    connect(CalculateBtn, &QPushButton::clicked, this, [this] { CalculateBtnClick(); });
    connect(closeBtn, &QPushButton::clicked, this, [this] { closeBtnClick(); });
}

TCalculateStateTaxesForm::~TCalculateStateTaxesForm() = default;

// The form is set up again at each show event, so choices from an earlier showing do not carry
// over, apart from controls FormActivate leaves alone.
void TCalculateStateTaxesForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormActivate();
}

// ---- activation

void TCalculateStateTaxesForm::FormActivate() {
    const StateTaxProposal p = proposeStateTaxPeriod(ui::dateFormat().today());
    {
        // While the guard lives, dateChanged returns at once. The block ends before the dates are
        // set, because their handlers are wanted then.
        Updating guard(m_updating);
        TaxRateStatusLabel->setVisible(true);
        cbUseTempRates->setChecked(false);
        rgCalcPeriod->button(static_cast<int>(CalcPeriod::Quarterly))->setChecked(true);
        StatePicked = false;
        // No rates count as found until ShowRateStatus has loaded them for the new dates.
        m_ratesFound = false;

        StateList->clear();
        for (const StateChoice& state : readStateChoices())
            StateList->addItem(state.id + QStringLiteral(" - ") + state.name);

        MonthCombo->setCurrentIndex(p.month - 1);
        MonthCombo->setEnabled(false);
        MonthLabel->setEnabled(false);
        QuarterCombo->setCurrentIndex(p.quarter - 1);
        QuarterCombo->setEnabled(true);
        QuarterLabel->setEnabled(true);
        YearCombo->clear();
        // Eleven years, from five back to five ahead: opened in 2024, the list runs from 2019 to
        // 2029.
        for (int y = p.firstYear; y <= p.firstYear + 10; ++y) YearCombo->addItem(QString::number(y));
        YearCombo->setCurrentIndex(p.yearIndex);
    }
    // Setting the dates runs their change handlers, which show the rate status.
    StartDateEdit->setText(ui::longDate(p.start));
    // Between the two calls the new start stands beside the old end, so the status shown after the
    // first is provisional; the second change works it out again for the full range.
    EndDateEdit->setText(ui::longDate(p.end));
    // setText sends no change when the text is already the same, as on a second opening in the
    // same quarter. Without this call the status would then still reflect the earlier rate choice.
    ShowRateStatus();
}

// ---- period

CalcPeriod TCalculateStateTaxesForm::calcPeriod() const {
    // With no button checked the id is -1, which falls to Quarterly like id 2.
    const int id = rgCalcPeriod->checkedId();
    return id == 0 ? CalcPeriod::Annually : id == 1 ? CalcPeriod::Monthly : CalcPeriod::Quarterly;
}

void TCalculateStateTaxesForm::setCalcPeriod(CalcPeriod period) {
    rgCalcPeriod->button(static_cast<int>(period))->setChecked(true);
    // setChecked does not send idClicked, so the click handler is called here to bring the enabled
    // combos and the rate status in line.
    rgCalcPeriodClick();
}

void TCalculateStateTaxesForm::setCalcPeriodIndex(int index) {
    // An index outside the three items is ignored and the period stays; the cast below relies on 0
    // to 2.
    if (index < 0 || index > 2) return;
    setCalcPeriod(static_cast<CalcPeriod>(index));
}

// Gives 0 when the combo is empty or its text is no number; ChangeDefaultDates turns that away
// with its range test.
int TCalculateStateTaxesForm::selectedYear() const { return YearCombo->currentText().trimmed().toInt(); }

// Enables just the combo that belongs to the period, and neither for a whole year. The date boxes
// are not rewritten here; that happens when a combo is used.
void TCalculateStateTaxesForm::rgCalcPeriodClick() {
    const CalcPeriod period = calcPeriod();
    MonthCombo->setEnabled(period == CalcPeriod::Monthly);
    MonthLabel->setEnabled(period == CalcPeriod::Monthly);
    QuarterCombo->setEnabled(period == CalcPeriod::Quarterly);
    QuarterLabel->setEnabled(period == CalcPeriod::Quarterly);
    ShowRateStatus();
}

void TCalculateStateTaxesForm::ChangeDefaultDates() {
    const int year = selectedYear();
    if (year < 1900 || year > 9999) return;
    // Both dates are worked out before either box is written. The writes run dateChanged, which
    // moves the month or quarter combo, so reading the combos between them could mix two periods.
    const StatePeriodDates d =
        statePeriodDates(calcPeriod(), year, MonthCombo->currentIndex() + 1, QuarterCombo->currentIndex() + 1);
    StartDateEdit->setText(ui::longDate(d.start));
    EndDateEdit->setText(ui::longDate(d.end));
}

void TCalculateStateTaxesForm::YearComboChange() {
    ChangeDefaultDates();
    // Covers the cases where the date boxes sent no change: the year was out of range, or the
    // dates were the same as before.
    ShowRateStatus();
}

void TCalculateStateTaxesForm::MonthComboChange() {
    // Indexes count from 0: August is 7, and 7 / 3 gives 2, the third quarter.
    QuarterCombo->setCurrentIndex(MonthCombo->currentIndex() / 3);
    ChangeDefaultDates();
}

void TCalculateStateTaxesForm::QuarterComboChange() {
    // Goes to the quarter's first month: index 2, the third quarter, gives 6, which is July.
    MonthCombo->setCurrentIndex(QuarterCombo->currentIndex() * 3);
    ChangeDefaultDates();
    QuarterCombo->setFocus();
}

// Shared by both date boxes. A text that does not parse, as while a date is being typed, leaves
// the combos alone but still refreshes the rate status, which then finds no rates.
void TCalculateStateTaxesForm::dateChanged(QLineEdit* edit) {
    if (m_updating) return;
    if (const auto date = ui::dateFormat().parseDate(edit->text())) {
        if (calcPeriod() == CalcPeriod::Annually)
            MonthCombo->setCurrentIndex(date->month() - 1);
        else
            QuarterCombo->setCurrentIndex((date->month() - 1) / 3);
    }
    ShowRateStatus();
}

void TCalculateStateTaxesForm::pickDate(QLineEdit* edit) {
    // The calendar pop-up of a date box: a click on a day takes it.
    QDialog popup(this);
    popup.setObjectName(QStringLiteral("calendarPopup"));
    popup.setWindowTitle(QStringLiteral("Select a date"));
    auto* layout = new QVBoxLayout(&popup);
    auto* calendar = new QCalendarWidget(&popup);
    // Opens the calendar on the date in the box; when that does not parse, the calendar keeps its
    // own default, the current day.
    if (const auto date = ui::dateFormat().parseDate(edit->text()))
        calendar->setSelectedDate(QDate(date->year(), date->month(), date->day()));
    layout->addWidget(calendar);
    connect(calendar, &QCalendarWidget::clicked, &popup, &QDialog::accept);
    if (ui::showModal(popup, [&popup] { return popup.exec(); }) != QDialog::Accepted) return;
    const QDate day = calendar->selectedDate();
    // Writing the text runs the box's change handler, so the combo and the rate status follow a
    // picked day just as they follow a typed one.
    edit->setText(ui::longDate(Date::fromYmd(day.year(), day.month(), day.day())));
}

void TCalculateStateTaxesForm::StartDateEditChange() { dateChanged(StartDateEdit); }
void TCalculateStateTaxesForm::EndDateEditChange() { dateChanged(EndDateEdit); }
void TCalculateStateTaxesForm::cbUseTempRatesClick() { ShowRateStatus(); }

// Loads the rates for the two dates and keeps whether there were any in m_ratesFound, which
// Calculate tests. It must run after each change of a date or of the temporary rates box, or
// Calculate would decide on the earlier choice.
void TCalculateStateTaxesForm::ShowRateStatus() {
    const auto start = ui::dateFormat().parseDate(StartDateEdit->text());
    const auto end = ui::dateFormat().parseDate(EndDateEdit->text());
    // A date that does not parse counts as zero rates and skips the load, so neither empty
    // optional is dereferenced.
    const int loaded = start && end ? TTaxCalcForm::LoadRateArray(cbUseTempRates->isChecked(), *start, *end) : 0;
    m_ratesFound = loaded > 0;
    if (m_ratesFound) {
        TaxRateStatusLabel->setText(QStringLiteral("Rates found"));
        TaxRateStatusLabel->setStyleSheet(QString());
    } else {
        TaxRateStatusLabel->setText(QStringLiteral("Warning: No tax rates found"));
        TaxRateStatusLabel->setStyleSheet(QStringLiteral("color: red"));
    }
}

// ---- the state list

bool TCalculateStateTaxesForm::selectState(const QString& stateId) {
    for (int i = 0; i < StateList->count(); ++i)
        if (StateList->item(i)->text().left(2) == stateId) {
            StateList->setCurrentRow(i);
            return true;
        }
    return false;
}

void TCalculateStateTaxesForm::StateListMatch() { StatePicked = true; }

void TCalculateStateTaxesForm::searchBtnClick() { StateList->setFocus(); }

bool TCalculateStateTaxesForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == StateList && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        // Only printable keys without Ctrl or Alt are searched for. Arrows, Enter and shortcuts go
        // on to the list's normal handling.
        if (!text.isEmpty() && text.at(0).isPrint() && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            // The incremental search: a found line marks the state as picked.
            const QListWidgetItem* before = StateList->currentItem();
            StateList->keyboardSearch(text);
            const QListWidgetItem* after = StateList->currentItem();
            // keyboardSearch may leave the current line where it was when nothing fits, so the
            // line is compared with the typed text before the state counts as picked.
            if (after && after->text().startsWith(text, Qt::CaseInsensitive)) StateListMatch();
            if (after != before) {
                // The list moved the table already; with the pick set the frequency now follows.
                db::Table& states = dm().StateTable;
                // keyboardSearch moved the row, and so the table, before StatePicked was set. The
                // same record is looked up again so that whatever reacts to the move now sees the
                // flag.
                if (StatePicked && states.active())
                    states.locate({QStringLiteral("StateId")}, {db::Value(after->text().left(2))});
            }
            // The key is used up here; passed on, the list would search for it a second time.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---- keys and closing

void TCalculateStateTaxesForm::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        // Escape goes through the button so that closeBtnClick runs and the report box is cleared
        // as with a click.
        closeBtn->click();
        return;
    }
    if (event->key() == Qt::Key_W && (event->modifiers() & Qt::ControlModifier)) {
        calcstatetaxStatusBar->showMessage(objectName());
        return;
    }
    QDialog::keyReleaseEvent(event);
}

void TCalculateStateTaxesForm::closeBtnClick() {
    // FormActivate does not reset this box, so it is cleared here; otherwise a dialog shown again
    // would start with it ticked.
    cbShowReport->setChecked(false);
    reject();
}

// ---- Calculate

void TCalculateStateTaxesForm::CalculateBtnClick() {
    // Ends the search's pick. The state to calculate comes from the list's current line, not from
    // this flag.
    StatePicked = false;
    const QListWidgetItem* item = StateList->currentItem();
    if (!item) {
        ui::showError(StatePickText);
        return;
    }
    if (!m_ratesFound) {
        ui::showError(DateRangeRatesText);
        return;
    }
    const QChar letter = periodLetter(calcPeriod());
    const QString stateId = item->text().left(2);
    const StateFiling filing = readStateFiling(stateId);
    const QString& name = filing.name;
    const QString& frequency = filing.frequency;
    // Only the first letter of the stored frequency counts, and an empty one is a mismatch, tested
    // first so that at(0) has a character. A state stored as "Q" with Monthly chosen asks; any
    // answer but Yes stops before anything is calculated.
    if ((frequency.isEmpty() || frequency.at(0) != letter) &&
        ui::confirm(FrequencyMismatchText, ui::Buttons::YesCancel) != ui::Answer::Yes)
        return;
    const auto start = ui::dateFormat().parseDate(StartDateEdit->text());
    const auto end = ui::dateFormat().parseDate(EndDateEdit->text());
    // Equal dates are refused too, so the shortest range is two days.
    if (!start || !end || !(*start < *end)) {
        ui::showError(StartBeforeEndText);
        return;
    }
    // The routine is chosen by the state's name, not its id, ignoring case and outer spaces. A
    // name that matches none of the five below starts no run.
    const QString key = name.trimmed().toLower();
    if (key == QLatin1String("idaho"))
        runState(Levy::Idaho, letter);
    else if (key == QLatin1String("kentucky"))
        runState(Levy::Kentucky, letter);
    else if (key == QLatin1String("new mexico"))
        runState(Levy::NewMexico, letter);
    else if (key == QLatin1String("new york"))
        runState(Levy::NewYork, letter);
    else if (key == QLatin1String("oregon"))
        runState(Levy::Oregon, letter);
}

void TCalculateStateTaxesForm::runState(Levy levy, QChar letter) {
    // Reset first, so that a run that stops early reports no set instead of the one before.
    m_lastCalculation = 0;
    // Declared before the try block, so the tables stay open while the return is shown and are
    // closed on every way out, early returns included.
    OpenedTables tables;
    std::vector<db::Table*> needed{&dm().StateCalcIdTable, &dm().StateCalculationTable, &dm().TruckTable};
    // New Mexico alone also needs the two truck calculation tables.
    if (levy == Levy::NewMexico) {
        needed.push_back(&dm().TruckCalcIDTable);
        needed.push_back(&dm().TruckCalculationTable);
    }
    for (db::Table* t : needed)
        if (!tables.open(*t)) {
            if (levy == Levy::NewMexico)
                ui::showError(QStringLiteral("Unable to create / open the State / Tractor calculation tables"));
            return;
        }
    // CalculateBtnClick, the only caller, has just parsed both texts, so the optionals hold a
    // value here.
    const Date start = *ui::dateFormat().parseDate(StartDateEdit->text());
    const Date end = *ui::dateFormat().parseDate(EndDateEdit->text());
    const CalcPeriod period = calcPeriod();
    // The number's meaning depends on the letter: the year for "A", 1 to 12 for "M", 1 to 4 for
    // "Q".
    int number = period == CalcPeriod::Annually  ? selectedYear()
                 : period == CalcPeriod::Monthly ? MonthCombo->currentIndex() + 1
                                                 : QuarterCombo->currentIndex() + 1;
    if (levy == Levy::NewMexico) {
        if (period == CalcPeriod::Annually)
            ui::showWarning(
                QStringLiteral("Monthly and quarterly are the only valid calculation types for New Mexico.  "
                               "Quarterly calculation being performed."));
        // Letter and number are set again together, since an annual choice had put the year in
        // `number`. Annually with the third quarter in the combo becomes "Q" and 3.
        letter = period == CalcPeriod::Monthly ? QLatin1Char('M') : QLatin1Char('Q');
        number = period == CalcPeriod::Monthly ? MonthCombo->currentIndex() + 1 : QuarterCombo->currentIndex() + 1;
    }
    try {
        StateMileageTaxes taxes(sql::database(), rateArrays());
        taxes.setUseTemporaryRates(cbUseTempRates->isChecked());
        StateTaxSet set;
        switch (levy) {
            case Levy::Oregon:
                set = taxes.DoCalculateOregonTaxes(letter, number, start, end, false);
                break;
            case Levy::Idaho:
                set = taxes.DoCalculateIdahoTaxes(letter, number, start, end, false);
                break;
            case Levy::Kentucky:
                set = taxes.DoCalculateKentuckyTaxes(letter, number, start, end, false);
                break;
            case Levy::NewMexico:
                set = taxes.DoCalculateNewMexicoTaxes(letter, number, start, end, false);
                break;
            case Levy::NewYork:
                set = taxes.DoCalculateNewYorkTaxes(letter, number, start, end, false);
                break;
        }
        tellAll(set.told);
        const std::int32_t id = set.TaxCalculationID;
        // Kept before the return is shown, so the new set's id remains available even if showing
        // it fails.
        m_lastCalculation = id;
        if (id == 0) {
            // An id of 0 means there is no set to show. The general message is left out when the
            // routine reports missing rates, as "no data" would then name the wrong cause.
            if (!taxes.ratesMissing())
                ui::showWarning(NoDataFitText);
            return;
        }
        ui::showInformation(QStringLiteral("Calculation Complete"));
        if (cbShowReport->isChecked()) showReturn(levy, id);
    } catch (const eDBTaxReportError& e) {
        ui::showError(e.message());
    } catch (const eDBTaxCalcError& e) {
        // An error marked as shown already gets no second message box.
        if (!e.shown()) ui::showError(e.message());
    } catch (const std::exception& e) {
        ui::showError(reports::failureReason(e));
    }
}

// Runs inside runState's try block, so an error here is reported there, after the calculation
// itself has finished. The picker is used for its print methods and is not opened by this method.
void TCalculateStateTaxesForm::showReturn(Levy levy, std::int32_t id) {
    TselectStateTaxReport picker(this);
    switch (levy) {
        case Levy::Oregon:
            picker.DoPrintOregonTaxReport(id);
            break;
        case Levy::Idaho:
            picker.DoPrintIdahoTaxReport(id);
            break;
        case Levy::Kentucky:
            picker.DoPrintKentuckyTaxReport(id);
            break;
        case Levy::NewMexico:
            picker.DoPrintNewMexicoTaxReport(id);
            break;
        case Levy::NewYork:
            // The New York return needs the state's record, so it is checked before printing. This
            // is also the one return that takes the chosen year.
            if (!readReturnAgency(QStringLiteral("NY")))
                throw eDBTaxCalcError(QStringLiteral("Unable to position to the New York record in the State table"),
                                      false);
            picker.DoPrintNewYorkTaxReport(id, selectedYear());
            break;
    }
}

}  // namespace ledgrix::tax
