/*
 * Puts a two-page dialog over a RouteEditor: the constructor builds the controls, binds them to
 * the route and segment tables and gives the editor callbacks for focus and for the segment
 * number. Buttons, keys and tab changes then call the editor, while this class keeps the tab, the
 * navigator and the grid on the same table. m_page remembers the page last settled on and has to
 * be set by hand wherever the tab is moved with its signals blocked. The first showing puts up the
 * route page, and closing drops pending edits before the dialog goes.
 */
#include "entry/trip/edit_route.h"
#include "platform/ui/status_bar_target.h"

#include "data/data_module.h"
#include "entry/master/company_editor.h"
#include "entry/master/master_editor_form.h"
#include "entry/master/state_code_box.h"
#include "platform/ui/control_helpers.h"
#include "platform/ui/field_binding.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace ledgrix::entry {

namespace {

// The box is tied to one field of the table, so no handler here has to carry its text to the row.
// With capitals true the binding uses upper case, as for RouteKey; the mile fields pass false.
QLineEdit* boundLine(QWidget* parent, db::Table& t, const char* name, const char* field, bool capitals) {
    using Case = ui::EditBinding::CharCase;
    return ui::boundLineEdit(parent, QString::fromLatin1(name), t, QString::fromLatin1(field),
                             capitals ? Case::Upper : Case::Normal);
}

// A segment's miles show in the grid as the clerk typed them.
ui::GridColumn milesAsTyped(const char* field, const char* title) {
    ui::GridColumn column{QString::fromLatin1(field), QString::fromLatin1(title)};
    column.asTyped = true;
    return column;
}

}  // namespace

