/*
 * Builds the options dialog of the trip summary and turns its controls into one report run.
 * Printing checks the selection, has the work table created and opens it, copies the controls into
 * a TripSummaryQuery, lets fillTripSummary write the rows and hands the open table to the report
 * form for preview. The work table and the query object belong to the shared data module and are
 * lent to the run. The dates that come back from the fill, not those first read from the edits, go
 * into the report's settings.
 */
#include "reports/trips/trip_summary_setup_form.h"

#include "platform/ui/qt_dates.h"

#include "data/data_module.h"
#include "data/db_tools.h"
#include "platform/db/database.h"
#include "platform/db/dataset.h"
#include "platform/ui/check_tree.h"
#include "platform/ui/message_service.h"
#include "reports/date_range_box.h"
#include "reports/report_options_frame.h"
#include "reports/report_problems.h"
#include "reports/report_selection_page.h"
#include "reports/selected_only_option.h"
#include "reports/sort_group.h"
#include "reports/trip_tree.h"
#include "reports/trips/trip_summary_query.h"
#include "reports/trips/trip_summary_work_table.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace ledgrix::reports::trips {

// The comparison goes character by character, so TRK#2 sorts after TRK#19: the fifth characters, 2
// and 1, decide before the length matters. A range ending at TRK#19 therefore leaves out TRK#2.
const QString TripIdRangeInfoText = QStringLiteral(
    "Selecting this option allows you to restrict the report to trips within a specific range of trips. \r\n"
    "You should be aware that because of the way character strings sort you may not get what you expect \r\n"
    "To ensure that the Trip ID works effectively as a filter you should ensure that each trip id is the \r\n"
    "same length.  For example (assuming trips were entered with trip IDs TRK#1 to TRK#20 consecutively), \r\n"
    "specifying TRK#1 to TRK#19 will return trips TRK#1,TRK#11,TRK#12,TRK#13,TRK#14,TRK#15,TRK#16,TRK#17, \r\n"
    "TRK#18, and TRK#19.  However if the trips had been given trip IDs TRK#01 to TRK#20 then the search \r\n"
    "for trips between TRK#01 and TRK#20 would have worked as expected.");

QString tripSummaryTooManyTripsText(int selected, int maximum) {
    return QStringLiteral("Too many trips are selected (You presently have ") + QString::number(selected) +
           QStringLiteral(" selected). Solution: Select a maximumn of ") + QString::number(maximum) +
           QStringLiteral(" trips.");
}

namespace {

data::TzynDataModule& dm() { return data::zynDataModule(); }

}  // namespace

