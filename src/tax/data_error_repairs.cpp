/*
 * Repairs trip data in ten passes that delete rows without content or parent, fill in missing
 * drivers, trailers, tractors and item codes, and move dates into their trip's span. FixDataErrors
 * opens the tables, sets the key range in a Run and calls the passes in an order they depend on.
 * Each change goes through fix, which stores it in its own transaction and lists its lines only
 * afterwards. Passes collect the rows or keys to treat before changing anything. A trip with an
 * impossible start date ends the run by exception, and earlier repairs stay.
 */
#include "tax/data_error_repairs.h"

#include "platform/ui/date_texts.h"

#include "tax/tax_sql.h"

#include "data/data_module.h"
#include "data/db_tools.h"
#include "data/tables/table_names.h"
#include "platform/db/database.h"
#include "platform/db/errors.h"
#include "platform/db/sql_dialect.h"
#include "platform/ui/app_services.h"
#include "platform/ui/message_service.h"

#include <optional>
#include <utility>
#include <vector>

namespace ledgrix::tax {

namespace tables = data::tables;
using db::Value;

namespace {

const QString Generic = QStringLiteral("*Generic*");

// A blank key prints as nothing, so a message about it reads "(Key: )".
QString keyText(const Value& v) { return v.isNull() ? QString() : QString::number(v.toInt()); }

// A trip as the detail passes need it; `exists` false for a row whose trip is gone.
struct TripDates {
    // Must be tested before the dates: when the trip is gone they come from an unmatched join row
    // and mean nothing.
    bool exists = false;
    Date start;
    Date end;

    // 31 December 1899 fails this test and 1 January 1900 passes it. The callers end the whole
    // repair on a failure, because rows would otherwise be moved towards a wrong date.
    bool startsBefore1900() const { return start < Date::fromYmd(1900, 1, 1); }
    // Dates are moved only into a sound span: an empty or earlier end date
    // gives no place to move a row to.
    std::optional<Date> movedInto(Date date) const {
        // No value means "leave the row as it is", both for a date already inside the trip and for
        // a trip whose end cannot be used. A one-day trip, with end equal to start, is accepted.
        if (end.isEmpty() || end < start) return std::nullopt;
        // The nearest trip day is taken: for a trip from 3 to 7 March, a row of 1 March moves to
        // the 3rd, one of 9 March to the 7th, and one of 5 March stays.
        if (date < start) return start;
        if (date > end) return end;
        return std::nullopt;
    }
};

// A detail row of the fuel, revenue and expense passes.
struct DetailRow {
    // Deletes and updates address the row by this value; the key below is only printed in the
    // messages.
    Value rowId;
    Value key;
    Value tripKey;
    Date date;
    // The result of the emptiness test the caller gave as SQL, worked out by the query.
    bool empty = false;
    QString itemCode;
    TripDates trip;
};

// The start-date test ends the whole repair.
struct InvalidStart {
    // Not derived from std::exception, so the handlers for ordinary failures do not catch it and
    // it reaches its own handler in FixDataErrors.
    std::int64_t tripKey;
};

}  // namespace

// The state the passes share during one run: the database, the key range, the counters and the
// lines waiting to be listed.
struct DataErrorRepairs::Run {
    explicit Run(FindingList& findings) : list(findings) {}
    FindingList& list;
    db::Database& db = sql::database();
    data::TzynDataModule& module = data::zynDataModule();
    data::TDBTools& tools = data::DBTools();
    int warnings = 0;
    int errors = 0;
    // Set by FixDataErrors before the first pass, together with the two bounds. While it is false,
    // the passes bound to the range do nothing; those for orphaned links, fuel, revenue, expenses
    // and calculation headers still run over their whole tables.
    bool anyTrip = false;
    std::int32_t lowest = 0;
    std::int32_t highest = 0;
    std::vector<std::pair<QString, QString>> pending;  // fix lines of the repair being made

    // One repair: its writes in one transaction; its lines are listed once it is stored.
    template <class Body>
    void fix(Body&& body) {
        // Drops lines left by a repair that threw. If a generic driver is noted but the link
        // insert fails, genericResources handles the error and later passes go on; without this,
        // the stale line would be listed with the next repair.
        pending.clear();
        db::Transaction transaction(db, db::Transaction::Mode::Immediate);
        body();
        transaction.commit();
        // Reached only after the commit, so the list shows no repair that was not stored. The kind
        // X marks a fix.
        for (const auto& [text, label] : pending) list.WriteErrorToMemo(text, label, warnings, errors, QLatin1Char('X'));
        pending.clear();
    }
    // To be called from inside a fix body: a line noted outside would be thrown away when the next
    // fix begins.
    void note(const QString& text, const QString& label) { pending.emplace_back(text, label); }

