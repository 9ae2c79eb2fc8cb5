/*
 * Shows the options of the trip list and turns them into a previewed report. The constructor
 * builds the controls and their connections, and FormCreate fills the trees and sets the starting
 * options. Print reaches runPrint, which checks the options, reads them once into a
 * TripListOptions, opens the shared query with them and hands it to the report form. The trees,
 * tabs and selection rules come from TripSelectionDialog.
 */
#include "reports/trips/trip_list_setup.h"

#include "platform/ui/qt_dates.h"

#include "data/data_module.h"
#include "platform/ui/check_tree.h"
#include "reports/date_range_box.h"
#include "reports/report_options_frame.h"
#include "reports/report_problems.h"
#include "reports/report_selection_page.h"
#include "reports/selected_only_option.h"
#include "reports/sort_group.h"
#include "reports/trip_tree.h"
#include "reports/trips/qr_trip_list.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace ledgrix::reports::trips {

namespace {

data::TzynDataModule& dm() { return data::zynDataModule(); }

}  // namespace

QString tripListTooManyTripsText(int selected, int maximum) {
    return QStringLiteral("Too many trips are selected (You presently have ") + QString::number(selected) +
           QStringLiteral(" selected). Solution: Select a maximum ") + QString::number(maximum) +
           QStringLiteral(" trips.");
}

// The base constructor has already made the frame, tabs and buttons, so this one adds only its own
// controls. It must fill the base's pointers cbDateRange, cbPrintSelect, rgSortOption, sortItems
// and the two date edits, because the base's methods use them without testing for null.
TtripListSetup::TtripListSetup(QWidget* owner)
    : TripSelectionDialog(owner, QStringLiteral("tripListSetup"), QStringLiteral("Trip List Options"),
                          ReportOptionsFrame::LongRun::No,
                          {QStringLiteral("SetupSelection"), QStringLiteral("TripSelectPage"),
                           QStringLiteral("TripSelect"), QStringLiteral("TruckSelectPage"),
                           QStringLiteral("TruckSelect"), QString(), QString()}) {
    tripListStatusBar = frame().statusBar();
    tripListStatusBar->setObjectName(QStringLiteral("tripListStatusBar"));
    TripSelectPage = pages().trips.page;
    TruckSelectPage = pages().tractors.page;

    auto* optionsGroup = new QGroupBox(QStringLiteral("Report Options"), this);
    auto* optionsLayout = new QVBoxLayout(optionsGroup);
    cbDateRange = new QCheckBox(QStringLiteral("&Include only trips within date range"), optionsGroup);
    cbDateRange->setObjectName(QStringLiteral("cbDateRange"));
    cbDateRange->setStatusTip(QStringLiteral("If checked then only trips within date range are shown in report"));
    cbPrintSelect = new QCheckBox(QStringLiteral("Include only selected Tractors / Trips"), optionsGroup);
    cbPrintSelect->setObjectName(QStringLiteral("cbPrintSelect"));
    cbPrintSelect->setStatusTip(QStringLiteral("Limit report to selected tractor(s) / trip(s)"));
    optionsLayout->addWidget(cbDateRange);
    optionsLayout->addWidget(cbPrintSelect);

    rgSortOption = sortGroup(this, QStringLiteral("&Sort Options"), QStringLiteral("rgSortOption"), tripSortCaptions(),
                             sortItems);

    const DateRangeBox dates =
        dateRangeBox(this, QStringLiteral("&Date Range"), QStringLiteral("reportStartDate"), QStringLiteral("reportEndDate"));
    reportStartDate = dates.start;
    reportEndDate = dates.end;

    auto* right = new QVBoxLayout;
    right->addWidget(optionsGroup);
    right->addWidget(rgSortOption);
    right->addWidget(dates.group);
    right->addStretch(1);
    frame().layOut(optionColumns(pages().column, right, WideColumn::Left), 600, 440);

    // Must come after cbPrintSelect is made, as the call dereferences it, and before
    // activeSelection is used, as it creates the selection objects.
    keepSelectionOption();
    // The page is looked up at each click, so one set of buttons serves both trees.
    connect(SelectAllBtn, &QPushButton::clicked, this, [this] { activeSelection().all(); });
    connect(SelectNoneBtn, &QPushButton::clicked, this, [this] { activeSelection().none(); });
    connect(tripInvertSelectBtn, &QPushButton::clicked, this, [this] { activeSelection().invert(); });
    connect(reportStartDate, &QDateEdit::dateChanged, this, [this](const QDate& d) { dateChanged(d); });
    connect(reportEndDate, &QDateEdit::dateChanged, this, [this](const QDate& d) { dateChanged(d); });
}

