/*
 * Runs the options dialog for tractor and driver statistics, from choosing the rows to the print
 * preview. The constructor builds and connects the widgets, and the first show fills them through
 * FormCreate. One flag, read by forDrivers and changed through showKind, decides which tree, name
 * caption and report form apply. Printing passes through runPrint: the options are checked and
 * copied into a StatisticsOptions, the work table is made and filled, a sorted query is opened
 * over it, and the report form receives settings and rows. The steps depend on each other, since
 * the query reads what the build has posted.
 */
#include "reports/trips/report_setup_form.h"

#include "platform/ui/qt_dates.h"

#include "data/data_module.h"
#include "data/db_tools.h"
#include "data/sortable_query.h"
#include "platform/ui/check_tree.h"
#include "platform/ui/message_service.h"
#include "reports/report_fields.h"
#include "reports/date_range_box.h"
#include "reports/report_options_frame.h"
#include "reports/report_problems.h"
#include "reports/report_selection_page.h"
#include "reports/selected_only_option.h"
#include "reports/trip_tree.h"
#include "reports/trips/qr_driver_stat.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <memory>

namespace ledgrix::reports::trips {

const QString YtdSpansYearsText = QStringLiteral(
    "YTD Comparison is meaningless when the report spans years. YTD Comparison will not be done.");
const QString NoStatisticsDataText = QStringLiteral("There was no data in the date range you specified");
const QString OverstatedMileageNote =
    QStringLiteral("Note: This report will overstate the mileage on trips where multiple drivers are assigned");

namespace {

data::TzynDataModule& dm() { return data::zynDataModule(); }

}  // namespace

TReportSetupForm::TReportSetupForm(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("ReportSetupForm"));
    setWindowTitle(QStringLiteral("Driver / Tractor Statistics Report Options"));
    m_frame = new ReportOptionsFrame(*this);
    m_frame->setNameKey(ReportOptionsFrame::NameKey::CtrlW);
    printBtn = m_frame->printBtn();
    closeBtn = m_frame->closeBtn();
    closeBtn->setObjectName(QStringLiteral("closeBtn"));
    ReportSetupStatusBar = m_frame->statusBar();
    ReportSetupStatusBar->setObjectName(QStringLiteral("ReportSetupStatusBar"));

    SetupSelection = new QTabWidget(this);
    SetupSelection->setObjectName(QStringLiteral("SetupSelection"));
    SetupSelection->setStatusTip(QStringLiteral("Switch to a specific panel"));
    // The tractor page is added first and so has index 0, and the driver page has index 1.
    // showKind and the currentChanged handler rely on these positions, so a page added before them
    // would swap or break the two kinds.
    const SelectionPage tractors = addSelectionPageWithButtons(*SetupSelection, QStringLiteral("Tractor"),
                                                               QStringLiteral("SetupTruckPage"),
                                                               QStringLiteral("TruckSelect"), QStringLiteral("t"));
    SetupTruckPage = tractors.page;
    TruckSelect = tractors.tree;
    tractors.buttons.into(tSelectAllBtn, tSelectNoneBtn, tInvertBtn);
    const SelectionPage drivers = addSelectionPageWithButtons(*SetupSelection, QStringLiteral("Driver"),
                                                              QStringLiteral("SetupDriverPage"),
                                                              QStringLiteral("DriverSelect"), QStringLiteral("d"));
    SetupDriverPage = drivers.page;
    DriverSelect = drivers.tree;
    drivers.buttons.into(dSelectAllBtn, dSelectNoneBtn, dInvertBtn);

    auto* quick = new QGroupBox(QStringLiteral("QuickSet Report Options"), this);
    auto* quickLayout = new QVBoxLayout(quick);
    // The tractor and driver buttons use the same shortcuts, 1 and 2. FormCreate hides and
    // disables the pair that does not fit the opening kind, which leaves one enabled button for
    // each shortcut.
    truckMPGBtn = optionButton(quick, QStringLiteral("truckMPGBtn"), QStringLiteral("&1 Tractor MPG"));
    truckPerfBtn = optionButton(quick, QStringLiteral("truckPerfBtn"), QStringLiteral("&2 Tractor Perf."));
    driverMPGBtn = optionButton(quick, QStringLiteral("driverMPGBtn"), QStringLiteral("&1 Driver MPG"));
    driverPerfBtn = optionButton(quick, QStringLiteral("driverPerfBtn"), QStringLiteral("&2 Driver Perf."));
    for (QPushButton* b : {truckMPGBtn, truckPerfBtn, driverMPGBtn, driverPerfBtn})
        quickLayout->addWidget(b);

