#include "entry/trip/edit_trip_mileage_page.h"

#include "data/data_module.h"
#include "platform/ui/app_services.h"
#include "platform/ui/control_helpers.h"
#include "platform/ui/dataset_model.h"
#include "platform/ui/field_binding.h"
#include "platform/ui/field_text.h"
#include "platform/ui/message_service.h"
#include "platform/ui/status_bar_target.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTabBar>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace ledgrix::entry {

namespace {

data::TzynDataModule& module() { return data::zynDataModule(); }

constexpr int RouteDateColumn = 2;

QLabel* label(QWidget* parent, const char* name, const QString& text = QString()) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

QPushButton* infoButton(QWidget* parent, QHBoxLayout* row, const char* name) {
    QPushButton* b = ui::plainButton(parent, row, QString::fromLatin1(name), QStringLiteral("?"));
    b->setToolTip(QStringLiteral("Click to see information about selected trip"));
    return b;
}

// The route grid's date cells take a date as the date boxes do: typed in full
// ("10212026", "10/21/2026", "10/21/26"), shown in the short date format. A
// text that is no full date is refused on Tab, Enter or leaving the cell: the
// box names it, and the editor keeps the text and the focus for correction.
class RouteDateDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
        auto* edit = new QLineEdit(parent);
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9/.-]{0,10}")), edit));
        return edit;
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        const QString text = static_cast<QLineEdit*>(editor)->text().trimmed();
        const std::optional<ledgrix::Date> date = ui::dateFormat().parseFullDate(text);
        if (text.isEmpty() || date)
            model->setData(index, date ? ui::dateFormat().formatDate(*date) : QString());
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        auto* edit = qobject_cast<QLineEdit*>(object);
        if (!edit || m_refusing)
            return QStyledItemDelegate::eventFilter(object, event);
        bool leaving = false;
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            leaving = key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Return || key == Qt::Key_Enter;
        } else if (event->type() == QEvent::FocusOut) {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            leaving = reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
        }
        const QString text = edit->text().trimmed();
        if (!leaving || text.isEmpty() || ui::dateFormat().parseFullDate(text))
            return QStyledItemDelegate::eventFilter(object, event);
        m_refusing = true;
        ui::showError(ui::invalidValueMessage(db::FieldType::Date, text, QStringLiteral("Date")));
        m_refusing = false;
        if (event->type() == QEvent::FocusOut)
            QTimer::singleShot(0, edit, [edit] { edit->setFocus(); });
        return true;
    }

private:
    bool m_refusing = false;  // its box is up
};

QTableWidgetItem* textItem(const QString& text, bool editable) {
    auto* item = new QTableWidgetItem(text);
    if (!editable)
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

}  // namespace

MileagePage::MileagePage(TripDialogHost& host, QWidget* parent)
    : TripPageWidget(host, data::TripPage::Mileage, parent),
      m_entry(host.state(), host.preferences()),
      m_odo(host.state(), host.preferences()),
      m_route(host.state()) {
    setObjectName(QStringLiteral("PageMileageItems"));
    auto* outer = new QVBoxLayout(this);
    MileageGrid = new ui::DatasetGrid(this);
    MileageGrid->setObjectName(QStringLiteral("MileageGrid"));
    outer->addWidget(MileageGrid, 1);

    Mileage = new QTabWidget(this);
    Mileage->setObjectName(QStringLiteral("Mileage"));
    outer->addWidget(Mileage, 2);
    buildMileagePage();
    buildOdometerPage();
    buildRoutePage();
    connect(Mileage, &QTabWidget::currentChanged, this, &MileagePage::schemeTabChanged);
    m_entry.focusFirstControl = [this] { focusFirstControl(); };
    m_entry.totalsChanged = [this] { showTotals(); };
    m_tripWatch.setDataset(&module().TripTable);
    m_linesWatch.setDataset(&module().tripMileageTable);
    m_tripWatch.onRowsReread = m_linesWatch.onRowsReread = [this](db::DataSource&) { othersSaved(); };
    m_entry.focusField = [this](const QString& field) {
        const std::pair<const char*, QLineEdit*> controls[] = {
            {"StateID", mileStateSelect},           {"TaxableMilesLoaded", TMLEdit},
            {"TaxableMilesEmpty", TMEEdit},         {"NonTaxableMilesLoaded", NTMLEdit},
            {"NonTaxableMilesEmpty", NTMEEdit}};
        for (const auto& [name, edit] : controls)
            if (field == QLatin1String(name))
                edit->setFocus();
    };
}

MileagePage::~MileagePage() = default;

