/*
 * Builds and runs the options dialog for the profitability reports. The constructor creates the
 * controls, connects them and then calls FormCreate, which loads the default period and the trees
 * of tractors and drivers. The week and month handlers write their result into the two range date
 * fields, so printing reads the period from one place. Printing goes from printBtnClick through
 * the frame to runPrint, which checks the dates, fills the shared work table and opens a preview.
 */
#include "reports/management/profitability_report_setup.h"

#include "platform/ui/date_texts.h"
#include "reports/management/profitability_work_table.h"

#include "platform/ui/qt_dates.h"

#include "data/data_module.h"
#include "data/date_utils.h"
#include "platform/ui/app_services.h"
#include "platform/ui/check_tree.h"
#include "platform/ui/message_service.h"
#include "reports/management/qr_profitability_breakdown.h"
#include "reports/management/qr_profitability_report.h"
#include "reports/management/report_work_table.h"
#include "reports/date_range_box.h"
#include "reports/report_options_frame.h"
#include "reports/report_selection_page.h"
#include "reports/report_problems.h"
#include "reports/report_run.h"
#include "reports/report_text.h"
#include "reports/trip_tree.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace ledgrix::reports::management {

const QString NoDriversSelectedText = QStringLiteral(
    "Note:  You have selected to print only selected drivers. However, there are no drivers selected.  ");
const QString NoTractorsSelectedText = QStringLiteral(
    "Note:  You have selected to print only selected tractors. However, there are no tractors selected.");

namespace {

data::TzynDataModule& dm() { return data::zynDataModule(); }

// Joining the button group is what makes the button exclusive with the others passed the same
// group.
QRadioButton* radio(QWidget* parent, QButtonGroup* group, const QString& caption, const QString& name, const QString& hint) {
    auto* r = new QRadioButton(caption, parent);
    r->setObjectName(name);
    r->setStatusTip(hint);
    group->addButton(r);
    return r;
}

}  // namespace

