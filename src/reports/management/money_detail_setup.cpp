/*
 * Runs the options dialog of the revenue and expense detail reports, from building the controls to
 * previewing the result. The constructor creates and connects the widgets, and FormCreate then
 * fills the lists and sets the defaults. Printing reads the controls into one options value,
 * checks it, sets up and opens the shared query from it and previews the form of the matching
 * kind. The interval buttons and dates are kept in step by code, as are the report kind, tree tab
 * and sort captions; signal blockers and a flag stop these updates from setting each other off.
 */
#include "reports/management/money_detail_setup.h"

#include "platform/ui/qt_dates.h"

#include "data/data_module.h"
#include "platform/ui/app_services.h"
#include "platform/ui/check_tree.h"
#include "platform/ui/message_service.h"
#include "reports/management/money_detail_data.h"
#include "reports/management/money_detail_query.h"
#include "reports/management/radio_group.h"
#include "reports/date_range_box.h"
#include "reports/report_run.h"
#include "reports/report_selection_page.h"
#include "reports/trip_tree.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace ledgrix::reports::management {

namespace {

data::TzynDataModule& dm() { return data::zynDataModule(); }

// Signals of both edits are held back, so no listener sees the new start together with the old
// end.
void setRange(QDateEdit* start, QDateEdit* end, const DateRange& range) {
    const QSignalBlocker b1(start), b2(end);
    start->setDate(toQDate(range.start));
    end->setDate(toQDate(range.end));
}

}  // namespace

