/*
 * Lets the user choose a primary resource page, one of its combinations, ticked resources and
 * dates, then fills the work table from them and previews the report. The constructor builds the
 * controls, connects them and ends in FormCreate, which fills the trees and shows the driver page.
 * Tab changes go through pageTabChanged and the Set buttons straight to setPage; both work on
 * m_page, m_changed and m_switching. Printing reads the page, radios, ticks and dates at that
 * moment, creates the table, builds its rows and only then sets the report order and opens the
 * preview.
 */
#include "reports/management/resource_combo.h"

#include "platform/ui/qt_dates.h"

#include "data/data_module.h"
#include "platform/ui/check_tree.h"
#include "platform/ui/message_service.h"
#include "reports/management/qr_resource_combo.h"
#include "reports/management/report_work_table.h"
#include "reports/management/resource_combo_work_table.h"
#include "reports/date_range_box.h"
#include "reports/report_options_frame.h"
#include "reports/report_run.h"
#include "reports/report_selection_page.h"
#include "reports/trip_tree.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace ledgrix::reports::management {

const QString AllowPageChangeText = QStringLiteral(
    "Note: You have made changes to the resources on this page. If you leave this page these selections will be "
    "ignored. \r\nYou can only select the primary resource.  For example, if you chose to print Driver / Trailer "
    "combinations you can \r\nyou can only select drivers.  Any selection you make on the other resource pages will "
    "be ignored. Continue?");

// Chosen by the primary resource, since its list alone limits the build. A value outside the three
// kinds gives a null string.
QString emptyResourceListText(ResourceKind kind) {
    switch (kind) {
    case ResourceKind::Driver:
        return QStringLiteral(
            "Note:  You have selected Driver as one resource combinations and you have selected to print only selected "
            "drivers.\r\nHowever, there are no drivers selected.  The driver section(s) of the report will not be "
            "printed.");
    case ResourceKind::Tractor:
        return QStringLiteral(
            "Note:  You have selected Tractors as one resource combinations and you have selected to print only "
            "selected tractors.\r\nHowever, there are no tractors selected.  The tractor section(s) of the report will "
            "not be printed.");
    case ResourceKind::Trailer:
        return QStringLiteral(
            "Note:  You have selected Trailers as one resource combinations and you have selected to print only "
            "selected trailers.\r\nHowever, there are no trailers selected.  The trailer section(s) of the report will "
            "not be printed.");
    }
    return QString();
}

namespace {

data::TzynDataModule& dm() { return data::zynDataModule(); }


// The numbers follow the order in which the constructor adds the pages: drivers 0, tractors 1,
// trailers 2. setPage indexes its captions by the same number, so a change of order touches all
// three places.
int pageOf(ResourceKind kind) { return static_cast<int>(kind == ResourceKind::Driver ? 0 : kind == ResourceKind::Tractor ? 1 : 2); }
// The inverse of pageOf; an index other than 0 or 1 gives Trailer.
ResourceKind kindOfPage(int page) {
    return page == 0 ? ResourceKind::Driver : page == 1 ? ResourceKind::Tractor : ResourceKind::Trailer;
}

}  // namespace

