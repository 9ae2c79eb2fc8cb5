/*
 * Gathers the options of the fuel purchase verification and runs the report they describe. The
 * constructor builds the controls, wires them so that report type and sort order stay compatible,
 * and then has FormCreate load the dates, tractors and states. Print takes one snapshot of the
 * controls, stops if the checks find a problem, and otherwise hands that snapshot to runPrint. A
 * detail run opens the shared adhoc query for its report form. A totals run creates the work
 * table, opens it and fills it through the same query before its form is shown.
 */
#include "reports/management/fuel_purch_verification_form.h"

#include "platform/ui/qt_dates.h"

#include "data/data_module.h"
#include "data/db_tools.h"
#include "platform/ui/check_tree.h"
#include "platform/ui/message_service.h"
#include "reports/management/iur_form.h"
#include "reports/management/management_work_table.h"
#include "reports/management/qr_fuel_purch_ver_totals.h"
#include "reports/management/qr_fuel_purch_verification.h"
#include "reports/management/radio_group.h"
#include "reports/date_range_box.h"
#include "reports/report_options_frame.h"
#include "reports/report_selection_page.h"
#include "reports/report_run.h"
#include "reports/trip_tree.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace ledgrix::reports::management {

namespace {

data::TzynDataModule& dm() { return data::zynDataModule(); }

}  // namespace