TtripListSetup::~TtripListSetup() = default;

// Picking a date turns the date limit on, so that the date takes effect without a second click.
// The earliest trip's date is the exception: setting an edit to it leaves the box as it was.
void TtripListSetup::dateChanged(const QDate& date) {
    if (fromQDate(date) != m_earliestTrip)
        cbDateRange->setChecked(true);
}

// Without trips it stops after the fill, leaving the earliest date and the check boxes untouched.
void TtripListSetup::FormCreate() {
    if (!fillSelection())
        return;
    m_earliestTrip = earliestTripStart();
    // The fill can change the date edits and so run dateChanged while m_earliestTrip still has its
    // old value. Setting both boxes last makes the starting state independent of those signals.
    cbDateRange->setChecked(true);
    cbPrintSelect->setChecked(false);
}

void TtripListSetup::checkOptions(ReportProblems& problems) const {
    checkSelection(problems, tripListTooManyTripsText);
}

TripListOptions TtripListSetup::options() const {
    TripListOptions o;
    o.dateRange = cbDateRange->isChecked();
    o.start = fromQDate(reportStartDate->date());
    o.end = fromQDate(reportEndDate->date());
    o.selectedOnly = cbPrintSelect->isChecked();
    o.tractorPage = tractorPageActive();
    // Keys are read only for a limited list, from the page shown. Otherwise they stay empty and
    // selectedOnly tells the query to take every trip.
    if (o.selectedOnly)
        o.keys = activeSelection().checkedKeyValues();
    // Button 2 is Trip and button 1 TractorTrip; anything else, including no button checked, falls
    // to TractorDate. The button order has to match tripSortCaptions().
    o.sort = sortItems[2]->isChecked()   ? TripListSort::Trip
             : sortItems[1]->isChecked() ? TripListSort::TractorTrip
                                         : TripListSort::TractorDate;
    return o;
}

// Nothing is borrowed or opened until the checks pass, so a refused Print leaves the shared query
// and m_selectionWord as they were.
void TtripListSetup::runPrint(ReportRun& run) {
    ReportProblems problems;
    checkOptions(problems);
    if (problems.showIfAny())
        return;
    // One snapshot feeds both the query and the heading, so the printed heading describes the rows
    // that were read.
    const TripListOptions o = options();
    m_selectionWord = o.tractorPage ? QStringLiteral(" Tractors") : QStringLiteral(" Trips");
    run.busy();
    // Afterwards the tractor, trip-driver and trip-trailer tables stand on their primary index.
    run.atEnd([] {
        // Tables that are not open are skipped.
        for (db::Table* table : {&dm().TruckTable, &dm().TripDriverTable, &dm().TripTrailerTable})
            if (table->active())
                table->setIndexName(QString());
    });
    // The query is the data module's shared one, borrowed through the run, so its former SQL is
    // replaced here.
    db::Query& trips = run.borrow(dm().adhoc);
    setTripListQuery(trips, o);
    trips.prepare();
    trips.open();
    TripListHeading heading{o.dateRange, o.start, o.end, o.selectedOnly, m_selectionWord, o.sort};
    // The form and the heading are locals of this function, and the form is given the open query,
    // so the preview has to be finished with them when run.preview returns.
    TqrTripList form(trips, heading, this);
    run.preview(form, this);
}

}  // namespace ledgrix::reports::trips