// The tab signal is connected after the pages are added, since QTabWidget also reports the first
// page becoming current while it is being filled. FormCreate comes last because it uses the trees,
// buttons, dates and radios made before it.
TResourceCombo::TResourceCombo(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("ResourceCombo"));
    setWindowTitle(QStringLiteral("Resource Combinations Report"));
    setStatusTip(QStringLiteral("Select the resource combination to report"));
    m_frame = new ReportOptionsFrame(*this, ReportOptionsFrame::LongRun::Yes);
    printBtn = m_frame->printBtn();
    CloseBtn = m_frame->closeBtn();
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    prog = m_frame->progressBar();
    prog->setObjectName(QStringLiteral("prog"));
    abortBtn = m_frame->abortBtn();
    resourceComboStatusBar = m_frame->statusBar();
    resourceComboStatusBar->setObjectName(QStringLiteral("resourceComboStatusBar"));

    SetupSelection = new QTabWidget(this);
    SetupSelection->setObjectName(QStringLiteral("SetupSelection"));
    SetupSelection->setStatusTip(QStringLiteral("Switch to a specific panel"));
    // Adds one selection page and stores its tree and three buttons in the members passed by
    // reference, so the three pages are built alike and differ only in their texts, names and
    // prefix.
    const auto page = [this](const QString& caption, const QString& name, const QString& treeName, const QString& hint,
                             ui::CheckTree*& tree, QPushButton*& all, QPushButton*& none, QPushButton*& invert,
                             const QString& prefix) {
        const SelectionPage p = addSelectionPageWithButtons(*SetupSelection, caption, name, treeName, prefix, hint);
        tree = p.tree;
        p.buttons.into(all, none, invert);
        return p.page;
    };
    DriverSelectPage = page(QStringLiteral("Drivers"), QStringLiteral("DriverSelectPage"), QStringLiteral("DriverSelect"),
                            QStringLiteral("Select drivers to include in the report"), DriverSelect, dSelectAllBtn,
                            dSelectNoneBtn, dInvertBtn, QStringLiteral("d"));
    TruckSelectPage = page(QStringLiteral("Tractors"), QStringLiteral("TruckSelectPage"), QStringLiteral("TruckSelect"),
                           QStringLiteral("Select tractors to include in the report"), TruckSelect, tSelectAllBtn,
                           tSelectNoneBtn, tInvertBtn, QStringLiteral("t"));
    TrailerSelectPage = page(QStringLiteral("Trailers"), QStringLiteral("TrailerSelectPage"), QStringLiteral("TrailerSelect"),
                             QStringLiteral("Select trailers to include in the report"), TrailerSelect, trSelectAllBtn,
                             trSelectNoneBtn, trInvertBtn, QStringLiteral("tr"));

    DateRangeBox dateGroup =
        dateRangeBox(this, QStringLiteral("&Date Range"), QStringLiteral("reportStartDate"), QStringLiteral("reportEndDate"));
    reportStartDate = dateGroup.start;
    reportEndDate = dateGroup.end;
    cbDateRange = dateGroup.addLimit(QStringLiteral("&Include only mileage within date range"), QStringLiteral("cbDateRange"),
                                     true, QStringLiteral("Limit report by dates"));

    auto* optionsGroup = new QGroupBox(QStringLiteral("&Report Options"), this);
    auto* optionsLayout = new QVBoxLayout(optionsGroup);
    cbPrintSelect = new QCheckBox(QStringLiteral("Include only selected Drivers"), optionsGroup);
    cbPrintSelect->setObjectName(QStringLiteral("cbPrintSelect"));
    cbPrintSelect->setStatusTip(QStringLiteral("Limit report by drivers / tractors / trailers"));
    optionsLayout->addWidget(cbPrintSelect);

    auto* comboGroup = new QGroupBox(QStringLiteral("Co&mbinations "), this);
    auto* comboGrid = new QGridLayout(comboGroup);
    // One exclusive group holds the six radios, so checking a radio of one page unchecks that of
    // another. setPage relies on this when it moves the choice.
    auto* radios = new QButtonGroup(this);
    const auto radio = [&](const QString& caption, const QString& name, int row, int col) {
        auto* r = new QRadioButton(caption, comboGroup);
        r->setObjectName(name);
        radios->addButton(r);
        comboGrid->addWidget(r, row, col);
        return r;
    };
    cbDriverTractor = radio(QStringLiteral("Driver / Tractor"), QStringLiteral("cbDriverTractor"), 0, 0);
    cbDriverTrailer = radio(QStringLiteral("Driver / Trailer"), QStringLiteral("cbDriverTrailer"), 1, 0);
    cbTractorDriver = radio(QStringLiteral("Tractor / Driver"), QStringLiteral("cbTractorDriver"), 2, 0);
    cbTractorTrailer = radio(QStringLiteral("Tractor / Trailer"), QStringLiteral("cbTractorTrailer"), 3, 0);
    cbTrailerDriver = radio(QStringLiteral("Trailer / Driver"), QStringLiteral("cbTrailerDriver"), 4, 0);
    cbTrailerTractor = radio(QStringLiteral("Trailer / Tractor"), QStringLiteral("cbTrailerTractor"), 5, 0);
    auto* setGroup = new QGroupBox(QStringLiteral("Set / Clear"), comboGroup);
    auto* setLayout = new QVBoxLayout(setGroup);
    driverSetBtn = optionButton(setGroup, QStringLiteral("driverSetBtn"), QStringLiteral("Driver"),
                            QStringLiteral("Switch to driver panel"));
    tractorSetBtn = optionButton(setGroup, QStringLiteral("tractorSetBtn"), QStringLiteral("Tractor"),
                            QStringLiteral("Switch to tractor panel"));
    trailerSetBtn = optionButton(setGroup, QStringLiteral("trailerSetBtn"), QStringLiteral("Trailer"),
                            QStringLiteral("Switch to trailer panel"));
    setLayout->addWidget(driverSetBtn);
    setLayout->addWidget(tractorSetBtn);
    setLayout->addWidget(trailerSetBtn);
    comboGrid->addWidget(setGroup, 0, 1, 6, 1);

    auto* right = new QVBoxLayout;
    right->addWidget(dateGroup.group);
    right->addWidget(optionsGroup);
    right->addWidget(comboGroup);
    right->addWidget(m_frame->progressGroup());
    right->addStretch(1);
    m_frame->layOut(optionColumns(SetupSelection, right, WideColumn::Left), 640, 480);

    // The three pages share one set of handlers, which act on the tree of the current page and so
    // need not know which button was clicked.
    for (QPushButton* b : {dSelectAllBtn, tSelectAllBtn, trSelectAllBtn})
        connect(b, &QPushButton::clicked, this, [this] { dSelectAllBtnClick(); });
    for (QPushButton* b : {dSelectNoneBtn, tSelectNoneBtn, trSelectNoneBtn})
        connect(b, &QPushButton::clicked, this, [this] { dSelectNoneBtnClick(); });
    for (QPushButton* b : {dInvertBtn, tInvertBtn, trInvertBtn})
        connect(b, &QPushButton::clicked, this, [this] { dInvertBtnClick(); });
    // Captures each tree by value, because the handler has to judge the tree that changed and the
    // loop variable is gone by then.
    for (ui::CheckTree* t : {DriverSelect, TruckSelect, TrailerSelect})
        connect(t, &ui::CheckTree::nodeStateChanged, this, [this, t] { treeStateChanged(t); });
    connect(driverSetBtn, &QPushButton::clicked, this, [this] { driverSetBtnClick(); });
    connect(tractorSetBtn, &QPushButton::clicked, this, [this] { tractorSetBtnClick(); });
    connect(trailerSetBtn, &QPushButton::clicked, this, [this] { trailerSetBtnClick(); });
    connect(SetupSelection, &QTabWidget::currentChanged, this, [this](int index) { pageTabChanged(index); });
    connect(printBtn, &QPushButton::clicked, this, [this] { printBtnClick(); });

    FormCreate();
}

