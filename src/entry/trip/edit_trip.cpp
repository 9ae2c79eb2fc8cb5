#include "entry/trip/edit_trip.h"

#include "data/data_module.h"
#include "data/db_tools.h"
#include "entry/master/company_editor.h"
#include "entry/trip/edit_trip_header_page.h"
#include "entry/trip/edit_trip_lines_pages.h"
#include "entry/trip/edit_trip_mileage_page.h"
#include "entry/trip/edit_trip_pages.h"
#include "platform/db/dataset_editing.h"
#include "platform/ui/app_services.h"
#include "platform/ui/date_texts.h"
#include "platform/ui/dataset_model.h"
#include "platform/ui/message_service.h"
#include "platform/ui/status_bar_target.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStatusBar>
#include <QTableWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace ledgrix::entry {

namespace {

using data::TripPage;

constexpr int pageCount = 8;

int indexOf(TripPage page) { return static_cast<int>(page); }

// The tab bar asks before it changes page; the wheel never changes it.
class TripTabBar final : public QTabBar {
public:
    explicit TripTabBar(TripPageControl& control) : QTabBar(&control), m_control(control) {
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        const int index = tabAt(event->position().toPoint());
        if (event->button() == Qt::LeftButton && index >= 0 && index != currentIndex()) {
            if (m_control.onPageWanted)
                m_control.onPageWanted(index);
            event->accept();
            return;
        }
        QTabBar::mousePressEvent(event);
    }
    void wheelEvent(QWheelEvent* event) override { event->ignore(); }

private:
    TripPageControl& m_control;
};

// The keys of the key table: their presses go no further than the dialog
// (a Ctrl+X must not cut the text of the box it is typed in), and the
// dialog acts on their release.
bool isTableKey(int key, Qt::KeyboardModifiers mods) {
    const Qt::KeyboardModifiers m = mods & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    if (m == Qt::ControlModifier)
        return key == Qt::Key_A || key == Qt::Key_D || key == Qt::Key_E || key == Qt::Key_S || key == Qt::Key_X ||
               key == Qt::Key_W || key == Qt::Key_PageUp || key == Qt::Key_PageDown || key == Qt::Key_Left ||
               key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
    if (m == Qt::AltModifier)
        return key == Qt::Key_PageUp || key == Qt::Key_PageDown || key == Qt::Key_Left || key == Qt::Key_Right;
    return m == Qt::NoModifier && key == Qt::Key_Escape;
}

bool inside(QObject* watched, const QWidget* dialog) {
    auto* widget = qobject_cast<QWidget*>(watched);
    return widget && widget->window() == dialog;
}

}  // namespace

TripPageControl::TripPageControl(QWidget* parent) : QTabWidget(parent) {
    setTabBar(new TripTabBar(*this));
    setDocumentMode(true);
}

void TripPageControl::keyPressEvent(QKeyEvent* event) {
    // Ctrl+Tab and Ctrl+PgUp/PgDn belong to the dialog's key table.
    event->ignore();
}

