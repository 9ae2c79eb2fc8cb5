/*
 * Attaches the entry rules to the data module's tables and data sources as event handlers.
 * installDatasetRules builds one shared RuleContext, and the handlers it binds keep that context
 * alive for as long as they stay attached. Before a post, the rules refuse bad input by throwing
 * db::Abort, fill defaults and draw missing keys. Scroll handlers carry the current row into
 * CurrentTrip, into the filters of dependent tables and into whichever form is visible. While a
 * CopiedRowsScope is open, the checks on keyed values and the warnings stand back, so rebuilt rows
 * are stored as they were. removeDatasetRules detaches the handlers again.
 */
#include "data/dataset_rules.h"

#include "data/data_module.h"
#include "data/db_tools.h"
#include "data/dialog_registry.h"
#include "data/tables/table_names.h"
#include "data/trip_queries.h"
#include "data/utility_proc.h"
#include "platform/db/errors.h"
#include "platform/ui/message_service.h"

#include <algorithm>
#include <memory>
#include <optional>

namespace ledgrix::data {

using db::Dataset;
using db::Table;
using db::Value;

namespace {

// A count rather than a flag, so scopes can nest: with two open it is 2, and closing the inner one
// leaves 1, which still counts as copying.
int s_copiedRowsDepth = 0;

// What every bound handler shares.
struct RuleContext {
    // The context holds references, not copies, so the module, tools and dialog registry must
    // outlive the handlers or the handlers must be removed first.
    TzynDataModule& module;
    TDBTools& tools;
    DialogRegistry& dialogs;
    // May be left empty, in which case odometer entry counts as on. It is asked anew at each call,
    // so a changed setting shows up at the next scroll or post of a trip.
    std::function<bool()> skipOdometerOnTrip;

    bool odometerEntry() const { return !(skipOdometerOnTrip && skipOdometerOnTrip()); }

