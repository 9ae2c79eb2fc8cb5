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

TtripListSetup::TtripListSetup(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("tripListSetup"));
    setWindowTitle(QStringLiteral("Trip List Options"));
    m_frame = new ReportOptionsFrame(*this);
    printBtn = m_frame->printBtn();
    CloseBtn = m_frame->closeBtn();
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    tripListStatusBar = m_frame->statusBar();
    tripListStatusBar->setObjectName(QStringLiteral("tripListStatusBar"));

    SetupSelection = new QTabWidget(this);
    SetupSelection->setObjectName(QStringLiteral("SetupSelection"));
    const SelectionPage trips = addSelectionPage(*SetupSelection, QStringLiteral("Trips"), QStringLiteral("TripSelectPage"),
                                                 QStringLiteral("TripSelect"));
    TripSelectPage = trips.page;
    TripSelect = trips.tree;
    const SelectionPage tractors = addSelectionPage(*SetupSelection, QStringLiteral("Tractors"),
                                                    QStringLiteral("TruckSelectPage"), QStringLiteral("TruckSelect"));
    TruckSelectPage = tractors.page;
    TruckSelect = tractors.tree;

    const SelectionButtons treeButtons = tripTractorButtons(this);
    treeButtons.into(SelectAllBtn, SelectNoneBtn, tripInvertSelectBtn);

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

    rgSortOption = sortGroup(this, QStringLiteral("Sort Options"), QStringLiteral("rgSortOption"),
                             {QStringLiteral("Tractor / Date"), QStringLiteral("Tractor / Trip #"), QStringLiteral("Trip #")},
                             sortItems);

    const DateRangeBox dates =
        dateRangeBox(this, QStringLiteral("Date Range"), QStringLiteral("reportStartDate"), QStringLiteral("reportEndDate"));
    reportStartDate = dates.start;
    reportEndDate = dates.end;

    auto* left = new QVBoxLayout;
    left->addWidget(SetupSelection, 1);
    left->addLayout(treeButtons.row);
    auto* right = new QVBoxLayout;
    right->addWidget(optionsGroup);
    right->addWidget(rgSortOption);
    right->addWidget(dates.group);
    right->addStretch(1);
    auto* body = new QHBoxLayout;
    body->addLayout(left, 1);
    body->addLayout(right);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addLayout(m_frame->takeButtonRow());
    layout->addWidget(tripListStatusBar);
    m_frame->fixSize(600, 440);

    m_tripSelection = new SelectedOnlyOption(*TripSelect, *cbPrintSelect, SelectedOnlyOption::PartialCheck::SetOption, this);
    m_truckSelection = new SelectedOnlyOption(*TruckSelect, *cbPrintSelect, SelectedOnlyOption::PartialCheck::SetOption, this);
    connect(SelectAllBtn, &QPushButton::clicked, this, [this] { activeSelection().all(); });
    connect(SelectNoneBtn, &QPushButton::clicked, this, [this] { activeSelection().none(); });
    connect(tripInvertSelectBtn, &QPushButton::clicked, this, [this] { activeSelection().invert(); });
    connect(SetupSelection, &QTabWidget::currentChanged, this, [this] {
        cbPrintSelect->setChecked(!activeSelection().tree().allChecked());
    });
    connect(reportStartDate, &QDateEdit::dateChanged, this, [this](const QDate& d) { dateChanged(d); });
    connect(reportEndDate, &QDateEdit::dateChanged, this, [this](const QDate& d) { dateChanged(d); });
    connect(printBtn, &QPushButton::clicked, this, [this] { printBtnClick(); });

}

TtripListSetup::~TtripListSetup() = default;

SelectedOnlyOption& TtripListSetup::activeSelection() const {
    return tractorPageActive() ? *m_truckSelection : *m_tripSelection;
}

bool TtripListSetup::tractorPageActive() const { return SetupSelection->currentIndex() == 1; }

void TtripListSetup::showPage(bool tractors) { SetupSelection->setCurrentIndex(tractors ? 1 : 0); }

void TtripListSetup::dateChanged(const QDate& date) {
    if (fromQDate(date) != m_earliestTrip)
        cbDateRange->setChecked(true);
}

void TtripListSetup::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!m_created)
        FormCreate();
}

void TtripListSetup::FormCreate() {
    m_created = true;
    TripSelect->clearNodes();
    TruckSelect->clearNodes();
    if (tripCount() == 0) {
        m_frame->showNoTrips({SelectAllBtn, SelectNoneBtn, tripInvertSelectBtn});
        return;
    }
    const DateRange quarter = defaultQuarter();
    reportStartDate->setDate(toQDate(quarter.start));
    reportEndDate->setDate(toQDate(quarter.end));
    fillTractorTree(*TruckSelect);
    fillTripTree(*TripSelect);
    m_earliestTrip = earliestTripStart();
    cbDateRange->setChecked(true);
    cbPrintSelect->setChecked(false);
}

void TtripListSetup::checkOptions(ReportProblems& problems) const {
    if (cbPrintSelect->isChecked() && !tractorPageActive() && m_tripSelection->checkedCount() > MaxSelectedTrips)
        problems.addText(tripListTooManyTripsText(m_tripSelection->checkedCount(), MaxSelectedTrips));
    checkDateOrder(problems, fromQDate(reportStartDate->date()), fromQDate(reportEndDate->date()));
    const bool tractors = tractorPageActive();
    activeSelection().check(problems, activeSelection().emptySelectionProblem(tractors ? QStringLiteral("tractors")
                                                                                       : QStringLiteral("trips")));
}

TripListOptions TtripListSetup::options() const {
    TripListOptions o;
    o.dateRange = cbDateRange->isChecked();
    o.start = fromQDate(reportStartDate->date());
    o.end = fromQDate(reportEndDate->date());
    o.selectedOnly = cbPrintSelect->isChecked();
    o.tractorPage = tractorPageActive();
    if (o.selectedOnly)
        o.keys = activeSelection().checkedKeyValues();
    o.sort = sortItems[2]->isChecked()   ? TripListSort::Trip
             : sortItems[1]->isChecked() ? TripListSort::TractorTrip
                                         : TripListSort::TractorDate;
    return o;
}

void TtripListSetup::printBtnClick() {
    m_frame->print([this](ReportRun& run) { runPrint(run); });
}

void TtripListSetup::runPrint(ReportRun& run) {
    ReportProblems problems;
    checkOptions(problems);
    if (problems.showIfAny())
        return;
    const TripListOptions o = options();
    m_selectionWord = o.tractorPage ? QStringLiteral(" Tractors") : QStringLiteral(" Trips");
    run.busy();
    // Afterwards the tractor, trip-driver and trip-trailer tables stand on their primary index.
    run.atEnd([] {
        for (db::Table* table : {&dm().TruckTable, &dm().TripDriverTable, &dm().TripTrailerTable})
            if (table->active())
                table->setIndexName(QString());
    });
    db::Query& trips = run.borrow(dm().adhoc);
    setTripListQuery(trips, o);
    trips.prepare();
    trips.open();
    TripListHeading heading{o.dateRange, o.start, o.end, o.selectedOnly, m_selectionWord, o.sort};
    TqrTripList form(trips, heading, this);
    run.preview(form, this);
}

}  // namespace ledgrix::reports::trips