TEditTrip::TEditTrip(QWidget* owner)
    : QDialog(owner), m_flow(data::zynDataModule(), data::DBTools()) {
    setObjectName(QStringLiteral("EditTrip"));
    setWindowTitle(QStringLiteral("Trip Edit"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    TripItems = new TripPageControl(this);
    TripItems->setObjectName(QStringLiteral("TripItems"));
    TripItems->onPageWanted = [this](int index) { changePage(index); };
    layout->addWidget(TripItems, 1);
    TripStatusBar = ui::newStatusBar(this, QStringLiteral("TripStatusBar"));
    layout->addWidget(TripStatusBar);
    {
        // The trip and line tables are large: a page's grids read them only while it is shown.
        const ui::DatasetGrid::ReadsOnlyWhenShownScope shownOnly;
        buildPages();
    }
    resize(1200, 740);
}

TEditTrip::~TEditTrip() {
    qApp->removeEventFilter(this);
}

void TEditTrip::buildPages() {
    const auto add = [this](TripPageWidget* widget, const char* caption) {
        m_pages[static_cast<std::size_t>(indexOf(widget->page()))] = widget;
        TripItems->addTab(widget, QString::fromUtf8(caption));
    };
    PageTripItems = new TripHeaderPage(*this, data::zynDataModule(), TripItems);
    add(PageTripItems, "Trip");
    PageMileageItems = new MileagePage(*this, TripItems);
    add(PageMileageItems, "Mileage");
    PageFuelExpense = new FuelPage(*this, TripItems);
    add(PageFuelExpense, "Fuel");
    PageRoadExpense = new RoadExpensePage(*this, TripItems);
    add(PageRoadExpense, "Other Road Expenses");
    PageRevenueItems = new RevenuePage(*this, TripItems);
    add(PageRevenueItems, "Revenue");
    PageTripRecap = new TripRecapPage(*this, m_flow, TripItems);
    add(PageTripRecap, "Trip Recap");
    PageTripList = new TripListPage(*this, m_flow, TripItems);
    add(PageTripList, "Trip List");
    PageTripOptions = new TripOptionsPage(*this, globalPreferencesTarget(), TripItems);
    PageTripOptions->odometerFieldsChanged = [this] { PageTripItems->setOdometerFieldState(preferences().SkipOdometerOnTrip); };
    PageTripOptions->closeClicked = [this] { PageRoadExpense->closeClick(); };
    add(PageTripOptions, "Trip Options");
}

TripPageWidget* TEditTrip::page(TripPage which) const { return m_pages[static_cast<std::size_t>(indexOf(which))]; }

const data::GlobalPreferences& TEditTrip::preferences() const {
    const data::GlobalPreferences* prefs = globalPreferencesTarget();
    return prefs ? *prefs : m_defaultPreferences;
}

TripPage TEditTrip::activePage() const { return static_cast<TripPage>(TripItems->currentIndex()); }

// ---------------------------------------------------------------- show and close

void TEditTrip::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    qApp->installEventFilter(this);
    m_closing = false;
    FormShow();
}

void TEditTrip::hideEvent(QHideEvent* event) {
    if (!event->spontaneous())
        qApp->removeEventFilter(this);
    QDialog::hideEvent(event);
}

void TEditTrip::FormShow() {
    ui::DateFormatService& dates = ui::dateFormat();
    m_previousDateFormat = dates.shortDateFormat();
    dates.setShortDateFormat(ui::longDateFormat());
    data::TzynDataModule& m = data::zynDataModule();
    if (m.StateIdList.isEmpty())
        ui::showWarning(TripEntryFlow::emptyStateListText());
    else
        PageFuelExpense->setTruckStopStates(m.StateIdList);
    showPageQuietly(indexOf(TripPage::Trip));
    PageTripItems->TripNumberEdit->setReadOnly(true);
    m_flow.prepareShow();
    if (m_flow.currentTripKey() == 0)
        PageTripItems->TripNumberEdit->clear();
    const data::GlobalPreferences& prefs = preferences();
    PageTripItems->setOdometerFieldState(prefs.SkipOdometerOnTrip);
    PageTripItems->refreshStatusLines(prefs);
    PageTripItems->reloadSelectionLists();
    m_state.DetailEntryAllowed = false;
    if (prefs.DataEntryAutoInsert)
        PageTripItems->AddBtnClick();
    else
        SetActiveControl();
}

void TEditTrip::FormClose() {
    m_flow.undoShow();
    ui::dateFormat().setShortDateFormat(m_previousDateFormat.isEmpty() ? ui::twoDigitYearFormat()
                                                                       : m_previousDateFormat);
}

// A line still in its edit as the dialog closes (one a save refused and left
// for the clerk to mend) ends as the Close of its page ends it: the clerk is
// asked whether to save it, and while it cannot be stored the dialog stays
// open on it. The Trip page shows no line: one left there is dropped.
bool TEditTrip::lineEditEnded() {
    if (!m_flow.lineEditing())
        return true;
    if (activePage() != TripPage::Trip) {
        page(activePage())->closeClick();
        return !m_flow.lineEditing();
    }
    data::TzynDataModule& m = data::zynDataModule();
    for (db::Table* lines : {&m.tripMileageTable, &m.TripFuelTable, &m.TripExpenseTable, &m.TripRevenueTable})
        if (db::isEditing(*lines))
            lines->cancel();
    return true;
}

void TEditTrip::done(int result) {
    if (!m_closing && !lineEditEnded())
        return;
    if (!m_closing) {
        m_closing = true;
        FormClose();
    }
    QDialog::done(result);
}

void TEditTrip::reject() {
    // Esc is the key table's (on its release); the window's own close runs CloseBtnClick.
}

void TEditTrip::closeEvent(QCloseEvent* event) {
    event->ignore();
    if (activePage() == TripPage::Trip)
        CloseBtnClick();
}

void TEditTrip::CloseBtnClick() {
    if (PageTripItems->CloseBtnClick())
        accept();
}

void TEditTrip::cancelBtnClick() {
    PageTripItems->cancelBtnClick();
    SetActiveControl();
}

void TEditTrip::SetActiveControl() {
    if (TripPageWidget* shown = page(activePage()))
        shown->focusFirstControl();
}

// ---------------------------------------------------------------- page changes

void TEditTrip::showPageQuietly(int index) {
    const QSignalBlocker blocker(TripItems);
    TripItems->setCurrentIndex(index);
}

void TEditTrip::TripItems_Changing(bool& allow, int pageIndex) {
    if (const std::optional<QString> refusal = m_flow.leaveRefusal(m_state)) {
        ui::showWarning(*refusal);
        allow = false;
        return;
    }
    allow = true;
    leavingPage(pageIndex);
}

void TEditTrip::leavingPage(int pageIndex) {
    if (pageIndex >= 0 && pageIndex < pageCount)
        m_pages[static_cast<std::size_t>(pageIndex)]->leavePage();
    if (pageIndex == indexOf(TripPage::Trip)) {
        // The Mileage page attaches its grid again when it is entered.
        PageMileageItems->MileageGrid->setEnabled(false);
        PageMileageItems->MileageGrid->setDataset(nullptr);
    }
}

void TEditTrip::TripItems_Change(int pageIndex) {
    m_flow.enteringPage();
    if (pageIndex >= 0 && pageIndex < pageCount)
        m_pages[static_cast<std::size_t>(pageIndex)]->enterPage();
}

bool TEditTrip::changePage(int pageIndex) {
    bool allow = true;
    TripItems_Changing(allow, TripItems->currentIndex());
    if (!allow)
        return false;
    showPageQuietly(pageIndex);
    TripItems_Change(pageIndex);
    SetActiveControl();
    return true;
}

bool TEditTrip::returnToTripPage() {
    bool allow = true;
    TripItems_Changing(allow, indexOf(TripPage::Trip));
    if (!allow)
        return false;
    enterTripPage();
    return true;
}

void TEditTrip::showTripPageDirectly() {
    m_flow.beginLeaving(m_state);
    leavingPage(indexOf(TripPage::Trip));
    enterTripPage();
}

void TEditTrip::enterTripPage() {
    TripItems_Change(indexOf(TripPage::Trip));
    showPageQuietly(indexOf(TripPage::Trip));
    SetActiveControl();
}

// ---------------------------------------------------------------- keys

bool TEditTrip::eventFilter(QObject* watched, QEvent* event) {
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) && inside(watched, this) &&
        (!QApplication::activeModalWidget() || QApplication::activeModalWidget() == this)) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (event->type() == QEvent::KeyPress) {
            if (!isTableKey(key->key(), key->modifiers()))
                return QDialog::eventFilter(watched, event);
            m_presses.pressed(*key);
            return true;
        }
        // A table key acts on its release, with the modifiers of its press, and only when
        // it was pressed here: the release of the Esc that answered a box is not the dialog's.
        if (m_presses.isPressed(key->key())) {
            if (const std::optional<Qt::KeyboardModifiers> pressedWith = m_presses.released(*key))
                FormKeyUp(key->key(), *pressedWith);
            return true;
        }
        if (isTableKey(key->key(), key->modifiers()))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TEditTrip::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TEditTrip::tripKeysPage() const {
    const TripPage p = activePage();
    return p == TripPage::Trip || p == TripPage::Mileage || p == TripPage::Fuel || p == TripPage::RoadExpense ||
           p == TripPage::Revenue;
}