void MileagePage::buildMileagePage() {
    db::Table& lines = module().tripMileageTable;
    PageMileageScheme = new QWidget(Mileage);
    PageMileageScheme->setObjectName(QStringLiteral("PageMileageScheme"));
    Mileage->addTab(PageMileageScheme, QStringLiteral("Mileage"));
    auto* box = new QVBoxLayout(PageMileageScheme);

    auto* info = new QHBoxLayout;
    msStartDateLabel = label(PageMileageScheme, "msStartDateLabel");
    msEndDateLabel = label(PageMileageScheme, "msEndDateLabel");
    msTripNumberLabel = label(PageMileageScheme, "msTripNumberLabel");
    for (QLabel* l : {msStartDateLabel, msEndDateLabel, msTripNumberLabel})
        info->addWidget(l);
    info->addStretch(1);
    connect(infoButton(PageMileageScheme, info, "SpeedButton7"), &QPushButton::clicked, this,
            &MileagePage::SpeedButton7Click);
    box->addLayout(info);

    auto* form = new QGridLayout;
    const auto edit = [&](const char* name, const char* field, const char* caption, int column, bool date) {
        auto* e = new QLineEdit(PageMileageScheme);
        e->setObjectName(QString::fromLatin1(name));
        if (date)
            new ui::DateEditBinding(e, lines, QString::fromLatin1(field));
        else
            new ui::EditBinding(e, lines, QString::fromLatin1(field));
        auto* l = new QLabel(QString::fromUtf8(caption), PageMileageScheme);
        l->setBuddy(e);
        form->addWidget(l, 0, column);
        form->addWidget(e, 1, column);
        e->installEventFilter(this);
        return e;
    };
    mileStateSelect = edit("mileStateSelect", "StateID", "&State", 0, false);
    if (auto* b = mileStateSelect->findChild<ui::EditBinding*>())
        b->setCharCase(ui::EditBinding::CharCase::Upper);
    mileDateEdit = edit("mileDateEdit", "ItemDate", "&Date", 1, true);
    // After the binding has written the typed date (a date typed wrong it refuses itself).
    connect(mileDateEdit, &QLineEdit::editingFinished, this, [this] {
        db::Table& t = module().tripMileageTable;
        if (auto* binding = mileDateEdit->findChild<ui::EditBinding*>(); binding && binding->invalidText())
            return;
        if (m_entry.editing() && !t.field(QStringLiteral("ItemDate")).isNull())
            m_entry.lineDateExit(t.field(QStringLiteral("ItemDate")).asDate());
    });
    TMLEdit = edit("TMLEdit", "TaxableMilesLoaded", "Miles Loaded", 2, false);
    TMEEdit = edit("TMEEdit", "TaxableMilesEmpty", "Miles Empty", 3, false);
    NTMLEdit = edit("NTMLEdit", "NonTaxableMilesLoaded", "NonTaxable Miles Loaded", 4, false);
    NTMEEdit = edit("NTMEEdit", "NonTaxableMilesEmpty", "NonTaxable Miles Empty", 5, false);
    mileCommentEdit = edit("mileCommentEdit", "Comment", "Comment", 6, false);
    box->addLayout(form);

    auto* buttons = new QHBoxLayout;
    std::tie(msAddBtn, msEditBtn, msDelBtn, msSaveBtn) =
        ui::addEditButtons(PageMileageScheme, buttons, QStringLiteral("ms"));
    buttons->addStretch(1);
    mileageCloseBtn = ui::plainButton(PageMileageScheme, buttons,
                                      QStringLiteral("mileageCloseBtn"), QStringLiteral("&Close"));
    connect(msAddBtn, &QPushButton::clicked, this, [this] {
        host().state().AutoInsertingMileage = false;
        msAddBtnClick();
    });
    connect(msEditBtn, &QPushButton::clicked, this, &MileagePage::msEditBtnClick);
    connect(msDelBtn, &QPushButton::clicked, this, &MileagePage::msDelBtnClick);
    connect(msSaveBtn, &QPushButton::clicked, this, &MileagePage::msSaveBtnClick);
    connect(mileageCloseBtn, &QPushButton::clicked, this, &MileagePage::mileageCloseBtnClick);
    box->addLayout(buttons);

    gbTripMileage = new QGroupBox(QStringLiteral("Trip Mileage"), PageMileageScheme);
    gbTripMileage->setObjectName(QStringLiteral("gbTripMileage"));
    auto* totals = new QHBoxLayout(gbTripMileage);
    totals->addWidget(new QLabel(QStringLiteral("Total miles:"), gbTripMileage));
    totalMilMiles = label(gbTripMileage, "totalMilMiles");
    totals->addWidget(totalMilMiles);
    totals->addWidget(new QLabel(QStringLiteral("Remaining miles:"), gbTripMileage));
    remainingMilMiles = label(gbTripMileage, "remainingMilMiles");
    totals->addWidget(remainingMilMiles);
    totals->addStretch(1);
    calcMilesBtn = new QPushButton(QStringLiteral("Recalc"), gbTripMileage);
    calcMilesBtn->setObjectName(QStringLiteral("calcMilesBtn"));
    calcMilesBtn->setAutoDefault(false);
    totals->addWidget(calcMilesBtn);
    connect(calcMilesBtn, &QPushButton::clicked, this, &MileagePage::calcMilesBtnClick);
    box->addWidget(gbTripMileage);
    box->addStretch(1);
    MileageStatusBar = ui::newStatusBar(PageMileageScheme, QStringLiteral("MileageStatusBar"));
    box->addWidget(MileageStatusBar);
}

