/*
 * Runs the fuel tax calculation dialog: it proposes a period, gathers the user's choices and
 * drives one calculation run. The first showing fills the controls from the database; after that
 * the radio buttons, month, quarter and year feed two read-only date fields, and those fields are
 * read back both for the rate status and for the run. Calculate turns the controls into an
 * IftaRunRequest and hands it to calculateTelling, which puts the run's doubts and messages to the
 * user. While a run goes, a progress callback lets input through and turns a Stop click into an
 * exception, and the dialog refuses to close. m_updating marks changes the code itself makes to
 * the period controls, so that their handlers return without acting.
 */
#include "tax/tax_calc_form.h"

#include "platform/ui/control_helpers.h"
#include "platform/ui/date_texts.h"
#include "tax/tax_form_support.h"

#include "tax/ck_exception_form.h"
#include "tax/tax_sql.h"

#include "data/data_module.h"
#include "data/date_utils.h"
#include "data/db_tools.h"
#include "platform/db/errors.h"
#include "platform/ui/app_services.h"
#include "platform/ui/message_service.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include <cstddef>
#include <iterator>

namespace ledgrix::tax {

using ledgrix::Date;

namespace {

// How often a run shows its progress and lets pending input through, in ms.
constexpr qint64 ProgressInterval = 25;

}  // namespace

// ---- rate arrays

int TTaxCalcForm::LoadRateArray(bool temporary, Date start, Date end) {
    // The number returned is what updateRateStatus tests: anything above zero is shown as rates
    // found.
    return rateArrays().LoadRateArray(sql::database(), temporary, start, end);
}
int TTaxCalcForm::LoadTruckRateArray(Date start, Date end) {
    return rateArrays().LoadTruckRateArray(sql::database(), start, end);
}
int TTaxCalcForm::GetStateRateCount(const QString& state) { return rateArrays().GetStateRateCount(state); }
void TTaxCalcForm::GetStateRate(const QString& state, Date date, StateRateResult& result) {
    rateArrays().GetStateRate(state, date, result);
}
void TTaxCalcForm::GetStateTruckRate(const QString& state, std::int32_t truckKey, Date date, TruckRateResult& result) {
    rateArrays().GetStateTruckRate(state, truckKey, date, result);
}

// ---- construction

TTaxCalcForm::TTaxCalcForm(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("TaxCalcForm"));
    ui::actOnOwnKeyReleases(*this);
    setWindowTitle(QStringLiteral("Tax Calculation"));
    const ColumnLayout layout = columnLayout(*this);
    QVBoxLayout* root = layout.root;
    QVBoxLayout* left = layout.left;
    QVBoxLayout* right = layout.right;

    // Calculation period
    auto* periodBox = new QGroupBox(QStringLiteral("Calculation &Period"), this);
    auto* period = new QGridLayout(periodBox);
    rbMonth = new QRadioButton(QStringLiteral("Month"), periodBox);
    rbQuarter = new QRadioButton(QStringLiteral("Quarter (IFTA)"), periodBox);
    rbQuarter->setChecked(true);
    YearCombo = new QComboBox(periodBox);
    // Editable is required, not just convenient: lineEdit() is null on a combo box that is not
    // editable, and the connections below use it for YearCombo and QuarterCombo.
    YearCombo->setEditable(true);
    YearCombo->setObjectName(QStringLiteral("YearCombo"));
    MonthCombo = monthCombo(periodBox);
    QuarterCombo = quarterCombo(periodBox);
    QuarterCombo->setEditable(true);
    MonthLabel = new QLabel(QStringLiteral("Month"), periodBox);
    QuarterLabel = new QLabel(QStringLiteral("Quarter"), periodBox);
    StartDateEdit = new QLineEdit(periodBox);
    EndDateEdit = new QLineEdit(periodBox);
    for (QLineEdit* e : {StartDateEdit, EndDateEdit}) {
        // Read-only because the dates follow from the period controls. The text is still live
        // data: updateRateStatus and runRequest parse it to get the period's first and last day.
        e->setReadOnly(true);
        e->setInputMask(QStringLiteral("99/99/9999;_"));
    }
    period->addWidget(rbMonth, 0, 0);
    period->addWidget(rbQuarter, 0, 1);
    period->addWidget(new QLabel(QStringLiteral("Year"), periodBox), 1, 0);
    period->addWidget(YearCombo, 1, 1);
    period->addWidget(MonthLabel, 2, 0);
    period->addWidget(MonthCombo, 2, 1);
    period->addWidget(QuarterLabel, 3, 0);
    period->addWidget(QuarterCombo, 3, 1);
    period->addWidget(new QLabel(QStringLiteral("Start Date"), periodBox), 4, 0);
    period->addWidget(StartDateEdit, 4, 1);
    period->addWidget(new QLabel(QStringLiteral("End Date"), periodBox), 5, 0);
    period->addWidget(EndDateEdit, 5, 1);
    left->addWidget(periodBox);