    // Returns the first column of the first row; no row and a blank value both give no result.
    std::optional<std::int64_t> firstKey(const QString& text, const db::Values& values = {}) {
        auto s = sql::prepare(db, text, values);
        if (!s->step() || s->column(0).isNull()) return std::nullopt;
        return s->column(0).toInt();
    }
    // Lists the trips of the range in key order. The extra condition is SQL text that starts with
    // AND and may name the trip as t. It has to come without placeholders, since only the two
    // bounds are bound.
    std::vector<Value> tripKeysInRange(const QString& where = QString()) {
        std::vector<Value> keys;
        if (!anyTrip) return keys;
        auto s = sql::prepare(db,
                              QStringLiteral("SELECT TripKey FROM %1 t WHERE TripKey >= ? AND TripKey <= ? ")
                                      .arg(tables::Trip.sql()) +
                                  where + QStringLiteral(" ORDER BY TripKey"),
                              {Value(lowest), Value(highest)});
        while (s->step()) keys.push_back(s->column(0));
        // The keys are all read by now, so callers can delete or change trips while they go
        // through the list.
        return keys;
    }
    // Deletes exactly one row by its row identity, so other rows with the same key or a blank key
    // are not touched. Call it inside fix.
    void remove(const QString& table, const Value& rowId) {
        const QString removal = QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE ") + db::rowKey();
        sql::exec(db, removal + QStringLiteral(" = ?"), {rowId});
    }