TProfitabilityReportSetup::TProfitabilityReportSetup(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("ProfitabilityReportSetup"));
    setWindowTitle(QStringLiteral("Profitability Reports"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint & ~Qt::WindowCloseButtonHint);
    m_frame = new ReportOptionsFrame(*this);
    m_frame->setNameKey(ReportOptionsFrame::NameKey::WithOrWithoutCtrl);
    printBtn = m_frame->printBtn();
    closeBtn = m_frame->closeBtn();
    profitabilityReportStatusBar = m_frame->statusBar();
    profitabilityReportStatusBar->setObjectName(QStringLiteral("profitabilityReportStatusBar"));

    const IntervalHints hints{
        .group = QStringLiteral("Select the time period to report"),
        .weekly = QStringLiteral("Report on revenue for one week"),
        .beginning = QStringLiteral("Select the week to report"),
        .monthly = QStringLiteral("Report on revenue for one month"),
        .month = QStringLiteral("Select the month to report"),
        .year = QStringLiteral("Select the year to report"),
        .between = QStringLiteral("Report on revenue between two sepecific dates"),
        .start = QStringLiteral("Enter the beginning date of the date range"),
        .end = QStringLiteral("Enter the ending date of the date range"),
    };
    const IntervalBox range = intervalBox(this, QStringLiteral("Report for &Date Range "),
                                          QStringLiteral("Revenue between"), QStringLiteral("rbRevenueBetween"),
                                          new QButtonGroup(this), hints);
    dateDetailGB = range.group;
    dateDetailGB->setObjectName(QStringLiteral("dateDetailGB"));
    // Copies the controls made by intervalBox into the members. It has to come before the connect
    // calls below, since the members are null until then.
    range.into(rbWeeklyIntvl, beginningDate, rbMonthlyIntvl, monthCombo, yearCombo, rbRevenueBetween, reportStartDate,
               reportEndDate);

    ReportTypeGB = new QGroupBox(QStringLiteral("Report &Type:"), this);
    ReportTypeGB->setObjectName(QStringLiteral("ReportTypeGB"));
    auto* types = new QButtonGroup(this);
    auto* typeLayout = new QVBoxLayout(ReportTypeGB);
    rbSummaryReport = radio(ReportTypeGB, types, QStringLiteral("Summary Report"), QStringLiteral("rbSummaryReport"),
                            QStringLiteral("Show revenue summary"));
    rbFleetTotals = radio(ReportTypeGB, types, QStringLiteral("Fleet Totals Only"), QStringLiteral("rbFleetTotals"),
                          QStringLiteral("Report fleet totals only"));
    // FormCreate ends with SetOptions(false) and relies on this default, because fleet totals need
    // no choice of tractors or drivers.
    rbFleetTotals->setChecked(true);
    typeLayout->addWidget(rbSummaryReport);
    typeLayout->addWidget(rbFleetTotals);

    rgReportGroup = new QGroupBox(QStringLiteral("Report &For ..."), this);
    rgReportGroup->setObjectName(QStringLiteral("rgReportGroup"));
    rgReportGroup->setStatusTip(QStringLiteral("Show revenue by driver or tractor"));
    auto* groupItems = new QButtonGroup(this);
    auto* groupLayout = new QVBoxLayout(rgReportGroup);
    // The numbers 0 for tractors and 1 for drivers are also what the clicks hand to
    // rgReportGroupClick, which uses them as page indexes.
    rgTractors = radio(rgReportGroup, groupItems, QStringLiteral("Tractor(s)"), QStringLiteral("rgReportGroupItem0"), {});
    rgDrivers = radio(rgReportGroup, groupItems, QStringLiteral("Driver(s)"), QStringLiteral("rgReportGroupItem1"), {});
    rgTractors->setChecked(true);
    groupLayout->addWidget(rgTractors);
    groupLayout->addWidget(rgDrivers);

    SetupSelection = new QTabWidget(this);
    SetupSelection->setObjectName(QStringLiteral("SetupSelection"));
    // The order of the two calls sets the page indexes, tractors at 0 and drivers at 1. Swapping
    // them would make rgReportGroupClick show the wrong tree.
    const SelectionPage tractors = addSelectionPage(*SetupSelection, QStringLiteral("Tractor"),
                                                    QStringLiteral("SetupTruckPage"), QStringLiteral("TruckSelect"));
    SetupTruckPage = tractors.page;
    TruckSelect = tractors.tree;
    const SelectionPage drivers = addSelectionPage(*SetupSelection, QStringLiteral("Driver"),
                                                   QStringLiteral("SetupDriverPage"), QStringLiteral("DriverSelect"));
    SetupDriverPage = drivers.page;
    DriverSelect = drivers.tree;
    const SelectionButtons treeButtons = selectionButtons(
        this, QStringLiteral("SelectAllBtn"), QStringLiteral("SelectNoneBtn"), QStringLiteral("tripInvertSelectBtn"),
        QStringLiteral("Select all tractors / drivers"), QStringLiteral("Select no tractors/drivers (clear selection)"),
        QStringLiteral("Invert the selection"));
    treeButtons.into(SelectAllBtn, SelectNoneBtn, tripInvertSelectBtn);

    allOrSelectedGB = new QGroupBox(QStringLiteral("Report &Options "), this);
    allOrSelectedGB->setObjectName(QStringLiteral("allOrSelectedGB"));
    auto* scope = new QButtonGroup(this);
    auto* scopeLayout = new QVBoxLayout(allOrSelectedGB);
    rbPrintAll = radio(allOrSelectedGB, scope, QStringLiteral("All Drivers / Tractors"), QStringLiteral("rbPrintAll"),
                       QStringLiteral("Report for all drivers / tractors"));
    rbPrintSelected = radio(allOrSelectedGB, scope, QStringLiteral("Selected Drivers / Tractors"),
                            QStringLiteral("rbPrintSelected"), QStringLiteral("Report for only selected drivers / tractors"));
    scopeLayout->addWidget(rbPrintAll);
    scopeLayout->addWidget(rbPrintSelected);

    auto* left = new QVBoxLayout;
    left->addWidget(dateDetailGB);
    left->addWidget(ReportTypeGB);
    left->addWidget(rgReportGroup);
    left->addWidget(allOrSelectedGB);
    left->addStretch(1);
    auto* right = new QVBoxLayout;
    right->addWidget(SetupSelection, 1);
    right->addLayout(treeButtons.row);
    m_frame->layOut(optionColumns(left, right, WideColumn::Right), 660, 460);

    // The radio buttons are connected through clicked, which Qt sends for user clicks and not for
    // setChecked. The handlers can therefore check buttons themselves without setting each other
    // off.
    connect(rbWeeklyIntvl, &QRadioButton::clicked, this, [this] { rbWeeklyIntvlClick(); });
    connect(beginningDate, &QDateEdit::dateChanged, this, [this] { beginningDateChange(); });
    connect(rbMonthlyIntvl, &QRadioButton::clicked, this, [this] { rbMonthlyIntvlClick(); });
    // Qt sends activated when the user picks an entry, not when code sets the index, so filling
    // the combos in FormCreate leaves the default dates alone.
    connect(monthCombo, &QComboBox::activated, this, [this] { yearComboChange(); });
    connect(yearCombo, &QComboBox::activated, this, [this] { yearComboChange(); });
    connect(rbRevenueBetween, &QRadioButton::clicked, this, [this] { rbRevenueBetweenClick(); });
    // editingFinished comes on Enter or when the field loses focus, and not from setDate. Dates
    // written by the week and month handlers therefore don't switch the choice to the date range,
    // while leaving one of these fields does, even if the date is unchanged.
    connect(reportStartDate, &QDateEdit::editingFinished, this, [this] { reportDateExit(); });
    connect(reportEndDate, &QDateEdit::editingFinished, this, [this] { reportDateExit(); });
    connect(rgTractors, &QRadioButton::clicked, this, [this] { rgReportGroupClick(0); });
    connect(rgDrivers, &QRadioButton::clicked, this, [this] { rgReportGroupClick(1); });
    connect(rbFleetTotals, &QRadioButton::clicked, this, [this] { SetOptions(false); });
    connect(rbSummaryReport, &QRadioButton::clicked, this, [this] { SetOptions(true); });
    connect(SelectAllBtn, &QPushButton::clicked, this, [this] { SelectAllBtnClick(); });
    connect(SelectNoneBtn, &QPushButton::clicked, this, [this] { SelectNoneBtnClick(); });
    connect(tripInvertSelectBtn, &QPushButton::clicked, this, [this] { tripInvertSelectBtnClick(); });
    for (ui::CheckTree* t : {DriverSelect, TruckSelect})
        connect(t, &ui::CheckTree::nodeStateChanged, this, [this, t] { treeStateChanged(t); });
    connect(printBtn, &QPushButton::clicked, this, [this] { printBtnClick(); });

    // Runs after the connections, so the values it sets can already reach the handlers.
    FormCreate();
}