    // Fleet or group
    auto* forBox = new QGroupBox(QStringLiteral("Caculcate &For"), this);
    auto* forLayout = new QVBoxLayout(forBox);
    rbFleet = new QRadioButton(QStringLiteral("Flee&t"), forBox);
    rbGroup = new QRadioButton(QStringLiteral("&Group"), forBox);
    rbFleet->setChecked(true);
    groupListBox = new QListWidget(forBox);
    groupListBox->setObjectName(QStringLiteral("groupListBox"));
    forLayout->addWidget(rbFleet);
    forLayout->addWidget(rbGroup);
    forLayout->addWidget(groupListBox);
    left->addWidget(forBox);

    // Scope, jurisdictions, rate options
    auto* scopeBox = new QGroupBox(QStringLiteral("Calculatio&n Scope"), this);
    auto* scopeLayout = new QVBoxLayout(scopeBox);
    // The ids matter: runRequest reads checkedId(), where 0 means states only and any other value
    // means states and tractors.
    rgCalcScope = new QButtonGroup(this);
    auto* statesOnly = new QRadioButton(QStringLiteral("States Only"), scopeBox);
    auto* statesAndTractors = new QRadioButton(QStringLiteral("States and Tractors"), scopeBox);
    rgCalcScope->addButton(statesOnly, 0);
    rgCalcScope->addButton(statesAndTractors, 1);
    statesAndTractors->setChecked(true);
    scopeLayout->addWidget(statesOnly);
    scopeLayout->addWidget(statesAndTractors);
    right->addWidget(scopeBox);

    auto* statesBox = new QGroupBox(QStringLiteral("Calc&ulate for..."), this);
    auto* statesLayout = new QVBoxLayout(statesBox);
    RadioButton1 = new QRadioButton(QStringLiteral("All States / Provinces"), statesBox);
    RadioButton2 = new QRadioButton(QStringLiteral("State / Province:"), statesBox);
    RadioButton1->setChecked(true);
    StatePickList = new QComboBox(statesBox);
    statesLayout->addWidget(RadioButton1);
    statesLayout->addWidget(RadioButton2);
    statesLayout->addWidget(StatePickList);
    right->addWidget(statesBox);

    cbExcludeNonIFTA = new QCheckBox(QStringLiteral("Exclude Non IFTA"), this);
    cbExcludeNonIFTA->setChecked(true);
    cbUseTempRates = new QCheckBox(QStringLiteral("Use Temporary Rates"), this);
    right->addWidget(cbExcludeNonIFTA);
    right->addWidget(cbUseTempRates);

    auto* rateBox = new QGroupBox(QStringLiteral("Tax Rates Status:"), this);
    auto* rateLayout = new QVBoxLayout(rateBox);
    RateStatusLabel = new QLabel(rateBox);
    rateLayout->addWidget(RateStatusLabel);
    right->addWidget(rateBox);