void MileagePage::buildOdometerPage() {
    PageOdometerScheme = new QWidget(Mileage);
    PageOdometerScheme->setObjectName(QStringLiteral("PageOdometerScheme"));
    Mileage->addTab(PageOdometerScheme, QStringLiteral("Odometer"));
    auto* box = new QVBoxLayout(PageOdometerScheme);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Total miles:"), PageOdometerScheme));
    totalOdoMiles = label(PageOdometerScheme, "totalOdoMiles");
    top->addWidget(totalOdoMiles);
    top->addWidget(new QLabel(QStringLiteral("Remaining miles:"), PageOdometerScheme));
    remainingOdoMiles = label(PageOdometerScheme, "remainingOdoMiles");
    top->addWidget(remainingOdoMiles);
    top->addStretch(1);
    gridLocked = label(PageOdometerScheme, "gridLocked");
    top->addWidget(gridLocked);
    box->addLayout(top);

    auto* heads = new QHBoxLayout;
    const char* names[] = {"statelabel", "endmeterlabel", "tmllabel", "tmelabel", "ntmllabel", "ntmelabel"};
    for (int c = 0; c < OdometerGrid::ColumnCount; ++c) {
        auto* head = new QPushButton(OdometerGrid::columnCaption(static_cast<OdoColumn>(c)), PageOdometerScheme);
        head->setObjectName(QString::fromLatin1(names[c]));
        head->setFlat(true);
        head->setFocusPolicy(Qt::NoFocus);
        connect(head, &QPushButton::clicked, this,
                [c] { ui::showInformation(OdometerGrid::columnHelp(static_cast<OdoColumn>(c))); });
        heads->addWidget(head);
    }
    box->addLayout(heads);

    odoGrid = new QTableWidget(1, OdometerGrid::ColumnCount, PageOdometerScheme);
    odoGrid->setObjectName(QStringLiteral("odoGrid"));
    odoGrid->horizontalHeader()->hide();
    odoGrid->verticalHeader()->hide();
    odoGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    odoGrid->verticalHeader()->setDefaultSectionSize(18);
    odoGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);  // keys are typed into the cells here
    odoGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    odoGrid->setTabKeyNavigation(false);
    odoGrid->installEventFilter(this);
    connect(odoGrid, &QTableWidget::currentCellChanged, this,
            [this](int row, int column, int, int) { odoCellEntered(row, column); });
    box->addWidget(odoGrid, 1);
    box->addWidget(new QLabel(QStringLiteral("Pressing CTRL-X before saving will clear the grid and start over on "
                                             "mileage entries"),
                              PageOdometerScheme));

    auto* buttons = new QHBoxLayout;
    std::tie(osAddBtn, osEditBtn, osDelBtn, osSaveBtn) =
        ui::addEditButtons(PageOdometerScheme, buttons, QStringLiteral("os"));
    buttons->addStretch(1);
    connect(infoButton(PageOdometerScheme, buttons, "SpeedButton7Odometer"), &QPushButton::clicked, this,
            &MileagePage::SpeedButton7Click);
    odometerCloseBtn = ui::plainButton(PageOdometerScheme, buttons,
                                       QStringLiteral("odometerCloseBtn"), QStringLiteral("&Close"));
    connect(osAddBtn, &QPushButton::clicked, this, &MileagePage::osAddBtnClick);
    connect(osDelBtn, &QPushButton::clicked, this, &MileagePage::osDelBtnClick);
    connect(osSaveBtn, &QPushButton::clicked, this, &MileagePage::osSaveBtnClick);
    connect(odometerCloseBtn, &QPushButton::clicked, this, &MileagePage::odometerCloseBtnClick);
    box->addLayout(buttons);
    OdometerStatusBar = ui::newStatusBar(PageOdometerScheme, QStringLiteral("OdometerStatusBar"));
    box->addWidget(OdometerStatusBar);
    showOdoCells();
}

