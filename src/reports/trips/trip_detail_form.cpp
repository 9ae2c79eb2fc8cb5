/*
 * Lets the user choose trips or tractors, ranges, order and grouping, and turns the choice into
 * the trip detail report. The constructor builds and connects the controls and ends with
 * FormCreate, which fills both trees and keeps the lowest and highest trip key for later checks.
 * Small handlers keep the check boxes in step with the trees and edits, since the boxes decide
 * which conditions apply. On print, runPrint checks the choice, makes and fills the work table,
 * narrows the trip table to the trips found and previews the report, stopping at the first step
 * that fails.
 */
#include "reports/trips/trip_detail_form.h"

#include "platform/ui/control_helpers.h"
#include "platform/ui/date_texts.h"
#include "platform/ui/qt_dates.h"

#include "data/data_module.h"
#include "data/db_tools.h"
#include "platform/ui/check_tree.h"
#include "platform/ui/message_service.h"
#include "reports/date_range_box.h"
#include "reports/report_options_frame.h"
#include "reports/report_selection_page.h"
#include "reports/report_text.h"
#include "reports/sort_group.h"
#include "reports/trip_tractor_pages.h"
#include "reports/trip_tree.h"
#include "reports/trips/qr_trip_detail_form.h"
#include "reports/trips/trip_detail_work_table.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace ledgrix::reports::trips {

namespace {

data::TzynDataModule& dm() { return data::zynDataModule(); }

// The id given here is what checkedId() returns later: runPrint takes 0 as detail by truck and
// anything else as detail by trip. The parent owns the button.
QRadioButton* radio(QWidget* parent, QButtonGroup* group, int id, const QString& caption) {
    auto* button = new QRadioButton(caption, parent);
    group->addButton(button, id);
    return button;
}

// Collects the key stored with each ticked node. toInt gives 0 for data that is no number, so the
// nodes must carry their trip or tractor key as data.
std::vector<std::int32_t> keysOf(const ui::CheckTree& tree) {
    std::vector<std::int32_t> keys;
    for (const QVariant& key : tree.checkedData())
        keys.push_back(key.toInt());
    return keys;
}

const QString NotGeneratedText = QStringLiteral("The previous error prevented the report from being generated");

}  // namespace

