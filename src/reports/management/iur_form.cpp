/*
 * Gathers the options of the performance trends report and starts its run. The constructor builds
 * and connects the controls, then FormCreate opens the trip table and fills the years and trees.
 * The report kind lives in two places, the radio buttons and the shown tab, which showKind and the
 * tab handler keep in step, while cbPrintSelect follows the check marks. On Print, printBtnClick
 * turns the period into m_intervals, creates the work table and only then lets the frame call
 * runPrint, which resolves the checked entries, fills the table and previews it.
 */
#include "reports/management/iur_form.h"

#include "platform/ui/control_helpers.h"
#include "platform/ui/date_box.h"
#include "platform/ui/qt_dates.h"

#include "data/data_module.h"
#include "data/db_tools.h"
#include "platform/ui/app_services.h"
#include "platform/db/database.h"
#include "platform/ui/check_tree.h"
#include "platform/ui/message_service.h"
#include "reports/management/management_work_table.h"
#include "reports/management/qr_interval_utilization.h"
#include "reports/report_options_frame.h"
#include "reports/report_selection_page.h"
#include "reports/report_run.h"
#include "reports/report_fields.h"
#include "reports/trip_tree.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <functional>
#include <unordered_map>

namespace ledgrix::reports::management {
// ---- dialog

namespace {

data::TzynDataModule& dm() { return data::zynDataModule(); }

// Takes the day from the same source as printBtnClick, so the year check and the future check
// agree on what today is.
int currentYear() {
    int y = 0, m = 0, d = 0;
    ui::dateFormat().today().toYmd(y, m, d);
    return y;
}

}  // namespace

// The signals are connected before FormCreate runs at the end, so its filling already reaches the
// handlers; it blocks those it must not trigger.
TiurForm::TiurForm(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("iurForm"));
    setWindowTitle(QStringLiteral("Performance Trends Report Options"));
    m_frame = new ReportOptionsFrame(*this, ReportOptionsFrame::LongRun::Yes);
    m_frame->setNameKey(ReportOptionsFrame::NameKey::WithOrWithoutCtrl);
    printBtn = m_frame->printBtn();
    closeBtn = m_frame->closeBtn();
    intProgressBar = m_frame->progressBar();
    intProgressBar->setObjectName(QStringLiteral("intProgressBar"));
    abortBtn = m_frame->abortBtn();
    iurStatusBar = m_frame->statusBar();
    iurStatusBar->setObjectName(QStringLiteral("iurStatusBar"));
    m_frame->progressGroup()->setTitle(QStringLiteral("Progress:"));

    auto* intervalGroup = new QGroupBox(this);
    auto* grid = new QGridLayout(intervalGroup);
    rbWeeklyIntvl = new QRadioButton(QStringLiteral("Weekly Intervals"), intervalGroup);
    rbWeeklyIntvl->setObjectName(QStringLiteral("rbWeeklyIntvl"));
    rbWeeklyIntvl->setChecked(true);
    beginningDate = new ui::DateBox(intervalGroup);
    beginningDate->setObjectName(QStringLiteral("beginningDate"));
    beginningDate->setCalendarPopup(true);
    rbMonthlyIntvl = new QRadioButton(QStringLiteral("Monthly Intervals"), intervalGroup);
    rbMonthlyIntvl->setObjectName(QStringLiteral("rbMonthlyIntvl"));
    yearCombo = new QComboBox(intervalGroup);
    yearCombo->setObjectName(QStringLiteral("yearCombo"));
    yearCombo->setEditable(true);
    grid->addWidget(rbWeeklyIntvl, 0, 0, 1, 2);
    // The labels' "&" letters are the boxes' access keys.
    ui::addLabelledField(grid, 1, QStringLiteral("&Beginning date:"), beginningDate);
    grid->addWidget(rbMonthlyIntvl, 2, 0, 1, 2);
    ui::addLabelledField(grid, 3, QStringLiteral("&Year:"), yearCombo);

    rgReportGroup = new QGroupBox(QStringLiteral("Report &For ..."), this);
    rgReportGroup->setObjectName(QStringLiteral("rgReportGroup"));
    auto* kindLayout = new QVBoxLayout(rgReportGroup);
    rbTractors = new QRadioButton(QStringLiteral("Tractor(s)"), rgReportGroup);
    rbDrivers = new QRadioButton(QStringLiteral("Driver(s)"), rgReportGroup);
    rbTractors->setChecked(true);
    kindLayout->addWidget(rbTractors);
    kindLayout->addWidget(rbDrivers);

    const TreeTabs pages = tractorDriverTabs(this);
    SetupSelection = pages.tabs;
    // Page 0 holds the tractors and page 1 the drivers; shownTree, showKind and the tab handler
    // all rely on this order.
    TruckSelect = pages.trees[0];
    DriverSelect = pages.trees[1];
    pages.buttons.into(SelectAllBtn, SelectNoneBtn, tripInvertSelectBtn);
    cbPrintSelect = new QCheckBox(QStringLiteral("Include only selected drivers / tractors"), this);
    cbPrintSelect->setObjectName(QStringLiteral("cbPrintSelect"));