    auto* lastBox = new QGroupBox(QStringLiteral("Last Calculation"), this);
    auto* last = new QGridLayout(lastBox);
    const QString captions[] = {QStringLiteral("Calculation ID"), QStringLiteral("Calculation Period"),
                                QStringLiteral("Year"),           QStringLiteral("Quarter"),
                                QStringLiteral("Month"),          QStringLiteral("Start Date"),
                                QStringLiteral("End Date")};
    // Addresses of the label members, in the same order as captions, so that one loop can create
    // both columns. A new row needs an entry in both arrays and a higher loop bound.
    QLabel** values[] = {&lastCalcId, &lastCalcPeriod, &lastCalcYear, &lastCalcQuarter,
                         &lastCalcMonth, &lastCalcStart, &lastCalcEnd};
    for (int i = 0; i < 7; ++i) {
        last->addWidget(new QLabel(captions[i], lastBox), i, 0);
        *values[i] = new QLabel(lastBox);
        last->addWidget(*values[i], i, 1);
    }
    right->addWidget(lastBox);

    CalcProgressBar = new QProgressBar(this);
    // CalculateBtnClick wraps its counter by this maximum, so the range can be changed here alone.
    CalcProgressBar->setRange(0, 1000);
    CalcProgressBar->setTextVisible(false);
    root->addWidget(CalcProgressBar);
    Label2 = new QLabel(QStringLiteral(
                            "Note: The purpose of the progress bar is to indicate program activity during tax "
                            "calculation.  It may go all the way across many times, or tax calculation may complete "
                            "before it has gone across one full time.  The position of the progress bar has no "
                            "bearing on the completeness of the calculation."),
                        this);
    Label2->setWordWrap(true);
    // A QLabel has no signal for a mouse release, so eventFilter watches for it and passes it to
    // Label2MouseUp.
    Label2->installEventFilter(this);
    root->addWidget(Label2);
    StopBtn = new QPushButton(QStringLiteral("&Stop"), this);
    StopBtn->setObjectName(QStringLiteral("StopBtn"));
    // In a dialog a push button is auto-default unless told otherwise, and would then answer Enter
    // when it has the focus. Stop has to be clicked deliberately.
    StopBtn->setAutoDefault(false);
    StopBtn->setEnabled(false);
    hint(StopBtn, QStringLiteral("Stop the tax calculation"));
    root->addWidget(StopBtn, 0, Qt::AlignRight);