void MileagePage::buildRoutePage() {
    PageRouteScheme = new QWidget(Mileage);
    PageRouteScheme->setObjectName(QStringLiteral("PageRouteScheme"));
    Mileage->addTab(PageRouteScheme, QStringLiteral("Route"));
    auto* box = new QVBoxLayout(PageRouteScheme);
    auto* halves = new QHBoxLayout;
    RouteSelect = new QListWidget(PageRouteScheme);
    RouteSelect->setObjectName(QStringLiteral("RouteSelect"));
    RouteSelect->setMaximumWidth(220);
    halves->addWidget(RouteSelect);
    // Each route the clerk moves to, by mouse or by arrow keys, fills the grid.
    connect(RouteSelect, &QListWidget::currentRowChanged, this, &MileagePage::RouteSelectClick);
    connect(RouteSelect, &QListWidget::itemClicked, this, &MileagePage::RouteSelectClick);

    RouteSegGrid = new QTableWidget(1, 7, PageRouteScheme);
    RouteSegGrid->setObjectName(QStringLiteral("RouteSegGrid"));
    RouteSegGrid->verticalHeader()->hide();
    RouteSegGrid->verticalHeader()->setDefaultSectionSize(15);
    RouteSegGrid->setHorizontalHeaderLabels({QStringLiteral("Segment"), QStringLiteral("Description"),
                                             QStringLiteral("Date"), QStringLiteral("TML"), QStringLiteral("TME"),
                                             QStringLiteral("NTML"), QStringLiteral("NTME")});
    RouteSegGrid->setColumnWidth(1, 2 * RouteSegGrid->horizontalHeader()->defaultSectionSize());
    RouteSegGrid->setItemDelegateForColumn(RouteDateColumn, new RouteDateDelegate(RouteSegGrid));
    RouteSegGrid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                  QAbstractItemView::AnyKeyPressed);
    RouteSegGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    RouteSegGrid->setTabKeyNavigation(false);
    connect(RouteSegGrid, &QTableWidget::cellChanged, this, &MileagePage::routeDateEdited);
    halves->addWidget(RouteSegGrid, 1);
    box->addLayout(halves, 1);

    auto* buttons = new QHBoxLayout;
    rsAddBtn = ui::plainButton(PageRouteScheme, buttons, QStringLiteral("rsAddBtn"), QStringLiteral("Add"));
    rsSaveBtn = ui::plainButton(PageRouteScheme, buttons, QStringLiteral("rsSaveBtn"), QStringLiteral("Save"));
    buttons->addStretch(1);
    connect(infoButton(PageRouteScheme, buttons, "SpeedButton7Route"), &QPushButton::clicked, this,
            &MileagePage::SpeedButton7Click);
    routeBtnClose = ui::plainButton(PageRouteScheme, buttons,
                                    QStringLiteral("routeBtnClose"), QStringLiteral("&Close"));
    connect(rsAddBtn, &QPushButton::clicked, this, &MileagePage::rsAddBtnClick);
    connect(rsSaveBtn, &QPushButton::clicked, this, &MileagePage::rsSaveBtnClick);
    connect(routeBtnClose, &QPushButton::clicked, this, &MileagePage::mileageCloseBtnClick);
    box->addLayout(buttons);
    RouteStatusBar = ui::newStatusBar(PageRouteScheme, QStringLiteral("RouteStatusBar"));
    box->addWidget(RouteStatusBar);
    showRouteRows();
}

// ---- entering and leaving

void MileagePage::enterPage() {
    data::TzynDataModule& m = module();
    for (db::Table* t : {&m.TrailerTable, &m.DriverTable})
        if (t->active())
            t->setIndexName(QString());
    db::Table& lines = m.tripMileageTable;
    if (!lines.active())
        lines.open();
    lines.setIndexName(QStringLiteral("idxItemDateTripKey"));
    m.SetDSFilter(lines, db::Filter::equals(QStringLiteral("TripKey"), db::Value(m.CurrentTrip.TripKey)), true);

    // The four mile columns read alike: one trip's miles in one format.
    const auto miles = [](const char* field, const char* title) {
        return ui::GridColumn{QString::fromLatin1(field), QString::fromLatin1(title), nullptr, true};
    };
    MileageGrid->setDataset(&lines, {{QStringLiteral("ItemDate"), QStringLiteral("Date")},
                                     {QStringLiteral("StateID"), QStringLiteral("State")},
                                     miles("TaxableMilesLoaded", "Miles Loaded"),
                                     miles("TaxableMilesEmpty", "Miles Empty"),
                                     miles("NonTaxableMilesLoaded", "NonTaxable Miles Loaded"),
                                     miles("NonTaxableMilesEmpty", "NonTaxable Miles Empty"),
                                     {QStringLiteral("OdometerReading"), QStringLiteral("Odometer Reading")}});
    MileageGrid->setEnabled(true);
    host().state().OdoGridModified = false;
    odoGrid->verticalHeader()->setDefaultSectionSize(18);
    showTripInfo();

    // Route list by description.
    {
        const QSignalBlocker quiet(RouteSelect);
        RouteSelect->clear();
        for (const auto& [key, description] : RouteScheme::routeList()) {
            auto* item = new QListWidgetItem(description, RouteSelect);
            item->setData(Qt::UserRole, key);
        }
    }

    const MileageScheme scheme = MileageEntry::schemeOf(m.CurrentTrip.TripKey, host().preferences().DefaultMileageEntryType);
    showScheme(scheme);
    switch (scheme) {
    case MileageScheme::Odometer:
        if (MileageEntry::tripHasLines(m.CurrentTrip.TripKey)) {
            m_odo.LoadOdoGrid(m.CurrentTrip.TripKey);
        } else {
            m_odo.ClearOdoGrid(m.CurrentTrip.TripKey);
            host().state().DetailEntryAllowed = true;
        }
        showOdoCells();
        showOdoTotal();
        // Each trip starts in the first State cell, not where the last trip's typing ended.
        odoGrid->setCurrentCell(0, 0);
        showOdoRemaining();
        odoGrid->setFocus();
        break;
    case MileageScheme::Route:
        break;
    case MileageScheme::Mileage:
        gbTripMileage->setEnabled(!host().preferences().SkipOdometerOnTrip);
        if (!host().preferences().SkipOdometerOnTrip) {
            m_entry.calcMiles();
            showTotals();
        }
        if (host().preferences().DataEntryAutoInsert) {
            lines.first();
            focusFirstControl();
            host().state().AutoInsertingMileage = true;
            m_entry.addLine();
            host().state().AutoInsertingMileage = false;
        }
        break;
    }
}