bool TEditTrip::mayMoveTrip() const {
    return TripTablesInBrowseMode() && !m_state.DriversChanged && !m_state.TrailersChanged &&
           !m_state.OdoGridModified;
}

void TEditTrip::moveTrip(TripEntryFlow::Move move) {
    if (!mayMoveTrip())
        return;
    m_flow.dropEmptyNewLines();
    const bool moved = m_flow.moveTrip(move);
    if (moved && activePage() == TripPage::Trip)
        m_state.TripListKey = m_flow.currentTripKey();
    if (activePage() == TripPage::TripRecap) {
        if (moved)
            PageTripRecap->showAfterJump(static_cast<int>(move));
    } else {
        // Also where the move went nowhere: a new line dropped above starts again.
        page(activePage())->showTrip();
    }
}

void TEditTrip::stepTrip(bool forward) {
    // As the recap's "<" and ">", with the trip chosen on the Trip page
    // remembered before the recap reads it.
    const int which = forward ? 2 : 1;
    if (!mayMoveTrip() || PageTripRecap->jumpBlocked(which))
        return;
    m_flow.dropEmptyNewLines();
    m_flow.moveTrip(forward ? TripEntryFlow::Move::Next : TripEntryFlow::Move::Prior);
    if (activePage() == TripPage::Trip)
        m_state.TripListKey = m_flow.currentTripKey();
    PageTripRecap->showAfterJump(which);
    if (activePage() != TripPage::TripRecap)
        page(activePage())->showTrip();
}