    auto* buttons = new QHBoxLayout;
    CalculateBtn = new QPushButton(QStringLiteral("&Calculate"), this);
    CalculateBtn->setObjectName(QStringLiteral("CalculateBtn"));
    CalculateBtn->setDefault(true);
    BitBtn1 = new QPushButton(QStringLiteral("Check"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    hint(BitBtn1, QStringLiteral("Check data for errors prior to calculation"));
    eraseBtn = new QPushButton(QStringLiteral("&Erase"), this);
    eraseBtn->setObjectName(QStringLiteral("eraseBtn"));
    hint(eraseBtn, QStringLiteral("Delete all tax calculation data"));
    // Stays hidden and disabled until Label2MouseUp reveals it.
    eraseBtn->setEnabled(false);
    eraseBtn->setVisible(false);
    CloseBtn = new QPushButton(QStringLiteral("Close"), this);
    CloseBtn->setObjectName(QStringLiteral("closeBtn"));
    buttons->addWidget(CalculateBtn);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(eraseBtn);
    buttons->addStretch();
    buttons->addWidget(CloseBtn);
    root->addLayout(buttons);

    TaxCalcStatusBar = new QStatusBar(this);
    TaxCalcStatusBar->setObjectName(QStringLiteral("TaxCalcStatusBar"));
    root->addWidget(TaxCalcStatusBar);

    // clicked is sent for user actions and not for setChecked(), so code can switch these buttons
    // without starting the handlers. toggled would also fire twice for each change, once for
    // either button of the pair.
    connect(rbMonth, &QRadioButton::clicked, this, [this] { rgCalcPeriodClick(); });
    connect(rbQuarter, &QRadioButton::clicked, this, [this] { rgCalcPeriodClick(); });
    // activated likewise comes only from a choice by the user; setCurrentIndex() in the code below
    // does not send it.
    connect(MonthCombo, &QComboBox::activated, this, [this] { MonthComboChange(); });
    connect(QuarterCombo, &QComboBox::activated, this, [this] { QuarterComboChange(); });
    connect(YearCombo, &QComboBox::activated, this, [this] { YearComboChange(); });
    connect(YearCombo->lineEdit(), &QLineEdit::editingFinished, this, [this] { YearComboExit(); });
    connect(QuarterCombo->lineEdit(), &QLineEdit::editingFinished, this, [this] { QuarterComboExit(); });
    connect(rbFleet, &QRadioButton::clicked, this, [this] { rbFleetClick(); });
    connect(rbGroup, &QRadioButton::clicked, this, [this] { rbGroupClick(); });
    connect(groupListBox, &QListWidget::itemClicked, this, [this] { groupListBoxClick(); });
    connect(cbUseTempRates, &QCheckBox::clicked, this, [this] { cbUseTempRatesClick(); });
    connect(cbExcludeNonIFTA, &QCheckBox::clicked, this, [this] { cbExcludeNonIFTAClick(); });
    connect(eraseBtn, &QPushButton::clicked, this, [this] { eraseBtnClick(); });
    connect(CalculateBtn, &QPushButton::clicked, this, [this] { CalculateBtnClick(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(StopBtn, &QPushButton::clicked, this, [this] { StopBtnClick(); });
}

TTaxCalcForm::~TTaxCalcForm() = default;

// ---- activation

void TTaxCalcForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!m_activated) {
        // Set before FormActivate, which may open a message box, so that a further show event
        // cannot start the filling again.
        m_activated = true;
        FormActivate();
        // The size is fixed only after FormActivate has filled the labels and lists, so that the
        // hint takes their contents into account.
        setFixedSize(sizeHint());
    }
}

// Runs at the first showing and again after each Check, so every list is cleared before it is
// filled. The month or quarter mode is kept, but the chosen month, quarter and year give way to
// the proposed ones.
void TTaxCalcForm::FormActivate() {
    Updating guard(m_updating);
    eraseBtn->setEnabled(false);
    eraseBtn->setVisible(false);
    db::Database& db = sql::database();
    fillEmptySurchargeFlags(db);

    const LastCalculation last = readLastCalculation(db);
    lastCalcId->setText(last.calculationId);
    lastCalcPeriod->setText(last.period);
    lastCalcYear->setText(last.year);
    lastCalcQuarter->setText(last.quarter);
    lastCalcMonth->setText(last.month);
    lastCalcStart->setText(last.startDate);
    lastCalcEnd->setText(last.endDate);

    // Kept in a member because the entry dates serve twice: their latest one leads to the proposed
    // period here, and runRequest passes them all on to the run.
    m_entries = EntryDates::read(db);

    groupListBox->clear();
    bool known = false;
    const QStringList groups = readGroupCodes(db, groupCodeFrom(db), known);
    groupListBox->setEnabled(known);
    if (known) {
        groupListBox->addItems(groups);
    } else if (!m_groupNoteShown) {
        m_groupNoteShown = true;
        ui::showInformation(QStringLiteral("Please edit the Company information (select Utility->Edit Company) to "
                                           "indicate from where the group information should be taken"));
    }

    StatePickList->clear();
    StatePickList->addItems(data::zynDataModule().StateIdList);

    // Lets the next switch to months propose last month again.
    m_monthDefault = false;
    m_progress = 0;
    CalcProgressBar->setValue(CalcProgressBar->minimum());

    const ProposedPeriod proposed = proposedPeriod(m_entries.latest(), ui::dateFormat().today());
    MonthCombo->setCurrentIndex(proposed.month - 1);
    const bool monthMode = rbMonth->isChecked();
    MonthCombo->setEnabled(monthMode);
    MonthLabel->setEnabled(monthMode);
    QuarterCombo->setEnabled(!monthMode);
    QuarterLabel->setEnabled(!monthMode);
    QuarterCombo->setCurrentIndex(proposed.quarter - 1);
    YearCombo->clear();
    // Eleven years with the proposed one in the middle, which is why index 5 is selected: for 2024
    // the list runs from 2019 to 2029 and item 5 is 2024.
    for (int y = proposed.year - 5; y <= proposed.year + 5; ++y) YearCombo->addItem(QString::number(y));
    YearCombo->setCurrentIndex(5);

    // The dates are set directly and not through ChangeDefaultDates, which in quarter mode would
    // move the proposed month to the first month of the quarter.
    setDates(monthMode ? monthDates(proposed.year, proposed.month) : quarterDates(proposed.year, proposed.quarter));
    updateRateStatus();
    CalculateBtn->setFocus();
}

// ---- period

int TTaxCalcForm::selectedYear() const { return YearCombo->currentText().trimmed().toInt(); }
int TTaxCalcForm::selectedMonth() const { return MonthCombo->currentIndex() + 1; }
int TTaxCalcForm::selectedQuarter() const { return QuarterCombo->currentIndex() + 1; }

void TTaxCalcForm::setDates(const PeriodDates& dates) {
    StartDateEdit->setText(ui::longDate(dates.start));
    EndDateEdit->setText(ui::longDate(dates.end));
}

// Loads the rates as well as showing their status, so it must follow each change of the dates or
// of the temporary rates box. A date that does not parse counts as no rates found, and nothing is
// loaded then.
void TTaxCalcForm::updateRateStatus() {
    const auto start = ui::dateFormat().parseDate(StartDateEdit->text());
    const auto end = ui::dateFormat().parseDate(EndDateEdit->text());
    const int loaded = start && end ? LoadRateArray(cbUseTempRates->isChecked(), *start, *end) : 0;
    if (loaded > 0) {
        RateStatusLabel->setText(QStringLiteral("Rates found"));
        RateStatusLabel->setStyleSheet(QString());
    } else {
        RateStatusLabel->setText(QStringLiteral("Warning: No tax rates found"));
        RateStatusLabel->setStyleSheet(QStringLiteral("color: red"));
    }
}

// Derives the dates from the period controls and moves the list that is not in use to match, so
// that switching between month and quarter stays near the same period.
void TTaxCalcForm::ChangeDefaultDates() {
    Updating guard(m_updating);
    const int year = selectedYear();
    // Text that is not a number gives year 0 and ends here too. The dates and the rate status then
    // keep their former values.
    if (year < 1900 || year > 9999 || MonthCombo->currentIndex() < 0 || QuarterCombo->currentIndex() < 0) return;
    if (rbQuarter->isChecked()) {
        setDates(quarterDates(year, selectedQuarter()));
        // The first month of the quarter, as a zero-based index: quarter 3 gives (3 - 1) * 3 = 6,
        // which is July.
        MonthCombo->setCurrentIndex((selectedQuarter() - 1) * 3);
    } else {
        setDates(monthDates(year, selectedMonth()));
        // The quarter that holds the month: August gives (8 - 1) / 3 = 2 in whole numbers, the
        // index of quarter 3.
        QuarterCombo->setCurrentIndex((selectedMonth() - 1) / 3);
    }
    updateRateStatus();
}

void TTaxCalcForm::rgCalcPeriodClick() {
    const bool monthMode = rbMonth->isChecked();
    MonthCombo->setEnabled(monthMode);
    MonthLabel->setEnabled(monthMode);
    QuarterCombo->setEnabled(!monthMode);
    QuarterLabel->setEnabled(!monthMode);
    if (monthMode && !m_monthDefault) {
        // The first switch to months proposes last month (January: December of the chosen year).
        const int month = ui::dateFormat().today().month();
        // Months count from 1 and list indexes from 0, hence the 2: in June, month 6 gives index
        // 4, which is May.
        MonthCombo->setCurrentIndex(month == 1 ? 11 : month - 2);
        m_monthDefault = true;
    }
    ChangeDefaultDates();
}

void TTaxCalcForm::MonthComboChange() {
    if (m_updating) return;
    // The user's own month must stand. After a Check in month mode the flag is false again, and
    // without this line another click on Month would replace the choice with last month.
    m_monthDefault = true;
    ChangeDefaultDates();
}

void TTaxCalcForm::QuarterComboChange() {
    if (m_updating) return;
    ChangeDefaultDates();
}

void TTaxCalcForm::YearComboChange() {
    if (m_updating) return;
    ChangeDefaultDates();
}

// Settles a year typed by hand when the field is left. False means the text was refused and the
// focus was put back on the field; true means that the list has a matching item selected and the
// dates follow it.
bool TTaxCalcForm::YearComboExit() {
    if (m_updating) return true;
    const QString text = YearCombo->currentText().trimmed();
    // A year already in the list is taken as it is; the limits below apply only to years typed
    // from outside it.
    int index = YearCombo->findText(text);
    if (index < 0) {
        bool number = false;
        const int year = text.toInt(&number);
        if (!number || year < 1980 || year > ui::dateFormat().today().year() + 5) {
            ui::showError(text + QStringLiteral(" is an invalid year. Select a valid year from the drop-down list."));
            YearCombo->setFocus();
            return false;
        }
        // A valid year outside the list joins it, in order, so that the run reads a selected item.
        Updating guard(m_updating);
        int at = 0;
        while (at < YearCombo->count() && YearCombo->itemText(at).toInt() < year) ++at;
        YearCombo->insertItem(at, QString::number(year));
        index = at;
    }
    {
        // The guard has a block of its own so that it is gone before ChangeDefaultDates runs,
        // which takes one itself.
        Updating guard(m_updating);
        YearCombo->setCurrentIndex(index);
    }
    ChangeDefaultDates();
    return true;
}

bool TTaxCalcForm::QuarterComboExit() {
    if (m_updating) return true;
    const QString text = QuarterCombo->currentText().trimmed();
    int index = QuarterCombo->findText(text);
    // The text is matched against the list first; only what is not found there is read as a
    // number. A typed "4" becomes index 3, while "0", "5" or a word is refused and the focus
    // returns to the field.
    if (index < 0) {
        bool number = false;
        const int quarter = text.toInt(&number);
        if (!number || quarter < 1 || quarter > 4) {
            ui::showError(text + QStringLiteral(" is an invalid quarter. Select a valid quarter from the drop-down list."));
            QuarterCombo->setFocus();
            return false;
        }
        index = quarter - 1;  // "3" is "03"
    }
    {
        Updating guard(m_updating);
        QuarterCombo->setCurrentIndex(index);
    }
    ChangeDefaultDates();
    return true;
}

// ---- fleet or group

void TTaxCalcForm::rbFleetClick() { groupListBox->clearSelection(); }

// Choosing Group should leave a group selected, because runRequest ignores the button when nothing
// is. A selection already made is kept; with an empty list there is nothing to select.
void TTaxCalcForm::rbGroupClick() {
    if (groupListBox->selectedItems().isEmpty() && groupListBox->count() > 0) groupListBox->setCurrentRow(0);
}

void TTaxCalcForm::groupListBoxClick() {
    // setChecked() sends no clicked signal, so rbGroupClick does not run and the item just clicked
    // stays the selected one.
    if (rbFleet->isChecked()) rbGroup->setChecked(true);
}

// ---- check boxes

void TTaxCalcForm::cbUseTempRatesClick() {
    // The question comes only when the box is being ticked; clearing it needs no consent. On any
    // answer but Yes the tick is taken back before the rates are loaded, so the status shows the
    // rates finally chosen.
    if (cbUseTempRates->isChecked() &&
        ui::confirm(QStringLiteral("These rates should only be used for special-purpose reports; never for actual IFTA "
                                   "reports! Are you sure?")) != ui::Answer::Yes)
        cbUseTempRates->setChecked(false);
    updateRateStatus();
}

void TTaxCalcForm::cbExcludeNonIFTAClick() {
    const ui::Answer answer =
        ui::confirm(QStringLiteral("Are you sure you want non-IFTA entities included in the calculation"),
                    ui::Buttons::YesCancel);
    cbExcludeNonIFTA->setChecked(answer != ui::Answer::Yes);
}

// ---- Erase

void TTaxCalcForm::eraseBtnClick() {
    if (ui::confirm(QStringLiteral("Remove all tax calculation records - are you sure?")) != ui::Answer::Yes) {
        ui::showInformation(QStringLiteral("Data was NOT removed"));
        return;
    }
    data::TzynDataModule& module = data::zynDataModule();
    // The data module's calculation tables are closed first, so that none of them stays open on
    // rows that are about to go.
    for (db::Table* table : {&module.TaxCalculationTable, &module.TruckCalculationTable, &module.TruckMPGTable})
        table->close();
    try {
        eraseCalculationData(sql::database());
    } catch (const db::DbError& e) {
        if (!e.message().contains(QStringLiteral("empty dataset"))) ui::showError(e.message());
    }
    ui::showInformation(QStringLiteral("Calculation Data was removed"));
}

// Alt with the right button, released in the top left 20 by 20 pixels of the note, shows the Erase
// button or hides it again. Position (5, 19) counts, (20, 5) does not.
void TTaxCalcForm::Label2MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, const QPoint& position) {
    if (button != Qt::RightButton || !(modifiers & Qt::AltModifier)) return;
    if (position.x() >= 20 || position.y() >= 20) return;
    const bool show = !eraseBtn->isVisible();
    eraseBtn->setEnabled(show);
    eraseBtn->setVisible(show);
}

bool TTaxCalcForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Label2 && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        Label2MouseUp(mouse->button(), mouse->modifiers(), mouse->position().toPoint());
    }
    // The release is only observed, never swallowed: the label still receives it.
    return QDialog::eventFilter(watched, event);
}