// The order matters: controls first, then the callbacks and connections that use them, then the
// conflict words gathered from the form's fields, and last the event filters over the children
// that exist by then. A control created after that loop would not pass its keys to eventFilter.
TEditRoute::TEditRoute(QWidget* owner) : QDialog(owner), m_route(globalPreferencesTarget()), m_keys(this) {
    setObjectName(QStringLiteral("EditRoute"));
    setWindowTitle(QStringLiteral("Route Edit"));
    data::TzynDataModule& m = data::zynDataModule();
    db::Table& routes = m.RouteTable;
    db::Table& segs = m.RouteSegmentTable;

    auto* outer = new QVBoxLayout(this);
    auto* halves = new QHBoxLayout;
    outer->addLayout(halves, 1);

    std::tie(iSearch, dbNav, routeGrid) = ui::addBrowseColumn(halves, this, QStringLiteral("Search:"),
                                                              QStringLiteral("iSearch"), QStringLiteral("dbNav"),
                                                              QStringLiteral("routeGrid"));

    RouteEdit = new QTabWidget(this);
    RouteEdit->setObjectName(QStringLiteral("RouteEdit"));
    halves->addWidget(RouteEdit, 1);

    // Route page.
    PageRouteEdit = new QWidget(RouteEdit);
    PageRouteEdit->setObjectName(QStringLiteral("PageRouteEdit"));
    auto* routeBox = new QVBoxLayout(PageRouteEdit);
    auto* routeForm = new QFormLayout;
    routeBox->addLayout(routeForm);
    RouteKeyEdit = boundLine(PageRouteEdit, routes, "RouteKeyEdit", "RouteKey", true);
    RouteDescEdit = boundLine(PageRouteEdit, routes, "RouteDescEdit", "Description", true);
    RouteCommentsEdit = new QPlainTextEdit(PageRouteEdit);
    RouteCommentsEdit->setObjectName(QStringLiteral("RouteCommentsEdit"));
    new ui::MemoBinding(RouteCommentsEdit, routes, QStringLiteral("Comments"));
    routeForm->addRow(QStringLiteral("Route &Key"), RouteKeyEdit);
    routeForm->addRow(QStringLiteral("&Description"), RouteDescEdit);
    routeForm->addRow(QStringLiteral("Co&mments"), RouteCommentsEdit);
    auto* routeButtons = new QHBoxLayout;
    std::tie(AddBtn, EditBtn, DelBtn, SaveBtn) = ui::addEditButtons(PageRouteEdit, routeButtons, QString());
    closeBtn = ui::plainButton(PageRouteEdit, routeButtons, QStringLiteral("closeBtn"), QStringLiteral("&Close"));
    routeBox->addStretch(1);
    routeBox->addLayout(routeButtons);
    RouteEdit->addTab(PageRouteEdit, QStringLiteral("Route Edit"));

    // Segment page.
    PageSegmentEdit = new QWidget(RouteEdit);
    PageSegmentEdit->setObjectName(QStringLiteral("PageSegmentEdit"));
    auto* segBox = new QVBoxLayout(PageSegmentEdit);
    auto* segForm = new QFormLayout;
    segBox->addLayout(segForm);
    // Unlike the other segment boxes this one is not bound to the table: its text goes to the
    // editor through textChanged and comes back through onSegNumberShown.
    RouteSegNumberEdit = new QLineEdit(PageSegmentEdit);
    RouteSegNumberEdit->setObjectName(QStringLiteral("RouteSegNumberEdit"));
    routeSegStateLookup = new QComboBox(PageSegmentEdit);
    routeSegStateLookup->setObjectName(QStringLiteral("routeSegStateLookup"));
    // A text that is no whole code is refused as the clerk leaves the box.
    bindStateCodes(routeSegStateLookup, segs, QStringLiteral("StateID"));
    RouteSegDescEdit = boundLine(PageSegmentEdit, segs, "RouteSegDescEdit", "SegmentDesc", true);
    TaxableLoadedEdit = boundLine(PageSegmentEdit, segs, "TaxableLoadedEdit", "TaxableMilesLoaded", false);
    TaxableEmptyEdit = boundLine(PageSegmentEdit, segs, "TaxableEmptyEdit", "TaxableMilesEmpty", false);
    NonTaxableLoadedEdit = boundLine(PageSegmentEdit, segs, "NonTaxableLoadedEdit", "NonTaxableMilesLoaded", false);
    NonTaxableEmptyEdit = boundLine(PageSegmentEdit, segs, "NonTaxableEmptyEdit", "NonTaxableMilesEmpty", false);
    segForm->addRow(QStringLiteral("Segment &Number"), RouteSegNumberEdit);
    segForm->addRow(QStringLiteral("S&tate"), routeSegStateLookup);
    segForm->addRow(QStringLiteral("&Description"), RouteSegDescEdit);
    segForm->addRow(QStringLiteral("Taxable &Loaded"), TaxableLoadedEdit);
    segForm->addRow(QStringLiteral("Taxable &Empty"), TaxableEmptyEdit);
    segForm->addRow(QStringLiteral("Non-Taxable L&oaded"), NonTaxableLoadedEdit);
    segForm->addRow(QStringLiteral("Non-Taxable Em&pty"), NonTaxableEmptyEdit);
    auto* segButtons = new QHBoxLayout;
    std::tie(rsAddBtn, rsEditBtn, rsDelBtn, rsSaveBtn) =
        ui::addEditButtons(PageSegmentEdit, segButtons, QStringLiteral("rs"));
    rsCloseBtn = ui::plainButton(PageSegmentEdit, segButtons, QStringLiteral("rsCloseBtn"), QStringLiteral("&Close"));
    segBox->addStretch(1);
    segBox->addLayout(segButtons);
    // The order of the addTab calls fixes the page indexes, route 0 and segment 1. The key
    // routing, RouteEditChange and the Ctrl+Page keys all rely on these numbers.
    RouteEdit->addTab(PageSegmentEdit, QStringLiteral("Segment Edit"));

    RouteEditStatusBar = ui::newStatusBar(this, QStringLiteral("RouteEditStatusBar"));
    outer->addWidget(RouteEditStatusBar);

    m_route.focusRouteKey = [this] { RouteKeyEdit->setFocus(); };
    m_route.focusSegmentState = [this] { routeSegStateLookup->setFocus(); };
    // RouteSegment is picked out by name because its box has no binding to the table; the other
    // fields are looked up by table and field name.
    m_route.focusSegmentField = [this, table = &segs](const QString& field) {
        if (field == QLatin1String("RouteSegment"))
            RouteSegNumberEdit->setFocus();
        else
            ui::focusFieldControl(*this, *table, field);
    };
    m_route.onSegNumberShown = [this](const QString& text) {
        // Without the blocker setText would emit textChanged, and the number the editor has just
        // shown would come back to it through setSegNumberText as if the clerk had typed it.
        const QSignalBlocker quiet(RouteSegNumberEdit);
        RouteSegNumberEdit->setText(text);
    };
    // The keys run the steps of the page shown.
    const auto onPage = [this](void (TEditRoute::*route)(), void (TEditRoute::*segment)()) {
        // The page is looked up when the key is pressed, not when the handler is made. With the
        // tab at index 1 the add key runs rsAddBtnClick, at index 0 AddBtnClick, so a key and the
        // button of the shown page take the same path.
        return [this, route, segment] { (this->*(RouteEdit->currentIndex() == 1 ? segment : route))(); };
    };
    m_keys.add = onPage(&TEditRoute::AddBtnClick, &TEditRoute::rsAddBtnClick);
    m_keys.del = onPage(&TEditRoute::DelBtnClick, &TEditRoute::rsDelBtnClick);
    m_keys.edit = onPage(&TEditRoute::EditBtnClick, &TEditRoute::rsEditBtnClick);
    m_keys.save = onPage(&TEditRoute::SaveBtnClick, &TEditRoute::rsSaveBtnClick);
    m_keys.cancel = [this] { m_route.cancelEntries(); };
    m_keys.close = [this] { closeBtnClick(); };
    m_keys.statusBar = RouteEditStatusBar;
    connect(RouteSegNumberEdit, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_route.setSegNumberText(text); });

    connect(AddBtn, &QPushButton::clicked, this, [this] { AddBtnClick(); });
    connect(EditBtn, &QPushButton::clicked, this, [this] { EditBtnClick(); });
    connect(DelBtn, &QPushButton::clicked, this, [this] { DelBtnClick(); });
    connect(SaveBtn, &QPushButton::clicked, this, [this] { SaveBtnClick(); });
    connect(closeBtn, &QPushButton::clicked, this, [this] { closeBtnClick(); });
    connect(rsAddBtn, &QPushButton::clicked, this, [this] { rsAddBtnClick(); });
    connect(rsEditBtn, &QPushButton::clicked, this, [this] { rsEditBtnClick(); });
    connect(rsDelBtn, &QPushButton::clicked, this, [this] { rsDelBtnClick(); });
    connect(rsSaveBtn, &QPushButton::clicked, this, [this] { rsSaveBtnClick(); });
    connect(rsCloseBtn, &QPushButton::clicked, this, [this] { rsCloseBtnClick(); });
    connect(iSearch, &QLineEdit::textChanged, this, [this](const QString& text) { m_route.search(text); });
    // Connected after both tabs are in place, because QTabWidget also emits currentChanged when
    // its first tab is added.
    connect(RouteEdit, &QTabWidget::currentChanged, this, [this](int index) { RouteEditChange(index); });
    ui::giveAccessKeys({AddBtn, EditBtn, DelBtn, SaveBtn});
    ui::giveAccessKeys({rsAddBtn, rsEditBtn, rsDelBtn, rsSaveBtn});
    const data::FieldWords routeWords(ui::formFields(*this, m_route.routes()));
    const data::FieldWords segmentWords(ui::formFields(*this, m_route.segments()));
    m_route.setConflictWords(routeWords, segmentWords);
    // The navigator and the moves in the list write the table they show
    // through its guarded save, in the words of its page.
    const auto saveOf = [routes = data::GuardedSave(routeWords), segments = data::GuardedSave(segmentWords),
                         segmentTable = &m_route.segments()](const db::Table& t) {
        // Tables are told apart by address: the segment table gets the segment save, any other
        // table the route save. Both saves are captured by value and each handler below copies
        // saveOf, so none of them refers to locals of the constructor after it returns.
        return &t == segmentTable ? segments : routes;
    };
    dbNav->setWrites([saveOf](db::Table& t) { saveOf(t).post(t); }, [saveOf](db::Table& t) { saveOf(t).remove(t); });
    routeGrid->setRowWriter([saveOf](db::Table& t) { saveOf(t).post(t); });

    installEventFilter(this);
    // A key goes first to the control with the focus, so a filter on the dialog alone would miss
    // the keys that a line edit or combo box consumes. findChildren also reaches the widgets
    // nested in the pages.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
}

