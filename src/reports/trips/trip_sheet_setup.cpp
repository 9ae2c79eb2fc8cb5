/*
 * Lets the user choose trips by date range, trip range or tree and previews their trip sheets;
 * printTripSheet does this for one trip without the dialog. A print goes from printBtnClick
 * through the report frame to runPrint, which gets the keys from chosenTrips, opens the work table
 * and loads trips until one has lines. The preview pulls the remaining trips through a callback.
 * Both paths fill the data module's one work table, so each creates it anew before appending.
 */
#include "reports/trips/trip_sheet_setup.h"

#include "platform/ui/qt_dates.h"

#include "data/data_module.h"
#include "data/db_tools.h"
#include "platform/ui/check_tree.h"
#include "platform/ui/message_service.h"
#include "reports/report_form.h"
#include "reports/date_range_box.h"
#include "reports/report_options_frame.h"
#include "reports/report_problems.h"
#include "reports/report_selection_page.h"
#include "reports/selected_only_option.h"
#include "reports/trip_tree.h"
#include "reports/trips/qr_trip_sheet.h"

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
#include <QShowEvent>
#include <QStatusBar>
#include <QVBoxLayout>

namespace ledgrix::reports::trips {

const QString NoTripsInRangeText = QStringLiteral("There were no trips in the trip number range you specified.");
const QString NoDetailRecordsText = QStringLiteral(
    "There were no detail records (fuel, mileage, expense, revenue) associated with the selected trip(s) therefore "
    "no tripsheet will be displayed.");

QString tooManyTripsText(int maximum) {
    return QStringLiteral("Too many trips selected. You can select a maximum of ") + QString::number(maximum) +
           QStringLiteral(" trips.");
}

namespace {

data::TzynDataModule& dm() { return data::zynDataModule(); }

// Creates and opens the work table; false after the builder's own error box.
bool openWorkTable(ReportRun& run) {
    if (!data::DBTools().CreateWorkTable(workTablePrefix()))
        return false;
    db::Table& work = dm().repTempTable;
    // Handed to the run before it is opened, so the run already has the table to close if open()
    // fails.
    run.closeAtEnd(work);
    work.open();
    return true;
}

}  // namespace

TtripSheetSetup::TtripSheetSetup(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("tripSheetSetup"));
    setWindowTitle(QStringLiteral("Trip Sheet Report Setup"));
    m_frame = new ReportOptionsFrame(*this, ReportOptionsFrame::LongRun::Yes);
    printBtn = m_frame->printBtn();
    CloseBtn = m_frame->closeBtn();
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    prog = m_frame->progressBar();
    abortBtn = m_frame->abortBtn();
    StatusBar1 = m_frame->statusBar();

    // Start-date range.
    DateRangeBox dates =
        dateRangeBox(this, QStringLiteral("&Date Range"), QStringLiteral("rangeStartDate"), QStringLiteral("rangeEndDate"));
    rangeStartDate = dates.start;
    rangeEndDate = dates.end;
    cbDateRange = dates.addLimit(QStringLiteral("Include only trips within date range"), QStringLiteral("cbDateRange"), false);

    // Trip-number range.
    auto* tripGroup = new QGroupBox(QStringLiteral("&Trip ID Range"), this);
    auto* tripGrid = new QGridLayout(tripGroup);
    rangeStartTrip = new QLineEdit(tripGroup);
    rangeStartTrip->setObjectName(QStringLiteral("rangeStartTrip"));
    rangeEndTrip = new QLineEdit(tripGroup);
    rangeEndTrip->setObjectName(QStringLiteral("rangeEndTrip"));
    cbTripRange = new QCheckBox(QStringLiteral("Include only trips in trip range"), tripGroup);
    cbTripRange->setObjectName(QStringLiteral("cbTripRange"));
    tripGrid->addWidget(new QLabel(QStringLiteral("Beginning Trip"), tripGroup), 0, 0);
    tripGrid->addWidget(rangeStartTrip, 0, 1);
    tripGrid->addWidget(new QLabel(QStringLiteral("Ending Trip"), tripGroup), 1, 0);
    tripGrid->addWidget(rangeEndTrip, 1, 1);
    tripGrid->addWidget(cbTripRange, 2, 0, 1, 2);