// ---- keys and closing

void TTaxCalcForm::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        // click() does nothing on a disabled button, so Escape has no effect here while a run has
        // Close disabled.
        CloseBtn->click();
        return;
    }
    QDialog::keyReleaseEvent(event);
}

// accept(), reject() and the window's own close button all pass through done(), so this one check
// keeps the dialog open during a run. CalculateBtnClick must therefore clear m_running before it
// closes the dialog.
void TTaxCalcForm::done(int result) {
    if (m_running) return;  // a run in progress keeps its dialog open
    data::TzynDataModule& module = data::zynDataModule();
    module.SetDSFilter(module.TaxCalculationTable, QString(), false);
    QDialog::done(result);
}

// ---- Calculate and Check

IftaRunResult calculateTelling(IftaRun& run, const IftaRunRequest& request, const std::function<void()>& ended) {
    // The doubts are put one at a time before anything is calculated, and the first one not
    // answered with Yes ends the matter without a run.
    for (const QString& doubt : IftaRun::doubtsAbout(request))
        if (ui::confirm(doubt) != ui::Answer::Yes) {
            if (ended) ended();
            return {};
        }
    IftaRunResult result = run.run(request);
    // Called before the messages are shown, so that the caller can withdraw its Stop button while
    // they wait to be read. The function may be empty, hence the test.
    if (ended) ended();
    const bool asking = result.outcome == IftaRunResult::Outcome::Asking;
    // When the run is asking, the user's reply to what was told decides how it goes on. answer()
    // then gives the final result, whose own messages are shown as well.
    const bool goOn = tellAll(result.told, asking);
    if (!asking) return result;
    result = run.answer(goOn);
    tellAll(result.told);
    return result;
}