TProfitabilityReportSetup::~TProfitabilityReportSetup() = default;

// Loads the starting values. With no trips on file it empties the trees and has the frame show
// that state, leaving dates and combos untouched. Both paths end by matching the page to the radio
// pair and disabling the selection controls.
void TProfitabilityReportSetup::FormCreate() {
    if (tripCount() == 0) {
        TruckSelect->clearNodes();
        DriverSelect->clearNodes();
        m_frame->showNoTrips({SelectAllBtn, SelectNoneBtn, tripInvertSelectBtn});
    } else {
        for (QPushButton* b : {SelectAllBtn, SelectNoneBtn, tripInvertSelectBtn})
            b->setEnabled(true);
        const DateRange quarter = defaultQuarter();
        // Setting beginningDate raises dateChanged. Without the flag, beginningDateChange would
        // overwrite the quarter's end with its start plus six days.
        m_settingDates = true;
        reportStartDate->setDate(toQDate(quarter.start));
        reportEndDate->setDate(toQDate(quarter.end));
        beginningDate->setDate(toQDate(quarter.start));
        m_settingDates = false;
        // The node data is the key as an int, which keyList reads back with toInt, so the two must
        // stay in step.
        const auto fill = [](ui::CheckTree* tree, bool drivers) {
            tree->fillBy([drivers](ui::CheckTree& t) {
                t.clearNodes();
                for (const ProfitabilityChoice& choice : profitabilityChoices(drivers))
                    t.addNode(choice.text, QVariant(static_cast<int>(choice.key)));
            });
        };
        fill(TruckSelect, false);
        fill(DriverSelect, true);
        const int year = ui::dateFormat().today().year();
        yearCombo->clear();
        // Eleven years with the current one in the middle: in 2024 the list runs from 2019 to
        // 2029, and index 5 set below is 2024. A change of the span must move that index too.
        for (int y = year - 5; y <= year + 5; ++y)
            yearCombo->addItem(QString::number(y));
        yearCombo->setCurrentIndex(5);
        // Months count from 1 and combo entries from 0, so March goes to index 2. setMonthDates
        // adds the 1 back.
        monthCombo->setCurrentIndex(ui::dateFormat().today().month() - 1);
        rbPrintAll->setChecked(true);
    }
    rgReportGroupClick(rgDrivers->isChecked() ? 1 : 0);
    SetOptions(false);
}