// The base class is complete before this body runs, which is why frame(), pages() and the invert
// button can be used here. The date and trip-id edits get their contents elsewhere: FormCreate is
// not called from this constructor.
TTripSummarySetupForm::TTripSummarySetupForm(QWidget* owner)
    : TripSelectionDialog(owner, QStringLiteral("TripSummarySetupForm"), QStringLiteral("Trip Summary Options"),
                          ReportOptionsFrame::LongRun::Yes,
                          {QStringLiteral("SetupSelection"), QString(), QStringLiteral("TripSelect"), QString(),
                           QStringLiteral("TruckSelect"), QStringLiteral("Select the desired trip(s)"),
                           QStringLiteral("Select the desired tractor(s)")}) {
    // These point at the frame's own widgets, so the dialog and the frame work on the same
    // progress bar, stop button and status bar.
    prog = frame().progressBar();
    abortBtn = frame().abortBtn();
    tripSummaryStatusBar = frame().statusBar();
    tripSummaryStatusBar->setObjectName(QStringLiteral("tripSummaryStatusBar"));

    // Each widget gets a Qt parent that deletes it, so the raw pointers kept in members are never
    // deleted here.
    auto* optionsGroup = new QGroupBox(QStringLiteral("&Report Options"), this);
    auto* optionsLayout = new QVBoxLayout(optionsGroup);
    cbIncludeOdometer = new QCheckBox(QStringLiteral("Include Odometer readings"), optionsGroup);
    cbIncludeOdometer->setObjectName(QStringLiteral("cbIncludeOdometer"));
    cbIncludeOdometer->setStatusTip(QStringLiteral("Include odometer readings on the report"));
    cbPrintSelect = new QCheckBox(QStringLiteral("Include only selected Tractors / Trips"), optionsGroup);
    cbPrintSelect->setObjectName(QStringLiteral("cbPrintSelect"));
    cbPrintSelect->setStatusTip(QStringLiteral("Limit report to selected tractor(s) / trip(s)"));
    optionsLayout->addWidget(cbIncludeOdometer);
    optionsLayout->addWidget(cbPrintSelect);

    // sortOption() reads sortItems by index, so the order of tripSortCaptions() and that method
    // must change together.
    rgSortOption = sortGroup(this, QStringLiteral("&Sort Options"), QStringLiteral("rgSortOption"), tripSortCaptions(),
                             sortItems, 2);

    DateRangeBox dates =
        dateRangeBox(this, QStringLiteral("&Date Range"), QStringLiteral("reportStartDate"), QStringLiteral("reportEndDate"));
    reportStartDate = dates.start;
    reportEndDate = dates.end;
    cbDateRange = dates.addLimit(QStringLiteral("&Include only trips within date range"), QStringLiteral("cbDateRange"),
                                 true, QStringLiteral("Limit report by dates"));

    auto* tripRange = new QGroupBox(QStringLiteral("&Trip ID Range"), this);
    auto* tripGrid = new QGridLayout(tripRange);
    tripIdStartEdit = new QLineEdit(tripRange);
    tripIdStartEdit->setObjectName(QStringLiteral("tripIdStartEdit"));
    tripIDEndEdit = new QLineEdit(tripRange);
    tripIDEndEdit->setObjectName(QStringLiteral("tripIDEndEdit"));
    cbTripRange = new QCheckBox(QStringLiteral("Include only trips &within trip range"), tripRange);
    cbTripRange->setObjectName(QStringLiteral("cbTripRange"));
    cbTripRange->setStatusTip(QStringLiteral("Limit reports by trip ID"));
    SpeedButton1 = optionButton(tripRange, QStringLiteral("SpeedButton1"), QStringLiteral("?"));
    tripGrid->addWidget(new QLabel(QStringLiteral("Beginning Trip"), tripRange), 0, 0);
    tripGrid->addWidget(tripIdStartEdit, 0, 1);
    tripGrid->addWidget(new QLabel(QStringLiteral("Ending Trip"), tripRange), 1, 0);
    tripGrid->addWidget(tripIDEndEdit, 1, 1);
    tripGrid->addWidget(cbTripRange, 2, 0);
    tripGrid->addWidget(SpeedButton1, 2, 1);

    auto* right = new QVBoxLayout;
    right->addWidget(optionsGroup);
    right->addWidget(rgSortOption);
    right->addWidget(dates.group);
    right->addWidget(tripRange);
    right->addWidget(frame().progressGroup());
    // The stretch takes up the spare height, which keeps the groups together at the top of the
    // column.
    right->addStretch(1);
    frame().layOut(optionColumns(pages().column, right, WideColumn::Left), 640, 560);

    keepSelectionOption();
    // All clears the selection-only box; None sets it; Invert sets it unless every item ends up ticked.
    connectAllNone(pages().buttons, this, [this]() -> ui::CheckTree& { return activeSelection().tree(); },
                   [this](bool on) { cbPrintSelect->setChecked(on); });
    connect(tripInvertSelectBtn, &QPushButton::clicked, this, [this] {
        // The tree is looked up at each click, because the tractor page or the trip page may be
        // the active one by then.
        ui::CheckTree& tree = activeSelection().tree();
        tree.invert();
        // Inverting a fully ticked tree leaves nothing ticked and sets the box; inverting an
        // unticked one ticks everything, and the box is cleared because no limit is needed.
        cbPrintSelect->setChecked(!tree.allChecked());
    });
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(abortBtn, &QPushButton::clicked, this, [this] { abortBtnClick(); });
}

TTripSummarySetupForm::~TTripSummarySetupForm() = default;

void TTripSummarySetupForm::SpeedButton1Click() { ui::showInformation(TripIdRangeInfoText); }

void TTripSummarySetupForm::abortBtnClick() { frame().abortBtnClick(); }

// Needs the edits made by the constructor. When the selection cannot be filled, the trip-id edits
// are left as they are; otherwise one helper presets both, with false for the beginning and true
// for the ending trip.
void TTripSummarySetupForm::FormCreate() {
    if (!fillSelection())
        return;
    tripIdStartEdit->setText(tripIdByStartDate(false));
    tripIDEndEdit->setText(tripIdByStartDate(true));
}