    DateRangeBox dates =
        dateRangeBox(this, QStringLiteral("&Date Range"), QStringLiteral("rangeStartDate"), QStringLiteral("rangeEndDate"));
    rangeStartDate = dates.start;
    rangeEndDate = dates.end;
    cbDateRange = dates.addLimit(QStringLiteral("&Include only mileage within date range"), QStringLiteral("cbDateRange"), true);

    auto* reportOptions = new QGroupBox(QStringLiteral("&Report Options"), this);
    auto* optionLayout = new QVBoxLayout(reportOptions);
    cbPrintSelect = new QCheckBox(QStringLiteral("Include only selected Drivers / Tractors"), reportOptions);
    cbPrintSelect->setObjectName(QStringLiteral("cbPrintSelect"));
    ytdComparison = new QCheckBox(QStringLiteral("Show YTD Compariso&n"), reportOptions);
    ytdComparison->setObjectName(QStringLiteral("ytdComparison"));
    optionLayout->addWidget(cbPrintSelect);
    optionLayout->addWidget(ytdComparison);

    auto* sortGroup = new QGroupBox(QStringLiteral("Sort Options"), this);
    auto* sortLayout = new QHBoxLayout(sortGroup);
    // Sort field and sort direction need a parent widget each, because Qt makes radio buttons
    // exclusive among those with the same parent. In one common box, choosing Descending would
    // clear the chosen sort field.
    rgSortBy = new QGroupBox(sortGroup);
    rgSortBy->setObjectName(QStringLiteral("rgSortBy"));
    auto* byLayout = new QVBoxLayout(rgSortBy);
    for (QRadioButton*& item : sortByItems) {
        item = new QRadioButton(rgSortBy);
        byLayout->addWidget(item);
    }
    rgSortOrder = new QGroupBox(sortGroup);
    rgSortOrder->setObjectName(QStringLiteral("rgSortOrder"));
    auto* orderLayout = new QVBoxLayout(rgSortOrder);
    sortAscending = new QRadioButton(QStringLiteral("Ascending"), rgSortOrder);
    sortDescending = new QRadioButton(QStringLiteral("Descending"), rgSortOrder);
    orderLayout->addWidget(sortAscending);
    orderLayout->addWidget(sortDescending);
    sortLayout->addWidget(rgSortBy);
    sortLayout->addWidget(rgSortOrder);

    auto* right = new QVBoxLayout;
    right->addWidget(quick);
    right->addWidget(dates.group);
    right->addWidget(reportOptions);
    right->addWidget(sortGroup);
    right->addStretch(1);
    m_frame->layOut(optionColumns(SetupSelection, right, WideColumn::Left), 640, 480);

    // Both selections work with the same cbPrintSelect box, so the limit to selected items is one
    // setting for the dialog and not one per kind.
    m_truckSelection =
        new SelectedOnlyOption(*TruckSelect, *cbPrintSelect, SelectedOnlyOption::PartialCheck::KeepOption, this);
    m_truckSelection->connectButtons(tSelectAllBtn, tSelectNoneBtn, tInvertBtn);
    m_driverSelection =
        new SelectedOnlyOption(*DriverSelect, *cbPrintSelect, SelectedOnlyOption::PartialCheck::KeepOption, this);
    m_driverSelection->connectButtons(dSelectAllBtn, dSelectNoneBtn, dInvertBtn);

    // Connected only after the pages exist. QTabWidget emits currentChanged when its first page is
    // added, and a handler connected by then would call showKind before the sort buttons were
    // created and would overwrite the kind the main window asked for.
    connect(SetupSelection, &QTabWidget::currentChanged, this, [this](int page) { showKind(page == 1); });
    connect(truckMPGBtn, &QPushButton::clicked, this, [this] { quickSet(false, StatisticsSort::MPG); });
    connect(truckPerfBtn, &QPushButton::clicked, this, [this] { quickSet(false, StatisticsSort::Mileage); });
    connect(driverMPGBtn, &QPushButton::clicked, this, [this] { quickSet(true, StatisticsSort::MPG); });
    connect(driverPerfBtn, &QPushButton::clicked, this, [this] { quickSet(true, StatisticsSort::Mileage); });
    connect(printBtn, &QPushButton::clicked, this, [this] { printBtnClick(); });

}

TReportSetupForm::~TReportSetupForm() = default;

// The main window's field takes precedence whenever it is available, and the dialog's own flag is
// only the fallback. Code in this class should ask here and not read m_forDrivers directly.
bool TReportSetupForm::forDrivers() const {
    if (MainReportFields* fields = mainReportFields())
        return fields->reportForDrivers();
    return m_forDrivers;
}