TTripDetailForm::TTripDetailForm(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("TripDetailForm"));
    setWindowTitle(QStringLiteral("Trip Detail Options"));
    m_frame = new ReportOptionsFrame(*this);
    printBtn = m_frame->printBtn();
    CloseBtn = m_frame->closeBtn();
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    tripDetailStatusBar = m_frame->statusBar();
    tripDetailStatusBar->setObjectName(QStringLiteral("tripDetailStatusBar"));

    // Trips or tractors, by the page shown.
    m_pages = tripTractorPages(this, {QStringLiteral("WhichDetailPage"), QStringLiteral("TripPage"),
                                      QStringLiteral("TripCheckTree"), QStringLiteral("TruckPage"),
                                      QStringLiteral("TruckCheckTree"), QString(), QString()});
    WhichDetailPage = m_pages.tabs;
    TripPage = m_pages.trips.page;
    TripCheckTree = m_pages.trips.tree;
    TruckPage = m_pages.tractors.page;
    TruckCheckTree = m_pages.tractors.tree;
    m_pages.addButtons(selectionButtons(this, QStringLiteral("SelectAllBtn"), QStringLiteral("SelectNoneBtn"),
                                        QStringLiteral("tripInvertSelectBtn")));
    m_pages.buttons.into(SelectAllBtn, SelectNoneBtn, tripInvertSelectBtn);
    cbPrintSelect = new QCheckBox(QStringLiteral("Include only selected Tractors / Trips"), this);
    cbPrintSelect->setObjectName(QStringLiteral("cbPrintSelect"));
    cbIncludeOdometer = new QCheckBox(QStringLiteral("Include Odometer readings"), this);
    cbIncludeOdometer->setObjectName(QStringLiteral("cbIncludeOdometer"));
    cbIncludeOdometer->setChecked(true);

    rgSortOption = new QButtonGroup(this);
    QRadioButton* sortItems[3] = {};
    QGroupBox* sortOptions =
        sortGroup(this, QStringLiteral("&Sort Options"), QString(), tripSortCaptions(), sortItems, 1, rgSortOption);

    auto* rangeGroup = new QGroupBox(this);
    auto* rangeGrid = new QGridLayout(rangeGroup);
    cbDateRange = new QCheckBox(QStringLiteral("&Include only trips within date range"), rangeGroup);
    cbDateRange->setObjectName(QStringLiteral("cbDateRange"));
    cbDateRange->setChecked(true);
    rangeStartDate = reportDateEdit(rangeGroup, QStringLiteral("rangeStartDate"));
    rangeEndDate = reportDateEdit(rangeGroup, QStringLiteral("rangeEndDate"));
    cbTripRange = new QCheckBox(QStringLiteral("Include only trips &within trip range"), rangeGroup);
    cbTripRange->setObjectName(QStringLiteral("cbTripRange"));
    rangeStartTrip = new QLineEdit(rangeGroup);
    rangeStartTrip->setObjectName(QStringLiteral("rangeStartTrip"));
    rangeEndTrip = new QLineEdit(rangeGroup);
    rangeEndTrip->setObjectName(QStringLiteral("rangeEndTrip"));
    rangeGrid->addWidget(cbDateRange, 0, 0, 1, 2);
    ui::addLabelledField(rangeGrid, 1, QStringLiteral("S&tart Date:"), rangeStartDate);
    ui::addLabelledField(rangeGrid, 2, QStringLiteral("E&nd Date:"), rangeEndDate);
    rangeGrid->addWidget(cbTripRange, 3, 0, 1, 2);
    rangeGrid->addWidget(new QLabel(QStringLiteral("Beginning Trip"), rangeGroup), 4, 0);
    rangeGrid->addWidget(rangeStartTrip, 4, 1);
    rangeGrid->addWidget(new QLabel(QStringLiteral("Ending Trip"), rangeGroup), 5, 0);
    rangeGrid->addWidget(rangeEndTrip, 5, 1);

    auto* detailGroup = new QGroupBox(QStringLiteral("&How to organize the report..."), this);
    rbDetailBy = new QButtonGroup(detailGroup);
    auto* detailLayout = new QVBoxLayout(detailGroup);
    detailLayout->addWidget(radio(detailGroup, rbDetailBy, 0, QStringLiteral("Show Detail by Truck")));
    detailLayout->addWidget(radio(detailGroup, rbDetailBy, 1, QStringLiteral("Show Detail by Trip")));
    // One of the two is ticked from the start, so checkedId() has an answer even when the user
    // never touches the group.
    rbDetailBy->button(1)->setChecked(true);

    m_pages.column->addWidget(cbPrintSelect);
    auto* right = new QVBoxLayout;
    right->addWidget(rangeGroup);
    right->addWidget(sortOptions);
    right->addWidget(detailGroup);
    right->addWidget(cbIncludeOdometer);
    right->addStretch(1);
    m_frame->layOut(optionColumns(m_pages.column, right, WideColumn::Left), 640, 460);

    connect(SelectAllBtn, &QPushButton::clicked, this, [this] { SelectAllBtnClick(); });
    connect(SelectNoneBtn, &QPushButton::clicked, this, [this] { SelectNoneBtnClick(); });
    connect(tripInvertSelectBtn, &QPushButton::clicked, this, [this] { tripInvertSelectBtnClick(); });
    // The odometer column always prints.
    connect(cbIncludeOdometer, &QCheckBox::toggled, this, [this](bool on) {
        // Ticking the box again emits toggled a second time, now with true; this test lets that
        // call pass and so ends the recursion.
        if (!on)
            cbIncludeOdometer->setChecked(true);
    });
    // The selection counts as soon as one tractor is unticked: with three tractors, unticking one
    // ticks cbPrintSelect, and ticking it again clears the box because all three are checked. The
    // ranges stay as they are, unlike on the trip page.
    connect(TruckCheckTree, &ui::CheckTree::nodeStateChanged, this, [this](QTreeWidgetItem*, Qt::CheckState state) {
        cbPrintSelect->setChecked(state != Qt::Checked || !TruckCheckTree->allChecked());
    });
    connect(TripCheckTree, &ui::CheckTree::nodeStateChanged, this, [this](QTreeWidgetItem*, Qt::CheckState state) {
        // Unticking a trip leaves the ranges alone, so a range that is on then applies together
        // with the selection.
        if (state != Qt::Checked) {
            cbPrintSelect->setChecked(true);
        } else if (TripCheckTree->allChecked()) {
            // The last missing tick makes the tree complete again, and a complete tree needs no
            // selection condition.
            cbPrintSelect->setChecked(false);
        } else {
            // One trip ticked among unticked ones: the report is of the ticked trips.
            cbPrintSelect->setChecked(true);
            cbDateRange->setChecked(false);
            cbTripRange->setChecked(false);
        }
    });
    // textChanged also fires for setText in code, not just for typing, so whoever fills these
    // edits without wanting the trip range must clear cbTripRange afterwards, as FormCreate does.
    connect(rangeStartTrip, &QLineEdit::textChanged, this, [this] { cbTripRange->setChecked(true); });
    connect(rangeEndTrip, &QLineEdit::textChanged, this, [this] { cbTripRange->setChecked(true); });
    connect(printBtn, &QPushButton::clicked, this, [this] { printBtnClick(); });

    // Comes after the connections, so the handlers above already react to what FormCreate changes.
    FormCreate();
}