// The callbacks capture this dialog and its controls. They are cleared while both still exist, so
// m_route, which is destroyed after this body, cannot call into a half-destroyed dialog.
TEditRoute::~TEditRoute() {
    m_route.focusRouteKey = nullptr;
    m_route.focusSegmentState = nullptr;
    m_route.focusSegmentField = nullptr;
    m_route.onSegNumberShown = nullptr;
    m_route.onSegmentsChanged = nullptr;
}

// Moves the navigator only; the grid follows through SetGridColumns. A page change needs both
// calls, or the navigator would act on a table other than the one listed.
void TEditRoute::bindTo(bool segmentsShown) {
    data::TzynDataModule& m = data::zynDataModule();
    dbNav->setDataset(segmentsShown ? static_cast<db::Dataset*>(&m.RouteSegmentTable) : &m.RouteTable);
}

void TEditRoute::SetGridColumns(const QString& which) {
    data::TzynDataModule& m = data::zynDataModule();
    // Any text but "segment" selects the route columns.
    if (which == QStringLiteral("segment")) {
        routeGrid->setDataset(&m.RouteSegmentTable,
                              {{QStringLiteral("RouteSegment"), QStringLiteral("Segment")},
                               {QStringLiteral("StateID"), QStringLiteral("State")},
                               milesAsTyped("TaxableMilesLoaded", "Taxable Loaded"),
                               milesAsTyped("TaxableMilesEmpty", "Taxable Empty"),
                               milesAsTyped("NonTaxableMilesLoaded", "Non-Tax Loaded"),
                               milesAsTyped("NonTaxableMilesEmpty", "Non-Tax Empty"),
                               {QStringLiteral("SegmentDesc"), QStringLiteral("Description")}});
    } else {
        routeGrid->setDataset(&m.RouteTable, {{QStringLiteral("RouteKey"), QStringLiteral("Route")},
                                              {QStringLiteral("StateID"), QStringLiteral("State")},
                                              {QStringLiteral("Description"), QString()}});
    }
}