// The frame comes first because the print button, close button and status bar are taken from it.
// FormCreate comes last because it fills controls that must exist by then.
TfuelPurchVerificationForm::TfuelPurchVerificationForm(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("fuelPurchVerificationForm"));
    setWindowTitle(QStringLiteral("Fuel Purchase Verification Report Options"));
    m_frame = new ReportOptionsFrame(*this);
    m_frame->setNameKey(ReportOptionsFrame::NameKey::WithOrWithoutCtrl);
    printBtn = m_frame->printBtn();
    CloseBtn = m_frame->closeBtn();
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    fpvStatusBar = m_frame->statusBar();
    fpvStatusBar->setObjectName(QStringLiteral("fpvStatusBar"));

    // The captions must stay in the order of the FuelType enum: options() casts the chosen index
    // straight to it, so the preset index 2 means Both.
    rgFuelType = new RadioGroup(QStringLiteral("Show &Fuel Type"),
                                {QStringLiteral("Tractor"), QStringLiteral("Reefer"), QStringLiteral("Both")}, this);
    rgFuelType->setObjectName(QStringLiteral("rgFuelType"));
    rgFuelType->setItemIndex(2);
    DateRangeBox dateGroup =
        dateRangeBox(this, QStringLiteral("Date &Range"), QStringLiteral("reportStartDate"), QStringLiteral("reportEndDate"));
    reportStartDate = dateGroup.start;
    reportEndDate = dateGroup.end;
    cbCheckDates =
        dateGroup.addLimit(QStringLiteral("Restrict report to specified date range"), QStringLiteral("cbCheckDates"), true);
    // These captions follow the FuelSort enum for the same reason. The first two need single
    // purchase lines; typeClicked and sortClicked rely on them having the indexes 0 and 1.
    rgSortOption = new RadioGroup(QStringLiteral("&Sort Options"),
                                  {QStringLiteral("State/Date/Tractor"), QStringLiteral("State/Truck Stop/Date/Tractor"),
                                   QStringLiteral("State/Tractor [ /Date if detail ]"),
                                   QStringLiteral("Tractor/State [ /Date if detail ]")},
                                  this);
    rgSortOption->setObjectName(QStringLiteral("rgSortOption"));
    rgReportType = new RadioGroup(QStringLiteral("Report &Type"), {QStringLiteral("Detail"), QStringLiteral("Totals Only")},
                                  this);
    rgReportType->setObjectName(QStringLiteral("rgReportType"));

    // The page order matters: shownTree() and options() take index 1 as Tractors and anything else
    // as States.
    const TreeTabs pages = treeTabs(this, QStringLiteral("SelectPage"),
                                    {{QStringLiteral("States"), QStringLiteral("stateSelect")},
                                     {QStringLiteral("Tractors"), QStringLiteral("TruckSelect")}});
    SelectPage = pages.tabs;
    stateSelect = pages.trees[0];
    TruckSelect = pages.trees[1];
    pages.buttons.into(SelectAllBtn, SelectNoneBtn, tripInvertSelectBtn);
    auto* optionGroup = new QGroupBox(QStringLiteral("Report &Options"), this);
    auto* optionLayout = new QVBoxLayout(optionGroup);
    cbPrintSelect = new QCheckBox(QStringLiteral("Print selected states / tractors only"), optionGroup);
    cbPrintSelect->setObjectName(QStringLiteral("cbPrintSelect"));
    cbNewPage = new QCheckBox(QStringLiteral("Separate page for each state / tractor"), optionGroup);
    cbNewPage->setObjectName(QStringLiteral("cbNewPage"));
    optionLayout->addWidget(cbPrintSelect);
    optionLayout->addWidget(cbNewPage);

    auto* left = new QVBoxLayout;
    left->addWidget(rgFuelType);
    left->addWidget(dateGroup.group);
    left->addWidget(rgSortOption);
    left->addWidget(rgReportType);
    left->addStretch(1);
    pages.column->addWidget(optionGroup);
    m_frame->layOut(optionColumns(left, pages.column, WideColumn::Right), 640, 480);

    connect(rgFuelType->buttons(), &QButtonGroup::idClicked, this, [this] { typeClicked(); });
    connect(rgReportType->buttons(), &QButtonGroup::idClicked, this, [this] { typeClicked(); });
    connect(rgSortOption->buttons(), &QButtonGroup::idClicked, this, [this] { sortClicked(); });
    // Clearing the box lifts the date limit, so it needs a confirmation; any answer but Yes checks
    // it again. The handler listens to clicked, which setChecked does not emit, so restoring the
    // check mark asks no second question.
    connect(cbCheckDates, &QCheckBox::clicked, this, [this](bool checked) {
        if (!checked && ui::confirm(FuelAllDatesConfirmText) != ui::Answer::Yes)
            cbCheckDates->setChecked(true);
    });
    // The tree is passed as a function rather than a reference, because the page shown can change
    // after the wiring is done.
    connectAllNone(pages.buttons, this, [this]() -> ui::CheckTree& { return shownTree(); },
                   [this](bool on) { cbPrintSelect->setChecked(on); });
    connect(tripInvertSelectBtn, &QPushButton::clicked, this, [this] {
        ui::CheckTree& tree = shownTree();
        // While the flag is set, the handler of single node changes below returns at once. The
        // print option is then decided once, from the finished tree, instead of flickering with
        // each node.
        m_inverting = true;
        tree.invert();
        m_inverting = false;
        cbPrintSelect->setChecked(!tree.allChecked());
    });
    for (ui::CheckTree* tree : {stateSelect, TruckSelect})
        connect(tree, &ui::CheckTree::nodeStateChanged, this, [this, tree](QTreeWidgetItem*, Qt::CheckState state) {
            if (m_inverting)
                return;
            // Narrowing the report makes sense only while something is left out. Unchecking one
            // state switches the option on; checking the last missing one makes allChecked() true
            // and switches it off again.
            cbPrintSelect->setChecked(state != Qt::Checked || !tree->allChecked());
        });
    connect(printBtn, &QPushButton::clicked, this, [this] { printBtnClick(); });

    FormCreate();
    reportStartDate->setFocus();
}

TfuelPurchVerificationForm::~TfuelPurchVerificationForm() = default;

ui::CheckTree& TfuelPurchVerificationForm::shownTree() const {
    return SelectPage->currentIndex() == 1 ? *TruckSelect : *stateSelect;
}

// Totals are kept per state and tractor pair, so a sort by date or truck stop (index 0 or 1)
// cannot apply to them. The report type just clicked wins and the sort moves to index 2,
// State/Tractor.
void TfuelPurchVerificationForm::typeClicked() {
    if (rgReportType->itemIndex() == 1 && rgSortOption->itemIndex() < 2) {
        ui::showInformation(FuelTotalsNeedLastSortsText);
        rgSortOption->setItemIndex(2);
    }
}

// The counterpart of typeClicked: here the sort just clicked wins, and the report type falls back
// to Detail.
void TfuelPurchVerificationForm::sortClicked() {
    if (rgReportType->itemIndex() == 1 && rgSortOption->itemIndex() < 2) {
        ui::showInformation(FuelSortNeedsDetailText);
        rgReportType->setItemIndex(0);
    }
}