// Button 0 is never tested: tractor and date order is the fallback, so it also applies when no
// button is checked.
TripSummarySort TTripSummarySetupForm::sortOption() const {
    if (sortItems[2]->isChecked())
        return TripSummarySort::Trip;
    if (sortItems[1]->isChecked())
        return TripSummarySort::TractorTrip;
    return TripSummarySort::TractorDate;
}

// The text function is passed uncalled, so the selection check can supply the count and the
// maximum when it has a problem to report.
void TTripSummarySetupForm::checkOptions(ReportProblems& problems) const {
    checkSelection(problems, tripSummaryTooManyTripsText);
}

// The helper object lives for this one row, so its statements are prepared anew on each call. A
// run over many trips goes through fillTripSummary, which keeps one object for all its rows.
void TTripSummarySetupForm::BuildWorkTable(std::int32_t tripKey, ledgrix::Date rangeStart, ledgrix::Date rangeEnd) {
    TripSummaryWorkTable(dm().repTempTable).append(tripKey, rangeStart, rangeEnd);
}

// The order matters: problems end the run before any table is touched, the work table is created
// before it is opened, and it must be open before the fill prepares its insert.
void TTripSummarySetupForm::runPrint(ReportRun& run) {
    ReportProblems problems;
    checkOptions(problems);
    if (problems.showIfAny())
        return;
    run.busy();
    if (!data::DBTools().CreateSummaryWorkTable(workTablePrefix()))
        return;
    db::Table& work = dm().repTempTable;
    // Registered before the open, so the run already knows the table if a later step fails.
    run.closeAtEnd(work);
    work.open();

    const bool dateRange = cbDateRange->isChecked();
    const bool tripRange = cbTripRange->isChecked();
    const bool selected = cbPrintSelect->isChecked();
    const bool tractors = tractorPageActive();
    ledgrix::Date start = fromQDate(reportStartDate->date());
    ledgrix::Date end = fromQDate(reportEndDate->date());

    // The query object is shared through the data module, so the run borrows it instead of making
    // its own.
    db::Query& trips = run.borrow(dm().adhoc);
    TripSummaryQuery query;
    query.dateRange = dateRange;
    query.start = start;
    query.end = end;
    query.tripRange = tripRange;
    query.fromTrip = tripIdStartEdit->text();
    query.toTrip = tripIDEndEdit->text();
    query.selectedOnly = selected;
    // The keys and this flag must describe the same page: tractor keys taken for trip keys would
    // pick unrelated trips.
    query.tractorPage = tractors;
    if (selected)
        query.keys = activeSelection().checkedKeyValues();
    // Without the selection box the keys stay empty, and selectedOnly tells the query not to limit
    // by them.
    query.sort = sortOption();
    const TripSummaryFill filled = fillTripSummary(work, trips, query, &run);
    start = filled.start;
    end = filled.end;
    // If no trip was found, the fill returns the dates it was given and the edits stay. With trips
    // of 3 to 9 January and 5 January to 20 February, the edits become 3 January and 20 February.
    if (!dateRange && filled.trips > 0) {
        // The range becomes the span of the trips found.
        reportStartDate->setDate(toQDate(start));
        reportEndDate->setDate(toQDate(end));
    }

    // Filled after the run's range is known, so start and end are the dates the rows were really
    // counted in.
    TripSummarySettings settings;
    settings.sort = sortOption();
    settings.dateRange = dateRange;
    settings.tripRange = tripRange;
    settings.start = start;
    settings.end = end;
    settings.fromTrip = tripIdStartEdit->text();
    settings.toTrip = tripIDEndEdit->text();
    settings.includeOdometer = cbIncludeOdometer->isChecked();
    // The rows were added by SQL inserts and not through this dataset's cursor, so it is placed on
    // the first row before the report reads it.
    work.first();
    TqrTripSummaryForm local;
    // The local form stands in when there is no start-up form. It is declared at function level so
    // that the reference stays valid through the preview.
    TqrTripSummaryForm& form = qrTripSummaryForm ? *qrTripSummaryForm : local;
    form.setSettings(settings);
    form.setRows(&work);
    run.preview(form, this);
}

}  // namespace ledgrix::reports::trips
