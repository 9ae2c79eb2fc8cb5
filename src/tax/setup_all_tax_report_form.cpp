/*
 * Offers the unposted tax calculations in a grid and previews the chosen one for the fleet, a
 * group or selected tractors. Each show event refills the dialog from the company defaults, the
 * latest calculation and the shared adhoc query behind the grid. Print checks the options, copies
 * the key fields of the query's current row, releases the query, reads all the report data in one
 * call and hands it to a report form; then the grid is filled again. What one step finds is kept
 * in public fields that later steps read, so the order of the steps within a print matters.
 */
#include "tax/setup_all_tax_report_form.h"

#include "data/data_module.h"
#include "data/db_tools.h"
#include "platform/text/number_mask.h"
#include "platform/ui/app_services.h"
#include "platform/ui/dataset_model.h"
#include "platform/ui/date_texts.h"
#include "platform/ui/message_service.h"
#include "reports/report_options_frame.h"
#include "reports/report_run.h"
#include "reports/report_text.h"
#include "tax/listed_set_check.h"
#include "tax/setup_all_tax_report_data.h"
#include "tax/tax_report_lists.h"
#include "tax/tax_sql.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QStatusBar>
#include <QVBoxLayout>

namespace ledgrix::tax {

// The header declares these texts extern. Without that declaration a const at namespace scope
// would be local to this file, and other files could not link to it.
const QString NoGroupsText = QStringLiteral("There are no groups to report");
const QString NoTractorsText = QStringLiteral("There are no tractors to report");
const QString GroupRequiredText = QStringLiteral("You must select a group if you want to report by group");
const QString TractorRequiredText =
    QStringLiteral("You must select at least one tractor if you want to report by tractor");
const QString GroupSourceText =
    QStringLiteral("Please edit the Company information (select Utility->Edit Company) to indicate from where the "
                   "group information should be taken");
const QString FullStateNameNoteText =
    QStringLiteral("Note:  Changing this options here affects only the current report.  To change this option "
                   "permanently you must change it from the Edit->Company / Preferences option.");

namespace {

data::TzynDataModule& dm() { return data::zynDataModule(); }

// Both the constructor and fillGrid pass this size to fixSize, so a refilled grid starts from the
// same base as the first layout.
constexpr int DesignedWidth = 720;
constexpr int DesignedHeight = 560;

// The name is more than a label for lookups: gpAllBtnClick works out from it which list to change
// and how.
QPushButton* listButton(QWidget* parent, const QString& caption, const QString& name, const QString& hint) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setToolTip(hint);
    b->setStatusTip(hint);
    return b;
}

}  // namespace