void TEditTrip::FormKeyUp(int key, Qt::KeyboardModifiers modifiers) {
    const Qt::KeyboardModifiers mods = modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    const TripPage shown = activePage();
    TripPageWidget* current = page(shown);
    if (mods == Qt::NoModifier && key == Qt::Key_Escape) {
        switch (shown) {
        case TripPage::Trip: CloseBtnClick(); break;
        case TripPage::TripList:
        case TripPage::TripOptions:
            // At once, without the entry steps; the trip chosen there shows whole.
            if (shown == TripPage::TripList)
                PageTripList->attachGrids(false);
            showPageQuietly(indexOf(TripPage::Trip));
            PageTripItems->showTrip();
            break;
        default:
            if (current->escapeAllowed())
                current->closeClick();
            break;
        }
        return;
    }
    if (mods == Qt::ControlModifier) {
        switch (key) {
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            if (TripTablesInBrowseMode()) {
                const int step = key == Qt::Key_PageDown ? 1 : pageCount - 1;
                changePage((TripItems->currentIndex() + step) % pageCount);
            }
            return;
        case Qt::Key_Left:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Right:
            if (TripTablesInBrowseMode())
                moveTrip(key == Qt::Key_Left   ? TripEntryFlow::Move::First
                         : key == Qt::Key_Up   ? TripEntryFlow::Move::Prior
                         : key == Qt::Key_Down ? TripEntryFlow::Move::Next
                                               : TripEntryFlow::Move::Last);
            return;
        case Qt::Key_W: TripStatusBar->showMessage(objectName()); return;
        case Qt::Key_X:
            if (current->ctrlXTaken())
                return;
            PageTripItems->ctrlXCancel();
            SetActiveControl();
            return;
        default: break;
        }
        if (!tripKeysPage())
            return;
        switch (key) {
        case Qt::Key_A: current->addClick(); break;
        case Qt::Key_D: current->delClick(); break;
        case Qt::Key_E: current->editClick(); break;
        case Qt::Key_S: current->saveClick(); break;
        default: break;
        }
        return;
    }
    if (mods == Qt::AltModifier && TripTablesInBrowseMode())
        stepTrip(key == Qt::Key_PageDown || key == Qt::Key_Right);
}

// ---------------------------------------------------------------- services to the pages

void TEditTrip::showCalculator() {
    if (data::CalculatorPopup* calculator = data::UtilityProcForm().Calculator())
        calculator->popup();
}

void TEditTrip::clearOdometerGrid() {
    PageMileageItems->clearOdoGrid();
    m_state.OdoGridModified = false;
}

void TEditTrip::setTripListKey(std::int32_t key) {
    m_state.TripListKey = key;
    if (activePage() == TripPage::TripList)
        m_flow.filterTripListTo(key);
}

// ---------------------------------------------------------------- the rules' view of the Trip page

void TEditTrip::showTripNumber(std::int32_t tripKey) { PageTripItems->showTripNumber(tripKey); }
QString TEditTrip::startOdometerText() const { return PageTripItems->startOdometerText(); }
QString TEditTrip::endOdometerText() const { return PageTripItems->endOdometerText(); }
void TEditTrip::setTotalMilesText(const QString& text) { PageTripItems->setTotalMilesText(text); }
bool TEditTrip::selectTrailerGridVisible() const { return PageTripItems->selectTrailerGridVisible(); }
void TEditTrip::loadPickGrids(std::int32_t tripKey) { PageTripItems->loadPickGrids(tripKey); }
bool TEditTrip::mileageSchemePageActive() const { return PageMileageItems->mileageSchemePageActive(); }

void TEditTrip::showMileageInfo(TripPage which) {
    if (TripPageWidget* p = page(which))
        p->showTripInfo();
}

void TEditTrip::focusAddButton(TripPage which) {
    if (TripPageWidget* p = page(which))
        p->focusAddButton();
}

void TEditTrip::setFuelDriverItems(const std::vector<std::pair<QString, QString>>& shownAndValue) {
    PageFuelExpense->setFuelDriverItems(shownAndValue);
}
std::vector<QString> TEditTrip::fuelDriverValues() const { return PageFuelExpense->fuelDriverValues(); }
void TEditTrip::selectFuelDriver(int index) { PageFuelExpense->selectFuelDriver(index); }
QString TEditTrip::selectedFuelDriverValue() const { return PageFuelExpense->selectedFuelDriverValue(); }
QString TEditTrip::selectedItemCodeValue() const { return PageFuelExpense->selectedItemCodeValue(); }

}  // namespace ledgrix::entry