MoneyDetailSetup::MoneyDetailSetup(MoneyKind kind, QWidget* owner) : QDialog(owner), m_kind(kind) {
    const bool revenue = kind == MoneyKind::Revenue;
    setWindowTitle(revenue ? QStringLiteral("Revenue Detail Report") : QStringLiteral("Expense Detail Report"));
    m_frame = new ReportOptionsFrame(*this);
    if (!revenue)
        m_frame->setNameKey(ReportOptionsFrame::NameKey::WithOrWithoutCtrl);
    printBtn = m_frame->printBtn();
    closeBtn = m_frame->closeBtn();
    statusBar = m_frame->statusBar();
    statusBar->setObjectName(revenue ? QStringLiteral("revenueReportStatusBar") : QStringLiteral("expenseReportStatusBar"));

    const IntervalBox range =
        intervalBox(this, QStringLiteral("&Detail for "),
                    revenue ? QStringLiteral("Revenue between") : QStringLiteral("Expenses between"),
                    revenue ? QStringLiteral("rbRevenueBetween") : QStringLiteral("rbExpenseBetween"));
    QGroupBox* rangeGroup = range.group;
    range.into(rbWeeklyIntvl, beginningDate, rbMonthlyIntvl, monthCombo, yearCombo, rbBetween, reportStartDate,
               reportEndDate);

    // The order carries meaning: 0 is tractors and 1 is drivers, as with the tabs and trees, and
    // applyKind and options() compare with 1.
    rgReportGroup = new RadioGroup(QStringLiteral("Report &For ..."), {QStringLiteral("Tractor(s)"), QStringLiteral("Driver(s)")}, this);
    rgReportGroup->setObjectName(QStringLiteral("rgReportGroup"));
    const TreeTabs pages = tractorDriverTabs(this);
    SetupSelection = pages.tabs;
    TruckSelect = pages.trees[0];
    DriverSelect = pages.trees[1];
    pages.buttons.into(SelectAllBtn, SelectNoneBtn, tripInvertSelectBtn);

    auto* codeGroup = new QGroupBox(this);
    auto* codeLayout = new QVBoxLayout(codeGroup);
    rbAllItems = new QRadioButton(revenue ? QStringLiteral("All Revenue Items") : QStringLiteral("All Expense Items"), codeGroup);
    rbAllItems->setObjectName(revenue ? QStringLiteral("rbAllRevenue") : QStringLiteral("rbAllExpense"));
    rbSelectedItem = new QRadioButton(
        revenue ? QStringLiteral("For this revenue trip code") : QStringLiteral("For this expense trip code"), codeGroup);
    rbSelectedItem->setObjectName(QStringLiteral("rbSelectedItem"));
    ItemCodeCombo = new QComboBox(codeGroup);
    ItemCodeCombo->setObjectName(QStringLiteral("ItemCodeCombo"));
    // Text typed into the revenue list counts only when it matches an entry; options() looks it
    // up.
    ItemCodeCombo->setEditable(revenue);
    codeLayout->addWidget(rbAllItems);
    codeLayout->addWidget(rbSelectedItem);
    codeLayout->addWidget(ItemCodeCombo);

    cbSeparatePage = new QCheckBox(QStringLiteral("Separate page for each Driver / Tractor / Expense Code"), this);
    cbSeparatePage->setObjectName(QStringLiteral("cbSeparatePage"));
    Label3 = new QLabel(QStringLiteral("First sort item will determine page break (Click here for more info)"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setCursor(Qt::PointingHandCursor);
    // A plain label has no clicked signal, so eventFilter watches it for the mouse release.
    Label3->installEventFilter(this);
    auto* printGroup = new QGroupBox(this);
    auto* printLayout = new QVBoxLayout(printGroup);
    rbPrintAll = new QRadioButton(QStringLiteral("All Drivers / Tractors"), printGroup);
    rbPrintAll->setObjectName(QStringLiteral("rbPrintAll"));
    rbPrintSelected = new QRadioButton(QStringLiteral("Selected Drivers / Tractors"), printGroup);
    rbPrintSelected->setObjectName(QStringLiteral("rbPrintSelected"));
    printLayout->addWidget(rbPrintAll);
    printLayout->addWidget(rbPrintSelected);
    rgSortOption = new RadioGroup(QStringLiteral("&Sort Options"), moneySortCaptions(false), this, 2);
    rgSortOption->setObjectName(QStringLiteral("rgSortOption"));

    auto* left = new QVBoxLayout;
    left->addWidget(rangeGroup);
    left->addWidget(rgReportGroup);
    left->addWidget(codeGroup);
    left->addWidget(rgSortOption);
    left->addStretch(1);
    pages.column->addWidget(printGroup);
    pages.column->addWidget(cbSeparatePage);
    pages.column->addWidget(Label3);
    m_frame->layOut(optionColumns(left, pages.column, WideColumn::Right), 700, 520);

    // The week date sets the range on every change, in both twins.
    connect(beginningDate, &QDateEdit::dateChanged, this, [this] {
        // While another interval is chosen, a new week date leaves the range alone until the
        // weekly button is clicked.
        if (rbWeeklyIntvl->isChecked())
            weekClicked();
    });
    // clicked comes from the user and not from setChecked, so the handlers can check their own
    // button without being called again.
    connect(rbWeeklyIntvl, &QRadioButton::clicked, this, [this] { weekClicked(); });
    connect(rbMonthlyIntvl, &QRadioButton::clicked, this, [this] { monthChanged(); });
    // Choosing a month or year also selects the monthly button, through monthChanged.
    connect(monthCombo, &QComboBox::currentIndexChanged, this, [this] { monthChanged(); });
    connect(yearCombo, &QComboBox::currentIndexChanged, this, [this] { monthChanged(); });
    connect(rbBetween, &QRadioButton::clicked, this, [this] { betweenChosen(); });
    connect(reportStartDate, &QDateEdit::editingFinished, this, [this] { betweenChosen(); });
    connect(reportEndDate, &QDateEdit::editingFinished, this, [this] { betweenChosen(); });
    // activated reports only the user's own choice, so filling and resetting the list in
    // FormCreate does not switch away from all items.
    if (!revenue)
        connect(ItemCodeCombo, &QComboBox::activated, this, [this] { rbSelectedItem->setChecked(true); });
    // The radio group and the tabs both lead to applyKind, so changing either one moves the other.
    connect(rgReportGroup->buttons(), &QButtonGroup::idClicked, this, [this](int id) { applyKind(id == 1); });
    connect(SetupSelection, &QTabWidget::currentChanged, this, [this](int page) { applyKind(page == 1); });
    connectAllNone(pages.buttons, this, [this]() -> ui::CheckTree& { return shownTree(); },
                   [this](bool on) { (on ? rbPrintSelected : rbPrintAll)->setChecked(true); });
    connect(tripInvertSelectBtn, &QPushButton::clicked, this, [this] {
        // Inverting can change many nodes, each with its own signal. The flag silences followTree
        // meanwhile, and the one call afterwards sets the print choice from the final state.
        m_inverting = true;
        shownTree().invert();
        m_inverting = false;
        followTree(shownTree());
    });
    // Each handler captures its own tree, so the print choice follows the tree that changed.
    for (ui::CheckTree* tree : {TruckSelect, DriverSelect})
        connect(tree, &ui::CheckTree::nodeStateChanged, this, [this, tree] {
            if (!m_inverting)
                followTree(*tree);
        });
    connect(printBtn, &QPushButton::clicked, this, [this] { printBtnClick(); });
}

MoneyDetailSetup::~MoneyDetailSetup() = default;

// Returning true ends the handling of the release on the label; other events go on to the base
// class.
bool MoneyDetailSetup::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Label3 && event->type() == QEvent::MouseButtonRelease) {
        ui::showInformation(PageBreakInfoText);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

ui::CheckTree& MoneyDetailSetup::shownTree() const {
    return SetupSelection->currentIndex() == 1 ? *DriverSelect : *TruckSelect;
}

// Only a fully checked tree means all: 9 of 10 checked entries select the "Selected" button.
void MoneyDetailSetup::followTree(const ui::CheckTree& tree) {
    (tree.allChecked() ? rbPrintAll : rbPrintSelected)->setChecked(true);
}

// This also runs when the week date changes. A date of the 3rd sets the range from the 3rd to the
// 9th.
void MoneyDetailSetup::weekClicked() {
    rbWeeklyIntvl->setChecked(true);
    setRange(reportStartDate, reportEndDate, weekRange(fromQDate(beginningDate->date())));
}

void MoneyDetailSetup::monthChanged() {
    bool ok = false;
    const int year = yearCombo->currentText().toInt(&ok);
    // List index 0 is January, hence the 1 added. With nothing selected the index is -1 and the
    // month 0, which the check below turns away, as it does an empty year list, leaving button and
    // range unchanged.
    const int month = monthCombo->currentIndex() + 1;
    if (!ok || month < 1)
        return;
    rbMonthlyIntvl->setChecked(true);
    setRange(reportStartDate, reportEndDate, monthRange(year, month));
}

void MoneyDetailSetup::betweenChosen() { rbBetween->setChecked(true); }

void MoneyDetailSetup::applyKind(bool drivers) {
    {
        // Without the blocker, moving the tab would send currentChanged and call this method
        // again.
        const QSignalBlocker block(SetupSelection);
        SetupSelection->setCurrentIndex(drivers ? 1 : 0);
    }
    // The captions are replaced before index 0 is set, so that the index applies to the new list.
    // Changing the kind thus returns the sort to its first entry.
    rgSortOption->setItems(moneySortCaptions(drivers));
    rgReportGroup->setItemIndex(drivers ? 1 : 0);
    rgSortOption->setItemIndex(0);
}

// The trees, the year list and the code list are emptied before they are filled, so a second call
// does not double their entries.
void MoneyDetailSetup::FormCreate() {
    TruckSelect->clearNodes();
    DriverSelect->clearNodes();
    const bool haveTrips = tripCount() > 0;
    if (!haveTrips) {
        // Without trips the dates and trees stay unfilled, but the steps below still run, so the
        // year, month and code lists and the radio buttons get their starting values.
        m_frame->showNoTrips({SelectAllBtn, SelectNoneBtn, tripInvertSelectBtn});
    } else {
        const DateRange quarter = defaultQuarter();
        setRange(reportStartDate, reportEndDate, quarter);
        {
            // If the weekly button is checked, an unblocked date change would replace the quarter
            // just set with a single week.
            const QSignalBlocker block(beginningDate);
            beginningDate->setDate(toQDate(quarter.start));
        }
        // The record key is stored with each node, and options() reads it back through
        // checkedData().
        TruckSelect->fillBy([](ui::CheckTree& tree) {
            for (const auto& [key, id] : tractorsByIdIgnoringCase())
                tree.addNode(id, static_cast<int>(key));
        });
        DriverSelect->fillBy([](ui::CheckTree& tree) {
            for (const auto& [text, key] : moneyDetailDrivers())
                tree.addNode(text, static_cast<int>(key));
        });
    }
    int year = 0, month = 0, day = 0;
    ui::dateFormat().today().toYmd(year, month, day);
    {
        // Filling the lists changes their index, which would otherwise run monthChanged and
        // replace the quarter with a month.
        const QSignalBlocker b1(yearCombo), b2(monthCombo);
        yearCombo->clear();
        // Eleven years with the current one in the middle: in 2024 the list runs from 2019 to
        // 2029, and index 5 is 2024.
        for (int y = year - 5; y <= year + 5; ++y)
            yearCombo->addItem(QString::number(y));
        yearCombo->setCurrentIndex(5);
        monthCombo->setCurrentIndex(month - 1);
    }
    rbPrintAll->setChecked(true);
    rbAllItems->setChecked(true);
    // The codes of the twin's category, in the code table's order.
    ItemCodeCombo->clear();
    ItemCodeCombo->addItems(moneyItemCodes(m_kind));
    // No code is preselected, so asking for one code without picking it leaves the code empty, and
    // checkMoneyDetail reports that.
    ItemCodeCombo->setCurrentIndex(-1);
    applyKind(rgReportGroup->itemIndex() == 1);
}

MoneyDetailOptions MoneyDetailSetup::options() const {
    MoneyDetailOptions o;
    o.kind = m_kind;
    o.forDrivers = rgReportGroup->itemIndex() == 1;
    o.start = fromQDate(reportStartDate->date());
    o.end = fromQDate(reportEndDate->date());
    o.oneCode = rbSelectedItem->isChecked();
    // The code is the selected list entry; typed text that names no entry selects none.
    const int entry = ItemCodeCombo->findText(ItemCodeCombo->currentText());
    o.code = entry >= 0 ? ItemCodeCombo->itemText(entry) : QString();
    o.selectedOnly = rbPrintSelected->isChecked();
    // Only the tree of the chosen kind is read; checks left in the other one have no effect.
    const ui::CheckTree& tree = o.forDrivers ? *DriverSelect : *TruckSelect;
    for (const QVariant& key : tree.checkedData())
        o.checkedKeys.push_back(key.toInt());
    // The query compares this count with the number of checked keys to drop a filter that would
    // select everything.
    o.entryCount = tree.nodeCount();
    // A negative index, with no sort chosen, becomes the first sort.
    o.sort = std::max(rgSortOption->itemIndex(), 0);
    o.separatePage = cbSeparatePage->isChecked();
    return o;
}

void MoneyDetailSetup::printBtnClick() {
    if (!m_frame->printAvailable())
        return;
    const MoneyDetailOptions o = options();
    if (checkMoneyDetail(o).showIfAny())
        return;
    // The options are captured by reference, so this function has to run before printBtnClick
    // returns.
    m_frame->print([this, &o](ReportRun& run) {
        db::Query& query = run.borrow(dm().adhoc);
        run.busy();
        // The query must be set, prepared and opened in this order before the preview, because the
        // form reads its rows from this same shared query.
        setMoneyDetailQuery(query, o);
        query.prepare();
        query.open();
        run.idle();
        // The form lives only inside its branch, so the preview must be done with it when the call
        // returns.
        if (m_kind == MoneyKind::Revenue) {
            TqrRevenueDetail form(o, this);
            run.preview(form, this);
        } else {
            TqrExpenseDetail form(o, this);
            run.preview(form, this);
        }
    });
}

}  // namespace ledgrix::reports::management