TsetupAllTaxReportForm::TsetupAllTaxReportForm(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("setupAllTaxReportForm"));
    setWindowTitle(QStringLiteral("All Tax Report Setup"));
    // The frame comes first because Print, Close and the status bar are taken from it.
    m_frame = new reports::ReportOptionsFrame(*this);
    printBtn = m_frame->printBtn();
    closeBtn = m_frame->closeBtn();
    setupAllStateStatusBar = m_frame->statusBar();
    setupAllStateStatusBar->setObjectName(QStringLiteral("setupAllStateStatusBar"));
    // Drops the connections from Close to this dialog made so far, so that closeBtnClick does not
    // run beside another handler. It has to stand before the connect below, which it would
    // otherwise undo as well.
    disconnect(closeBtn, nullptr, this, nullptr);
    connect(closeBtn, &QPushButton::clicked, this, [this] { closeBtnClick(); });
    connect(printBtn, &QPushButton::clicked, this, [this] { printBtnClick(); });

    // "Report for ..."
    auto* reportFor = new QGroupBox(QStringLiteral("Report for ..."), this);
    auto* forGrid = new QGridLayout(reportFor);
    // The three radio buttons share the parent reportFor, which is what makes Qt treat them as one
    // exclusive set. None is checked here.
    rbFleet = new QRadioButton(QStringLiteral("&Fleet"), reportFor);
    rbFleet->setObjectName(QStringLiteral("rbFleet"));
    rbFleet->setToolTip(QStringLiteral("Report for entire fleet"));
    rbGroup = new QRadioButton(QStringLiteral("&Group"), reportFor);
    rbGroup->setObjectName(QStringLiteral("rbGroup"));
    rbGroup->setToolTip(QStringLiteral("Report for selected group(s)"));
    rbTruck = new QRadioButton(QStringLiteral("&Tractor"), reportFor);
    rbTruck->setObjectName(QStringLiteral("rbTruck"));
    rbTruck->setToolTip(QStringLiteral("Report for selected tractor(s)"));
    groupListBox = new QListWidget(reportFor);
    groupListBox->setObjectName(QStringLiteral("groupListBox"));
    groupListBox->setToolTip(QStringLiteral("Select the group(s) to report"));
    // gpAllBtnClick asks the list for this mode at run time, so a change to multiple selection
    // here changes what All and Invert do with groups.
    groupListBox->setSelectionMode(QAbstractItemView::SingleSelection);
    truckListBox = new QListWidget(reportFor);
    truckListBox->setObjectName(QStringLiteral("truckListBox"));
    truckListBox->setToolTip(QStringLiteral("Select the tractor(s) to report"));
    truckListBox->setSelectionMode(QAbstractItemView::MultiSelection);
    gpAllBtn = listButton(reportFor, QStringLiteral("All"), QStringLiteral("gpAllBtn"), QStringLiteral("Select all groups"));
    gpNoneBtn = listButton(reportFor, QStringLiteral("None"), QStringLiteral("gpNoneBtn"),
                           QStringLiteral("Select no groups (clear selection)"));
    gpFlipBtn = listButton(reportFor, QStringLiteral("Invert"), QStringLiteral("gpFlipBtn"), QStringLiteral("Invert the selection"));
    trAllBtn = listButton(reportFor, QStringLiteral("All"), QStringLiteral("trAllBtn"), QStringLiteral("Select all tractors"));
    trNoneBtn = listButton(reportFor, QStringLiteral("None"), QStringLiteral("trNoneBtn"),
                           QStringLiteral("Select no tractors (clear selection)"));
    trFlipBtn = listButton(reportFor, QStringLiteral("Invert"), QStringLiteral("trFlipBtn"), QStringLiteral("Invert the selection"));
    forGrid->addWidget(rbFleet, 0, 0);
    forGrid->addWidget(rbGroup, 1, 0);
    forGrid->addWidget(groupListBox, 2, 0, 1, 3);
    forGrid->addWidget(gpAllBtn, 3, 0);
    forGrid->addWidget(gpNoneBtn, 3, 1);
    forGrid->addWidget(gpFlipBtn, 3, 2);
    forGrid->addWidget(rbTruck, 1, 3);
    forGrid->addWidget(truckListBox, 2, 3, 1, 3);
    forGrid->addWidget(trAllBtn, 3, 3);
    forGrid->addWidget(trNoneBtn, 3, 4);
    forGrid->addWidget(trFlipBtn, 3, 5);
    // One handler serves all six buttons. It gets the object name, so renaming a button's object
    // changes its action.
    for (QPushButton* b : {gpAllBtn, gpNoneBtn, gpFlipBtn, trAllBtn, trNoneBtn, trFlipBtn})
        connect(b, &QPushButton::clicked, this, [this, b] { gpAllBtnClick(b->objectName()); });
    connect(rbFleet, &QRadioButton::clicked, this, [this] { rbFleetClick(); });
    connect(rbGroup, &QRadioButton::clicked, this, [this] { rbGroupClick(); });
    connect(rbTruck, &QRadioButton::clicked, this, [this] { rbTruckClick(); });
    connect(groupListBox, &QListWidget::itemClicked, this, [this] { groupListBoxClick(); });
    connect(truckListBox, &QListWidget::itemClicked, this, [this] { truckListBoxClick(); });

    // "Last Calculation"
    auto* last = new QGroupBox(QStringLiteral("Last Calculation"), this);
    last->setToolTip(QStringLiteral("Shows the most recent tax calculation"));
    auto* lastGrid = new QGridLayout(last);
    // Adds one caption and value row and returns the value label, so that rows whose text changes
    // later can keep it in a member.
    const auto value = [last, lastGrid](int row, const QString& caption, const QString& name, const QString& text) {
        lastGrid->addWidget(new QLabel(caption, last), row, 0);
        auto* label = new QLabel(text, last);
        label->setObjectName(name);
        lastGrid->addWidget(label, row, 1);
        return label;
    };
    // This row and Month show fixed texts, so their labels are not kept. FormShow fills the other
    // rows except Fleet MPG, which stays blank until a report has been read.
    value(0, QStringLiteral("Calculation Period"), QStringLiteral("periodValue"), QStringLiteral("Quarter"));
    yearValue = value(1, QStringLiteral("Year"), QStringLiteral("yearValue"), QString());
    quarterValue = value(2, QStringLiteral("Quarter"), QStringLiteral("quarterValue"), QString());
    value(3, QStringLiteral("Month"), QStringLiteral("monthValue"), QStringLiteral("n/a"));
    startDateValue = value(4, QStringLiteral("Start Date"), QStringLiteral("startDateValue"), QString());
    endDateValue = value(5, QStringLiteral("End Date"), QStringLiteral("endDateValue"), QString());
    calcIdValue = value(6, QStringLiteral("Calculation ID"), QStringLiteral("calcIdValue"), QString());
    fleetMPGValue = value(7, QStringLiteral("Fleet MPG"), QStringLiteral("fleetMPGValue"), QString());

    calcIdList = new ui::DatasetGrid(this);
    calcIdList->setObjectName(QStringLiteral("calcIdList"));
    calcIdList->setToolTip(QStringLiteral("Select the tax calculation "));
    reports::showRows(*calcIdList, reports::SetListRows);

    // "Report Options"
    auto* options = new QGroupBox(QStringLiteral("Report Options"), this);
    auto* optionsLayout = new QVBoxLayout(options);
    cbFullStateName = new QCheckBox(QStringLiteral("Full State Name on Report"), options);
    cbFullStateName->setObjectName(QStringLiteral("cbFullStateName"));
    cbFullStateName->setToolTip(QStringLiteral("Show full state name on report if selected"));
    cbIFTAOrder = new QCheckBox(QStringLiteral("Print in IFTA Sort order"), options);
    cbIFTAOrder->setObjectName(QStringLiteral("cbIFTAOrder"));
    cbIFTAOrder->setToolTip(QStringLiteral("Print report in IFTA sort order"));
    cbUseTruckMPG = new QCheckBox(QStringLiteral("Use Tractor MPG"), options);
    cbUseTruckMPG->setObjectName(QStringLiteral("cbUseTruckMPG"));
    cbUseTruckMPG->setToolTip(QStringLiteral("Show report using tractor mpg rather than fleet"));
    // Tractor MPG applies to the tractor report alone, so the box stays disabled until the Tractor
    // button or the tractor list is used.
    cbUseTruckMPG->setEnabled(false);
    optionsLayout->addWidget(cbFullStateName);
    optionsLayout->addWidget(cbIFTAOrder);
    optionsLayout->addWidget(cbUseTruckMPG);
    connect(cbFullStateName, &QCheckBox::clicked, this, [this] { cbFullStateNameClick(); });
    connect(cbUseTruckMPG, &QCheckBox::clicked, this, [this] { cbUseTruckMPGClick(); });

    auto* top = new QHBoxLayout;
    top->addWidget(reportFor, 2);
    auto* right = new QVBoxLayout;
    right->addWidget(last);
    right->addWidget(options);
    top->addLayout(right, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(calcIdList, 1);
    layout->addLayout(m_frame->takeButtonRow());
    layout->addWidget(setupAllStateStatusBar);
    m_frame->fixSize(DesignedWidth, DesignedHeight);
}

