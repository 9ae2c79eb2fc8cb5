/*
 * Finds trips by number, ID, tractor, driver or trailer and moves the trip table to the one
 * picked. The searches share the data module's single TripQuery, so each new one replaces the list
 * of the last, while refused input returns before the query is touched. selectCurrent must follow
 * a search, because it reads the key from the open list and then closes it. The trip number check
 * works apart from this, with a query of its own.
 */
#include "entry/trip/trip_search.h"

#include "data/tables/table_names.h"
#include "data/zyn_alias.h"
#include "platform/db/errors.h"
#include "platform/ui/message_service.h"

#include <QRegularExpression>
#include <utility>

namespace ledgrix::entry {

using db::Value;

namespace {

// The inner join drops a trip whose TruckNo matches no truck from every search built on this text.
// The trailing space lets a where or order by clause be appended directly.
const QString TripColumns = QStringLiteral("select t.TripId, t.StartDate, t.EndDate, k.TruckId, t.TripKey "
                                           "from \"%1\" t join \"%2\" k on t.TruckNo = k.TruckKey ")
                                .arg(data::tables::Trip.aliased())
                                .arg(data::tables::Truck.aliased());

// The argument ends the sentence and brings its own full stop, as in "truck.".
QString bothDatesMessage(const char* what) {
    return QStringLiteral("You must enter both dates.  If you are not sure of the dates enter your best guess.  The "
                          "trip list will display any trips between the two dates which were made by the selected ") +
           QString::fromLatin1(what);
}

}  // namespace

TripSearch::TripSearch(data::TzynDataModule& module) : m_module(module) {}

QStringList TripSearch::initialTitles() {
    QStringList titles;
    // The order follows the select list of TripColumns; a column moved or added there has to
    // change here too.
    for (const char* field : {"TripId", "StartDate", "EndDate", "TruckId", "TripKey"})
        titles << columnTitle(QString::fromLatin1(field));
    return titles;
}

QString TripSearch::columnTitle(const QString& field) {
    static const std::pair<const char*, const char*> Titles[] = {
        {"TripId", "Trip ID"},         {"StartDate", "Start Date"}, {"EndDate", "End Date"},
        {"TruckId", "Tractor ID"},     {"TripKey", "Trip No."},     {"LastName", "Last Name"},
        {"FirstName", "First Name"},   {"MiddleName", "Middle Name"}, {"TrailerId", "Trailer ID"},
    };
    for (const auto& [name, title] : Titles)
        if (field.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(title);
    // A field without an entry keeps its own name as its title.
    return field;
}

QStringList TripSearch::driverEntries() const {
    QStringList entries;
    db::Table& drivers = m_module.DriverTable;
    if (!drivers.active())
        return entries;
    // The loop moves the table's own cursor, so controls are disabled while it runs and the former
    // row is restored afterwards. A driver row reads like "SMITH JOHN, A [12]", and driverKeyOf
    // depends on the bracketed key staying last.
    db::Dataset::ControlsDisabled quiet(drivers);
    const bool hadRow = !drivers.isEmpty();
    const db::Bookmark kept = hadRow ? drivers.bookmark() : 0;
    for (drivers.first(); !drivers.eof(); drivers.next()) {
        entries << drivers.field(QStringLiteral("LastName")).asString() + QLatin1Char(' ') +
                       drivers.field(QStringLiteral("FirstName")).asString() + QStringLiteral(", ") +
                       drivers.field(QStringLiteral("MiddleName")).asString() + QStringLiteral(" [") +
                       QString::number(drivers.field(QStringLiteral("DriverKey")).asInt()) + QLatin1Char(']');
    }
    // hadRow is tested first because the placeholder bookmark of an empty table must not be used.
    if (hadRow && drivers.bookmarkValid(kept))
        drivers.gotoBookmark(kept);
    return entries;
}

std::int32_t TripSearch::driverKeyOf(const QString& entry) {
    // Anchoring at the end makes the last bracket count: "SMITH [7] JOHN, A [12]" gives 12.
    // Without a match the result is 0, which byDriver refuses as no driver selected.
    static const QRegularExpression key(QStringLiteral("\\[(\\d+)\\]\\s*$"));
    const QRegularExpressionMatch match = key.match(entry);
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

void TripSearch::run(const QString& sql) {
    db::Query& q = query();
    // The old result is closed before its SQL is replaced. Parameters belong to the new text, so
    // callers bind them after this call and before opening.
    if (q.active())
        q.close();
    q.setSql(sql);
}

void TripSearch::initialQuery() {
    // TripKey settles the order of trips that start on the same day, the higher number first.
    run(TripColumns + QStringLiteral("order by t.StartDate desc, t.TripKey desc"));
    query().prepare();
    query().open();
}

bool TripSearch::byTripNumber(const QString& text) {
    bool ok = false;
    const int number = text.trimmed().toInt(&ok);
    // The ok flag catches text such as "12a"; a typed 0 is refused with the same message.
    if (!ok || number == 0) {
        ui::showInformation(QStringLiteral("You must enter a trip number."));
        return false;
    }
    run(TripColumns + QStringLiteral("where t.TripKey = :trip"));
    query().setParam(QStringLiteral("trip"), Value(number));
    query().prepare();
    query().open();
    return true;
}

bool TripSearch::byTripId(const QString& text) {
    // The text is not trimmed, so blanks count as part of what is searched for.
    if (text.isEmpty()) {
        ui::showInformation(QStringLiteral("You must enter a trip ID."));
        return false;
    }
    // instr: the typed text anywhere in the ID, with no wildcard of its own.
    run(TripColumns + QStringLiteral("where instr(t.TripId, :id) > 0 order by t.StartDate desc"));
    query().setParam(QStringLiteral("id"), Value(text));
    query().prepare();
    query().open();
    return true;
}

void TripSearch::runRange(const QString& sql, ledgrix::Date start, ledgrix::Date end, const QString& param,
                          const Value& value) {
    // The SQL passed in must name :start and :end besides the parameter given in `param`. Between
    // includes both ends and looks at the start date alone: for 1 to 31 March, a trip from 28
    // February to 2 March is not listed.
    run(sql);
    query().setParam(QStringLiteral("start"), Value(start));
    query().setParam(QStringLiteral("end"), Value(end));
    query().setParam(param, value);
    query().prepare();
    query().open();
}

bool TripSearch::datesGiven(ledgrix::Date start, ledgrix::Date end, const char* what) {
    // Only missing dates are refused; a start later than the end passes and the range then matches
    // no row.
    if (start.isEmpty() || end.isEmpty()) {
        ui::showInformation(bothDatesMessage(what));
        return false;
    }
    return true;
}

bool TripSearch::byTractor(const QString& truckId, ledgrix::Date start, ledgrix::Date end) {
    if (!datesGiven(start, end, "truck."))
        return false;
    runRange(TripColumns + QStringLiteral("where t.StartDate between :start and :end and k.TruckId = :truck "
                                          "order by t.StartDate"),
             start, end, QStringLiteral("truck"), Value(truckId));
    return true;
}

bool TripSearch::byDriver(std::int32_t driverKey, ledgrix::Date start, ledgrix::Date end) {
    if (!datesGiven(start, end, "driver."))
        return false;
    // This comes after the date check, so one refusal shows one box, the dates first.
    if (driverKey <= 0) {
        ui::showInformation(QStringLiteral("You must select a driver from the drop-down list of drivers."));
        return false;
    }
    // Joining through TripDriver lists a trip under each of its drivers. The truck table is not
    // joined, so a trip without a matching tractor can appear here. TripKey has to stay in the
    // select list of every search, since selectCurrent reads it by name.
    runRange(QStringLiteral("select t.TripId, t.StartDate, t.EndDate, t.TripKey, d.LastName, d.FirstName, "
                            "d.MiddleName from \"%1\" t "
                            "join \"%2\" td on td.TripKey = t.TripKey "
                            "join \"%3\" d on d.DriverKey = td.DriverKey "
                            "where t.StartDate between :start and :end and td.DriverKey = :driver "
                            "order by t.StartDate")
                 .arg(data::tables::Trip.aliased())
                 .arg(data::tables::TripDriver.aliased())
                 .arg(data::tables::Driver.aliased()),
             start, end, QStringLiteral("driver"), Value(driverKey));
    return true;
}

bool TripSearch::byTrailer(const QString& trailerId, ledgrix::Date start, ledgrix::Date end) {
    if (!datesGiven(start, end, "trailer."))
        return false;
    // As with drivers, the link table lets one trip be found by any of its trailers; the ID must
    // match in full.
    runRange(QStringLiteral("select t.TripId, t.StartDate, t.EndDate, r.TrailerId, t.TripKey "
                            "from \"%1\" t "
                            "join \"%2\" tt on tt.TripKey = t.TripKey "
                            "join \"%3\" r on r.TrailerKey = tt.TrailerKey "
                            "where t.StartDate between :start and :end and r.TrailerId = :trailer "
                            "order by t.StartDate")
                 .arg(data::tables::Trip.aliased())
                 .arg(data::tables::TripTrailer.aliased())
                 .arg(data::tables::Trailer.aliased()),
             start, end, QStringLiteral("trailer"), Value(trailerId));
    return true;
}

bool TripSearch::selectCurrent() {
    db::Query& q = query();
    std::int32_t key = 0;
    // The key has to be read before the query closes, as the current row goes with it. 0 stands
    // for no row and leads to the refusal below, by which time the query is already closed.
    if (q.active() && !q.isEmpty())
        key = static_cast<std::int32_t>(q.field(QStringLiteral("TripKey")).asInt());
    if (q.active())
        q.close();
    if (q.prepared())
        q.unprepare();
    db::Table& trips = m_module.TripTable;
    if (key == 0 || !trips.active() || !trips.findKey({Value(key)})) {
        ui::showInformation(QStringLiteral("Unable to position TripTable"));
        return false;
    }
    return true;
}

TripNumberCheck::Result TripNumberCheck::check(const QString& text) const {
    const QString typed = text.trimmed();
    if (typed.isEmpty()) {
        ui::showError(QStringLiteral("Enter a trip number or press the Esc key to cancel"));
        return {};
    }
    bool ok = false;
    const int number = typed.toInt(&ok);
    // Text too large for an int fails the conversion and gets the same message as letters, zero or
    // a negative number.
    if (!ok || number <= 0) {
        ui::showError(QStringLiteral("The trip number must be a whole number greater than 0"));
        return {};
    }
    db::Query used(QStringLiteral("tripNumberUsed"), data::zynAlias());
    used.setSql(QStringLiteral("select count(*) from \"%1\" where TripKey = :trip").arg(data::tables::Trip.aliased()));
    used.setParam(QStringLiteral("trip"), Value(number));
    used.open();
    // A count returns one row even when nothing matches, so the field can be read without an empty
    // test.
    const bool inUse = used.field(0).asInt() > 0;
    used.close();
    // Nothing is reserved here; the number was merely unused at the moment of the lookup.
    if (!inUse)
        return {Outcome::Accepted, number};
    ui::MessageBox box;
    box.kind = ui::MessageKind::Error;
    box.text = QStringLiteral("That trip number is already being used. Click OK to get the next available number or "
                              "click Cancel to try again");
    box.buttons = ui::Buttons::OkCancel;
    // The replacement is computed only after OK: with 1204 as the highest number, the result
    // carries 1205. Cancel leaves the number at 0.
    if (ui::messages().show(box) == ui::Answer::Ok)
        return {Outcome::Replaced, proposal()};
    return {Outcome::Refused, 0};
}

}  // namespace ledgrix::entry