// Takes a snapshot of the controls, so the run does not depend on the widgets once it has begun.
IftaRunRequest TTaxCalcForm::runRequest() const {
    IftaRunRequest r;
    const bool monthMode = rbMonth->isChecked();
    r.PeriodType = monthMode ? QLatin1Char('M') : QLatin1Char('Q');
    r.PeriodNumber = monthMode ? selectedMonth() : selectedQuarter();
    r.TaxYear = selectedYear();
    // A date that cannot be parsed leaves the request's own initial value in place.
    if (auto start = ui::dateFormat().parseDate(StartDateEdit->text())) r.StartDate = *start;
    if (auto end = ui::dateFormat().parseDate(EndDateEdit->text())) r.EndDate = *end;
    r.Scope = rgCalcScope->checkedId() == 0 ? CalcScope::StatesOnly : CalcScope::StatesAndTractors;
    const auto selected = groupListBox->selectedItems();
    // Both conditions are needed: a selected item alone does not choose a group while Fleet is
    // checked, and Group without a selection leaves the request's initial choice.
    if (rbGroup->isChecked() && !selected.isEmpty()) r.Group = GroupChoice::group(selected.front()->text());
    r.UseTemporaryRates = cbUseTempRates->isChecked();
    r.Entries = m_entries;
    return r;
}