    // Trips one by one.
    const SelectionGroup selectGroup = selectionGroup(this, QStringLiteral("Selected Groups"), QStringLiteral("TripSelect"),
                                                      QStringLiteral("AllBtn"), QStringLiteral("NoneBtn"),
                                                      QStringLiteral("InvertBtn"));
    TripSelect = selectGroup.tree;
    selectGroup.buttons.into(AllBtn, NoneBtn, InvertBtn);
    cbPrintSelect = new QCheckBox(QStringLiteral("Include only selected trips"), selectGroup.group);
    cbPrintSelect->setObjectName(QStringLiteral("cbPrintSelect"));
    selectGroup.layout->addWidget(cbPrintSelect);

    auto* left = new QVBoxLayout;
    left->addWidget(dates.group);
    left->addWidget(tripGroup);
    left->addWidget(m_frame->progressGroup());
    left->addStretch(1);
    auto* body = new QHBoxLayout;
    body->addLayout(left);
    body->addWidget(selectGroup.group, 1);
    m_frame->layOut(body, 620, 420);

    // The three options are one choice: choosing one clears the other two.
    m_options = new OptionGroup(this);
    m_options->add(cbDateRange);
    m_options->add(cbTripRange);
    m_options->add(cbPrintSelect);
    m_selection = new SelectedOnlyOption(*TripSelect, *cbPrintSelect, SelectedOnlyOption::PartialCheck::SetOption, this);
    m_selection->connectButtons(AllBtn, NoneBtn, InvertBtn);

    // These handlers use m_options, so they are connected after it is made. Editing a range picks
    // its option. dateChanged also fires when FormShow sets a date in code, while textEdited fires
    // on typing alone, so FormShow's setText does not pick the trip range.
    connect(rangeStartDate, &QDateEdit::dateChanged, this, [this] { m_options->choose(cbDateRange); });
    connect(rangeEndDate, &QDateEdit::dateChanged, this, [this] { m_options->choose(cbDateRange); });
    connect(rangeStartTrip, &QLineEdit::textEdited, this, [this] { m_options->choose(cbTripRange); });
    connect(rangeEndTrip, &QLineEdit::textEdited, this, [this] { m_options->choose(cbTripRange); });
    connect(printBtn, &QPushButton::clicked, this, [this] { printBtnClick(); });
}

TtripSheetSetup::~TtripSheetSetup() = default;

void TtripSheetSetup::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Qt sends a show event each time the dialog is shown; the flag keeps a later show from
    // overwriting the user's choices.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TtripSheetSetup::FormShow() {
    m_shown = true;
    if (tripCount() == 0) {
        TripSelect->clearNodes();
        m_frame->showNoTrips({AllBtn, NoneBtn, InvertBtn});
        return;
    }
    const DateRange quarter = defaultQuarter();
    rangeStartDate->setDate(toQDate(quarter.start));
    rangeEndDate->setDate(toQDate(quarter.end));
    const TripKeyBounds bounds = tripKeyBounds();
    rangeStartTrip->setText(QString::number(bounds.lowest));
    rangeEndTrip->setText(QString::number(bounds.highest));
    TripSelect->fillBy([](ui::CheckTree& tree) { fillTripTree(tree); });
    m_frame->followTree(*TripSelect, {AllBtn, NoneBtn, InvertBtn});
    // Needed even though setting the dates can pick this option: dateChanged is emitted only when
    // a date differs from the current one, and the date range is to be the opening choice in
    // either case.
    m_options->choose(cbDateRange);
}

// Uses a table object that lives for this call only, so the trip is read on its own, without a
// batch, and its recap is gone afterwards. The check for a trip already loaded still works,
// because append looks in the work table itself.
void TtripSheetSetup::BuildWorkTable(std::int32_t tripKey) {
    TripSheetWorkTable(dm().repTempTable).append(tripKey, m_counts);
}