    // Returns the trip form only when it is visible and its active page is one of those given.
    // Null therefore covers both "no form" and "another page", and callers simply skip their form
    // work.
    EditTripView* tripFormOn(std::initializer_list<TripPage> pages) const {
        EditTripView* form = dialogs.visible<EditTripView>();
        if (!form)
            return nullptr;
        const TripPage active = form->activePage();
        for (TripPage p : pages)
            if (p == active)
                return form;
        return nullptr;
    }
};

using Context = std::shared_ptr<const RuleContext>;

db::Filter tripFilter(std::int32_t tripKey) { return db::Filter::equals(QStringLiteral("TripKey"), Value(tripKey)); }

bool isBlank(const Dataset& ds, const QString& field) { return ds.field(field).isNull(); }

// The key rule: an empty key field receives the table's next key.
void fillKey(const RuleContext& c, Table& table, const QString& keyField) {
    // A key already present is kept and GetTableKey is not called, so posting an edited row again
    // does not draw a second key.
    db::Field key = table.field(keyField);
    if (key.isNull())
        key.setValue(Value(c.tools.GetTableKey(table)));
}

// "Y" unless the flag already holds "Y" or "N".
void defaultActiveFlag(Table& table) {
    // The comparison is case sensitive: a null, a blank or a lower-case "n" all end up as "Y", and
    // only an exact "N" keeps a row inactive.
    db::Field flag = table.field(QStringLiteral("ActiveFlag"));
    const QString v = flag.asString();
    if (v != QLatin1String("Y") && v != QLatin1String("N"))
        flag.setValue(Value(QStringLiteral("Y")));
}

// A detail row with an empty TripKey takes the trip table's current TripKey.
void fillTripKey(const RuleContext& c, Table& detail) {
    db::Field key = detail.field(QStringLiteral("TripKey"));
    if (!key.isNull())
        return;
    Table& trip = c.module.TripTable;
    // Emptiness only rules the trip out in Browse state. A first trip still being inserted has its
    // TripKey in the edit buffer, and details can take it from there.
    if (!trip.active() || (trip.state() == Dataset::State::Browse && trip.isEmpty()))
        return;
    db::Field tripKey = trip.field(QStringLiteral("TripKey"));
    if (!tripKey.isNull())
        key.setValue(tripKey.value());
}

// An inserted trip detail row holding nothing but its date is dropped
// silently, before any key is drawn for it.
void dropEmptyInsert(const RuleContext& c, Table& detail, const QString& dateField) {
    // Rows in Edit state pass untouched, so a stored row is not dropped here however little it
    // holds.
    if (detail.state() != Dataset::State::Insert)
        return;
    if (!c.tools.RecordIsEmpty(detail.name(), detail.field(dateField).asDate()))
        return;
    // The row is cancelled first and the exception then ends the post. Returning normally would
    // let the post go on with a row that is no longer there.
    detail.cancel();
    throw db::Abort();
}

// A grid-started row on a detail page whose Add button was not pressed.
void refuseUnrequestedInsert(const RuleContext& c, Table& detail, std::optional<TripPage> addButtonPage) {
    // Called from afterInsert, so the new row already exists and has to be cancelled. With no
    // visible trip form the insert is accepted, which lets code add detail rows without the Add
    // button.
    EditTripView* form = c.dialogs.visible<EditTripView>();
    if (!form || form->detailEntryAllowed())
        return;
    ui::showInformation(QStringLiteral("Please click the Add button first"));
    detail.cancel();
    if (addButtonPage)
        form->focusAddButton(*addButtonPage);
}

// The entry rules' warnings speak to the clerk keying a row; rows a rebuild
// copies pass the same rules without them (one box per copied row
// otherwise). A row a rule refuses is still named.
void warnClerk(const QString& message) {
    if (!CopiedRowsScope::active())
        ui::showWarning(message);
}

// Unlike refuseKeyed, this does not look at CopiedRowsScope: a row lacking its identifying field
// is refused even while rows are being copied.
void refuseIfEmpty(const Table& table, const QString& field, const QString& message) {
    if (isBlank(table, field)) {
        ui::showError(message);
        throw db::Abort();
    }
}

// A value keyed that no clerk means: refused with `message`, the control of
// `field` taking the focus. Rows a rebuild copies are stored as they were.
void refuseKeyed(const QString& field, const QString& message) {
    // With copied rows this returns normally, so a caller carries on with its remaining rules. For
    // keyed rows it does not return, and whatever follows the call is not reached.
    if (CopiedRowsScope::active())
        return;
    ui::showError(message);
    throw db::Abort(field);
}

// Strictly below zero, so a value of 0 is accepted.
bool isNegative(const Dataset& ds, const QString& field) {
    return ds.field(field).asFixed() < ledgrix::Fixed();
}

// Rounds a stored odometer to a whole number, halves to the even neighbour.
ledgrix::Fixed wholeOdometer(ledgrix::Fixed v) { return v.rounded(0, ledgrix::Rounding::HalfEven); }

// Closes before unpreparing and checks each state first, so it may be called on a query in any
// state. Afterwards the query can be given new SQL.
void closeQuery(db::Query& q) {
    if (q.active())
        q.close();
    if (q.prepared())
        q.unprepare();
}

// TotalMiles shows the odometer difference through the mask "#######;; ".
QString totalMilesText(ledgrix::Fixed difference) {
    return TUtilityProcForm::ParenAround(QStringLiteral("#######;; "), difference);
}

// ---- trip table

void tripBeforePost(const RuleContext&, Dataset& ds) {
    // The refusal comes before the row is altered; the later steps only correct fields or warn and
    // do not stop the post.
    if (isNegative(ds, QStringLiteral("StartOdometer")))
        refuseKeyed(QStringLiteral("StartOdometer"),
                    QStringLiteral("The Starting Odometer reading cannot be negative - enter a reading of 0 or more "
                                   "and then save the trip or press Ctrl-X to cancel the entry"));
    db::Field start = ds.field(QStringLiteral("StartDate"));
    db::Field end = ds.field(QStringLiteral("EndDate"));
    // An end before the start is pulled up to it: start 10 March with end 5 March is stored as 10
    // March for both. This has to precede the length check below, which then works on the
    // corrected dates.
    if (end.asDate() < start.asDate()) {
        end.setValue(start.value());
        warnClerk(QStringLiteral("End date is before start date.  End date set to start date."));
    }
    db::Field tripId = ds.field(QStringLiteral("TripId"));
    // A blank ID becomes the trip key as text, so TripKey 42 gives TripId "42".
    if (tripId.isNull()) {
        tripId.setValue(Value(QString::number(ds.field(QStringLiteral("TripKey")).asInt())));
        warnClerk(QStringLiteral("No Trip ID was entered so the internal trip number was used as the ID"));
    }
    // The limit is counted in days: 1 January 2023 to 1 January 2024 is exactly 365 and passes
    // quietly, one day more gives the warning. The trip is saved either way.
    if (start.asDate().daysUntil(end.asDate()) > 365)
        warnClerk(QStringLiteral("End date is more than a year after start date.  Check dates for validity."));
}

void tripAfterPost(const RuleContext& c, Dataset& ds) {
    // Posting does not have to move the cursor, so CurrentTrip is refreshed here as well as in
    // tripAfterScroll. Otherwise it could keep the values read before the edit, such as an end
    // date that tripBeforePost has since corrected.
    TripRecord& t = c.module.CurrentTrip;
    t.StartDate = ds.field(QStringLiteral("StartDate")).asDate();
    t.EndDate = ds.field(QStringLiteral("EndDate")).asDate();
    t.TripKey = static_cast<std::int32_t>(ds.field(QStringLiteral("TripKey")).asInt());
    t.DefaultMileageDate = t.StartDate;
    t.TripId = ds.field(QStringLiteral("TripId")).asString();
    // Halves go to the even neighbour: 100.5 becomes 100 and 101.5 becomes 102. The rounding
    // affects CurrentTrip, not the stored row.
    t.StartOdometer = wholeOdometer(ds.field(QStringLiteral("StartOdometer")).asFixed());
    t.EndOdometer = wholeOdometer(ds.field(QStringLiteral("EndOdometer")).asFixed());
    t.OdometerEntry = c.odometerEntry();
}

// FuelDriverLookup: one entry per trip driver row in table order, shown as
// "LastName, FirstName" with the DriverKey as value.
void fillFuelDrivers(const RuleContext& c, EditTripView& form) {
    TzynDataModule& m = c.module;
    std::vector<std::pair<QString, QString>> items;
    // A local query, reopened with a new key for each driver row, so the module's shared queries
    // are left alone.
    db::Query names(QStringLiteral("fuelDriverNames"), m.DriverTable.databaseName());
    names.setSql(
        QStringLiteral("select LastName, FirstName from \"%1\" where DriverKey = :key").arg(tables::Driver.aliased()));
    Table& drivers = m.TripDriverTable;
    if (drivers.active()) {
        // The walk below moves the table's cursor. Bound controls are held still for the length of
        // this block, and the bookmark brings the cursor back afterwards.
        Dataset::ControlsDisabled quiet(drivers);
        const bool hadRow = !drivers.isEmpty();
        const db::Bookmark kept = hadRow ? drivers.bookmark() : 0;
        for (drivers.first(); !drivers.eof(); drivers.next()) {
            const db::Field key = drivers.field(QStringLiteral("DriverKey"));
            // This text stays when the row has no DriverKey or no driver is found for it. The row
            // still gets an entry, so list positions match the table's rows.
            QString shown = QStringLiteral(", ");
            if (!key.isNull()) {
                names.setParam(QStringLiteral("key"), key.value());
                names.open();
                if (!names.isEmpty())
                    shown = names.field(0).asString() + QStringLiteral(", ") + names.field(1).asString();
                names.close();
            }
            items.emplace_back(shown, key.isNull() ? QString() : QString::number(key.asInt()));
        }
        // The bookmark is tested before use, since the row it marks may no longer be reachable
        // once the table has been walked.
        if (hadRow && drivers.bookmarkValid(kept))
            drivers.gotoBookmark(kept);
    }
    form.setFuelDriverItems(items);
    // -1 means no selection and is what the form receives when the fuel table is closed or empty,
    // or its driver is not in the list.
    int selected = -1;
    Table& fuel = m.TripFuelTable;
    if (fuel.active() && !fuel.isEmpty()) {
        const db::Field key = fuel.field(QStringLiteral("DriverKey"));
        const QString value = key.isNull() ? QString() : QString::number(key.asInt());
        // The loop does not stop at a match, so the last one wins: values 5, 7, 5 and a fuel row
        // with driver 5 select index 2. Rows without a key have an empty value and cannot match.
        for (int i = 0; i < static_cast<int>(items.size()); ++i)
            if (!value.isEmpty() && items[static_cast<std::size_t>(i)].second == value)
                selected = i;
    }
    form.selectFuelDriver(selected);
}

// Follows the trip cursor in three stages: filters and CurrentTrip first, with or without a form,
// then the parts of the visible form common to several pages, then the tables of the active page.
// A new page that shows trip details needs its own case in the switch at the end.
void tripAfterScroll(const RuleContext& c, Dataset& ds) {
    TzynDataModule& m = c.module;
    const std::int32_t key = static_cast<std::int32_t>(ds.field(QStringLiteral("TripKey")).asInt());
    // With automatic filtering on, the filters are set before any form work, so the page code
    // below already sees the new trip's rows.
    if (m.AutoTripFilter)
        m.SetTripFilters(key);

    // Filled before the form is looked up, because CurrentTrip has to follow the cursor even when
    // no trip form is open.
    TripRecord& t = m.CurrentTrip;
    t.StartDate = ds.field(QStringLiteral("StartDate")).asDate();
    t.DefaultMileageDate = t.StartDate;
    t.EndDate = ds.field(QStringLiteral("EndDate")).asDate();
    t.TripKey = key;
    t.TripId = ds.field(QStringLiteral("TripId")).asString();
    t.StartOdometer = ds.field(QStringLiteral("StartOdometer")).asFixed();
    t.EndOdometer = ds.field(QStringLiteral("EndOdometer")).asFixed();
    t.OdometerEntry = c.odometerEntry();

    EditTripView* form = c.dialogs.visible<EditTripView>();
    if (!form)
        return;
    const TripPage page = form->activePage();
    // The options page leaves here, before any form text, query or page filter is touched.
    if (page == TripPage::TripOptions)
        return;

    form->showTripNumber(key);

    if (page == TripPage::Trip) {
        if (form->selectTrailerGridVisible())
            form->loadPickGrids(key);
        // Whether a total is shown depends on the text in the form's boxes, but the figures come
        // from the dataset. Readings of 1000 and 1450 give 450; two empty boxes clear the total;
        // one filled box leaves the text as it was.
        const bool hasStart = !form->startOdometerText().isEmpty();
        const bool hasEnd = !form->endOdometerText().isEmpty();
        if (hasStart && hasEnd)
            form->setTotalMilesText(totalMilesText(ds.field(QStringLiteral("EndOdometer")).asFixed() -
                                                   ds.field(QStringLiteral("StartOdometer")).asFixed()));
        else if (!hasStart && !hasEnd)
            form->setTotalMilesText(QString());
    }

    // The test on tripDriverQuery must stay ahead of the closeQuery call further down, which would
    // make it false each time.
    if (page == TripPage::TripRecap && m.tripDriverQuery.active()) {
        for (db::Query* q : {&m.tripDriverQuery, &m.tripTrailerQuery}) {
            m.SetDSFilter(*q, tripFilter(key), true);
            // Rewinds to the first row left by the new filter, as the old position belonged to the
            // previous trip.
            if (q->active())
                q->first();
        }
        for (Table* detail : {&m.TripRevenueTable, &m.TripExpenseTable, &m.TripFuelTable})
            m.SetDSFilter(*detail, tripFilter(key), true);
    }

    // Reached for each page except TripOptions. The query is closed and unprepared first, so the
    // refresh does not start from the previous trip's open result.
    closeQuery(m.tripDriverQuery);
    m.RefreshTripDriverQuery();

    // Each page narrows just the tables it shows to the new trip, even when AutoTripFilter is off.
    // Trip and TripRecap had their page work above and fall to the default.
    switch (page) {
    case TripPage::Mileage:
        m.SetDSFilter(m.tripMileageTable, tripFilter(key), true);
        if (form->mileageSchemePageActive())
            form->showMileageInfo(TripPage::Mileage);
        break;
    case TripPage::Fuel:
        m.SetDSFilter(m.TripFuelTable, tripFilter(key), true);
        // The driver table must be filtered before fillFuelDrivers walks it, or the list would
        // offer drivers of other trips.
        m.SetDSFilter(m.TripDriverTable, tripFilter(key), true);
        fillFuelDrivers(c, *form);
        break;
    case TripPage::RoadExpense:
        m.SetDSFilter(m.TripExpenseTable, tripFilter(key), true);
        form->showMileageInfo(TripPage::RoadExpense);
        break;
    case TripPage::Revenue:
        m.SetDSFilter(m.TripRevenueTable, tripFilter(key), true);
        form->showMileageInfo(TripPage::Revenue);
        break;
    case TripPage::TripList:
        // Closed again because the refresh above may have opened it. The trailer query has to be
        // closed and unprepared too before its SQL is replaced.
        closeQuery(m.tripDriverQuery);
        closeQuery(m.tripTrailerQuery);
        m.RefreshTripDriverQuery();
        m.tripTrailerQuery.setSql(tripTrailerListSql());
        m.tripTrailerQuery.prepare();
        m.tripTrailerQuery.open();
        // With AutoTripFilter on, the filters were already set at the top, so this page sets them
        // exactly once in either mode.
        if (!m.AutoTripFilter)
            m.SetTripFilters(key);
        form->setTripListKey(key);
        break;
    default:
        break;
    }
}

// ---- trip detail tables

struct DetailRule {
    // Points to a table of the module and does not own it. The rule itself is copied into the
    // handlers, so it can be built as a temporary.
    Table* table;
    QString keyField;
    // The one field that may hold a value while an inserted row still counts as empty.
    QString dateField;
    std::optional<TripPage> addButtonPage;  // focus after a refused insert
    bool fillDriverFromQuery;               // revenue and expense lines
};

// The order matters: empty rows are dropped and refusals made before fillKey, so an abandoned post
// uses up no key. The trip key and the driver default follow once the row is known to be kept.
void detailBeforePost(const RuleContext& c, const DetailRule& r) {
    Table& t = *r.table;
    dropEmptyInsert(c, t, r.dateField);
    if (t.name() == c.module.TripFuelTable.name()) {
        // The fuel page's choices; a row without a state stays in edit, and
        // no key is drawn for the abandoned post.
        if (EditTripView* form = c.tripFormOn({TripPage::Fuel})) {
            // A choice made on the fuel page replaces what the row holds; with nothing chosen, the
            // row's own item code stays.
            const QString code = form->selectedItemCodeValue();
            if (!code.isEmpty())
                t.field(QStringLiteral("ItemCode")).setValue(Value(code));
            const QString driver = form->selectedFuelDriverValue();
            // Empty or non-numeric text leaves ok false, and the row's DriverKey is then not
            // touched.
            bool ok = false;
            const int driverKey = driver.toInt(&ok);
            if (ok)
                t.field(QStringLiteral("DriverKey")).setValue(Value(driverKey));
            // Tested only with the fuel page in front, so fuel rows posted from elsewhere are
            // stored without a state check here.
            if (isBlank(t, QStringLiteral("StateId"))) {
                ui::showError(QStringLiteral("You must select a state before saving this entry"));
                throw db::Abort();
            }
        }
    }
    fillKey(c, t, r.keyField);
    fillTripKey(c, t);
    // A revenue or expense line without a driver takes the one on the current row of
    // tripDriverQuery. Copied rows are left out, so a line stored without a driver stays that way
    // after a rebuild.
    if (r.fillDriverFromQuery && !CopiedRowsScope::active() && isBlank(t, QStringLiteral("DriverKey"))) {
        db::Query& q = c.module.tripDriverQuery;
        if (q.active() && !q.isEmpty()) {
            const db::Field driver = q.field(QStringLiteral("DriverKey"));
            if (!driver.isNull())
                t.field(QStringLiteral("DriverKey")).setValue(driver.value());
        }
    }
}

void bindDetail(const Context& c, const DetailRule& r) {
    Table& t = *r.table;
    // Both handlers capture the context pointer and the rule by value, so they remain usable after
    // installDatasetRules has returned.
    t.afterInsert = [c, r](Dataset&) { refuseUnrequestedInsert(*c, *r.table, r.addButtonPage); };
    t.beforePost = [c, r](Dataset&) { detailBeforePost(*c, r); };
}

void bindLastChangedField(const Context& c, db::DataSource& source) {
    source.onDataChange = [c](db::DataSource&, const db::Field* field) {
        // A null field means the change is not tied to a single field, so there is no name to pass
        // on and the last one recorded stays.
        if (!field)
            return;
        if (EditTripView* form = c->tripFormOn({TripPage::RoadExpense, TripPage::Fuel, TripPage::Revenue}))
            form->setLastChangedField(field->name());
    };
}

// ---- master data

void bindMasterRules(const Context& c) {
    TzynDataModule& m = c->module;

    m.DriverTable.beforePost = [c](Dataset& ds) {
        Table& t = c->module.DriverTable;
        // Either name missing is enough to refuse the row, and this holds for copied rows too.
        if (isBlank(ds, QStringLiteral("LastName")) || isBlank(ds, QStringLiteral("FirstName"))) {
            ui::showError(QStringLiteral("You must enter a first and last name for the driver - enter a name and then "
                                         "save the record or press Ctrl-X to cancel the entry"));
            throw db::Abort();
        }
        const db::Field from = ds.field(QStringLiteral("AvailableFromDate"));
        const db::Field to = ds.field(QStringLiteral("AvailableToDate"));
        // Compared only when both dates are present; equal dates are accepted, so a driver may
        // start and leave on the same day.
        if (!from.isNull() && !to.isNull() && to.asDate() < from.asDate())
            refuseKeyed(QStringLiteral("AvailableToDate"),
                        QStringLiteral("The Terminate date cannot be before the Start date - enter a later Terminate "
                                       "date and then save the record or press Ctrl-X to cancel the entry"));
        defaultActiveFlag(t);
        // Drawn last, after the refusals, so a rejected driver entry uses up no key.
        fillKey(*c, t, QStringLiteral("DriverKey"));
    };
    m.DriverDS.onStateChange = [c](db::DataSource&) {
        // Joins the three name boxes with commas in upper case: "Doe", "Jan" and an empty middle
        // name give "DOE,JAN,".
        if (EditDriverView* editor = c->dialogs.visible<EditDriverView>())
            editor->setOriginalDriverName((editor->lastNameText() + QStringLiteral(",") + editor->firstNameText() +
                                           QStringLiteral(",") + editor->middleNameText())
                                              .toUpper());
    };

    m.TruckTable.beforePost = [c](Dataset&) {
        Table& t = c->module.TruckTable;
        refuseIfEmpty(t, QStringLiteral("TruckID"),
                      QStringLiteral("You must enter a Tractor ID - enter an ID and then save the record or press "
                                     "Ctrl-X to cancel the entry"));
        if (isNegative(t, QStringLiteral("TaxWeight")))
            refuseKeyed(QStringLiteral("TaxWeight"),
                        QStringLiteral("The Tax Weight cannot be negative - enter a weight of 0 or more and then "
                                       "save the record or press Ctrl-X to cancel the entry"));
        // Key and flag are filled only for a new truck without a key. Editing a stored truck
        // leaves its ActiveFlag as it is, whereas drivers and trailers have theirs checked on each
        // post.
        if (t.state() == Dataset::State::Insert && isBlank(t, QStringLiteral("TruckKey"))) {
            fillKey(*c, t, QStringLiteral("TruckKey"));
            defaultActiveFlag(t);
        }
    };
    m.TruckDS.onStateChange = [c](db::DataSource&) {
        if (EditTruckView* editor = c->dialogs.visible<EditTruckView>())
            editor->setOriginalTruckId();
    };

    m.TrailerTable.beforePost = [c](Dataset&) {
        Table& t = c->module.TrailerTable;
        refuseIfEmpty(t, QStringLiteral("TrailerID"),
                      QStringLiteral("You must enter a Trailer ID - enter an ID and then save the record or press "
                                     "Ctrl-X to cancel the entry"));
        fillKey(*c, t, QStringLiteral("TrailerKey"));
        defaultActiveFlag(t);
    };
    m.TrailerDS.onStateChange = [c](db::DataSource&) {
        if (EditTrailerView* editor = c->dialogs.visible<EditTrailerView>())
            editor->setOriginalTrailerId();
    };

    m.ItemCodeDS.onStateChange = [c](db::DataSource&) {
        EditItemCodesView* editor = c->dialogs.visible<EditItemCodesView>();
        Table& t = c->module.ItemCodeTable;
        // Acts only on an edit begun while the editor does not allow editing. If the cancel below
        // reports another state change, the table is no longer in Edit state and the handler ends
        // here.
        if (!editor || editor->editingAllowed() || t.state() != Dataset::State::Edit)
            return;
        ui::showWarning(QStringLiteral("Please click the Edit Button to begin editing a trip code"));
        t.cancel();
    };

    // The key is taken before the edit starts, while the field still holds the stored value.
    m.RouteTable.beforeEdit = [c](Dataset& ds) {
        if (EditRouteView* editor = c->dialogs.visible<EditRouteView>())
            editor->setOriginalRouteKey(ds.field(QStringLiteral("RouteKey")).asString());
    };
    m.RouteSegmentTable.beforePost = [c](Dataset& ds) {
        Table& route = c->module.RouteTable;
        EditRouteView* editor = c->dialogs.visible<EditRouteView>();
        // The segment goes to the route its page shows, which the route
        // list may have moved from since (another user deleted the route).
        const QString shown = editor ? editor->segmentRouteKey() : QString();
        // Falls back in order: the route the page shows, then the current row of the route table.
        // If neither exists, the segment keeps the RouteKey it has.
        if (!shown.isEmpty())
            ds.field(QStringLiteral("RouteKey")).setValue(Value(shown));
        else if (route.active() && !route.isEmpty())
            ds.field(QStringLiteral("RouteKey")).setValue(route.field(QStringLiteral("RouteKey")).value());
        if (editor) {
            const QString text = editor->routeSegNumberText();
            bool ok = false;
            // The segment number comes from the editor's text box, not from the row: " 12 " is
            // stored as 12, while "" or "1a" throws a DbError and the post fails.
            const int segment = text.trimmed().toInt(&ok);
            if (!ok)
                throw db::DbError(QStringLiteral("'") + text + QStringLiteral("' is not a valid integer value"));
            ds.field(QStringLiteral("RouteSegment")).setValue(Value(segment));
        }
    };
    // Counterpart to the beforePost above, which reads this box back. Without the refresh, posting
    // a segment after moving to it could store the number of the one shown before.
    m.RouteSegmentTable.afterScroll = [c](Dataset& ds) {
        if (EditRouteView* editor = c->dialogs.visible<EditRouteView>())
            editor->setRouteSegNumberText(ds.field(QStringLiteral("RouteSegment")).asString());
    };
}

// ---- jurisdictions and rates

void stateAfterScroll(const RuleContext& c, Dataset& ds) {
    TzynDataModule& m = c.module;
    const Value stateId = ds.field(QStringLiteral("StateId")).value();
    if (c.dialogs.visible<EditStateView>()) {
        Table& rates = m.StateTaxRateTable;
        // Remembered because setting a filter may switch filtering on or off; the lines below put
        // the switch back where the editor had it.
        const bool filtered = rates.filtered();  // the editor decides whether the filter applies
        rates.setFilter(db::Filter::equals(QStringLiteral("StateID"), stateId));
        if (rates.filtered() != filtered)
            rates.setFiltered(filtered);
    }
    // Here, unlike the block above, the filter is also switched on.
    if (c.dialogs.visible<EditTruckRatesView>())
        m.SetDSFilter(m.TruckRateTable, db::Filter::equals(QStringLiteral("StateId"), stateId), true);
    CalculateStateTaxesView* calc = c.dialogs.visible<CalculateStateTaxesView>();
    if (calc && calc->statePicked()) {
        const QString frequency = ds.field(QStringLiteral("Frequency")).asString();
        int item = -1;
        // Only the first letter counts. An empty frequency or another letter gives no item, and
        // the period selection is left alone.
        switch (frequency.isEmpty() ? u'\0' : frequency.at(0).unicode()) {
        case u'A': item = 0; break;
        case u'M': item = 1; break;
        case u'Q': item = 2; break;
        case u'S': item = 3; break;  // past the last item: the last item
        default: break;
        }
        if (item >= 0) {
            const int count = calc->calcPeriodItemCount();
            // Keeps the index inside the list: with three items "S" asks for 3 and gets 2, with
            // four items it gets 3. An empty list is skipped by the test above.
            if (count > 0)
                calc->setCalcPeriodIndex(std::min(item, count - 1));
        }
    }
}

void bindRateRules(const Context& c) {
    TzynDataModule& m = c->module;
    // Only a null type is replaced; a value already set is kept.
    m.StateTable.beforePost = [](Dataset& ds) {
        db::Field type = ds.field(QStringLiteral("MileageTaxType"));
        if (type.isNull())
            type.setValue(Value(QStringLiteral("S")));
    };
    m.StateTable.afterScroll = [c](Dataset& ds) { stateAfterScroll(*c, ds); };

    // With the rates view open, a row that enters Insert state is cancelled at once, so no rate
    // can be added from there. After the cancel the state test fails, which stops any repeat.
    m.EditTaxRateDS.onDataChange = [c](db::DataSource&, const db::Field*) {
        Table& t = c->module.EditTaxRateTable;
        if (c->dialogs.visible<EditRatesView>() && t.state() == Dataset::State::Insert)
            t.cancel();
    };
    m.EditTaxRateTable.beforeInsert = [c](Dataset&) {
        EditUpdateRatesView* editor = c->dialogs.visible<EditUpdateRatesView>();
        // Throwing before the insert means no row is created. Only inserts started with the rate
        // grid in focus are stopped; others go ahead.
        if (editor && editor->rateGridIsActiveControl())
            throw db::Abort();
    };
    m.EditTaxRateDS.onStateChange = [c](db::DataSource&) {
        EditUpdateRatesView* editor = c->dialogs.visible<EditUpdateRatesView>();
        // The mark is only ever set here, not cleared, and only for state changes that happen
        // while the grid has the focus.
        if (editor && editor->rateGridIsActiveControl())
            editor->setRatesEdited(true);
    };
}

void bindKeyOnlyRules(const Context& c) {
    TzynDataModule& m = c->module;
    // Binding replaces a table's whole beforePost, so a table that needs more than a key must have
    // its own handler and stay off this list, as the company table does below.
    const std::pair<Table*, const char*> keyed[] = {
        {&m.TicklerTable, "TicklerKey"},
        {&m.ExceptionTable, "ExceptionKey"},
        {&m.tsCityTable, "tsCityKey"},
        {&m.TaxIdTable, "TaxCalculationID"},
        {&m.TruckCalcIDTable, "TruckCalculationID"},
        {&m.StateCalcIdTable, "TaxCalculationID"},
        {&m.StateCalculationTable, "ItemKey"},
        {&m.TaxHistoryDetailTable, "DetailKey"},
        {&m.TruckHistoryDetailTable, "DetailKey"},
        {&m.StateCalcHistoryDetailTable, "DetailKey"},
        {&m.StateTaxRateHistoryTable, "DetailKey"},
    };
    for (const auto& [table, field] : keyed) {
        // The loop names refer to the local array, which is gone once this function returns. The
        // handler therefore gets its own copy of the table pointer and the field name.
        Table* t = table;
        const QString keyField = QString::fromLatin1(field);
        t->beforePost = [c, t, keyField](Dataset&) { fillKey(*c, *t, keyField); };
    }
    // A stored company whose name was emptied: the reports' headings and the
    // returns would print no company.
    m.CompanyTable.beforePost = [c](Dataset&) {
        Table& t = c->module.CompanyTable;
        // Applies to a stored row being edited, and a name of blanks counts as empty. A company
        // being inserted may be posted without a name.
        if (t.state() == Dataset::State::Edit && t.field(QStringLiteral("Name")).asString().trimmed().isEmpty())
            refuseKeyed(QStringLiteral("Name"),
                        QStringLiteral("You must enter a Company Name - enter the name and then click Save and Exit, "
                                       "or click Cancel and Exit to keep the name as it was"));
        fillKey(*c, t, QStringLiteral("CompanyKey"));
    };
}

}  // namespace

// Each scope adds one and its destructor takes it off again, also when an exception such as
// db::Abort leaves the block, so the rules return to normal after a failed copy.
CopiedRowsScope::CopiedRowsScope() { ++s_copiedRowsDepth; }
CopiedRowsScope::~CopiedRowsScope() { --s_copiedRowsDepth; }
bool CopiedRowsScope::active() { return s_copiedRowsDepth > 0; }

void installDatasetRules(TzynDataModule& module, TDBTools& tools, DatasetRuleOptions options) {
    // Without a registry in the options, the handlers use the one dialogRegistry() returns. The
    // choice is made once here and holds until the rules are installed again.
    auto context = std::make_shared<const RuleContext>(
        RuleContext{module, tools, options.dialogs ? *options.dialogs : dialogRegistry(), options.skipOdometerOnTrip});
    // Handlers that capture c by value copy the shared pointer, not this reference, so the context
    // lives until the last of them is cleared.
    const Context& c = context;
    TzynDataModule& m = module;

    // The insert and edit handlers keep the form's inserting mark current. The driver table's
    // afterPost reads it and refreshes the driver query only while a trip is being inserted.
    m.TripTable.beforeInsert = [c](Dataset&) {
        if (EditTripView* form = c->tripFormOn({TripPage::Trip}))
            form->setTripInserting(true);
    };
    m.TripTable.beforeEdit = [c](Dataset&) {
        if (EditTripView* form = c->tripFormOn({TripPage::Trip}))
            form->setTripInserting(false);
    };
    m.TripTable.beforePost = [c](Dataset& ds) { tripBeforePost(*c, ds); };
    m.TripTable.afterPost = [c](Dataset& ds) { tripAfterPost(*c, ds); };
    m.TripTable.afterScroll = [c](Dataset& ds) { tripAfterScroll(*c, ds); };

    // Driver and trailer rows of a trip receive only the TripKey; no key of their own is drawn
    // here.
    m.TripDriverTable.beforePost = [c](Dataset&) { fillTripKey(*c, c->module.TripDriverTable); };
    m.TripDriverTable.afterPost = [c](Dataset&) {
        EditTripView* form = c->dialogs.visible<EditTripView>();
        if (form && form->tripInserting())
            c->module.RefreshTripDriverQuery();
    };
    m.TripTrailerTable.beforePost = [c](Dataset&) { fillTripKey(*c, c->module.TripTrailerTable); };

    // Mileage rows name no Add button page, so a refused insert is cancelled without moving the
    // focus.
    bindDetail(c, {&m.tripMileageTable, QStringLiteral("MileKey"), QStringLiteral("ItemDate"), std::nullopt, false});
    bindDetail(c, {&m.TripFuelTable, QStringLiteral("FuelEntryKey"), QStringLiteral("LogDate"), TripPage::Fuel, false});
    bindDetail(c, {&m.TripExpenseTable, QStringLiteral("ItemEntryKey"), QStringLiteral("ItemDate"),
                   TripPage::RoadExpense, true});
    bindDetail(c, {&m.TripRevenueTable, QStringLiteral("RevenueKey"), QStringLiteral("ItemDate"), TripPage::Revenue,
                   true});

    // Applies only with the fuel page in front; on other pages neither the driver list nor the
    // city filter follows the fuel row.
    m.TripFuelTable.afterScroll = [c](Dataset& ds) {
        EditTripView* form = c->tripFormOn({TripPage::Fuel});
        if (!form)
            return;
        const db::Field driver = ds.field(QStringLiteral("DriverKey"));
        if (!driver.isNull()) {
            const std::vector<QString> values = form->fuelDriverValues();
            const QString value = QString::number(driver.asInt());
            int selected = -1;
            for (int i = 0; i < static_cast<int>(values.size()); ++i)
                if (values[static_cast<std::size_t>(i)] == value)
                    selected = i;
            // A driver who is not in the list leaves the selection as it was, as does a row
            // without a driver. fillFuelDrivers, by contrast, clears the selection when nothing
            // matches.
            if (selected >= 0)
                form->selectFuelDriver(selected);
        }
        // Cities are narrowed to the state of the current fuel row, whether or not the row has a
        // driver.
        c->module.SetDSFilter(c->module.tsCityTable,
                              db::Filter::equals(QStringLiteral("State"), ds.field(QStringLiteral("StateId")).value()),
                              true);
    };
    bindLastChangedField(c, m.TripExpenseDS);
    bindLastChangedField(c, m.TripFuelDS);
    bindLastChangedField(c, m.TripRevenueDS);

    bindMasterRules(c);
    bindRateRules(c);
    bindKeyOnlyRules(c);
}

// Clears the handlers without checking who set them, so any bound by other code go too. Doing so
// also releases the shared context. Call it before the tools or the dialog registry are destroyed
// if the module lives on.
void removeDatasetRules(TzynDataModule& m) {
    for (db::Table* t : m.tables()) {
        t->beforeInsert = nullptr;
        t->afterInsert = nullptr;
        t->beforeEdit = nullptr;
        t->beforePost = nullptr;
        t->afterPost = nullptr;
        t->afterScroll = nullptr;
    }
    // Data sources are listed by hand, so one that gains a handler above must be added here, or
    // its handler would keep the context and its references after removal.
    for (db::DataSource* s : {&m.TripExpenseDS, &m.TripFuelDS, &m.TripRevenueDS, &m.DriverDS, &m.TruckDS,
                              &m.TrailerDS, &m.ItemCodeDS, &m.EditTaxRateDS}) {
        s->onStateChange = nullptr;
        s->onDataChange = nullptr;
    }
}

}  // namespace ledgrix::data