void TEditRoute::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The setup runs once per dialog object, since m_shown is never reset: a dialog hidden and
    // shown again keeps its page and its grid.
    if (m_shown)
        return;
    m_shown = true;
    {
        const QSignalBlocker quiet(RouteEdit);
        RouteEdit->setCurrentIndex(0);
    }
    m_page = 0;
    // The grid shows its columns whole, routes and segments, in the room the pages leave.
    routeGrid->setShowsColumnsWhole(true, ui::roomBeside(*this, RouteEdit->minimumSizeHint().width()));
    m_route.show();
    bindTo(false);
    SetGridColumns(QStringLiteral("route"));
    ui::keepOnScreen(*this);
    m_route.activate();
}

void TEditRoute::RouteEditChange(int index) {
    // Nothing is rebound when the tab reports the page already settled on.
    if (index == m_page)
        return;
    // currentChanged arrives after the tab has moved, so a refusal has to move it back. Going from
    // 0 to 1 with leaveRoutePage() false, the tab returns to 0 while m_page, the navigator and the
    // grid were never changed. Only the route page is asked; the way back from the segments has no
    // such question here.
    if (m_page == 0 && !m_route.leaveRoutePage()) {
        const QSignalBlocker quiet(RouteEdit);
        RouteEdit->setCurrentIndex(0);
        return;
    }
    m_page = index;
    if (index == 1) {
        // In both directions the navigator and grid stand on the segments while the editor takes
        // its page step: they are bound before enterSegmentPage() and released after
        // enterRoutePage().
        bindTo(true);
        SetGridColumns(QStringLiteral("segment"));
        m_route.enterSegmentPage();
    } else {
        m_route.enterRoutePage();
        bindTo(false);
        SetGridColumns(QStringLiteral("route"));
    }
    // The segment columns widen the grid and so the dialog: it moves back onto the screen.
    ui::keepOnScreen(*this);
}

// A number typed wrong is refused as its field refuses it, before the
// save's own checks: one key, one box.
void TEditRoute::SaveBtnClick() {
    // A true result means the typing was refused, and the save is skipped. Only the controls of
    // the route page are checked; rsSaveBtnClick does the same for the segment page.
    if (!ui::refuseInvalidTyping(*PageRouteEdit))
        m_route.saveRoute();
}

void TEditRoute::rsSaveBtnClick() {
    if (!ui::refuseInvalidTyping(*PageSegmentEdit))
        m_route.saveSegment();
}

void TEditRoute::rsCloseBtnClick() {
    // Back to the routes, the dialog stays; a segment typed is kept, not dropped.
    if (!m_route.closeSegmentPage())
        return;
    {
        // With signals on, this would run RouteEditChange(0) while m_page is still 1 and take the
        // editor through enterRoutePage() after closeSegmentPage(). The page number, navigator and
        // grid are therefore set by hand below.
        const QSignalBlocker quiet(RouteEdit);
        RouteEdit->setCurrentIndex(0);
    }
    m_page = 0;
    bindTo(false);
    SetGridColumns(QStringLiteral("route"));
}

void TEditRoute::closeBtnClick() {
    // Nothing pending is kept: an entry not saved is dropped as the dialog goes.
    if (m_route.segmentEditing())
        m_route.segments().cancel();
    // Each table is cancelled only if it is in an edit, the segment before the route it belongs
    // to.
    if (m_route.routeEditing())
        m_route.routes().cancel();
    m_route.enterRoutePage();
    // The call must name QDialog: this class overrides reject() to call closeBtnClick(), so a
    // plain reject() would recurse without end. Through that override Escape and the window's
    // close button also drop pending edits.
    QDialog::reject();
}

bool TEditRoute::eventFilter(QObject* watched, QEvent* event) {
    // The editor keys come first; an event they take goes no further.
    if (m_keys.filter(*event))
        return true;
    if (event->type() == QEvent::KeyPress
        && ui::isCtrlKey(*static_cast<QKeyEvent*>(event), {Qt::Key_PageUp, Qt::Key_PageDown})) {
        // During an edit the page stays, yet the key is still consumed, so the focused control
        // does not act on it. Otherwise Ctrl+PageDown on page 0 sets index 1, which leads to
        // RouteEditChange(1) and its leaveRoutePage() question, just as a click on the tab does.
        if (!m_route.routeEditing() && !m_route.segmentEditing())
            RouteEdit->setCurrentIndex(static_cast<QKeyEvent*>(event)->key() == Qt::Key_PageUp ? 0 : 1);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace ledgrix::entry