void MileagePage::showScheme(MileageScheme scheme) {
    const QSignalBlocker quiet(Mileage);
    Mileage->setCurrentIndex(static_cast<int>(scheme));
    m_shown = scheme;
}

void MileagePage::schemeTabChanged(int index) {
    const auto wanted = static_cast<MileageScheme>(index);
    if (!m_entry.mayLeaveScheme(m_shown, m_odo.modified(), m_odo.locked(), module().CurrentTrip.TripKey)) {
        showScheme(m_shown);
        return;
    }
    m_shown = wanted;
    // A clerk stepping through the tabs with the arrow keys stays on the tab
    // bar, so that the next arrow reaches the next tab; a click or a move made
    // by the program hands the focus to the page as before.
    QWidget* bar = Mileage->tabBar();
    const bool browsingTabs = bar->hasFocus();
    MileageChange(wanted);
    if (browsingTabs)
        bar->setFocus(Qt::TabFocusReason);
}

void MileagePage::MileageChange(MileageScheme scheme) {
    data::TzynDataModule& m = module();
    switch (scheme) {
    case MileageScheme::Mileage:
        showTripInfo();
        break;
    case MileageScheme::Odometer:
        showOdoTotal();
        if (host().preferences().DefaultMileageEntryType != 1) {
            if (m.tripMileageTable.active())
                m.tripMileageTable.first();
            if (MileageEntry::tripHasLines(m.CurrentTrip.TripKey))
                m_odo.LoadOdoGrid(m.CurrentTrip.TripKey);
            else
                m_odo.ClearOdoGrid(m.CurrentTrip.TripKey);
            showOdoCells();
        }
        showOdoRemaining();
        host().state().DetailEntryAllowed = true;
        odoGrid->setFocus();
        break;
    case MileageScheme::Route:
        RouteSelectClick();
        RouteSegGrid->setCurrentCell(0, RouteDateColumn);
        break;
    }
}

bool MileagePage::mileageSchemePageActive() const { return Mileage->currentIndex() == 0; }

bool MileagePage::escapeAllowed() const { return !host().state().OdoGridModified; }

bool MileagePage::ctrlXTaken() {
    if (!odoGrid->hasFocus())
        return false;
    odoCancelEntry();
    return true;
}

void MileagePage::focusFirstControl() {
    switch (m_shown) {
    case MileageScheme::Mileage: mileStateSelect->setFocus(); break;
    case MileageScheme::Odometer: odoGrid->setFocus(); break;
    case MileageScheme::Route: RouteSegGrid->setFocus(); break;
    }
}

void MileagePage::setInfoLabels(QLabel* start, QLabel* end, QLabel* number) const {
    const TripInfoTexts texts = MileageInfoLabels(module().CurrentTrip, module().CurrentTrip.TripKey);
    start->setText(texts.startDate);
    end->setText(texts.endDate);
    number->setText(texts.tripNumber);
}

void MileagePage::showTripInfo() { setInfoLabels(msStartDateLabel, msEndDateLabel, msTripNumberLabel); }

void MileagePage::SpeedButton7Click() { ui::showInformation(tripInformationText(module().CurrentTrip)); }

// ---- the key table's operations, by the sub-page shown