TResourceCombo::~TResourceCombo() = default;

void TResourceCombo::FormCreate() {
    m_changed = false;
    const std::initializer_list<QPushButton*> selectionButtons = {dSelectAllBtn, dSelectNoneBtn, dInvertBtn,
                                                                  tSelectAllBtn, tSelectNoneBtn, tInvertBtn,
                                                                  trSelectAllBtn, trSelectNoneBtn, trInvertBtn};
    // Without trips the trees are emptied and the frame gets the nine selection buttons for its
    // no-trips state; the default dates are not set.
    if (tripCount() == 0) {
        for (ui::CheckTree* t : {DriverSelect, TruckSelect, TrailerSelect})
            t->clearNodes();
        m_frame->showNoTrips({dSelectAllBtn, dSelectNoneBtn, dInvertBtn, tSelectAllBtn, tSelectNoneBtn, tInvertBtn,
                              trSelectAllBtn, trSelectNoneBtn, trInvertBtn});
    } else {
        for (QPushButton* b : selectionButtons)
            b->setEnabled(true);
        const DateRange quarter = defaultQuarter();
        reportStartDate->setDate(toQDate(quarter.start));
        reportEndDate->setDate(toQDate(quarter.end));
        // Each node carries its resource key as data beside the visible text. keyList reads these
        // keys back, so the data must stay an integer key.
        const auto fill = [](ui::CheckTree* tree, ResourceKind kind) {
            tree->fillBy([kind](ui::CheckTree& t) {
                t.clearNodes();
                for (const ResourceEntry& entry : resourceEntries(kind))
                    t.addNode(entry.text, QVariant(static_cast<int>(entry.key)));
            });
        };
        fill(TruckSelect, ResourceKind::Tractor);
        fill(DriverSelect, ResourceKind::Driver);
        fill(TrailerSelect, ResourceKind::Trailer);
    }
    cbDriverTractor->setChecked(true);
    setPage(ResourceKind::Driver);
}

