/*
 * Runs the trip dialog's mileage page: a grid of the trip's stored lines above a tab widget with
 * three ways to enter miles, by line, by odometer reading or by route. The page owns the controls
 * and passes clicks, keys and tab changes to m_entry, m_odo and m_route, which call back to
 * refresh the totals, the focus or the stored trip. enterPage has to run first for a trip, since
 * it filters the shared line table and picks the scheme. From then on m_shown says which sub-page
 * the dialog's commands go to, and it changes only once a tab change has been accepted.
 */
#include "entry/trip/edit_trip_mileage_page.h"
#include "entry/trip/mileage_page_parts.h"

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

using namespace mileage_page;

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
    // Row writes from the grid go through m_entry, so they meet the same posting step as the entry
    // form; the table handed in is not needed for that.
    MileageGrid->setRowWriter([this](db::Table&) { m_entry.postOnTheWay(); });

    Mileage = new QTabWidget(this);
    Mileage->setObjectName(QStringLiteral("Mileage"));
    outer->addWidget(Mileage, 2);
    buildMileagePage();
    buildOdometerPage();
    buildRoutePage();
    // Connected only after the sub-pages are built: QTabWidget emits currentChanged when its first
    // tab is added, and schemeTabChanged must not run on a half-built page.
    connect(Mileage, &QTabWidget::currentChanged, this, &MileagePage::schemeTabChanged);
    m_entry.setConflictWords(data::FieldWords(ui::formFields(*this, data::zynDataModule().tripMileageTable)));
    m_entry.focusFirstControl = [this] { focusFirstControl(); };
    m_entry.totalsChanged = [this] { showTotals(); };
    m_entry.storedTripShown = m_odo.storedTripShown = m_route.storedTripShown = [this](bool tripLeft) {
        showStoredTrip(tripLeft);
    };
    m_tripWatch.setDataset(&module().TripTable);
    m_linesWatch.setDataset(&module().tripMileageTable);
    // Both watches end in the same handler, whichever of the two tables had its rows reread.
    m_tripWatch.onRowsReread = m_linesWatch.onRowsReread = [this](db::DataSource&) { othersSaved(); };
    // Turns a data field name into the edit that shows it. A name outside this list leaves the
    // focus where it is.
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
    // The filter limits the table to this trip, so the grid below and the later lines.first() see
    // no other trip's lines.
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
    // escapeAllowed reads this flag; left set from the trip before, it would go on blocking Escape
    // here.
    host().state().OdoGridModified = false;
    odoGrid->verticalHeader()->setDefaultSectionSize(18);
    showTripInfo();

    // Route list by description.
    {
        // Clearing and refilling the list moves its current item, which would otherwise send
        // selection signals while the list is half filled.
        const QSignalBlocker quiet(RouteSelect);
        RouteSelect->clear();
        for (const auto& [key, description] : RouteScheme::routeList()) {
            auto* item = new QListWidgetItem(description, RouteSelect);
            // The item shows only the description, so the route's key is stored with it for later
            // lookup.
            item->setData(Qt::UserRole, key);
        }
    }

    const MileageScheme scheme = MileageEntry::schemeOf(m.CurrentTrip.TripKey, host().preferences().DefaultMileageEntryType);
    // showScheme keeps the tab signal quiet, so schemeTabChanged and MileageChange do not run; the
    // switch below therefore prepares the chosen sub-page itself.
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
            // The miles are calculated before the totals are shown; with SkipOdometerOnTrip set,
            // the group box is disabled and both steps are left out.
            m_entry.calcMiles();
            showTotals();
        }
        if (host().preferences().DataEntryAutoInsert) {
            lines.first();
            focusFirstControl();
            // The flag is up only while addLine runs, so that this line can be told from one the
            // clerk asks for; addClick lowers it again for the same reason.
            host().state().AutoInsertingMileage = true;
            m_entry.addLine();
            host().state().AutoInsertingMileage = false;
        }
        break;
    }
}