void TTaxCalcForm::CalculateBtnClick() {
    if (m_running) return;
    // Enter now means Close, the natural next step after a run; a stopped run gives the default
    // back to Calculate.
    CalculateBtn->setDefault(false);
    CloseBtn->setDefault(true);
    const IftaRunRequest request = runRequest();
    // While the run goes, the progress bar moves and pending input is let
    // through (so that Stop can be clicked) every ProgressInterval at most; a
    // stop unwinds the run from that step. A large fleet's run has some
    // 100 000 steps: drawing the bar at each of them took ten times the run.
    m_running = true;
    m_stopRequested = false;
    QWidget* const idle[] = {CalculateBtn, BitBtn1, CloseBtn, eraseBtn};
    // The former states are remembered because Erase may have been disabled before the run;
    // enabling everything afterwards would switch it on.
    bool wasEnabled[std::size(idle)];
    for (std::size_t i = 0; i < std::size(idle); ++i) {
        wasEnabled[i] = idle[i]->isEnabled();
        idle[i]->setEnabled(false);
    }
    StopBtn->setEnabled(true);
    QElapsedTimer sinceShown;
    IftaRun run(sql::database(), rateArrays(), [this, &sinceShown](int rows) {
        // Wraps round instead of stopping at the end: with a maximum of 1000, a position of 990
        // and 30 more rows give 1020 % 1001 = 19. Rows are counted even at steps that draw
        // nothing.
        m_progress = (m_progress + rows) % (CalcProgressBar->maximum() + 1);
        // The timer is not valid until its first start, so the first step always draws.
        if (sinceShown.isValid() && sinceShown.elapsed() < ProgressInterval) return;
        sinceShown.start();
        CalcProgressBar->setValue(m_progress);
        ui::processEvents();
        // Tested right after the pending input was handled, so a Stop click just let through takes
        // effect at this same step.
        if (m_stopRequested) throw IftaRunStopped();
    });
    const IftaRunResult result = calculateTelling(run, request, [this] { StopBtn->setEnabled(false); });
    // Has to come before the switch: done() returns at once while m_running is set, and neither
    // accept() nor reject() would close the dialog. Until here it also keeps the dialog open under
    // the messages of calculateTelling.
    m_running = false;
    m_stopRequested = false;
    StopBtn->setEnabled(false);
    for (std::size_t i = 0; i < std::size(idle); ++i) idle[i]->setEnabled(wasEnabled[i]);
    switch (result.outcome) {
        case IftaRunResult::Outcome::EndedEarly:
            reject();
            break;
        case IftaRunResult::Outcome::Stopped:
            // Nothing is left of the run: the dialog stays for another try.
            m_progress = 0;
            CalcProgressBar->setValue(CalcProgressBar->minimum());
            CalculateBtn->setDefault(true);
            // The run was given the same rateArrays(), so the rates for the dates on the form are
            // loaded afresh and their status shown again.
            updateRateStatus();
            break;
        case IftaRunResult::Outcome::Completed:
        case IftaRunResult::Outcome::Removed:
        case IftaRunResult::Outcome::Asking:  // settled by calculateTelling
            accept();
            break;
    }
}

void TTaxCalcForm::StopBtnClick() {
    // Only leaves a request; the progress callback picks it up and throws from inside the run,
    // where the work can be unwound.
    if (m_running) m_stopRequested = true;
}

void TTaxCalcForm::BitBtn1Click() {
    // The data error check; the trip tables are open already, the error table is not.
    TckExceptionForm form(this);
    data::TzynDataModule& module = data::zynDataModule();
    // Without the exception table the check has nowhere to keep its findings, so it is not opened
    // and the form stays as it was.
    if (!data::DBTools().CreateOrOpen(module.ExceptionTable)) return;
    ui::showModal(form, [&form] { return form.exec(); });
    data::DBTools().CloseTable(module.ExceptionTable);
    // The check may have repaired trips: the proposed period and the rate status are read again.
    FormActivate();
}

}  // namespace ledgrix::tax