TTripDetailForm::~TTripDetailForm() = default;

bool TTripDetailForm::tractorsPageShown() const { return m_pages.tractorPageShown(); }

// The tree of the page in front. The three selection buttons and the print check work on this one
// alone; ticks on the other page are kept but do not count.
ui::CheckTree& TTripDetailForm::shownTree() const { return m_pages.shownTree(); }

// Fills the trees and dates, then proposes everything ticked with the trip range off. When the
// fill finds nothing it returns early, and neither the selection buttons nor printing is enabled
// here.
void TTripDetailForm::FormCreate() {
    // A trip id "A17" with trip key 12 reads "A17 [12]", so the user can see the key that the trip
    // range works with.
    const auto nodeText = [](const QString& tripId, std::int32_t tripKey) {
        return tripId + QStringLiteral(" [") + QString::number(tripKey) + QStringLiteral("]");
    };
    const bool any = m_pages.fill(*m_frame, *rangeStartDate, *rangeEndDate, nodeText);
    if (!any)
        return;
    for (QWidget* w : {static_cast<QWidget*>(SelectAllBtn), static_cast<QWidget*>(SelectNoneBtn),
                       static_cast<QWidget*>(tripInvertSelectBtn)})
        w->setEnabled(true);
    m_frame->setPrintAvailable(true);

    // The bounds are kept for printing, where a start below the lowest key is raised to it and an
    // unreadable end becomes one more than the highest.
    const TripKeyBounds bounds = tripKeyBounds();
    m_lowestTrip = bounds.lowest;
    m_highestTrip = bounds.highest;
    rangeStartTrip->setText(QString::number(m_lowestTrip));
    rangeEndTrip->setText(QString::number(m_highestTrip));

    TruckCheckTree->checkAll();
    WhichDetailPage->setCurrentWidget(TripPage);
    TripCheckTree->checkAll();
    // Must stay behind the two setText calls, whose textChanged signals tick this box.
    cbTripRange->setChecked(false);
}

void TTripDetailForm::SelectAllBtnClick() { shownTree().checkAll(); }