// Writes the kind to both places, so that forDrivers gives the same answer whether or not the main
// window's fields can be reached later.
void TReportSetupForm::setForDrivers(bool drivers) {
    m_forDrivers = drivers;
    if (MainReportFields* fields = mainReportFields())
        fields->setReportForDrivers(drivers);
}

// Brings flag, visible page and sort captions in line with the given kind. It serves the tab
// handler, FormCreate and quickSet alike, and leaves the chosen sort field, the dates and the
// check marks as they are.
void TReportSetupForm::showKind(bool drivers) {
    setForDrivers(drivers);
    // Without the blocker, setting the page from code would emit currentChanged and enter showKind
    // a second time.
    const QSignalBlocker block(SetupSelection);
    SetupSelection->setCurrentIndex(drivers ? 1 : 0);
    sortByItems[0]->setText(drivers ? QStringLiteral("Name") : QStringLiteral("Truck ID"));
    sortByItems[1]->setText(QStringLiteral("Mileage"));
    sortByItems[2]->setText(QStringLiteral("MPG"));
}

void TReportSetupForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!m_created)
        FormCreate();
}

// Sets the opening state in a fixed order: the kind first, since captions and buttons depend on
// it, then the default options, and the database content last. m_created is set at the start, so a
// call made before the first show keeps showEvent from filling the dialog again.
void TReportSetupForm::FormCreate() {
    m_created = true;
    const bool drivers = forDrivers();
    showKind(drivers);
    // Only the QuickSet buttons of the kind the dialog opened with, in the first two places.
    for (QPushButton* b : {truckMPGBtn, truckPerfBtn}) {
        b->setVisible(!drivers);
        b->setEnabled(!drivers);
    }
    for (QPushButton* b : {driverMPGBtn, driverPerfBtn}) {
        b->setVisible(drivers);
        b->setEnabled(drivers);
    }
    setSortBy(StatisticsSort::Name);
    setDescending(false);
    ytdComparison->setChecked(false);
    cbPrintSelect->setChecked(false);
    // Filling the dialog arms the multiple-driver note again; runPrint disarms it once it has been
    // shown.
    m_noteArmed = true;
    TruckSelect->clearNodes();
    DriverSelect->clearNodes();
    // With no trips there is nothing to report, so the trees stay empty and no quarter is
    // proposed. The default options above are already set by then.
    if (tripCount() == 0) {
        m_frame->showNoTrips({tSelectAllBtn, tSelectNoneBtn, tInvertBtn, dSelectAllBtn, dSelectNoneBtn, dInvertBtn});
        return;
    }
    const DateRange quarter = defaultQuarter();
    rangeStartDate->setDate(toQDate(quarter.start));
    rangeEndDate->setDate(toQDate(quarter.end));
    TruckSelect->fillBy([](ui::CheckTree& tree) {
        for (const QString& id : statisticsTractorIds())
            tree.addNode(id, id);
    });
    DriverSelect->fillBy([](ui::CheckTree& tree) {
        for (const StatisticsDriver& d : statisticsDrivers())
            tree.addNode(driverNodeText(d.lastName, d.firstName, d.key), d.key);
    });
    // Cleared again after the trees are filled, so that the dialog opens without the limit
    // whatever the filling did to the box.
    cbPrintSelect->setChecked(false);
}

// Sets up a whole report in one click: every item of the kind, highest value first, with the
// year-to-date row. The kind is switched first so that the page on view matches the tree being
// checked. The dates stay as the user left them, and nothing is printed yet.
void TReportSetupForm::quickSet(bool drivers, StatisticsSort by) {
    showKind(drivers);
    cbPrintSelect->setChecked(false);
    (drivers ? DriverSelect : TruckSelect)->checkAll();
    setSortBy(by);
    setDescending(true);
    ytdComparison->setChecked(true);
}

// Tests MPG and Mileage and otherwise answers Name, so a state with no button checked still gives
// a valid sort field.
StatisticsSort TReportSetupForm::sortBy() const {
    if (sortByItems[2]->isChecked())
        return StatisticsSort::MPG;
    if (sortByItems[1]->isChecked())
        return StatisticsSort::Mileage;
    return StatisticsSort::Name;
}

bool TReportSetupForm::descending() const { return sortDescending->isChecked(); }

// The enumerator's value is used as the button index. The order of StatisticsSort therefore has to
// agree with the captions in showKind and the tests in sortBy; a new value also needs a fourth
// button.
void TReportSetupForm::setSortBy(StatisticsSort by) { sortByItems[static_cast<int>(by)]->setChecked(true); }

void TReportSetupForm::setDescending(bool on) { (on ? sortDescending : sortAscending)->setChecked(true); }