// Writes the week that starts on the chosen day, whatever weekday that is, into the range fields.
// Both ends count in the work table's queries, hence six days and not seven: a start on the 3rd
// gives the 3rd to the 9th.
void TProfitabilityReportSetup::setWeekDates() {
    m_settingDates = true;
    const ledgrix::Date start = fromQDate(beginningDate->date());
    reportStartDate->setDate(toQDate(start));
    reportEndDate->setDate(toQDate(start.addDays(6)));
    m_settingDates = false;
}

// Writes the first and last day of the chosen month into the range fields; April gives the 1st to
// the 30th.
void TProfitabilityReportSetup::setMonthDates() {
    const int month = monthCombo->currentIndex() + 1;
    const int year = yearCombo->currentText().toInt();
    // An unselected month has index -1 and so becomes 0, and an empty or non-numeric year converts
    // to 0. Either leaves the dates as they were instead of building an invalid QDate.
    if (month < 1 || year <= 0)
        return;
    m_settingDates = true;
    reportStartDate->setDate(QDate(year, month, 1));
    reportEndDate->setDate(QDate(year, month, data::TdateUtils::DaysInMonth(month, year)));
    m_settingDates = false;
}

void TProfitabilityReportSetup::rbWeeklyIntvlClick() {
    rbWeeklyIntvl->setChecked(true);
    setWeekDates();
}

void TProfitabilityReportSetup::beginningDateChange() {
    if (!m_settingDates)
        setWeekDates();
}

void TProfitabilityReportSetup::rbMonthlyIntvlClick() {
    rbMonthlyIntvl->setChecked(true);
    setMonthDates();
}

void TProfitabilityReportSetup::yearComboChange() {
    rbMonthlyIntvl->setChecked(true);
    setMonthDates();
}

void TProfitabilityReportSetup::rbRevenueBetweenClick() { rbRevenueBetween->setChecked(true); }

void TProfitabilityReportSetup::reportDateExit() { rbRevenueBetween->setChecked(true); }

// Sets both the radio pair and the page, so the two agree after a click. Any item other than 1
// counts as tractors.
void TProfitabilityReportSetup::rgReportGroupClick(int item) {
    (item == 1 ? rgDrivers : rgTractors)->setChecked(true);
    SetupSelection->setCurrentIndex(item == 1 ? 1 : 0);
}

// Called with true for the summary and false for fleet totals, which ignore the ticks and the
// choice between all and selected.
void TProfitabilityReportSetup::SetOptions(bool enabled) {
    for (QWidget* w : std::initializer_list<QWidget*>{allOrSelectedGB, rbPrintAll, rbPrintSelected, rgReportGroup,
                                                     SetupSelection, TruckSelect, DriverSelect, SelectAllBtn,
                                                     SelectNoneBtn, tripInvertSelectBtn})
        w->setEnabled(enabled);
}

// The user can also change the page through its tab, which leaves the radio pair as it is. The
// page is therefore what printing and the tree buttons go by.
bool TProfitabilityReportSetup::driverMode() const { return SetupSelection->currentWidget() == SetupDriverPage; }

ui::CheckTree* TProfitabilityReportSetup::shownTree() const { return driverMode() ? DriverSelect : TruckSelect; }

void TProfitabilityReportSetup::SelectAllBtnClick() {
    shownTree()->checkAll();
    // Comes after checkAll so that this choice stands whatever node signals may have set through
    // treeStateChanged.
    rbPrintAll->setChecked(true);
}

void TProfitabilityReportSetup::SelectNoneBtnClick() {
    shownTree()->checkNone();
    rbPrintSelected->setChecked(true);
}