// Without trips the trees stay empty and the method leaves before any dates are set, after telling
// the frame which selection buttons are concerned.
void TfuelPurchVerificationForm::FormCreate() {
    stateSelect->clearNodes();
    TruckSelect->clearNodes();
    if (tripCount() == 0) {
        m_frame->showNoTrips({SelectAllBtn, SelectNoneBtn, tripInvertSelectBtn});
        return;
    }
    const DateRange quarter = defaultQuarter();
    reportStartDate->setDate(toQDate(quarter.start));
    reportEndDate->setDate(toQDate(quarter.end));
    // Each tractor node carries its key as data, which options() reads back through checkedData().
    // State nodes need only their text, since the state id is itself the value searched for.
    TruckSelect->fillBy([](ui::CheckTree& tree) {
        for (const auto& [key, id] : tractorsByIdIgnoringCase())
            tree.addNode(id, static_cast<int>(key));
    });
    stateSelect->fillBy([](ui::CheckTree& tree) {
        for (const QString& state : fuelVerificationStates())
            tree.addNode(state);
    });
}

// Both trees are read whichever page is shown; o.page later decides which list restricts the
// query. The max with 0 turns a negative index, meaning no button is chosen, into the first entry
// rather than an invalid enum value.
FuelVerificationOptions TfuelPurchVerificationForm::options() const {
    FuelVerificationOptions o;
    o.fuelType = static_cast<FuelType>(std::max(rgFuelType->itemIndex(), 0));
    o.checkDates = cbCheckDates->isChecked();
    o.start = fromQDate(reportStartDate->date());
    o.end = fromQDate(reportEndDate->date());
    o.sort = static_cast<FuelSort>(std::max(rgSortOption->itemIndex(), 0));
    o.reportType = rgReportType->itemIndex() == 1 ? FuelReportType::TotalsOnly : FuelReportType::Detail;
    o.page = SelectPage->currentIndex() == 1 ? FuelSelectPage::Tractors : FuelSelectPage::States;
    o.printSelect = cbPrintSelect->isChecked();
    for (QTreeWidgetItem* node : stateSelect->nodes())
        if (node->checkState(0) == Qt::Checked)
            o.states << node->text(0);
    for (const QVariant& key : TruckSelect->checkedData())
        o.truckKeys.push_back(key.toInt());
    o.newPage = cbNewPage->isChecked();
    return o;
}

void TfuelPurchVerificationForm::printBtnClick() {
    if (!m_frame->printAvailable())
        return;
    // The checks and the run share this one snapshot, so what was checked is what gets printed.
    // The lambda below holds it by reference and must therefore finish before this method returns.
    const FuelVerificationOptions o = options();
    if (checkFuelVerification(o).showIfAny())
        return;
    m_frame->print([this, &o](ReportRun& run) { runPrint(run, o); });
}

// Detail needs its query open before the report form is built; the early return keeps the work
// table out of that path. The busy state ends before each preview, when the data is ready.
void TfuelPurchVerificationForm::runPrint(ReportRun& run, const FuelVerificationOptions& o) {
    run.busy();
    db::Query& query = run.borrow(dm().adhoc);
    if (o.reportType == FuelReportType::Detail) {
        setFuelDetailQuery(query, o);
        query.prepare();
        query.open();
        run.idle();
        TqrFuelPurchVerification form(o, this);
        run.preview(form, this);
        return;
    }
    const QString directory = companyWorkDirectory();
    if (!createFuelWorkTable(directory)) {
        ui::showError(UnableToCreateWorkTableText + directory);
        return;
    }
    db::Table& work = dm().repTempTable;
    // The close is registered before the table is opened, so it is already in place if the fill or
    // the preview ends early. Filling needs the open table and leaves it on the index of the
    // chosen sort.
    run.atEnd([&work] { data::DBTools().CloseTable(work); });
    work.open();
    fillFuelTotalsWorkTable(query, o);
    run.idle();
    TqrFuelPurchVerTotals form(o, this);
    run.preview(form, this);
}

}  // namespace ledgrix::reports::management