    void emptyTrips();
    void genericResources();
    std::int64_t genericDriver();
    std::int64_t genericTrailer();
    std::int64_t genericTractor();
    void mileage();
    void orphanedLinks(const QString& table, const QString& keyField, const QString& what, const QString& label);
    void missingTractors();
    void details(const QString& table, const QString& keyField, const QString& dateField, const QString& emptyTest,
                 const QString& what, const QString& label, const std::optional<QString>& fillCode);
    void calculationHeaders();
};

// ---- pass 1: trips without any detail row

void DataErrorRepairs::Run::emptyTrips() {
    // One row in any of the six detail tables keeps the trip. A trip with nothing but a driver
    // link, for example, is not empty.
    const QString none = QStringLiteral("AND NOT EXISTS (SELECT 1 FROM %1 d WHERE d.TripKey = t.TripKey) "
                                        "AND NOT EXISTS (SELECT 1 FROM %2 d WHERE d.TripKey = t.TripKey) "
                                        "AND NOT EXISTS (SELECT 1 FROM %3 d WHERE d.TripKey = t.TripKey) "
                                        "AND NOT EXISTS (SELECT 1 FROM %4 d WHERE d.TripKey = t.TripKey) "
                                        "AND NOT EXISTS (SELECT 1 FROM %5 d WHERE d.TripKey = t.TripKey) "
                                        "AND NOT EXISTS (SELECT 1 FROM %6 d WHERE d.TripKey = t.TripKey)")
                             .arg(tables::TripMileage.sql(), tables::TripDriver.sql(), tables::TripTrailer.sql(),
                                  tables::TripFuel.sql(), tables::TripRevenue.sql(), tables::TripExpense.sql());
    // This pass has to come before genericResources, which gives every trip in the range a driver
    // and a trailer; after that, no trip would count as empty.
    for (const Value& key : tripKeysInRange(none)) {
        ui::processEvents();
        fix([&] {
            sql::exec(db, QStringLiteral("DELETE FROM %1 WHERE TripKey = ?").arg(tables::Trip.sql()), {key});
            note(QStringLiteral("Remove empty trip entry ") + keyText(key), QStringLiteral("Trip"));
        });
    }
}

// ---- pass 2: a generic driver, trailer and tractor for trips that lack one

std::int64_t DataErrorRepairs::Run::genericDriver() {
    // An existing generic driver is used again, so three trips without a driver give one "Create"
    // line and three "Assign" lines. Should there be several, the lowest key wins.
    if (auto key = firstKey(QStringLiteral("SELECT DriverKey FROM %1 WHERE LastName = ? ORDER BY DriverKey LIMIT 1")
                                .arg(tables::Driver.sql()),
                            {Value(Generic)}))
        return *key;
    // Runs inside the caller's fix, so the new driver and the trip's link to it are stored
    // together or not at all.
    const std::int32_t key = tools.GetTableKey(module.DriverTable);
    sql::exec(db,
              QStringLiteral("INSERT INTO %1 (DriverKey, LastName, FirstName, ActiveFlag) VALUES (?, ?, ?, ?)")
                  .arg(tables::Driver.sql()),
              {Value(key), Value(Generic), Value(QStringLiteral("Added ") + ui::longDate(ui::dateFormat().today())),
               Value(QStringLiteral("Y"))});
    // Noted before the caller notes the assignment, so the list shows the creation first.
    note(QStringLiteral("Create generic driver ") + QString::number(key), QStringLiteral("Driver"));
    return key;
}

std::int64_t DataErrorRepairs::Run::genericTrailer() {
    // Works like genericDriver, but the trailer is recognised by its TrailerId.
    if (auto key = firstKey(
            QStringLiteral("SELECT TrailerKey FROM %1 WHERE TrailerId = ? ORDER BY TrailerKey LIMIT 1")
                .arg(tables::Trailer.sql()),
            {Value(Generic)}))
        return *key;
    const QString today = ui::longDate(ui::dateFormat().today());
    const std::int32_t key = tools.GetTableKey(module.TrailerTable);
    // Make carries the date of the addition, as FirstName does for the driver, so that it shows in
    // the record itself.
    sql::exec(db,
              QStringLiteral("INSERT INTO %1 (TrailerKey, TrailerId, Make, ActiveFlag, Comments) "
                             "VALUES (?, ?, ?, ?, ?)")
                  .arg(tables::Trailer.sql()),
              {Value(key), Value(Generic), Value(QStringLiteral("Added ") + today), Value(QStringLiteral("Y")),
               Value(QStringLiteral("This trailer was added on ") + today +
                     QStringLiteral(" by the error correction module."))});
    note(QStringLiteral("Create generic trailer ") + QString::number(key), QStringLiteral("Trailer"));
    return key;
}

std::int64_t DataErrorRepairs::Run::genericTractor() {
    // Keys of 0 or less are passed over, because a trip with a tractor number below 1 counts as
    // having none: assigning such a record would leave the trip unrepaired.
    if (auto key = firstKey(QStringLiteral("SELECT TruckKey FROM %1 WHERE TruckID = ? AND TruckKey > 0 "
                                           "ORDER BY TruckKey LIMIT 1")
                                .arg(tables::Truck.sql()),
                            {Value(Generic)}))
        return *key;
    const QString today = ui::longDate(ui::dateFormat().today());
    const std::int32_t key = tools.GetTableKey(module.TruckTable);
    // The key is a new one from the key table, unlike in missingTractors, where the number the
    // trip already holds is used.
    sql::exec(db,
              QStringLiteral("INSERT INTO %1 (TruckKey, TruckID, Make, ActiveFlag, Comments) VALUES (?, ?, ?, ?, ?)")
                  .arg(tables::Truck.sql()),
              {Value(key), Value(Generic), Value(QStringLiteral("Added ") + today), Value(QStringLiteral("Y")),
               Value(QStringLiteral("This tractor was added on ") + today +
                     QStringLiteral(" by the error correction module."))});
    note(QStringLiteral("Create generic tractor ") + QString::number(key), QStringLiteral("Tractor"));
    return key;
}

// Gives each trip of the range the driver, trailer and tractor it lacks, each in a fix of its own.
// A trip lacking all three gets three separate transactions, so if the trailer fails, the driver
// just assigned stays.
void DataErrorRepairs::Run::genericResources() {
    // Remembers what is being worked on, so the handler can name it in the message. It is updated
    // before each of the three steps.
    QString kind = QStringLiteral("driver");
    // A failure ends this pass only: it is shown to the user, and FixDataErrors goes on with the
    // mileage pass.
    try {
        for (const Value& tripKey : tripKeysInRange()) {
            ui::processEvents();
            auto s = sql::prepare(
                db,
                QStringLiteral("SELECT StartDate, EndDate, TruckNo, "
                               "EXISTS (SELECT 1 FROM %1 d WHERE d.TripKey = t.TripKey), "
                               "EXISTS (SELECT 1 FROM %2 d WHERE d.TripKey = t.TripKey) "
                               "FROM %3 t WHERE TripKey = ?")
                    .arg(tables::TripDriver.sql(), tables::TripTrailer.sql(), tables::Trip.sql()),
                {tripKey});
            // Skips a key that no longer has a trip by the time its turn comes.
            if (!s->step()) continue;
            const Date start = sql::date(*s, 0), end = sql::date(*s, 1);
            const Value truckNo = s->column(2);
            const bool hasDriver = s->column(3).toInt() != 0, hasTrailer = s->column(4).toInt() != 0;
            // The values were copied out above; releasing the query here ends the read before the
            // fixes start to write.
            s.reset();
            const QString trip = keyText(tripKey);

            kind = QStringLiteral("driver");
            if (!hasDriver)
                fix([&] {
                    const std::int64_t driver = genericDriver();
                    // The link takes the trip's own start and end, so the driver covers the whole
                    // trip.
                    sql::exec(db,
                              QStringLiteral("INSERT INTO %1 (TripDriverNo, TripKey, DriverKey, DateStart, "
                                             "DateEnd) VALUES (?, ?, ?, ?, ?)")
                                  .arg(tables::TripDriver.sql()),
                              {Value(tools.GetTableKey(module.TripDriverTable)), tripKey, Value(driver), Value(start),
                               Value(end)});
                    note(QStringLiteral("Assign generic driver ") + QString::number(driver) +
                             QStringLiteral(" to trip entry ") + trip,
                         QStringLiteral("Trip"));
                });
            kind = QStringLiteral("trailer");
            if (!hasTrailer)
                fix([&] {
                    const std::int64_t trailer = genericTrailer();
                    // A trailer link has no dates, only its own number and the two keys.
                    sql::exec(db,
                              QStringLiteral("INSERT INTO %1 (TripTrailerNo, TripKey, TrailerKey) "
                                             "VALUES (?, ?, ?)")
                                  .arg(tables::TripTrailer.sql()),
                              {Value(tools.GetTableKey(module.TripTrailerTable)), tripKey, Value(trailer)});
                    note(QStringLiteral("Assign generic trailer ") + QString::number(trailer) +
                             QStringLiteral(" to trip entry ") + trip,
                         QStringLiteral("Trip"));
                });
            kind = QStringLiteral("tractor");
            // Below 1 (empty included): no tractor key can be that number.
            if (truckNo.toInt() < 1)
                fix([&] {
                    const std::int64_t tractor = genericTractor();
                    // The tractor is a field of the trip and not a link row, so the trip itself is
                    // updated.
                    sql::exec(db, QStringLiteral("UPDATE %1 SET TruckNo = ? WHERE TripKey = ?").arg(tables::Trip.sql()),
                              {Value(tractor), tripKey});
                    note(QStringLiteral("Assign generic tractor ") + QString::number(tractor) +
                             QStringLiteral(" to trip entry ") + trip,
                         QStringLiteral("Trip"));
                });
        }
    } catch (const std::exception& e) {
        ui::showError(genericFailureText(kind) + QStringLiteral("\r\n\r\n") + db::clerkText(e));
    }
}

// ---- pass 3: mileage rows of the chosen trips

void DataErrorRepairs::Run::mileage() {
    // Without a chosen trip the bounds are both still 0 and mean nothing, so the query must not
    // run.
    if (!anyTrip) return;
    struct Row {
        Value rowId, key, tripKey;
        Date date;
        bool empty;
        TripDates trip;
    };
    std::vector<Row> rows;
    {
        // The left join keeps mileage rows whose trip is gone; for those the trip columns come
        // back blank and `exists` is false. A row counts as empty only if all four amounts are
        // blank, so one with a stored 0 is kept.
        auto s = sql::prepare(
            db,
            (QStringLiteral("SELECT ") + db::rowKey(QStringLiteral("m")) +
             QStringLiteral(", m.MileKey, m.TripKey, m.ItemDate, "
                            "m.TaxableMilesLoaded IS NULL AND m.TaxableMilesEmpty IS NULL AND "
                            "m.NonTaxableMilesLoaded IS NULL AND m.NonTaxableMilesEmpty IS NULL, "
                            "t.TripKey IS NOT NULL, t.StartDate, t.EndDate "
                            "FROM %1 m LEFT JOIN %2 t ON t.TripKey = m.TripKey "
                            "WHERE m.TripKey >= ? AND m.TripKey <= ? ORDER BY m.TripKey, m.MileKey"))
                .arg(tables::TripMileage.sql(), tables::Trip.sql()),
            {Value(lowest), Value(highest)});
        while (s->step())
            rows.push_back({s->column(0), s->column(1), s->column(2), sql::date(*s, 3), s->column(4).toInt() != 0,
                            TripDates{s->column(5).toInt() != 0, sql::date(*s, 6), sql::date(*s, 7)}});
    }
    const QString label = QStringLiteral("TripMileage");
    for (const Row& r : rows) {
        ui::processEvents();
        const QString prefix = QStringLiteral("For trip (Key: ") + keyText(r.tripKey) + QStringLiteral(") ");
        // The order of the tests matters: first whether the trip exists, since its dates are
        // needed next, then the start date, then emptiness, and the date last, so that no row is
        // moved only to be deleted.
        if (!r.trip.exists) {
            fix([&] {
                remove(tables::TripMileage.sql(), r.rowId);
                note(prefix + QStringLiteral("removed orphaned mileage entry ") + keyText(r.key), label);
            });
            continue;
        }
        // Ends the whole repair, not just this row. What was fixed before this point is already
        // committed and stays.
        if (r.trip.startsBefore1900()) throw InvalidStart{r.tripKey.toInt()};
        if (r.empty) {
            fix([&] {
                remove(tables::TripMileage.sql(), r.rowId);
                note(prefix + QStringLiteral("removed empty mileage entry ") + keyText(r.key), label);
            });
            continue;
        }
        // No value means the date is fine or the trip has no usable end, and the row is left
        // alone.
        if (const auto moved = r.trip.movedInto(r.date))
            fix([&] {
                sql::exec(db, QStringLiteral("UPDATE %1 SET ItemDate = ? WHERE ").arg(tables::TripMileage.sql()) +
                              db::rowKey() + QStringLiteral(" = ?"),
                          {Value(*moved), r.rowId});
                note(prefix + QStringLiteral("set mileage entry ") + keyText(r.key) + QStringLiteral(" to date ") +
                         ui::shortDate(*moved),
                     label);
            });
    }
}

// ---- passes 4 and 5: trip trailer and driver rows whose trip is gone

void DataErrorRepairs::Run::orphanedLinks(const QString& table, const QString& keyField, const QString& what,
                                          const QString& label) {
    // Each entry holds the row identity, then the trip key and the link's own number; the last two
    // only serve the message.
    std::vector<std::pair<Value, std::pair<Value, Value>>> rows;
    {
        // Covers the whole table, whatever range was chosen. A link with a blank TripKey matches
        // no trip and is removed as well.
        auto s = sql::prepare(db, (QStringLiteral("SELECT ") + db::rowKey() +
                                   QStringLiteral(", TripKey, %2 FROM %1 l WHERE NOT EXISTS "
                                                  "(SELECT 1 FROM %3 t WHERE t.TripKey = l.TripKey) ORDER BY %2"))
                                      .arg(table, keyField, tables::Trip.sql()));
        while (s->step()) rows.push_back({s->column(0), {s->column(1), s->column(2)}});
    }
    for (const auto& [rowId, keys] : rows) {
        ui::processEvents();
        fix([&] {
            remove(table, rowId);
            note(QStringLiteral("For trip (Key: ") + keyText(keys.first) + QStringLiteral(") removed orphaned ") + what +
                     QStringLiteral(" entry ") + keyText(keys.second),
                 label);
        });
    }
}

// ---- pass 6: tractor records for tractor numbers no tractor has

void DataErrorRepairs::Run::missingTractors() {
    const QString today = ui::longDate(ui::dateFormat().today());
    // The state of the company with the lowest key becomes the licence state of the tractors added
    // below; without a company row it stays blank.
    const Value baseState = [&] {
        auto s = sql::prepare(
            db, QStringLiteral("SELECT BaseState FROM %1 ORDER BY CompanyKey LIMIT 1").arg(tables::Company.sql()));
        return s->step() ? s->column(0) : Value();
    }();
    // Numbers below 1 are pass 2's: a tractor key of 0 or less would be no tractor.
    for (const Value& tripKey : tripKeysInRange(QStringLiteral("AND TruckNo >= 1"))) {
        ui::processEvents();
        // Asked again for each trip, because this pass changes the answer: if trips 11 and 12 both
        // name tractor 8, trip 11 gets it created and trip 12 finds it in place.
        const auto truckNo = firstKey(QStringLiteral("SELECT TruckNo FROM %1 t WHERE TripKey = ? AND NOT EXISTS "
                                                     "(SELECT 1 FROM %2 k WHERE k.TruckKey = t.TruckNo)")
                                          .arg(tables::Trip.sql(), tables::Truck.sql()),
                                      {tripKey});
        if (!truckNo) continue;  // it has a tractor, or one was added for an earlier trip
        fix([&] {
            note(QStringLiteral("Adding a \"generic\" truck with Truck No ") + QString::number(*truckNo),
                 QStringLiteral("Trip"));
            // The record takes the number the trips already hold as its key, so no trip has to
            // change. Its TruckID is the generic mark, so genericTractor may pick this record in a
            // later run.
            sql::exec(db,
                      QStringLiteral("INSERT INTO %1 (TruckKey, TruckID, FuelType, DateAcquired, DateUpdate, "
                                     "LicenseExpire, Model, Comments, LicenseState, ActiveFlag) "
                                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                          .arg(tables::Truck.sql()),
                      {Value(*truckNo), Value(Generic), Value(QStringLiteral("D")), Value(ui::dateFormat().today()),
                       Value(ui::dateFormat().today()), Value(ui::dateFormat().today()),
                       Value(QStringLiteral("*Unknown*")),
                       Value(QStringLiteral("This tractor was added on ") + today +
                             QStringLiteral(" by the error correction module to fix a problem whereby a trip was "
                                            "assigned a truck that did not exist.")),
                       baseState, Value(QStringLiteral("Y"))});
            // The key table must not issue this number again to a new tractor.
            tools.AddTableKey(module.TruckTable, QStringLiteral("TruckKey"));
        });
    }
}

// ---- passes 7 to 9: fuel, revenue and expense rows of every trip

void DataErrorRepairs::Run::details(const QString& table, const QString& keyField, const QString& dateField,
                                    const QString& emptyTest, const QString& what, const QString& label,
                                    const std::optional<QString>& fillCode) {
    // Handles fuel, revenue and expenses alike; the caller supplies the names that differ. It
    // reads the whole table and not just the chosen range, and deletes, moves or completes each
    // row as needed.
    std::vector<DetailRow> rows;
    {
        // The emptiness test is put into the select list as SQL, so it must name its columns
        // through the alias d. The left join keeps rows without a trip, so they can be removed.
        auto s = sql::prepare(db, (QStringLiteral("SELECT ") + db::rowKey(QStringLiteral("d")) +
                                   QStringLiteral(", d.%2, d.TripKey, d.%3, %4, d.ItemCode, "
                                                  "t.TripKey IS NOT NULL, t.StartDate, t.EndDate "
                                                  "FROM %1 d LEFT JOIN %5 t ON t.TripKey = d.TripKey "
                                                  "ORDER BY d.%2, d.TripKey"))
                                      .arg(table, keyField, dateField, emptyTest, tables::Trip.sql()));
        while (s->step())
            rows.push_back({s->column(0), s->column(1), s->column(2), sql::date(*s, 3), s->column(4).toInt() != 0,
                            sql::text(*s, 5),
                            TripDates{s->column(6).toInt() != 0, sql::date(*s, 7), sql::date(*s, 8)}});
    }
    for (const DetailRow& r : rows) {
        ui::processEvents();
        const QString key = keyText(r.key);
        if (!r.trip.exists) {
            fix([&] {
                remove(table, r.rowId);
                note(QStringLiteral("Remove orphaned ") + what + QStringLiteral(" entry ") + key, label);
            });
            continue;
        }
        // As the whole table is read, a trip outside the chosen range can end the repair here too.
        if (r.trip.startsBefore1900()) throw InvalidStart{r.tripKey.toInt()};
        if (r.empty) {
            fix([&] {
                remove(table, r.rowId);
                note(QStringLiteral("Remove empty ") + what + QStringLiteral(" entry ") + key, label);
            });
            continue;
        }
        const auto moved = r.trip.movedInto(r.date);
        // A blank item code is filled only if the caller has a code to offer; without one it stays
        // blank and is not reported.
        const bool fill = r.itemCode.isEmpty() && fillCode && !fillCode->isEmpty();
        // Rows that need nothing are passed over, which avoids an empty transaction for each of
        // them.
        if (!moved && !fill) continue;
        // Both changes to a row go into one transaction: a fuel row with a wrong date and no code
        // gets both or neither, and then two lines in the list.
        fix([&] {
            if (moved) {
                sql::exec(db, QStringLiteral("UPDATE %1 SET %2 = ? WHERE ").arg(table, dateField) + db::rowKey() +
                              QStringLiteral(" = ?"),
                          {Value(*moved), r.rowId});
                note(QStringLiteral("Set ") + what + QStringLiteral(" entry ") + key + QStringLiteral(" to date ") +
                         ui::shortDate(*moved),
                     label);
            }
            if (fill) {
                sql::exec(db,
                          QStringLiteral("UPDATE %1 SET ItemCode = ? WHERE ").arg(table) + db::rowKey() +
                              QStringLiteral(" = ?"),
                          {Value(*fillCode), r.rowId});
                note(QStringLiteral("Set ") + what + QStringLiteral(" entry ") + key + QStringLiteral(" to item type ") +
                         *fillCode,
                     label);
            }
        });
    }
}

// ---- pass 10: calculation-set headers without detail rows

void DataErrorRepairs::Run::calculationHeaders() {
    // A posted set keeps its header and loses its lines by design: it is no orphan.
    const QString notPosted = QStringLiteral("(h.Posted IS NULL OR h.Posted = 0)");
    // Kept in the same order as the queries below: the loop uses one index for both, so a swap
    // would delete rows of the wrong table.
    const QString headers[] = {tables::TaxId.sql(), tables::TruckCalcId.sql()};
    // A header goes when it is not posted and no detail row carries its ID. A blank Posted counts
    // as not posted here, as it does in the data check.
    const QString queries[] = {
        QStringLiteral("SELECT ") + db::rowKey(QStringLiteral("h")) +
            QStringLiteral(" FROM %1 h WHERE ").arg(headers[0]) + notPosted +
            QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM %1 c WHERE c.TaxCalculationID = "
                           "h.TaxCalculationID) ORDER BY h.TaxCalculationID")
                .arg(tables::TaxCalculation.sql()),
        QStringLiteral("SELECT ") + db::rowKey(QStringLiteral("h")) +
            QStringLiteral(" FROM %1 h WHERE ").arg(headers[1]) + notPosted +
            QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM %1 c WHERE c.TruckCalculationID = "
                           "h.TruckCalculationID) ORDER BY h.TruckCalculationID")
                .arg(tables::TruckCalculation.sql()),
    };
    for (int i = 0; i < 2; ++i) {
        // Filled completely before the first delete, so the query does not run over a table that
        // is being changed.
        std::vector<Value> rowIds;
        {
            auto s = sql::prepare(db, queries[i]);
            while (s->step()) rowIds.push_back(s->column(0));
        }
        for (const Value& rowId : rowIds) {
            ui::processEvents();
            // Notes no line, so these removals are stored without adding anything to the list.
            fix([&] { remove(headers[i], rowId); });
        }
    }
}

