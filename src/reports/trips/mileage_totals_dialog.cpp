/*
 * Runs the options dialog for mileage totals by tractor or by trailer; m_unit decides texts,
 * tables and forms. FormCreate opens the tables and fills two check trees, whose node data later
 * become the selection keys. Tree changes keep cbPrintSelected in step, and options() reads that
 * box together with the trees. Print takes a snapshot of the options, checks it, fills the work
 * table from it and previews a form over the result. FormCreate has to run before the dialog is of
 * use, since the constructor only builds controls.
 */
#include "reports/trips/mileage_totals_dialog.h"

#include "platform/ui/qt_dates.h"

#include "data/data_module.h"
#include "data/db_tools.h"
#include "platform/ui/check_tree.h"
#include "platform/ui/message_service.h"
#include "reports/date_range_box.h"
#include "reports/report_options_frame.h"
#include "reports/report_selection_page.h"
#include "reports/report_run.h"
#include "reports/trip_tree.h"
#include "reports/trips/qr_trip_detail_by_trailer.h"
#include "reports/trips/qr_trip_detail_by_truck.h"
#include "reports/trips/qr_trip_group_detail_by_truck.h"
#include "reports/trips/qr_trip_group_dtl_by_trailer.h"

#include <QButtonGroup>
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
#include <QStatusBar>
#include <QVBoxLayout>