// Fills the list from the first checked option, asking trip range, date range and selection in
// that order. True guarantees at least one key; with no option checked the list stays empty and
// the error at the end is shown.
bool TtripSheetSetup::chosenTrips(std::vector<std::int32_t>& trips) {
    trips.clear();
    if (cbTripRange->isChecked()) {
        bool lowOk = false, highOk = false;
        const int low = rangeStartTrip->text().trimmed().toInt(&lowOk);
        const int high = rangeEndTrip->text().trimmed().toInt(&highOk);
        ReportProblems problems;
        // toInt fails for empty text, for letters and for numbers beyond int. Both ends are tested
        // before anything is shown, so two bad entries appear together.
        if (!lowOk)
            problems.add(QStringLiteral("The beginning trip \"") + rangeStartTrip->text() +
                             QStringLiteral("\" is not a whole number."),
                         QStringLiteral("Solution: Type the number of the first trip of the range."));
        if (!highOk)
            problems.add(QStringLiteral("The ending trip \"") + rangeEndTrip->text() +
                             QStringLiteral("\" is not a whole number."),
                         QStringLiteral("Solution: Type the number of the last trip of the range."));
        if (problems.showIfAny())
            return false;
        trips = tripKeysBetween(low, high);
    } else if (cbDateRange->isChecked()) {
        trips = tripKeysStartingBetween(fromQDate(rangeStartDate->date()), fromQDate(rangeEndDate->date()));
    } else if (cbPrintSelect->isChecked()) {
        // From the last node of the tree to the first: lowest trip key first.
        const QVariantList keys = m_selection->checkedKeys();
        // The limit holds for ticked trips alone, not for the two ranges: 100 keys pass, 101 are
        // refused.
        if (keys.size() > MaxSelectedTrips) {
            ui::showError(tooManyTripsText(MaxSelectedTrips));
            return false;
        }
        for (auto it = keys.crbegin(); it != keys.crend(); ++it)
            trips.push_back(it->toInt());
    }
    if (trips.empty()) {
        ui::showError(NoTripsInRangeText);
        return false;
    }
    return true;
}

void TtripSheetSetup::printBtnClick() {
    m_frame->print([this](ReportRun& run) { runPrint(run); });
}

void TtripSheetSetup::runPrint(ReportRun& run) {
    // Cleared before any early return, so a refused run leaves zero counts rather than those of
    // the run before.
    m_counts = TripSheetLineCounts{};
    run.busy();
    std::vector<std::int32_t> trips;
    if (!chosenTrips(trips))
        return;
    if (!openWorkTable(run))
        return;

    // Trips are loaded up to the first that has lines; the report loads the
    // others as its pages reach them, so its first page does not wait for the
    // last trip.
    run.beginItems(static_cast<int>(trips.size()));
    db::Table& work = dm().repTempTable;
    TripSheetWorkTable lines(work);
    // Passed by value, so the work table gets its own copy and trips stays usable for the loop and
    // the callback.
    lines.setComingTrips(trips);
    std::size_t loaded = 0;
    // With trips 5, 6 and 7 where 5 has no lines, the loop appends 5 and 6, then stops with loaded
    // at 2; trip 7 is left to the callback.
    while (loaded < trips.size() && work.isEmpty()) {
        run.step();
        lines.append(trips[loaded++], m_counts);
    }

    ui::processEvents();
    run.idle();
    work.first();
    if (work.isEmpty()) {
        ui::showError(NoDetailRecordsText);
        return;
    }
    // The recap moves the trip table and narrows the trip datasets; both are put back.
    run.keepPosition(dm().TripTable);
    run.atEnd([] {
        dm().ClearTripFilters();
        for (db::Query* q : {&dm().tripDriverQuery, &dm().tripTrailerQuery}) {
            q->close();
            q->unprepare();
        }
    });
    // Declared after lines, trips and loaded, so it is destroyed before them; its callback and
    // recap source refer to those locals.
    TqrTripSheet form(this);
    form.setRecapSource(lines);
    form.setPendingTrips(
        [this, &lines, &trips, &loaded] {
            // Continues at the index where the loop stopped. True means a trip was taken, not that
            // it added rows; false means none is left.
            if (loaded >= trips.size())
                return false;
            lines.append(trips[loaded++], m_counts);
            return true;
        },
        static_cast<int>(trips.size()), static_cast<int>(loaded));
    run.preview(form, this);
}

// Works like runPrint for a single key, with counters of its own, so no dialog state is touched.
// shown is set after preview returns, so each early return yields false.
bool printTripSheet(std::int32_t tripKey, QWidget* owner) {
    bool shown = false;
    runReport(nullptr, [&](ReportRun& run) {
        run.busy();
        if (!openWorkTable(run))
            return;
        TripSheetLineCounts counts;
        TripSheetWorkTable(dm().repTempTable).append(tripKey, counts);
        run.idle();
        db::Table& work = dm().repTempTable;
        work.first();
        if (work.isEmpty()) {
            ui::showError(NoDetailRecordsText);
            return;
        }
        // No pending trips or recap source are set: the one trip is already loaded, and the object
        // that appended it is gone by now.
        TqrTripSheet form(owner);
        run.preview(form, owner);
        shown = true;
    });
    return shown;
}

}  // namespace ledgrix::reports::trips