void MileagePage::addClick() {
    switch (m_shown) {
    case MileageScheme::Mileage:
        host().state().AutoInsertingMileage = false;
        msAddBtnClick();
        break;
    case MileageScheme::Odometer: osAddBtnClick(); break;
    case MileageScheme::Route: rsAddBtnClick(); break;
    }
}

void MileagePage::delClick() {
    if (m_shown == MileageScheme::Mileage)
        msDelBtnClick();
    else if (m_shown == MileageScheme::Odometer)
        osDelBtnClick();
}

void MileagePage::editClick() { msEditBtnClick(); }

void MileagePage::saveClick() {
    switch (m_shown) {
    case MileageScheme::Mileage: msSaveBtnClick(); break;
    case MileageScheme::Odometer: osSaveBtnClick(); break;
    case MileageScheme::Route: rsSaveBtnClick(); break;
    }
}

void MileagePage::closeClick() {
    if (m_shown == MileageScheme::Odometer)
        odometerCloseBtnClick();
    else
        mileageCloseBtnClick();
}

// ---- "M" lines

void MileagePage::showTotals() {
    totalMilMiles->setText(m_entry.totalText());
    remainingMilMiles->setText(m_entry.remainingText());
}

void MileagePage::othersSaved() {
    if (!isVisible())
        return;
    if (m_shown == MileageScheme::Mileage && gbTripMileage->isEnabled()) {
        m_entry.refreshTotals();
    } else if (m_shown == MileageScheme::Odometer) {
        // The odometer figures work from the trip as it was shown: take in
        // the odometers another program stored.
        data::TripRecord& trip = module().CurrentTrip;
        const db::Table& trips = module().TripTable;
        trip.StartOdometer = trips.field(QStringLiteral("StartOdometer")).asFixed();
        trip.EndOdometer = trips.field(QStringLiteral("EndOdometer")).asFixed();
        showOdoTotal();
        showOdoRemaining();
    }
}

void MileagePage::msAddBtnClick() {
    m_entry.addLine();
    showTotals();
}

void MileagePage::msEditBtnClick() { m_entry.editLine(); }

void MileagePage::msDelBtnClick() {
    m_entry.delLine();
    showTotals();
}

void MileagePage::msSaveBtnClick() {
    // A date still being typed reaches the line first (its check runs on leaving the edit).
    if (mileDateEdit->hasFocus())
        mileStateSelect->setFocus();
    m_entry.saveLine();
    showTotals();
}

void MileagePage::calcMilesBtnClick() {
    m_entry.calcMiles();
    showTotals();
}

void MileagePage::mileageCloseBtnClick() {
    if (!m_entry.closeLines()) {
        focusFirstControl();
        return;
    }
    showTotals();
    data::TzynDataModule& m = module();
    if (m.RouteSegmentTable.active())
        m.SetDSFilter(m.RouteSegmentTable, QString(), false);
    host().returnToTripPage();
}

// ---- odometer grid

void MileagePage::clearOdoGrid() {
    m_odo.ClearOdoGrid(module().CurrentTrip.TripKey);
    showOdoCells();
}