namespace ledgrix::reports::trips {

namespace {

data::TzynDataModule& dm() { return data::zynDataModule(); }

const QString NoTripsForTrailersText = QStringLiteral(
    "No trips have been entered. Go to Actions->Enter Trips to enter trip information. \r\nDriver, and trailer "
    "information must be entered before entering trip information.");
const QString NoStateText = QStringLiteral("You must select at least one state to be able to print the report");
const QString TrailerNoteText =
    QStringLiteral("Note: This report will overstate the mileage on trips where multiple trailers are assigned");

// The trip table is left out on purpose: FormCreate opens it first, to see whether there are
// trips, and the destructor closes it separately. Both walk this same list, so a table added here
// is opened and closed alike.
std::vector<db::Table*> tablesOf(MileageUnit unit) {
    data::TzynDataModule& m = dm();
    if (unit == MileageUnit::Tractor)
        return {&m.TruckTable, &m.tripMileageTable, &m.TripFuelTable};
    return {&m.TrailerTable, &m.TripTrailerTable, &m.tripMileageTable, &m.TripFuelTable};
}

}  // namespace

// Builds and connects the controls but leaves the trees empty and the tables closed; FormCreate
// does the rest. The unit changes only captions and the object name of the unit tree, so the other
// methods work on unitTree without asking which unit it shows.
MileageTotalsDialog::MileageTotalsDialog(MileageUnit unit, QWidget* owner) : QDialog(owner), m_unit(unit) {
    const bool tractors = unit == MileageUnit::Tractor;
    m_frame = new ReportOptionsFrame(*this, ReportOptionsFrame::LongRun::Yes);
    printBtn = m_frame->printBtn();
    closeBtn = m_frame->closeBtn();
    prog = m_frame->progressBar();
    StatusBar1 = m_frame->statusBar();

    auto* dateGroup = new QGroupBox(QStringLiteral("&Date Range"), this);
    auto* dateRow = new QHBoxLayout(dateGroup);
    rbDateRange = new QRadioButton(QStringLiteral("From Date"), dateGroup);
    rbDateRange->setObjectName(QStringLiteral("rbDateRange"));
    rangeStartDate = reportDateEdit(dateGroup, QStringLiteral("rangeStartDate"));
    rangeEndDate = reportDateEdit(dateGroup, QStringLiteral("rangeEndDate"));
    dateRow->addWidget(rbDateRange);
    dateRow->addWidget(rangeStartDate);
    dateRow->addWidget(new QLabel(QStringLiteral("to"), dateGroup));
    dateRow->addWidget(rangeEndDate);

    auto* tripGroup = new QGroupBox(QStringLiteral("&Trip ID Range"), this);
    auto* tripRow = new QHBoxLayout(tripGroup);
    rbTripRange = new QRadioButton(QStringLiteral("From Trip ID"), tripGroup);
    rbTripRange->setObjectName(QStringLiteral("rbTripRange"));
    tripIDStartEdit = new QLineEdit(tripGroup);
    tripIDStartEdit->setObjectName(QStringLiteral("tripIDStartEdit"));
    tripIdEndEdit = new QLineEdit(tripGroup);
    tripIdEndEdit->setObjectName(QStringLiteral("tripIdEndEdit"));
    tripRow->addWidget(rbTripRange);
    tripRow->addWidget(tripIDStartEdit);
    tripRow->addWidget(new QLabel(QStringLiteral("to"), tripGroup));
    tripRow->addWidget(tripIdEndEdit);
    // The two radio buttons sit in different groups and still exclude each other.
    auto* rangeChoice = new QButtonGroup(this);
    rangeChoice->addButton(rbDateRange);
    rangeChoice->addButton(rbTripRange);
    rbDateRange->setChecked(true);

    auto* sortGroup = new QGroupBox(QStringLiteral("&Sort Options"), this);
    auto* sortLayout = new QVBoxLayout(sortGroup);
    rgDetailsBy = new QButtonGroup(sortGroup);
    const QString unitWord = tractors ? QStringLiteral("Tractor") : QStringLiteral("Trailer");
    auto* unitFirst = new QRadioButton(unitWord + QStringLiteral(", state"), sortGroup);
    auto* stateFirst = new QRadioButton(QStringLiteral("State, ") + unitWord.toLower(), sortGroup);
    // The ids carry meaning: runPrint takes id 1 as state first and anything else as unit first.
    rgDetailsBy->addButton(unitFirst, 0);
    rgDetailsBy->addButton(stateFirst, 1);
    unitFirst->setChecked(true);
    sortLayout->addWidget(unitFirst);
    sortLayout->addWidget(stateFirst);
    cbNewPage = new QCheckBox(QStringLiteral("Separate page for each state or ") + unitWord.toLower(), this);
    cbNewPage->setObjectName(QStringLiteral("cbNewPage"));
    cbPrintSelected = new QCheckBox(QStringLiteral("Print only selected ") + unitWord.toLower() +
                                        QStringLiteral("s / states"),
                                    this);
    cbPrintSelected->setObjectName(QStringLiteral("cbPrintSelected"));

    const SelectionGroup unitGroup = selectionGroup(
        this, tractors ? QStringLiteral("Which Tracto&r(s)") : QStringLiteral("Which Trai&ler(s)"),
        tractors ? QStringLiteral("TruckCheckTree") : QStringLiteral("TrailerCheckTree"), QStringLiteral("SelectAllBtn"),
        QStringLiteral("SelectNoneBtn"), QStringLiteral("SelectInvertBtn"));
    unitTree = unitGroup.tree;
    // Copies the group's three buttons into the dialog's members; the connections below need them
    // set.
    unitGroup.buttons.into(SelectAllBtn, SelectNoneBtn, SelectInvertBtn);

    const SelectionGroup stateGroup =
        selectionGroup(this, QStringLiteral("Which St&ate(s)"), QStringLiteral("stateCheckTree"),
                       QStringLiteral("stateSelectAllBtn"), QStringLiteral("stateSelectNoneBtn"),
                       QStringLiteral("stateSelectInvertBtn"));
    stateCheckTree = stateGroup.tree;
    stateGroup.buttons.into(stateSelectAllBtn, stateSelectNoneBtn, stateSelectInvertBtn);

    auto* left = new QVBoxLayout;
    left->addWidget(dateGroup);
    left->addWidget(tripGroup);
    left->addWidget(sortGroup);
    left->addWidget(cbNewPage);
    left->addWidget(cbPrintSelected);
    left->addWidget(m_frame->progressGroup());
    left->addStretch(1);
    auto* body = new QHBoxLayout;
    body->addLayout(left);
    body->addWidget(unitGroup.group, 1);
    body->addWidget(stateGroup.group, 1);
    m_frame->layOut(body, 760, 440);

    connect(SelectAllBtn, &QPushButton::clicked, this, [this] { selectAll(*unitTree); });
    connect(SelectNoneBtn, &QPushButton::clicked, this, [this] { selectNone(*unitTree); });
    connect(SelectInvertBtn, &QPushButton::clicked, this, [this] { invert(*unitTree); });
    connect(stateSelectAllBtn, &QPushButton::clicked, this, [this] { selectAll(*stateCheckTree); });
    connect(stateSelectNoneBtn, &QPushButton::clicked, this, [this] { selectNone(*stateCheckTree); });
    connect(stateSelectInvertBtn, &QPushButton::clicked, this, [this] { invert(*stateCheckTree); });
    // Both trees report to the same handler, because one check box speaks for the two selections
    // together.
    for (ui::CheckTree* tree : {unitTree, stateCheckTree})
        connect(tree, &ui::CheckTree::nodeStateChanged, this,
                [this](QTreeWidgetItem*, Qt::CheckState state) { nodeChanged(state); });
    connect(printBtn, &QPushButton::clicked, this, [this] { printBtnClick(); });
}

MileageTotalsDialog::~MileageTotalsDialog() {
    // The flag is set only once FormCreate has found trips. On its earlier exits the other tables
    // were never opened and the trip table was closed on the spot or failed to open, so there is
    // nothing to close here.
    if (!m_tablesOpened)
        return;
    for (db::Table* table : tablesOf(m_unit))
        data::DBTools().CloseTable(*table);
    data::DBTools().CloseTable(dm().TripTable);
}

void MileageTotalsDialog::FormCreate() {
    m_printCount = 0;
    // The trees are cleared before the checks below, so an early exit leaves them empty and not
    // with nodes of a previous fill.
    unitTree->clearNodes();
    stateCheckTree->clearNodes();
    const std::initializer_list<QWidget*> treeButtons = {SelectAllBtn,      SelectNoneBtn,      SelectInvertBtn,
                                                         stateSelectAllBtn, stateSelectNoneBtn, stateSelectInvertBtn};
    if (!data::DBTools().CreateOrOpen(dm().TripTable)) {
        m_frame->setPrintAvailable(false);
        return;
    }
    // Without trips there is nothing to choose from: the tree buttons and Print go off. The
    // tractor dialog leaves the message to the frame, while the trailer dialog shows its own text,
    // which names trailers as a prerequisite.
    if (tripCount() == 0) {
        if (m_unit == MileageUnit::Tractor) {
            m_frame->showNoTrips(treeButtons);
        } else {
            ui::showInformation(NoTripsForTrailersText);
            for (QWidget* w : treeButtons)
                w->setEnabled(false);
            m_frame->setPrintAvailable(false);
        }
        // Closed here because the destructor skips its work while m_tablesOpened is false.
        data::DBTools().CloseTable(dm().TripTable);
        return;
    }
    // From here on the destructor is responsible for closing the trip table and those of tablesOf.
    m_tablesOpened = true;
    for (QWidget* w : treeButtons)
        w->setEnabled(true);
    m_frame->setPrintAvailable(true);
    const DateRange quarter = defaultQuarter();
    rangeStartDate->setDate(toQDate(quarter.start));
    rangeEndDate->setDate(toQDate(quarter.end));
    for (db::Table* table : tablesOf(m_unit))
        data::DBTools().CreateOrOpen(*table);

    // Both ranges are filled in, whichever radio button is chosen, so switching between them
    // starts from usable values. The trip range begins as the lowest to the highest trip id.
    const auto [lowestTrip, highestTrip] = lowestAndHighestTripIds();
    tripIDStartEdit->setText(lowestTrip);
    tripIdEndEdit->setText(highestTrip);
    unitTree->fillBy([unit = m_unit](ui::CheckTree& tree) {
        // The node shows the unit's id but carries its key, and options() reads the key back with
        // toInt.
        for (const auto& [key, id] : mileageUnits(unit))
            tree.addNode(id, static_cast<int>(key));
    });
    selectAll(*unitTree);
    stateCheckTree->fillBy([](ui::CheckTree& tree) {
        for (const auto& [code, name] : mileageStates())
            tree.addNode(code.left(23) + QStringLiteral(" - ") + name, code.left(2));
    });
    // This second call matters for cbPrintSelected: it sets the box from both trees after both
    // have been filled and ticked.
    selectAll(*stateCheckTree);
}

// Unticks the box when both trees are fully ticked and ticks it otherwise. With all tractors
// ticked but one state missing, allChecked fails for the states and the box goes on.
void MileageTotalsDialog::syncPrintSelected() {
    cbPrintSelected->setChecked(!(unitTree->allChecked() && stateCheckTree->allChecked()));
}

void MileageTotalsDialog::selectAll(ui::CheckTree& tree) {
    tree.checkAll();
    syncPrintSelected();
}

void MileageTotalsDialog::selectNone(ui::CheckTree& tree) {
    tree.checkNone();
    if (&tree == stateCheckTree) {
        // With the box on, options() passes an empty list of states. With it off, stateIds would
        // stay unset, as it does when no state selection applies.
        cbPrintSelected->setChecked(true);
        ui::showWarning(NoStateText);
    } else {
        cbPrintSelected->setChecked(false);
    }
}

void MileageTotalsDialog::invert(ui::CheckTree& tree) {
    tree.invert();
    syncPrintSelected();
}

void MileageTotalsDialog::nodeChanged(Qt::CheckState state) {
    // One node that is not fully ticked is enough to make a selection, so the trees need no look.
    // A node that became ticked may have been the last one missing, and that takes a check of both
    // trees.
    if (state != Qt::Checked)
        cbPrintSelected->setChecked(true);
    else
        syncPrintSelected();
}

// Collects the controls into a plain value that no longer depends on the dialog. Both ranges are
// copied, and byDateRange says which one counts. The selections stay unset while cbPrintSelected
// is off, whatever the trees show.
MileageTotalsOptions MileageTotalsDialog::options() const {
    MileageTotalsOptions o;
    o.unit = m_unit;
    o.byDateRange = rbDateRange->isChecked();
    o.startDate = fromQDate(rangeStartDate->date());
    o.endDate = fromQDate(rangeEndDate->date());
    o.firstTripId = tripIDStartEdit->text();
    o.lastTripId = tripIdEndEdit->text();
    if (cbPrintSelected->isChecked()) {
        // Keys are listed only for a partial selection. With 3 of 5 units ticked unitKeys holds
        // three keys; with 5 of 5 it stays unset. With none ticked it is set but empty, which is a
        // different thing from unset.
        if (unitTree->checkedCount() < unitTree->nodeCount()) {
            std::vector<std::int32_t> keys;
            for (const QVariant& key : unitTree->checkedData())
                keys.push_back(key.toInt());
            o.unitKeys = keys;
        }
        // The states follow the same rule on their own, so a run may restrict the states and leave
        // the units open.
        if (stateCheckTree->checkedCount() < stateCheckTree->nodeCount()) {
            QStringList codes;
            for (const QVariant& code : stateCheckTree->checkedData())
                codes << code.toString();
            o.stateIds = codes;
        }
    }
    return o;
}

// Unit and page choice together pick one of four forms. The forms with a page per group are the
// ones with Group in their names. They share the base MileageTotalsForm, so runPrint can treat
// them alike.
std::unique_ptr<MileageTotalsForm> MileageTotalsDialog::makeForm() const {
    const bool pages = cbNewPage->isChecked();
    if (m_unit == MileageUnit::Tractor) {
        if (pages)
            return std::make_unique<TqrTripGroupDetailByTruck>();
        return std::make_unique<TqrTripDetailByTruck>();
    }
    if (pages)
        return std::make_unique<TqrTripGroupDtlByTrailer>();
    return std::make_unique<TqrTripDetailByTrailer>();
}

void MileageTotalsDialog::printBtnClick() {
    // The increment comes after the comparison, so the note appears on the first Print and not on
    // later ones until FormCreate resets the count. For tractors the left test fails first, so the
    // count does not move.
    if (m_unit == MileageUnit::Trailer && m_printCount++ == 0)
        ui::showInformation(TrailerNoteText);
    m_frame->print([this](ReportRun& run) { runPrint(run); });
}

// The order of steps matters: options are read and checked before anything is touched, the work
// table is made and filled, its index is chosen, and the form is previewed last. The early exits
// leave no work table open.
void MileageTotalsDialog::runPrint(ReportRun& run) {
    const MileageTotalsOptions o = options();
    if (mileageTotalsProblems(o).showIfAny())
        return;
    run.busy();
    db::Table& work = dm().repTempTable;
    // The work table is a shared data-module table and may still be open from before, so it is
    // closed before it is made anew.
    work.close();
    const QString prefix = workTablePrefix();
    if (!data::DBTools().MakeRepMileTable(prefix))
        return;
    // Registered before the table is opened, so that stopping while it fills still gets it closed.
    // The captured reference is to the data module's table, not to a local object, and so outlives
    // this function.
    run.atEnd([&work] { data::DBTools().CloseTable(work); });
    work.open();
    // Passing run lets the filling report its progress and be stopped.
    fillMileageTotals(work, o, &run);

    const bool stateFirst = rgDetailsBy->checkedId() == 1;
    // The index decides the order in which the form meets the rows, so it has to agree with
    // heading.stateFirst. TruckIdIdx is used for trailers too, because both units share the work
    // table.
    work.setIndexName(stateFirst ? QString() : QStringLiteral("TruckIdIdx"));
    run.idle();

    const bool tractors = m_unit == MileageUnit::Tractor;
    MileageTotalsHeading heading;
    heading.stateFirst = stateFirst;
    // The line names the order chosen above: a trailer report with id 0 checked prints "Sorted by
    // Trailer then State".
    heading.sortLine = stateFirst ? (tractors ? QStringLiteral("Sorted by State then Tractor")
                                              : QStringLiteral("Sorted by State then Trailer"))
                                  : (tractors ? QStringLiteral("Sorted by Tractor then State")
                                              : QStringLiteral("Sorted by Trailer then State"));
    // The heading is made from the same snapshot that filled the table, so the range printed is
    // the range queried.
    heading.rangeLine = o.byDateRange ? mileageDateRangeLine(o.startDate, o.endDate)
                                      : mileageTripRangeLine(o.firstTripId, o.lastTripId);
    std::unique_ptr<MileageTotalsForm> form = makeForm();
    // The heading is handed over before the preview, which is when the form needs it. The form
    // lives until this function returns.
    form->setHeading(heading);
    run.preview(*form, this);
}

}  // namespace ledgrix::reports::trips