ui::CheckTree* TResourceCombo::treeOf(ResourceKind kind) const {
    switch (kind) {
    case ResourceKind::Driver: return DriverSelect;
    case ResourceKind::Tractor: return TruckSelect;
    case ResourceKind::Trailer: return TrailerSelect;
    }
    return DriverSelect;
}

ResourceKind TResourceCombo::currentKind() const { return kindOfPage(m_page); }

// Only Yes counts as consent; any other answer keeps the user on the page.
bool TResourceCombo::AllowPageChange() {
    return ui::showWarning(AllowPageChangeText, ui::Buttons::YesCancel) == ui::Answer::Yes;
}

// Makes the kind's page the current one and brings the caption, the enabled radios and the checked
// radio into line with it. A refused warning returns before anything is touched, so the page and
// its combination stay together.
void TResourceCombo::setPage(ResourceKind kind) {
    if (m_changed && !AllowPageChange())
        return;
    m_page = pageOf(kind);
    // setCurrentIndex sends currentChanged when the index moves. The flag makes pageTabChanged
    // ignore that signal, as the change is already being handled here.
    m_switching = true;
    SetupSelection->setCurrentIndex(m_page);
    m_switching = false;
    static const char* const captions[] = {"Include only selected Drivers", "Include only selected Tractors",
                                           "Include only selected Trailers"};
    // m_page comes from pageOf and is 0, 1 or 2, which keeps the index inside the array.
    cbPrintSelect->setText(QString::fromLatin1(captions[m_page]));
    // Disabling a radio does not uncheck it, so the switch further down also checks one that
    // belongs to the new page.
    cbDriverTractor->setEnabled(kind == ResourceKind::Driver);
    cbDriverTrailer->setEnabled(kind == ResourceKind::Driver);
    cbTractorDriver->setEnabled(kind == ResourceKind::Tractor);
    cbTractorTrailer->setEnabled(kind == ResourceKind::Tractor);
    cbTrailerDriver->setEnabled(kind == ResourceKind::Trailer);
    cbTrailerTractor->setEnabled(kind == ResourceKind::Trailer);
    // Starts the page at its first combination. Choosing Driver / Trailer, then moving to the
    // tractors and back, gives Driver / Tractor again.
    switch (kind) {
    case ResourceKind::Driver: cbDriverTractor->setChecked(true); break;
    case ResourceKind::Tractor: cbTractorDriver->setChecked(true); break;
    case ResourceKind::Trailer: cbTrailerDriver->setChecked(true); break;
    }
}

void TResourceCombo::pageTabChanged(int index) {
    // Leaves out changes made by the code itself and a report of the page that is already current.
    if (m_switching || index == m_page)
        return;
    // A tab change is refused by going back to the page shown before.
    if (m_changed && !AllowPageChange()) {
        // The tab widget already shows the new page here while m_page still holds the old one,
        // which is what makes going back possible.
        m_switching = true;
        SetupSelection->setCurrentIndex(m_page);
        m_switching = false;
        return;
    }
    // Cleared before setPage, which would otherwise put the same question a second time. The ticks
    // on the page left behind stay, but printing reads only the current page's tree.
    m_changed = false;
    setPage(kindOfPage(index));
}

void TResourceCombo::treeStateChanged(ui::CheckTree* tree) {
    m_changed = true;
    // Only a partial choice limits the report. With 3 of 10 ticked the box is set and keyList
    // returns those 3; with 0 or 10 ticked it is cleared and keyList returns every key of the
    // table.
    cbPrintSelect->setChecked(!tree->allChecked() && !tree->noneChecked());
}

void TResourceCombo::dSelectAllBtnClick() {
    m_changed = true;
    treeOf(currentKind())->checkAll();
    // keyList reads the whole table while the box is clear, so a fully ticked tree needs no limit.
    cbPrintSelect->setChecked(false);
}