TsetupAllTaxReportForm::~TsetupAllTaxReportForm() {
    try {
        // The child widgets still exist here, as the QWidget destructor deletes them after this
        // body, so the grid can still be detached from its query.
        releaseGrid();
        // FormClose: the set table goes back as the menu command found it.
        data::DBTools().CloseTable(dm().TaxIdTable);
    } catch (...) {
        // closing does not fail in practice; a destructor never throws
    }
}

// FormShow runs on each show event, not just the first, so whatever it fills has to be replaced
// and not appended to.
void TsetupAllTaxReportForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

// Detaches the grid before the query closes, so that the grid is not left reading a closed
// dataset. It can run twice for one dialog, from closeBtnClick and again from the destructor, so
// each step has to bear repetition.
void TsetupAllTaxReportForm::releaseGrid() {
    calcIdList->setDataset(nullptr);
    dm().adhoc.close();
    dm().adhoc.unprepare();
}

// Loads defaults, the latest calculation, groups, tractors and the grid, in that order. Without a
// latest calculation it stops early with Print and the list buttons disabled, and neither the
// lists nor the grid are filled.
void TsetupAllTaxReportForm::FormShow() {
    // Starts the count anew, so the tractor MPG warning appears once per showing of the dialog.
    m_mpgWarnings = 0;
    m_holdFullStateNote = true;
    QString groupFrom;
    if (const std::optional<AllTaxReportDefaults> defaults = readAllTaxReportDefaults()) {
        cbFullStateName->setChecked(defaults->fullStateName);
        groupFrom = defaults->groupCodeFrom;
    }
    m_holdFullStateNote = false;

    data::DBTools().CreateOrOpen(dm().TaxIdTable);
    std::optional<AllTaxSet> latest;
    // Two reads: the highest ID first, then its set. Either may find nothing, and both cases end
    // in the branch below.
    if (const std::optional<std::int32_t> id = latestTaxCalculationId()) latest = readAllTaxSet(*id);
    if (!latest) {
        ui::showError(NoTaxCalculationsText);
        m_frame->setPrintAvailable(false);
        for (QPushButton* b : {gpAllBtn, gpNoneBtn, gpFlipBtn, trAllBtn, trNoneBtn, trFlipBtn})
            b->setEnabled(false);
        return;
    }
    yearValue->setText(QString::number(latest->TaxYear));
    quarterValue->setText(QString::number(latest->TaxPeriodNumber));
    startDateValue->setText(ui::shortDate(latest->StartDate));
    endDateValue->setText(ui::shortDate(latest->EndDate));
    calcIdValue->setText(QString::number(latest->TaxCalculationID));
    // Only a starting value: printBtnClick replaces it with the ID of the row that is current in
    // the list.
    ChosenCalcId = latest->TaxCalculationID;

    groupListBox->clear();
    groupListBox->setEnabled(true);
    // No value and an empty list are different cases. No value means the company setting names no
    // group table, so the box is disabled after a message. An empty list leaves the box enabled
    // but blank, and rbGroupClick reports it.
    const std::optional<QStringList> groups = groupCodes(groupFrom);
    if (!groups) {
        ui::showInformation(GroupSourceText);
        groupListBox->setEnabled(false);
    } else {
        groupListBox->addItems(*groups);
    }
    truckListBox->clear();
    truckListBox->addItems(reportTruckIds());
    fillGrid();
    m_frame->setPrintAvailable(true);
}