// ---- the run

DataErrorRepairs::DataErrorRepairs(FindingList& list) : m_list(list) {}

// The kind is driver, trailer or tractor, as genericResources last set it. The error's own text is
// added by the caller.
QString DataErrorRepairs::genericFailureText(const QString& kind) {
    return QStringLiteral("An error occurred while trying to create a \"Generic\" ") + kind +
           QStringLiteral(". This error indicates that\r\nthere might be problems with the data tables rather than "
                          "the data.  You should run \r\nthe \"File->Repair Data Files\" option as soon as this "
                          "process completes, and then try this process again.");
}

QString DataErrorRepairs::invalidStartText(std::int64_t tripKey) {
    return QStringLiteral("The trip start date for trip ") + QString::number(tripKey) +
           QStringLiteral(" appears to be invalid. \r\nThe \"fixing\" part of the data check will now be termined "
                          "to avoid the possibility \r\nof damaging the data.");
}

// Makes the whole repair. The tables are opened first, the passes then run in order within one try
// block, and whatever ends them, the tables opened here are closed and the counts returned.
DataErrorRepairs::Result DataErrorRepairs::FixDataErrors(const CheckRange& range) {
    ui::BusyCursor busy;
    Result result;
    Run run{m_list};
    std::vector<db::Table*> opened;
    auto closeOpened = [&] {
        for (db::Table* table : opened) run.tools.CloseTable(*table);
    };
    data::TzynDataModule& m = run.module;
    // The run cannot start without these ten. If one does not open, those opened so far are closed
    // again and the result is Failed with an empty error text, because the user has already been
    // told.
    for (db::Table* table : {&m.TripTable, &m.tripMileageTable, &m.TripDriverTable, &m.TripTrailerTable,
                             &m.TripFuelTable, &m.TripRevenueTable, &m.TripExpenseTable, &m.DriverTable,
                             &m.TrailerTable, &m.TruckTable}) {
        if (table->active()) continue;
        if (!run.tools.CreateOrOpen(*table)) {
            closeOpened();
            result.outcome = Outcome::Failed;  // the opening showed why
            return result;
        }
        opened.push_back(table);
    }
    // Further tables the passes read or write, created when missing.
    for (db::Table* table : {&m.ItemCodeTable, &m.CompanyTable, &m.TaxIdTable, &m.TaxCalculationTable,
                             &m.TruckCalcIDTable, &m.TruckCalculationTable}) {
        // A table that does not open here is not recorded for closing, and the run goes on.
        if (table->active()) continue;
        if (run.tools.CreateOrOpen(*table)) opened.push_back(table);
    }

    try {
        // Has to come before the first pass: until then the range is empty and the passes bound to
        // it would do nothing.
        run.anyTrip = tripKeyRange(range, run.lowest, run.highest);
        run.emptyTrips();
        run.genericResources();
        m.ClearTripFilters();
        run.mileage();
        run.orphanedLinks(tables::TripTrailer.sql(), QStringLiteral("TripTrailerNo"), QStringLiteral("trailer"),
                          QStringLiteral("TripTrailer"));
        run.orphanedLinks(tables::TripDriver.sql(), QStringLiteral("TripDriverNo"), QStringLiteral("driver"),
                          QStringLiteral("TripDriver"));
        // Follows the generic pass, so the trips with a number below 1 already have a real
        // tractor, and only numbers without a record are left to treat.
        run.missingTractors();
        // Gives the first item code of a category in alphabetical order, or no value if the
        // category has none, in which case details leaves blank codes alone.
        auto firstCode = [&](const char* category) -> std::optional<QString> {
            auto s = sql::prepare(run.db,
                                  QStringLiteral("SELECT ItemCode FROM %1 WHERE ItemCodeCategory = ? "
                                                 "ORDER BY ItemCode LIMIT 1")
                                      .arg(tables::ItemCode.sql()),
                                  {Value(QString::fromLatin1(category))});
            return s->step() ? std::optional<QString>(sql::text(*s, 0)) : std::nullopt;
        };
        // A fuel row is empty if quantity, amount and state are all blank; with just a state
        // filled in it is kept. Blank item codes become TF, without a look into the item code
        // table.
        run.details(tables::TripFuel.sql(), QStringLiteral("FuelEntryKey"), QStringLiteral("LogDate"),
                    QStringLiteral("d.FuelQuantity IS NULL AND d.AmountPaid IS NULL AND "
                                   "(d.StateID IS NULL OR d.StateID = '')"),
                    QStringLiteral("fuel"), QStringLiteral("TripFuel"), QStringLiteral("TF"));
        // Revenue counts as empty when hours, amount, rate and quantity are all blank. A stored 0
        // in one of them keeps the row.
        run.details(tables::TripRevenue.sql(), QStringLiteral("RevenueKey"), QStringLiteral("ItemDate"),
                    QStringLiteral("d.Hours IS NULL AND d.RevenueAmount IS NULL AND d.Rate IS NULL AND "
                                   "d.Quantity IS NULL"),
                    QStringLiteral("revenue"), QStringLiteral("TripRevenue"), firstCode("R"));
        // For expenses the invoice number counts too: a row with a number but no amounts is kept.
        run.details(tables::TripExpense.sql(), QStringLiteral("ItemEntryKey"), QStringLiteral("ItemDate"),
                    QStringLiteral("(d.InvoiceNumber IS NULL OR d.InvoiceNumber = '') AND d.ItemAmount IS NULL AND d.Rate IS NULL AND "
                                   "d.Quantity IS NULL"),
                    QStringLiteral("expense"), QStringLiteral("TripExpense"), firstCode("V"));
        // Comes last, and works on the calculation tables alone, so no other pass depends on it.
        // It is not reached when a trip start date ended the repair.
        run.calculationHeaders();
    } catch (const InvalidStart& invalid) {
        // The user is told which trip stopped the run. The outcome is EndedEarly and not Failed,
        // since the repairs made up to here are valid and stored.
        ui::showInformation(invalidStartText(invalid.tripKey));
        result.outcome = Outcome::EndedEarly;
    } catch (const std::exception& e) {
        result.outcome = Outcome::Failed;
        result.error = QString::fromUtf8(e.what());
    }
    // Reached after success, an early end and a failure alike, so the tables opened for the run do
    // not stay open.
    m.ClearTripFilters();
    closeOpened();
    result.errors = run.errors;
    result.warnings = run.warnings;
    return result;
}

}  // namespace ledgrix::tax