    pages.column->addWidget(cbPrintSelect);
    auto* left = new QVBoxLayout;
    left->addWidget(intervalGroup);
    left->addWidget(rgReportGroup);
    left->addWidget(m_frame->progressGroup());
    left->addStretch(1);
    m_frame->layOut(optionColumns(left, pages.column, WideColumn::Right), 600, 420);

    // The two interval buttons stand opposite each other (one parent group).
    connect(beginningDate, &QDateEdit::dateChanged, this, [this] { rbWeeklyIntvl->setChecked(true); });
    // Qt sends activated only for a choice by the user, so FormCreate can fill the list and set
    // its index without ticking the monthly button.
    connect(yearCombo, &QComboBox::activated, this, [this] { rbMonthlyIntvl->setChecked(true); });
    connect(yearCombo->lineEdit(), &QLineEdit::editingFinished, this, [this] { yearComboExit(); });
    connect(rbTractors, &QRadioButton::clicked, this, [this] { showKind(false); });
    connect(rbDrivers, &QRadioButton::clicked, this, [this] { showKind(true); });
    // Covers a click on a tab, where the radio buttons must follow the page; showKind covers the
    // opposite direction.
    connect(SetupSelection, &QTabWidget::currentChanged, this, [this](int page) {
        const QSignalBlocker b1(rbTractors), b2(rbDrivers);
        (page == 1 ? rbDrivers : rbTractors)->setChecked(true);
        recomputePrintSelect();
    });
    // The buttons serve both trees, so the tree is looked up at each click instead of being fixed
    // here.
    connectAllNone(pages.buttons, this, [this]() -> ui::CheckTree& { return shownTree(); },
                   [this](bool on) { cbPrintSelect->setChecked(on); });
    connect(tripInvertSelectBtn, &QPushButton::clicked, this, [this] {
        ui::CheckTree& tree = shownTree();
        // Counted before the inversion, because entries checked now are the ones left unchecked
        // afterwards. With 3 of 10 checked, 7 end up checked and the box goes on; with none
        // checked, all end up checked and it goes off.
        const bool anyChecked = tree.checkedCount() > 0;
        m_inverting = true;
        tree.invert();
        m_inverting = false;
        cbPrintSelect->setChecked(anyChecked);
    });
    for (ui::CheckTree* tree : {TruckSelect, DriverSelect})
        connect(tree, &ui::CheckTree::nodeStateChanged, this, [this, tree](QTreeWidgetItem*, Qt::CheckState state) {
            // During an inversion the nodes change one by one, and the box would follow
            // half-finished states; the invert handler sets it once at the end.
            if (m_inverting)
                return;
            // One unchecked entry already makes the selection partial, so the whole tree is
            // examined only when an entry becomes checked.
            if (state != Qt::Checked)
                cbPrintSelect->setChecked(true);
            else
                cbPrintSelect->setChecked(!tree->allChecked());
        });
    connect(printBtn, &QPushButton::clicked, this, [this] { printBtnClick(); });
    connect(closeBtn, &QPushButton::clicked, this, [] { data::DBTools().CloseTable(dm().TripTable); });

    FormCreate();
}

// The dialog opened the trip table itself; closing the window any way closes it.
TiurForm::~TiurForm() { data::DBTools().CloseTable(dm().TripTable); }

// Goes by the visible page, whereas forDrivers goes by the radio buttons; both give the same kind
// as long as every change passes through showKind or the tab handler.
ui::CheckTree& TiurForm::shownTree() const {
    return SetupSelection->currentIndex() == 1 ? *DriverSelect : *TruckSelect;
}

bool TiurForm::forDrivers() const { return rbDrivers->isChecked(); }

// The box is on exactly when the shown tree is not fully checked.
void TiurForm::recomputePrintSelect() { cbPrintSelect->setChecked(!shownTree().allChecked()); }

void TiurForm::showKind(bool drivers) {
    {
        const QSignalBlocker b1(rbTractors), b2(rbDrivers);
        (drivers ? rbDrivers : rbTractors)->setChecked(true);
    }
    // Setting the page that is already current emits no currentChanged, so the box is recomputed
    // explicitly below instead of being left to the tab handler.
    SetupSelection->setCurrentIndex(drivers ? 1 : 0);
    recomputePrintSelect();
}