// Serves the first fill as well as the refill after a print, so it detaches the grid before it
// reopens the query.
void TsetupAllTaxReportForm::fillGrid() {
    db::Query& list = dm().adhoc;
    calcIdList->setDataset(nullptr);
    openUnpostedTaxCalcs(list, UnpostedTaxCalcs::All);
    // The list's own column names stay for reading the chosen set back; the
    // clerk reads the titles.
    std::vector<ui::GridColumn> columns;
    // Each entry pairs a field name with its title. The fields must include ID, TaxPeriodNumber,
    // TaxYear and CalcDate in the query, because printBtnClick reads them by those names.
    for (const auto& [field, title] : unpostedTaxCalcTitles())
        columns.push_back({field, title});
    calcIdList->setDataset(&list, columns);
    // Every column whole, as wide as its title and values: the dialog grows to the grid's width.
    calcIdList->resizeColumnsToContents();
    // The minimum width has to be set before fixSize, or the dialog would be sized without regard
    // to the new columns.
    calcIdList->setMinimumWidth(calcIdList->fullWidth());
    m_frame->fixSize(DesignedWidth, DesignedHeight);
}

// Checks only the list that belongs to the checked button; a selection left in the other list does
// not matter. Fleet, or no button at all, passes, and printBtnClick then takes the fleet path.
QString TsetupAllTaxReportForm::optionsProblem() const {
    if (rbGroup->isChecked() && groupListBox->selectedItems().isEmpty())
        return GroupRequiredText;
    if (rbTruck->isChecked() && truckListBox->selectedItems().isEmpty())
        return TractorRequiredText;
    return {};
}