void TProfitabilityReportSetup::tripInvertSelectBtnClick() {
    ui::CheckTree* tree = shownTree();
    // Has to be read before the inversion. With nothing ticked, inverting ticks the lot and the
    // choice becomes all; two ticks out of five turn into three, and the choice becomes selected.
    const bool noneBefore = tree->noneChecked();
    tree->invert();
    (noneBefore ? rbPrintAll : rbPrintSelected)->setChecked(true);
}

// Keeps the choice in step with the ticks: a full tree means all, anything less means selected. It
// examines the tree that sent the signal, not the one shown.
void TProfitabilityReportSetup::treeStateChanged(ui::CheckTree* tree) {
    (tree->allChecked() ? rbPrintAll : rbPrintSelected)->setChecked(true);
}

// For selected, the keys are those of the ticked nodes, and the list is empty when nothing is
// ticked. Otherwise they are read from the database at that moment, so the ticks play no part.
std::vector<std::int32_t> TProfitabilityReportSetup::keyList(bool drivers) const {
    if (rbPrintSelected->isChecked()) {
        std::vector<std::int32_t> keys;
        for (const QVariant& v : (drivers ? DriverSelect : TruckSelect)->checkedData())
            keys.push_back(v.toInt());
        return keys;
    }
    return allProfitabilityKeys(drivers);
}

void TProfitabilityReportSetup::printBtnClick() {
    m_frame->print([this](ReportRun& run) { runPrint(run); });
}

void TProfitabilityReportSetup::runPrint(ReportRun& run) {
    const ledgrix::Date start = fromQDate(reportStartDate->date());
    const ledgrix::Date end = fromQDate(reportEndDate->date());
    ReportProblems problems;
    // Date problems end the print here, before the shared work table is recreated.
    checkDateOrder(problems, start, end);
    if (problems.showIfAny())
        return;

    db::Table& work = dm().repTempTable;
    const QString prefix = ReportWorkTable::dataDirectoryPrefix();
    if (rbFleetTotals->isChecked()) {
        run.busy();
        if (!ProfitabilityWorkTable::CreateWorkTable(work, prefix))
            return;
        run.closeAtEnd(work);
        work.open();
        // Kept in a member so that fleet() can still return the figures after the preview has
        // closed.
        m_fleet = ProfitabilityWorkTable(work, start, end).buildFleetTotals();
        work.first();
        TqrProfitabilityReport form(m_fleet, this);
        run.preview(form, this);
        return;
    }

    const bool byDriver = driverMode();
    // Taken before the work table is created, so an empty selection ends in a warning and leaves
    // the table alone.
    const std::vector<std::int32_t> keys = keyList(byDriver);
    if (keys.empty()) {
        ui::showWarning(byDriver ? NoDriversSelectedText : NoTractorsSelectedText);
        return;
    }
    run.busy();
    if (!ProfitabilityWorkTable::CreateDoTSummaryWorkTable(work, prefix))
        return;
    // Registered before the table is opened. The table is shared, so a range left on it could hide
    // rows from its next user.
    run.atEnd([&work] {
        work.cancelRange();
        work.close();
    });
    work.open();
    m_fleet = ProfitabilityWorkTable(work, start, end).buildSummary(byDriver, keys);
    // Orders the rows by DetailKey, ItemType and ItemCode, which agrees with the order of the
    // master query opened below.
    work.setIndexName(QStringLiteral("DetailidxItem"));
    work.first();

    // The master query reads its groups out of the work table, so it must be opened after
    // buildSummary has posted and committed the rows.
    db::Query& master = run.borrow(dm().adhoc);
    openSummaryMaster(master);
    TqrProfitabilityBreakdown form(master, this);
    form.ReportByDriver = byDriver;
    const bool selected = rbPrintSelected->isChecked();
    form.IAmShowing = byDriver ? (selected ? QStringLiteral("Selected Drivers") : QStringLiteral("All Drivers"))
                               : (selected ? QStringLiteral("Selected Tractors") : QStringLiteral("All Tractors"));
    form.dateRangeIs = QStringLiteral("From ") + ui::longDate(start) + QStringLiteral(" to ") + ui::longDate(end);
    run.preview(form, this);
}

}  // namespace ledgrix::reports::management