void TiurForm::FormCreate() {
    data::DBTools().CreateOrOpen(dm().TripTable);
    intProgressBar->setValue(0);
    // Without trips there is nothing to offer: trees and year text are emptied, the frame is told
    // which buttons are concerned, and no defaults are proposed.
    if (tripCount() == 0) {
        TruckSelect->clearNodes();
        DriverSelect->clearNodes();
        yearCombo->setEditText(QString());
        m_frame->showNoTrips({SelectAllBtn, SelectNoneBtn, tripInvertSelectBtn});
        return;
    }
    {
        // An unblocked dateChanged would tick the weekly button, as if the user had picked the
        // proposed date.
        const QSignalBlocker block(beginningDate);
        beginningDate->setDate(toQDate(defaultQuarter().start));
    }
    const int year = currentYear();
    yearCombo->clear();
    // Offers six years, the current one last and preselected: 2019 to 2024 when run in 2024. Other
    // years can be typed and are judged by acceptableYear.
    for (int y = year - 5; y <= year; ++y)
        yearCombo->addItem(QString::number(y));
    yearCombo->setCurrentIndex(yearCombo->count() - 1);

    TruckSelect->clearNodes();
    // Each node's text is what chosenItems later hands to trendItemOf, so the entries must keep
    // the exact text these lists return.
    TruckSelect->fillBy([](ui::CheckTree& tree) {
        for (const QString& id : trendTractorIds())
            tree.addNode(id);
    });
    DriverSelect->clearNodes();
    DriverSelect->fillBy([](ui::CheckTree& tree) {
        for (const QString& node : trendDriverNodes())
            tree.addNode(node);
    });
    // Follows the kind set in the main report fields; without such fields the dialog starts with
    // tractors.
    const MainReportFields* fields = mainReportFields();
    showKind(fields && fields->reportForDrivers());
}

// Runs when editing of the year ends. A text matching a list entry is accepted at once, another
// only if acceptableYear allows it, and both ticks the monthly button; a refused text stays in the
// box, which gets the focus back.
void TiurForm::yearComboExit() {
    const QString typed = yearCombo->currentText();
    const int entry = yearCombo->findText(typed);
    if (entry >= 0) {
        yearCombo->setCurrentIndex(entry);
        rbMonthlyIntvl->setChecked(true);
        return;
    }
    if (acceptableYear(typed, currentYear())) {
        rbMonthlyIntvl->setChecked(true);
        return;
    }
    ui::showError(typed + QStringLiteral(" is an invalid year. Select a valid year from the drop-down list."));
    yearCombo->setFocus();
}

// Only the check marks of the chosen kind's tree count; marks in the other tree are ignored, and
// cbPrintSelect is not consulted.
std::vector<TrendItem> TiurForm::chosenItems() const {
    std::vector<TrendItem> items;
    const bool drivers = forDrivers();
    const ui::CheckTree& tree = drivers ? *DriverSelect : *TruckSelect;
    for (QTreeWidgetItem* node : tree.nodes()) {
        if (node->checkState(0) != Qt::Checked)
            continue;
        // An entry that no longer resolves to an item is left out silently, so the result can be
        // shorter than the number of checked entries.
        if (const std::optional<TrendItem> item = trendItemOf(drivers, node->text(0)))
            items.push_back(*item);
    }
    return items;
}

void TiurForm::printBtnClick() {
    if (!m_frame->printAvailable())
        return;
    const ledgrix::Date today = ui::dateFormat().today();
    if (rbWeeklyIntvl->isChecked()) {
        const ledgrix::Date beginning = fromQDate(beginningDate->date());
        // Today itself is accepted as a beginning; only a later date is refused outright.
        if (beginning > today) {
            ui::showError(FutureBeginningText);
            return;
        }
        m_intervals = weeklyIntervals(beginning);
    } else {
        // A typed year that passed the leave check counts like a list entry.
        const QString typed = yearCombo->currentText();
        if (!acceptableYear(typed, currentYear())) {
            ui::showError(typed + QStringLiteral(" is an invalid year. Select a valid year from the drop-down list."));
            return;
        }
        m_intervals = monthlyIntervals(typed.trimmed().toInt());
    }
    // The question appears only when the intervals reach into the future, and any answer but Yes
    // ends here, before the work table is touched.
    if (reachesIntoFuture(m_intervals, today) &&
        ui::confirm(FutureIntervalText, ui::Buttons::YesCancel) != ui::Answer::Yes)
        return;
    const QString directory = companyWorkDirectory();
    // Must succeed before the run starts, because runPrint just opens the table and relies on its
    // layout.
    if (!createIntervalWorkTable(directory)) {
        ui::showError(UnableToCreateWorkTableText + directory);
        return;
    }
    m_frame->print([this](ReportRun& run) { runPrint(run); });
}

void TiurForm::runPrint(ReportRun& run) {
    const bool drivers = forDrivers();
    db::Table& work = dm().repTempTable;
    // Registered before the open, so the run already knows the table if opening or filling throws.
    run.closeAtEnd(work);
    run.borrow(dm().adhoc);
    run.busy();
    work.open();
    const std::vector<TrendItem> items = chosenItems();
    // One step per row to be written: 3 tractors over 12 intervals make 36 steps.
    run.beginItems(static_cast<int>(items.size()) * IntervalTable::Count);
    fillIntervalWorkTable(run, drivers, items, m_intervals);
    run.idle();
    // Chosen once the rows are in, and before the form is built, so that the report reads them in
    // the order for its kind.
    work.setIndexName(drivers ? QStringLiteral("idxDriverInterval") : QStringLiteral("idxTruckIdInterval"));
    // The form lives on the stack, so it is destroyed on return and must not be used after the
    // preview call ends.
    TqrIntervalUtilization form(m_intervals, drivers, this);
    run.preview(form, this);
}

}  // namespace ledgrix::reports::management