// Runs in a fixed order: check the options, copy the row, release the query, read and preview,
// refill the grid. The early returns come before releaseGrid, so after those messages the list is
// still open as it was.
void TsetupAllTaxReportForm::printBtnClick() {
    const QString problem = optionsProblem();
    if (!problem.isEmpty()) {
        ui::showError(problem);
        return;
    }
    // Cleared for each print, since takeGroup only ever sets it. Otherwise a fleet set printed
    // after a group set would still count as a group report.
    GroupReport = false;
    db::Query& list = dm().adhoc;
    if (!list.active() || list.isEmpty()) {
        ui::showError(TaxCalcRecordMissingText);
        return;
    }
    // These fields, and CalcDate below, have to be copied while the query is open; releaseGrid
    // closes it.
    ChosenCalcId = static_cast<std::int32_t>(list.field(QStringLiteral("ID")).asInt());
    ChosenPeriodNumber = static_cast<std::int32_t>(list.field(QStringLiteral("TaxPeriodNumber")).asInt());
    ChosenTaxYear = static_cast<std::int32_t>(list.field(QStringLiteral("TaxYear")).asInt());
    const AllTaxPrintRequest request = printRequest(list.field(QStringLiteral("CalcDate")).asDate());
    releaseGrid();
    // The callback holds request by reference, so it must have finished before this method
    // returns.
    m_frame->print([this, &request](reports::ReportRun& run) {
        run.busy();
        AllTaxPrintData read = readAllTaxPrint(request);
        // Ends the busy state before a message can open.
        run.idle();
        // A set another user posted or deleted since the list was shown prints
        // nothing; the list that follows shows the sets as they are now.
        if (const std::optional<QString> meanwhile = setChangedMeanwhileText(
                read.now, false, QString::number(ChosenCalcId), QStringLiteral("nothing was printed"))) {
            ui::showError(*meanwhile);
            return;
        }
        if (!read.set) {
            ui::showError(TaxCalcRecordMissingText);
            return;
        }
        ReportFleetMPG = read.set->FleetMPG;
        ByTractor = false;
        // Fleet and Group both go through fleetRun; only Tractor needs the tractor calculation.
        if (rbTruck->isChecked())
            byTractorRun(run, read);
        else
            fleetRun(run, read);
    });
    // Reached after a preview and after a refused print alike, because the returns above leave
    // only the callback.
    fillGrid();
}