// Clears the shown page and switches both ranges on. Printing still needs at least one ticked node
// on that page, because checkTripDetailChoice reports a problem for a count of zero.
void TTripDetailForm::SelectNoneBtnClick() {
    shownTree().checkNone();
    cbDateRange->setChecked(true);
    cbTripRange->setChecked(true);
}

void TTripDetailForm::tripInvertSelectBtnClick() { shownTree().invert(); }

// The frame supplies the ReportRun that runPrint uses for its filter, index, table and end-of-run
// work.
void TTripDetailForm::printBtnClick() {
    m_frame->print([this](ReportRun& run) { runPrint(run); });
}

// Reads the controls into a TripDetailChoice, has it checked, fills the work table and then sets
// up the trip table for the walk. The returns before the preview leave the dialog with its
// messages shown and no report.
void TTripDetailForm::runPrint(ReportRun& run) {
    run.busy();
    // With all three boxes off no condition would limit the report, so the selection is switched
    // on. This happens before the choice is copied, so the limit on the number of ticked trips
    // applies to it as well.
    if (!cbPrintSelect->isChecked() && !cbTripRange->isChecked() && !cbDateRange->isChecked())
        cbPrintSelect->setChecked(true);

    TripDetailChoice choice;
    choice.byDateRange = cbDateRange->isChecked();
    choice.startDate = fromQDate(rangeStartDate->date());
    choice.endDate = fromQDate(rangeEndDate->date());
    choice.tractorsPage = tractorsPageShown();
    choice.checkedNodes = shownTree().checkedCount();
    choice.printSelected = cbPrintSelect->isChecked();
    choice.startTripText = rangeStartTrip->text();
    choice.endTripText = rangeEndTrip->text();
    choice.lowestTrip = m_lowestTrip;
    choice.highestTrip = m_highestTrip;
    const TripDetailCheck check = checkTripDetailChoice(choice);
    if (check.startTripNotNumber)
        ui::showError(TripNumberNotWholeText);
    // A raised start is also listed as a problem, so this run ends below; the corrected number
    // stands in the edit for the next print.
    if (check.startTripRaised)
        rangeStartTrip->setText(QString::number(m_lowestTrip));
    // An unreadable end trip does not stop the run by itself: after the message it continues with
    // the open upper end that the check has put in lastTrip.
    if (check.endTripNotNumber)
        ui::showError(TripNumberNotWholeText);
    if (check.problems.showIfAny())
        return;

    // The work table has to be made anew before it can be opened and filled; without it there is
    // nothing to print.
    const QString prefix = workTablePrefix();
    if (!data::DBTools().MakeRepMileTable(prefix)) {
        ui::showInformation(NotGeneratedText);
        return;
    }
    db::Table& work = dm().repTempTable;
    // Registered before the table is opened, so the returns further down need no closing of their
    // own.
    run.atEnd([&work] { data::DBTools().CloseTable(work); });
    work.open();

    TripDetailOptions options;
    options.detailBy = rbDetailBy->checkedId() == 0 ? TripDetailBy::Truck : TripDetailBy::Trip;
    options.byDateRange = choice.byDateRange;
    options.startDate = choice.startDate;
    options.endDate = choice.endDate;
    options.byTripRange = cbTripRange->isChecked();
    options.firstTrip = check.firstTrip;
    options.lastTrip = check.lastTrip;
    // The key lists stay unset without a selection, and an unset list adds no condition to the
    // queries. Only the list of the shown page is set, so trips and tractors are never chosen by
    // key together.
    if (cbPrintSelect->isChecked()) {
        if (choice.tractorsPage)
            options.truckKeys = keysOf(*TruckCheckTree);
        else
            options.tripKeys = keysOf(*TripCheckTree);
    }
    CoveredDates covered;
    std::vector<TripDetailRow> rows;
    const bool filled = fillTripDetail(work, options, rows, &covered);
    // The covered dates are known even when the work table refused a row, so the edits are updated
    // before the result is tested.
    if (!choice.byDateRange) {
        // The edits show the dates the lines found cover (31 December 2500 and
        // the earliest date when none was found).
        rangeStartDate->setDate(covered.first ? toQDate(*covered.first) : QDate(2500, 12, 31));
        rangeEndDate->setDate(covered.last ? toQDate(*covered.last) : rangeEndDate->minimumDate());
    }
    // fillTripDetail has already told the user which row was refused.
    if (!filled)
        return;
    run.idle();

    db::Table& trips = dm().TripTable;
    run.openTable(trips);
    // Only trips with work lines print: the walk skips the trip keys outside
    // the lines' span instead of visiting the whole trip table.
    db::Filter accepted;
    // Rows with trip keys 12, 40 and 25 give the filter TripKey >= 12 and TripKey <= 40. Keys
    // inside the span that have no lines still pass it. Without rows there is no span, and
    // minmax_element would return end iterators that must not be read.
    if (!rows.empty()) {
        const auto [lowest, highest] = std::minmax_element(
            rows.begin(), rows.end(), [](const TripDetailRow& a, const TripDetailRow& b) { return a.tripKey < b.tripKey; });
        accepted = db::Filter::compare(QStringLiteral("TripKey"), db::Filter::Op::Ge, db::Value(lowest->tripKey)) &&
                   db::Filter::compare(QStringLiteral("TripKey"), db::Filter::Op::Le, db::Value(highest->tripKey));
    }
    if (options.tripKeys) {
        // Builds one alternative per ticked trip: keys 3 and 7 give TripKey = 3 or TripKey = 7.
        // front() needs at least one key, which the check for an empty selection provides.
        db::Filter chosen = db::Filter::equals(QStringLiteral("TripKey"), db::Value(options.tripKeys->front()));
        for (std::size_t i = 1; i < options.tripKeys->size(); ++i)
            chosen = chosen || db::Filter::equals(QStringLiteral("TripKey"), db::Value((*options.tripKeys)[i]));
        // Both filters must hold when there is a span; with no rows the chosen trips stand alone.
        accepted = accepted.isEmpty() ? chosen : (accepted && chosen);
    }
    if (!accepted.isEmpty())
        run.setFilter(trips, accepted);
    const int sort = rgSortOption->checkedId();
    run.setIndex(trips, sort == 2 ? QStringLiteral("TripKeyStartDateidx") : QStringLiteral("TruckNoStartEndDateIdx"));
    work.first();

    TripDetailHeading heading;
    heading.detailLine = options.detailBy == TripDetailBy::Trip ? QStringLiteral("Detail By Trip")
                                                                : QStringLiteral("Detail By Tractor");
    // The heading names one condition only, the date range before the trip range, even when both
    // limit the rows.
    if (choice.byDateRange)
        heading.rangeLine = QStringLiteral("For Trips between ") + ui::longDate(choice.startDate) + QStringLiteral(" to ") +
                            ui::longDate(choice.endDate);
    else if (options.byTripRange)
        heading.rangeLine = QStringLiteral("For Trips between Trip ") + rangeStartTrip->text() +
                            QStringLiteral(" and trip ") + rangeEndTrip->text();
    else
        heading.rangeLine = QStringLiteral("For Selected Trips");
    heading.sortLine = sort == 0   ? QStringLiteral("Sorted by Tractor ID / Date")
                       : sort == 1 ? QStringLiteral("Sorted by Tractor ID / Trip ID")
                                   : QStringLiteral("Sorted by Trip ID");
    heading.byDateRange = choice.byDateRange;
    heading.startDate = choice.startDate;
    heading.endDate = choice.endDate;

    // The start-up form is used when it exists; otherwise the local one serves, and it lasts until
    // runPrint returns.
    TqrTripDetailForm local;
    TqrTripDetailForm& form = qrTripDetailForm ? *qrTripDetailForm : local;
    form.setHeading(heading);
    run.preview(form, this);
}

}  // namespace ledgrix::reports::trips