void MileagePage::ShowGridState(bool locked) {
    gridLocked->setText(locked ? QStringLiteral("Locked") : QStringLiteral("Unlocked"));
    gridLocked->setStyleSheet(locked ? QStringLiteral("color: red") : QStringLiteral("color: navy"));
    odoGrid->setSelectionBehavior(locked ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
}

void MileagePage::showOdoCells() {
    m_showingCells = true;
    {
        const QSignalBlocker quiet(odoGrid);
        odoGrid->setRowCount(m_odo.rowCount());
        for (int r = 0; r < m_odo.rowCount(); ++r)
            for (int c = 0; c < OdometerGrid::ColumnCount; ++c)
                odoGrid->setItem(r, c, textItem(m_odo.cell(c, r), false));
    }
    m_showingCells = false;
    ShowGridState(m_odo.locked());
}

void MileagePage::showOdoTotal() {
    const data::TripRecord& trip = module().CurrentTrip;
    totalOdoMiles->setText(plainNumber(trip.EndOdometer - trip.StartOdometer));
}

void MileagePage::showOdoRemaining() {
    remainingOdoMiles->setText(plainNumber(m_odo.remainingMiles(module().CurrentTrip)));
}

void MileagePage::odoCellEntered(int row, int column) {
    m_freshCell = true;
    if (m_showingCells || row < 0 || column < 0)
        return;
    m_odo.selectCell(column, row, module().CurrentTrip);
    if (auto* item = odoGrid->item(row, column))
        item->setText(m_odo.cell(column, row));
}

void MileagePage::odoMoveTo(int row, int column) {
    odoGrid->setCurrentCell(row, column);
    odoCellEntered(row, column);
}

bool MileagePage::odoTab(bool backward) {
    const int row = odoGrid->currentRow();
    const int column = odoGrid->currentColumn();
    const auto col = static_cast<OdoColumn>(column);
    // A locked grid takes no entry; Shift+Tab from its first cell goes back out of it.
    if (m_odo.locked() || (backward && row <= 0 && column <= 0))
        return true;
    if (col == OdoColumn::State && !backward && m_odo.cell(column, row).size() < 2)
        return m_odo.cell(column, row).isEmpty() && row == m_odo.rowCount() - 1;  // an unstarted last row: done
    if (col == OdoColumn::EndMeter && !m_odo.locked() && !m_odo.cell(column, row).isEmpty()) {
        db::Table& t = module().TripTable;
        if (!m_odo.checkEndMeter(row, t.field(QStringLiteral("StartOdometer")).asFixed(),
                                 t.field(QStringLiteral("EndOdometer")).asFixed())) {
            showOdoCells();
            if (!backward)
                return false;
        }
    }
    if (col >= OdoColumn::Tml && !backward && !m_odo.locked() && !m_odo.checkMileCell(column, row))
        return false;  // the negative stays in its cell for correction
    int nextRow = row;
    int nextColumn = column;
    if (col == OdoColumn::Ntme && !backward && !m_odo.locked() && !m_odo.checkRowMiles(row)) {
        showOdoCells();
        nextColumn = 0;  // the Tab carries on from the row's State cell
    }
    if (backward) {
        if (--nextColumn < 0) {
            nextColumn = OdometerGrid::ColumnCount - 1;
            nextRow = nextRow > 0 ? nextRow - 1 : m_odo.rowCount() - 1;
        }
        odoMoveTo(nextRow, nextColumn);
        return false;
    }
    bool wrapped = false;
    if (++nextColumn >= OdometerGrid::ColumnCount) {
        nextColumn = 0;
        if (++nextRow >= m_odo.rowCount()) {
            nextRow = 0;
            wrapped = true;
        }
    }
    if (nextColumn == 0) {
        const ledgrix::Fixed remaining = m_odo.remainingAfterLastRow();
        remainingOdoMiles->setText(plainNumber(remaining));
        if (wrapped && remaining > ledgrix::Fixed()) {
            m_odo.appendRow();
            showOdoCells();
            nextRow = m_odo.rowCount() - 1;
        } else if (wrapped) {
            return true;  // every mile is entered: Tab goes on to Save
        }
    }
    odoMoveTo(nextRow, nextColumn);
    return false;
}

void MileagePage::odoCancelEntry() {
    if (ui::confirm(QStringLiteral("Cancel entry")) != ui::Answer::Yes)
        return;
    host().state().OdoGridModified = false;
    clearOdoGrid();
    showOdoRemaining();
    odoMoveTo(0, 0);
}

bool MileagePage::odoKeyPress(QKeyEvent& key) {
    const int row = odoGrid->currentRow();
    const int column = odoGrid->currentColumn();
    const bool backward = key.key() == Qt::Key_Backtab || (key.modifiers() & Qt::ShiftModifier);
    if ((key.key() == Qt::Key_Tab || key.key() == Qt::Key_Backtab) && (key.modifiers() & Qt::ControlModifier)) {
        // Ctrl+Tab leaves the grid wherever the cursor is (the typing stays), for the buttons and the tabs.
        focusNextPrevChild(!backward);
        return true;
    }
    if (key.key() == Qt::Key_Tab || key.key() == Qt::Key_Backtab)
        return !odoTab(backward);
    if (key.modifiers() == Qt::ControlModifier && key.key() == Qt::Key_X) {
        odoCancelEntry();
        return true;
    }
    if (key.key() == Qt::Key_Escape)
        return host().state().OdoGridModified;
    const QString typed = key.text();
    if (typed.isEmpty() || row < 0 || column < 0 || (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    if (m_odo.locked())
        return true;
    const QString current = m_freshCell ? QString() : m_odo.cell(column, row);
    const QChar ch = typed.at(0);
    QChar accepted;
    switch (static_cast<OdoColumn>(column)) {
    case OdoColumn::State:
        accepted = data::UtilityProcForm().ValidState(ch, current);
        if (accepted.isNull() && ch.isPrint())
            ui::showError(unknownStateMessage(current + ch));
        break;
    case OdoColumn::EndMeter: accepted = ch; break;
    default:
        if (m_odo.cell(0, row).isEmpty())
            return true;
        accepted = data::TUtilityProcForm::ValidReal(ch, current, 1);
        break;
    }
    if (accepted.isNull())
        return true;
    QString text = current;
    if (accepted == QChar(8))
        text.chop(1);
    else if (accepted.isPrint())
        text += accepted;
    else
        return true;
    m_freshCell = false;
    m_odo.setCell(column, row, text);
    odoGrid->item(row, column)->setText(text);
    return true;
}

void MileagePage::osAddBtnClick() {
    if (m_odo.add())
        odoGrid->setFocus();
}

void MileagePage::osDelBtnClick() {
    if (!m_odo.deleteAll(module().CurrentTrip.TripKey)) {
        showOdoCells();  // the lines stored, when another user changed them
        return;
    }
    showOdoCells();
    showOdoRemaining();
    odoMoveTo(0, 0);
    odoGrid->setFocus();
}

void MileagePage::osSaveBtnClick() {
    int row = 0;
    const bool saved = m_odo.save(module().CurrentTrip, row);
    showOdoCells();
    if (saved)
        showOdoRemaining();
    else if (host().state().OdoGridModified)
        odoMoveTo(row, 0);
}

void MileagePage::odometerCloseBtnClick() {
    if (host().state().OdoGridModified) {
        ui::showWarning(QStringLiteral("You are currently editing or adding a record. You cannot leave this page until "
                                       "you click Save to save this record, or type Ctrl-X to cancel the edit."));
        odoGrid->setFocus();
        return;
    }
    host().returnToTripPage();
}

// ---- route scheme

void MileagePage::showRouteRows() {
    const QSignalBlocker quiet(RouteSegGrid);
    RouteSegGrid->setRowCount(m_route.rowCount());
    for (int r = 0; r < m_route.rowCount(); ++r) {
        const RouteRow& row = m_route.rows()[static_cast<std::size_t>(r)];
        RouteSegGrid->setItem(r, 0, textItem(row.segment, false));
        RouteSegGrid->setItem(r, 1, textItem(row.description, false));
        RouteSegGrid->setItem(r, RouteDateColumn, textItem(row.date, true));
        for (int c = 0; c < 4; ++c)
            RouteSegGrid->setItem(r, 3 + c, textItem(row.miles[static_cast<std::size_t>(c)], false));
    }
}

void MileagePage::RouteSelectClick() {
    QListWidgetItem* item = RouteSelect->currentItem();
    m_route.fill(item ? item->data(Qt::UserRole).toString() : QString());
    showRouteRows();
}

void MileagePage::routeDateEdited(int row, int column) {
    if (column != RouteDateColumn)
        return;
    if (m_route.setDateText(row, RouteSegGrid->item(row, column)->text()))
        showRouteRows();
}

void MileagePage::rsAddBtnClick() {
    if (db::Table& lines = module().tripMileageTable; lines.state() == db::Dataset::State::Insert)
        lines.field(QStringLiteral("ItemDate")).setValue(db::Value(module().CurrentTrip.DefaultMileageDate));
    RouteSegGrid->setFocus();
    RouteSegGrid->setCurrentCell(0, RouteDateColumn);
    RouteSegGrid->editItem(RouteSegGrid->item(0, RouteDateColumn));
}

void MileagePage::rsSaveBtnClick() {
    if (!m_route.save(module().CurrentTrip)) {
        showRouteRows();  // the stored segments, when another user changed them
        RouteSegGrid->setFocus();
        RouteSegGrid->setCurrentCell(0, RouteDateColumn);
        RouteSegGrid->editItem(RouteSegGrid->item(0, RouteDateColumn));
    }
}

// ---- keys

bool MileagePage::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (watched == odoGrid) {
            m_odoPresses.pressed(*key);
            return odoKeyPress(*key);
        }
        const QString typed = key->text();
        if (!typed.isEmpty() && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            auto* edit = qobject_cast<QLineEdit*>(watched);
            // Tab and the other control keys are the form's, not typed characters.
            if (edit && (edit == TMLEdit || edit == TMEEdit || edit == NTMLEdit || edit == NTMEEdit) &&
                typed.at(0).isPrint() && data::TUtilityProcForm::ValidReal(typed.at(0), edit->text(), 3).isNull())
                return true;
            if (edit == mileStateSelect) {
                QString current = edit->text();
                if (edit->hasSelectedText())
                    current.remove(edit->selectionStart(), edit->selectedText().size());
                if (data::UtilityProcForm().ValidState(typed.at(0).toUpper(), current).isNull()) {
                    if (typed.at(0).isPrint())
                        ui::showError(unknownStateMessage(current + typed.at(0)));
                    return true;
                }
            }
        }
    } else if (event->type() == QEvent::KeyRelease && watched == odoGrid) {
        // Alt+D acts with the modifiers of its press: Alt may come up first.
        auto* key = static_cast<QKeyEvent*>(event);
        const std::optional<Qt::KeyboardModifiers> pressedWith = m_odoPresses.released(*key);
        if (pressedWith == Qt::AltModifier && key->key() == Qt::Key_D && m_odo.removeRow(odoGrid->currentRow())) {
            showOdoCells();
            odoMoveTo(0, 0);
            return true;
        }
    }
    return TripPageWidget::eventFilter(watched, event);
}

}  // namespace ledgrix::entry