// Collects the options into plain values, so that the read does not touch the widgets. The Chosen
// fields must be set first. With tractors 101, 102 and 103 listed and 102 selected, listedTruckIds
// gets all three and truckIds only 102.
AllTaxPrintRequest TsetupAllTaxReportForm::printRequest(ledgrix::Date calcDate) const {
    AllTaxPrintRequest request;
    request.calcId = ChosenCalcId;
    request.calcDate = calcDate;
    request.fullStateName = cbFullStateName->isChecked();
    request.iftaOrder = cbIFTAOrder->isChecked();
    request.byTractor = rbTruck->isChecked();
    request.useTruckMPG = cbUseTruckMPG->isChecked();
    for (int i = 0; i < truckListBox->count(); ++i) {
        const QListWidgetItem* item = truckListBox->item(i);
        // Every tractor of the list, selected or not, has its MPG entry.
        request.listedTruckIds << item->text();
        if (item->isSelected())
            request.truckIds << item->text();
    }
    return request;
}

// Builds the part both reports share. GroupReport and ReportGroupCode are taken from the fields,
// so takeGroup has to run before it.
AllTaxReportChoice TsetupAllTaxReportForm::baseChoice(const AllTaxSet& set) const {
    AllTaxReportChoice choice;
    choice.set = set;
    // Period and year come from the row that was chosen in the list and override those of the set
    // just read.
    choice.set.TaxPeriodNumber = ChosenPeriodNumber;
    choice.set.TaxYear = ChosenTaxYear;
    choice.GroupReport = GroupReport;
    choice.ReportGroupCode = ReportGroupCode;
    choice.fullStateName = cbFullStateName->isChecked();
    choice.iftaOrder = cbIFTAOrder->isChecked();
    return choice;
}

// A set of type G marks the report as a group report and supplies its code. For other types
// ReportGroupCode keeps its earlier value, so GroupReport decides whether the code counts. The
// caller must have checked that read.set holds a value.
void TsetupAllTaxReportForm::takeGroup(const AllTaxPrintData& read) {
    if (read.set->CalculationType == QLatin1String("G")) {
        ReportGroupCode = read.groupCode;
        GroupReport = true;
    }
}

void TsetupAllTaxReportForm::fleetRun(reports::ReportRun& run, AllTaxPrintData& read) {
    takeGroup(read);
    fleetMPGValue->setText(text::formatNumber(QStringLiteral("#0.00;;zero"), read.set->FleetMPG));
    // The lines are moved out, so read.fleetLines must not be used afterwards. The form is a local
    // object and has to outlive the preview, which therefore must be done with it on return.
    TqrAllTax form(baseChoice(*read.set), std::move(read.fleetLines), this);
    run.preview(form, this);
}

// Needs the set's tractor calculation besides the set itself. If there is none, it shows a message
// and returns before the report is built and before the Fleet MPG label changes.
void TsetupAllTaxReportForm::byTractorRun(reports::ReportRun& run, AllTaxPrintData& read) {
    ByTractor = true;
    GroupReport = false;
    // Emptied on each run and filled below only if tractor MPG is wanted, so entries of an earlier
    // print cannot reach this report.
    TractorMPGTable.entries.clear();
    takeGroup(read);
    if (!read.truckCalcId) {
        ui::showError(NoTractorCalculationText);
        return;
    }
    TruckCalcId = *read.truckCalcId;
    AllTaxByTruckChoice choice;
    choice.base = baseChoice(*read.set);
    choice.TruckCalcId = TruckCalcId;
    choice.useTruckMPG = cbUseTruckMPG->isChecked();
    // Repeats the walk of printRequest. The selection must not change between the two, or the
    // tractors named here would differ from those whose lines were read.
    for (int i = 0; i < truckListBox->count(); ++i)
        if (truckListBox->item(i)->isSelected())
            choice.truckIds << truckListBox->item(i)->text();
    if (choice.useTruckMPG)
        TractorMPGTable = read.mpg;
    choice.TractorMPGTable = TractorMPGTable;
    fleetMPGValue->setText(text::formatNumber(QStringLiteral("#0.00;;zero"), read.set->FleetMPG));
    // Both the choice and the lines are moved in, so the field TractorMPGTable, not choice, is
    // what still holds the MPG entries after this.
    TqrAlltaxByTruck form(std::move(choice), std::move(read.truckLines), this);
    run.preview(form, this);
}