void TResourceCombo::dSelectNoneBtnClick() {
    m_changed = true;
    treeOf(currentKind())->checkNone();
    // An empty choice clears the box too, the same rule as in treeStateChanged, so a print now
    // takes the whole table. Ticking the box by hand afterwards gives an empty list instead.
    cbPrintSelect->setChecked(false);
}

void TResourceCombo::dInvertBtnClick() {
    m_changed = true;
    // The box takes the state that invert returns, in place of a separate look at the tree.
    cbPrintSelect->setChecked(treeOf(currentKind())->invert());
}

// The page gives the primary resource and one radio decides the second: on the tractor page a
// checked cbTractorTrailer gives Tractor / Trailer, otherwise the result is Tractor / Driver.
// Testing one radio is enough because the page enables only two.
ResourceCombination TResourceCombo::combination() const {
    switch (currentKind()) {
    case ResourceKind::Driver:
        return {ResourceKind::Driver, cbDriverTrailer->isChecked() ? ResourceKind::Trailer : ResourceKind::Tractor};
    case ResourceKind::Tractor:
        return {ResourceKind::Tractor, cbTractorTrailer->isChecked() ? ResourceKind::Trailer : ResourceKind::Driver};
    case ResourceKind::Trailer:
        return {ResourceKind::Trailer, cbTrailerTractor->isChecked() ? ResourceKind::Tractor : ResourceKind::Driver};
    }
    return {};
}

std::vector<std::int32_t> TResourceCombo::keyList(ResourceKind kind) const {
    // The list can be empty here, when the box is ticked over a tree without ticks; runPrint warns
    // about that case.
    if (cbPrintSelect->isChecked()) {
        std::vector<std::int32_t> keys;
        for (const QVariant& v : treeOf(kind)->checkedData())
            keys.push_back(v.toInt());
        return keys;
    }
    // Taken from the table and not from the tree, so it does not depend on what the tree held when
    // the dialog was filled.
    return allResourceKeys(kind);
}

void TResourceCombo::printBtnClick() {
    m_frame->print([this](ReportRun& run) { runPrint(run); });
}

// Works in a fixed order: create and open the table, gather the options, build, switch the index,
// preview. Each early return ends the print without a preview.
void TResourceCombo::runPrint(ReportRun& run) {
    run.busy();
    db::Table& work = dm().repTempTable;
    // CreateWorkTable has already told the user about a failure, so nothing more is shown.
    if (!ResourceComboWorkTable::CreateWorkTable(work, ReportWorkTable::dataDirectoryPrefix()))
        return;
    // Registered right after creation, so the later return needs no close of its own.
    run.closeAtEnd(work);
    work.open();

    // Read once, so that the keys, the rows and the report captions speak of the same pair.
    const ResourceCombination chosen = combination();
    ResourceComboWorkTable::Options options;
    options.combination = chosen;
    options.primaryKeys = keyList(chosen.primary);
    // Left unset when the box is clear; the queries then have no date condition and take mileage
    // of any date. With a range, both end days are included.
    if (cbDateRange->isChecked())
        options.dates = std::make_pair(fromQDate(reportStartDate->date()), fromQDate(reportEndDate->date()));
    // The warning does not return by itself: BuildWorkTable gives false for an empty list, and the
    // print ends there.
    if (options.primaryKeys.empty())
        ui::showWarning(emptyResourceListText(chosen.primary));

    // buildOne steps twice for each key, before and after its rows, so 5 resources make 10 items.
    run.beginItems(2 * static_cast<int>(options.primaryKeys.size()));
    ResourceComboWorkTable builder(work);
    if (!builder.BuildWorkTable(options, run))
        return;
    if (prog)
        prog->setValue(prog->maximum());

    // The table was created on resourceKeyIdx, whose fields hold the same two words in each row of
    // one report. This index sorts by the display names instead, which brings the lines of a
    // primary resource together for the form's groups.
    work.setIndexName(QStringLiteral("resourceSKeyIdx"));
    work.first();
    run.idle();
    TqrResourceCombo form({chosen, fromQDate(reportStartDate->date()), fromQDate(reportEndDate->date())}, this);
    run.preview(form, this);
}

}  // namespace ledgrix::reports::management