// Shows a tab without asking or loading anything. The scheme's enum value doubles as the tab index
// here and in schemeTabChanged, so the tabs and the enum must keep the same order. With the signal
// blocked, m_shown has to be set by hand.
void MileagePage::showScheme(MileageScheme scheme) {
    const QSignalBlocker quiet(Mileage);
    Mileage->setCurrentIndex(static_cast<int>(scheme));
    m_shown = scheme;
}

void MileagePage::schemeTabChanged(int index) {
    const auto wanted = static_cast<MileageScheme>(index);
    // The tab widget has already switched when this signal arrives, so the question is put for
    // m_shown, the scheme being left. On refusal the old tab is put back quietly, without asking a
    // second time.
    if (!m_entry.mayLeaveScheme(m_shown, m_odo.modified(), m_odo.locked(), module().CurrentTrip.TripKey)) {
        showScheme(m_shown);
        return;
    }
    m_shown = wanted;
    // A clerk stepping through the tabs with the arrow keys stays on the tab
    // bar, so that the next arrow reaches the next tab; a click or a move made
    // by the program hands the focus to the page as before.
    QWidget* bar = Mileage->tabBar();
    // Must be read before MileageChange, which may move the focus into the odometer or route grid.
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
        // With entry type 1 the grid keeps the cells it has; with any other type it is loaded
        // afresh from the trip's lines, or cleared when there are none.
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
        // The switch to this tab is not a click in the route list, so the list's handler is called
        // here before the focus moves to the segments.
        RouteSelectClick();
        // The route grid takes the keys, in the first date cell.
        RouteSegGrid->setFocus();
        RouteSegGrid->setCurrentCell(0, RouteDateColumn);
        break;
    }
}

// Asks the tab widget, not m_shown, so the two can differ while a tab change is still being
// decided.
bool MileagePage::mileageSchemePageActive() const { return Mileage->currentIndex() == 0; }

// Holds for the whole page: changed odometer cells block Escape on the other sub-pages too.
bool MileagePage::escapeAllowed() const { return !host().state().OdoGridModified; }

// Ctrl+X cancels the odometer entry only while the grid itself has the focus; false tells the
// caller that the key was not used here.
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

// On the Route sub-page nothing is deleted and the command passes without effect.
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

// Mileage and Route share one closing path; only the odometer grid has its own.
void MileagePage::closeClick() {
    if (m_shown == MileageScheme::Odometer)
        odometerCloseBtnClick();
    else
        mileageCloseBtnClick();
}

// ---- keys

bool MileagePage::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (watched == odoGrid) {
            // The press is recorded before it is handled, because the release branch below needs
            // the modifiers it was made with.
            m_odoPresses.pressed(*key);
            return odoKeyPress(*key);
        }
        const QString typed = key->text();
        // Keys with Ctrl or Alt skip the character checks, so shortcuts still work inside the
        // edits.
        if (!typed.isEmpty() && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            auto* edit = qobject_cast<QLineEdit*>(watched);
            // Tab and the other control keys are the form's, not typed characters.
            if (edit && (edit == TMLEdit || edit == TMEEdit || edit == NTMLEdit || edit == NTMEEdit) &&
                typed.at(0).isPrint() && data::TUtilityProcForm::ValidReal(typed.at(0), edit->text(), 3).isNull())
                return true;
            if (edit == mileStateSelect) {
                QString current = edit->text();
                // Typing replaces the selection, so the check must see the text without it. With
                // "TX" in the field and "X" selected, typing "n" tests "N" against "T", and a
                // refusal names "Tn".
                if (edit->hasSelectedText())
                    current.remove(edit->selectionStart(), edit->selectedText().size());
                if (data::UtilityProcForm().ValidState(typed.at(0).toUpper(), current).isNull()) {
                    // A refused character is swallowed either way, but only a printable one brings
                    // up the message.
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
        // The modifiers must be exactly Alt, so Alt+Shift+D does not count. The release is
        // consumed only if a row was really removed; the cells are then redrawn before the cursor
        // goes to the first one.
        if (pressedWith == Qt::AltModifier && key->key() == Qt::Key_D && m_odo.removeRow(odoGrid->currentRow())) {
            showOdoCells();
            odoMoveTo(0, 0);
            return true;
        }
    }
    return TripPageWidget::eventFilter(watched, event);
}

}  // namespace ledgrix::entry