// Takes a snapshot of the widgets, which lets runPrint change its copy without touching the
// dialog. Keys are collected only for the current kind, and even when selectedOnly is off; the
// queries bind them only when it is on.
StatisticsOptions TReportSetupForm::options() const {
    StatisticsOptions o;
    o.forDrivers = forDrivers();
    o.start = fromQDate(rangeStartDate->date());
    o.end = fromQDate(rangeEndDate->date());
    o.ytd = ytdComparison->isChecked();
    o.selectedOnly = cbPrintSelect->isChecked();
    if (o.forDrivers) {
        o.driverKeys = m_driverSelection->checkedKeyValues();
    } else {
        for (const QVariant& id : m_truckSelection->checkedKeys())
            o.truckIds << id.toString();
    }
    return o;
}

// Adds problems to the list without showing them, so that runPrint can report them together. Only
// the tree of the current kind is examined, because an empty selection on the other page has no
// effect on the report.
void TReportSetupForm::checkOptions(ReportProblems& problems) const {
    checkDateOrder(problems, fromQDate(rangeStartDate->date()), fromQDate(rangeEndDate->date()));
    if (forDrivers())
        m_driverSelection->check(problems, m_driverSelection->emptySelectionProblem(QStringLiteral("drivers")));
    else
        m_truckSelection->check(problems, m_truckSelection->emptySelectionProblem(QStringLiteral("tractors")));
}

void TReportSetupForm::printBtnClick() {
    m_frame->print([this](ReportRun& run) { runPrint(run); });
}

// Each early return leaves before the preview. Checks and messages come before run.busy, so the
// user answers them before the long work starts.
void TReportSetupForm::runPrint(ReportRun& run) {
    ReportProblems problems;
    checkOptions(problems);
    if (problems.showIfAny())
        return;
    const QString answers = statisticsAnswerDirectory();
    StatisticsOptions opts = options();
    // The year-to-date row covers the year of the end date only. A range from 1 November 2023 to
    // 28 February 2024 has two years, so the option is dropped. Both the check box and the copy in
    // opts must change, as opts was read earlier.
    if (opts.ytd && opts.start.year() != opts.end.year()) {
        ui::showInformation(YtdSpansYearsText);
        ytdComparison->setChecked(false);
        opts.ytd = false;
    }
    m_overstate.clear();
    // Miles of a trip count in full for each of its drivers, which is what the note warns of. It
    // appears at the first driver run after the dialog is filled, not at each one.
    if (opts.forDrivers && m_noteArmed) {
        ui::showInformation(OverstatedMileageNote);
        m_noteArmed = false;
    }

    run.busy();
    // The work table has to be made anew before it is opened, so that rows of an earlier run do
    // not mix with this one.
    if (!data::DBTools().MakeRepTempTable(workTablePrefix()))
        return;
    db::Table& work = dm().repTempTable;
    // Registered before the table is opened, so that the early return for an empty result is
    // covered as well.
    run.closeAtEnd(work);
    work.open();
    const bool any = StatisticsWorkTable(work).build(opts, m_overstate);
    run.idle();
    if (!any) {
        ui::showWarning(NoStatisticsDataText);
        return;
    }

    data::TSortableQuery& sorted = dm().qsort();
    run.borrow(sorted);
    sorted.setAnswerDirectory(answers);
    sorted.setAnswerTableName(QStringLiteral("qAnswer.db"));
    // Sorting happens here and not during the build, because the rows come from several queries
    // and are appended in their order.
    sorted.setSql(statisticsSortSql(sortBy(), descending()));
    sorted.prepare();
    sorted.open();

    StatisticsReportSettings settings;
    settings.start = opts.start;
    settings.end = opts.end;
    settings.sortBy = sortBy();
    settings.descending = descending();
    // Taken from opts and not from the check box, so the report gets the same value that the build
    // used.
    settings.ytd = opts.ytd;
    settings.overstate = m_overstate;
    // The start-up form of the kind, or one for this run when there is none.
    StatisticsReportBase* form = opts.forDrivers ? static_cast<StatisticsReportBase*>(qrDriverStat) : qrTruckStat;
    // Owns a form made for this run until the function ends. The form pointer itself owns nothing,
    // as it may point to the start-up form.
    std::unique_ptr<StatisticsReportBase> local;
    if (!form) {
        if (opts.forDrivers)
            local = std::make_unique<TqrDriverStat>();
        else
            local = std::make_unique<TqrTruckStat>();
        form = local.get();
    }
    form->setSettings(settings);
    form->setRows(&sorted);
    run.preview(*form, this);
}

}  // namespace ledgrix::reports::trips