// Disabling does not untick the box. Its mark is kept for a return to Tractor, and fleetRun does
// not look at it.
void TsetupAllTaxReportForm::rbFleetClick() { cbUseTruckMPG->setEnabled(false); }

// An empty list brings a message but leaves the button checked. Print then stops in
// optionsProblem, as nothing can be selected.
void TsetupAllTaxReportForm::rbGroupClick() {
    if (groupListBox->count() == 0)
        ui::showError(NoGroupsText);
    cbUseTruckMPG->setEnabled(false);
}

void TsetupAllTaxReportForm::rbTruckClick() {
    if (rbTruck->isChecked()) {
        if (truckListBox->count() > 0)
            cbUseTruckMPG->setEnabled(true);
        else
            ui::showError(NoTractorsText);
    } else {
        cbUseTruckMPG->setEnabled(true);
    }
}

// A click on a group also picks the Group button, so the clerk need not set both.
void TsetupAllTaxReportForm::groupListBoxClick() {
    if (groupListBox->count() == 0)
        return;
    // setChecked does not emit clicked, so rbGroupClick does not run and the MPG box has to be
    // disabled here.
    rbGroup->setChecked(true);
    cbUseTruckMPG->setEnabled(false);
}

// The counterpart for tractors: it checks the button in code and therefore enables the MPG box
// itself.
void TsetupAllTaxReportForm::truckListBoxClick() {
    if (truckListBox->count() == 0)
        return;
    rbTruck->setChecked(true);
    cbUseTruckMPG->setEnabled(true);
}

// Example: "trFlipBtn" has t in front and F as third letter, so it inverts the tractors;
// "gpNoneBtn" clears the groups. Letter case does not matter.
void TsetupAllTaxReportForm::gpAllBtnClick(const QString& buttonName) {
    // The third letter is read below, so a shorter name is ignored.
    if (buttonName.size() < 3)
        return;
    const bool tractors = buttonName.at(0).toLower() == QLatin1Char('t');
    const QChar action = buttonName.at(2).toUpper();
    QListWidget* list = tractors ? truckListBox : groupListBox;
    // Any of the buttons, None included, also checks the radio button of its list. After None on
    // the tractors, Print thus asks for at least one tractor.
    if (list->count() > 0) {
        if (tractors)
            truckListBoxClick();
        else
            groupListBoxClick();
    }
    // With three groups and none selected, All selects the first, moves on to the second and ends
    // with only the third selected. In the multiple-selection tractor list each item is handled by
    // itself.
    const bool single = list->selectionMode() == QAbstractItemView::SingleSelection;
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem* item = list->item(i);
        if (item->isSelected()) {
            if (action == QLatin1Char('N') || action == QLatin1Char('F'))
                item->setSelected(false);
        } else if (action == QLatin1Char('A') || action == QLatin1Char('F')) {
            // A single-selection list moves its one selected item.
            if (single)
                list->clearSelection();
            item->setSelected(true);
        }
    }
}

// The note appears on the first click after each FormShow, which lowers the flag again; later
// clicks stay silent.
void TsetupAllTaxReportForm::cbFullStateNameClick() {
    if (m_holdFullStateNote)
        return;
    m_holdFullStateNote = true;
    ui::showInformation(FullStateNameNoteText);
}

void TsetupAllTaxReportForm::cbUseTruckMPGClick() {
    if (!cbUseTruckMPG->isChecked())
        return;
    // Only ticking the box counts, as unticking returned above. The first tick finds 0 and warns,
    // the second finds 1 and does not.
    if (m_mpgWarnings++ == 0)
        ui::showWarning(TractorMPGWarningText);
}

// Releases the shared query before the dialog ends, so it is free even while the dialog object
// still exists.
void TsetupAllTaxReportForm::closeBtnClick() {
    releaseGrid();
    reject();
}

}  // namespace ledgrix::tax
