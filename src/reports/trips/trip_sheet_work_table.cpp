/*
 * Copies trips' detail lines from four tables into one work table and keeps a recap of each trip
 * made from the same lines. lineKinds() describes the four kinds as data, and the reading, posting
 * and recap loops all run over it. readAhead queries a batch of trips into the cache; append takes
 * one trip out, posts its rows and stores its recap for recap() to find. Calling setComingTrips
 * before the first append is what makes batches possible; otherwise each trip is read alone.
 * Headings and trip dates are read separately, without the cache.
 */
#include "reports/trips/trip_sheet_work_table.h"

#include "data/tables/table_names.h"
#include "data/trip_recap.h"
#include "reports/open_query.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <map>

namespace ledgrix::reports::trips {

namespace {

namespace tables = data::tables;
using data::TripSummary;
using db::Value;

// The shared read-through query with one trip key (":tripKey") or a list of
// them (":tripKeys") bound, its fields read by name.
class TripQuery : public OpenQuery {
public:
    TripQuery(const QString& sql, std::int32_t tripKey)
        : OpenQuery(QStringLiteral("tripSheetTrip"), sql,
                    [tripKey](db::Query& q) { q.setParam(QStringLiteral("tripKey"), Value(tripKey)); }) {}
    // The binder holds the key list by reference, so the caller's list must outlive the query;
    // readAhead declares its list before the queries that use it.
    TripQuery(const QString& sql, const db::Values& tripKeys)
        : OpenQuery(QStringLiteral("tripSheetTrips"), sql,
                    [&tripKeys](db::Query& q) { q.setParamList(QStringLiteral("tripKeys"), tripKeys); }) {}

    Value get(const char* field) const { return (*this)->field(QString::fromLatin1(field)).value(); }
};

// First 22 characters of the truck stop and of the city, each left-aligned in 22 columns.
QString truckStopAndCity(const TripQuery& row) {
    // The result is 22 + 1 + 22 = 45 characters, so the city starts at the same position on each
    // line, even when the truck stop is empty.
    return row.get("TruckStop").toString().left(22).leftJustified(22, QLatin1Char(' ')) + QLatin1Char(' ') +
           row.get("City").toString().left(22).leftJustified(22, QLatin1Char(' '));
}

// ---- the kinds of detail lines

// A work-table field and what fills it: a column of the kind's query, or a
// text made of several.
struct Column {
    const char* workField;
    const char* source;
    // When set, it takes precedence over source, which may then be null, as for the fuel kind's
    // ItemDesc. A column without it needs a source that the kind's select returns.
    QString (*compose)(const TripQuery& row) = nullptr;
};

// One line's values, in the order of its kind's columns.
using Line = std::vector<Value>;

// Ties together what the loops need to know of one kind. A column added here must also be in the
// sql, because its value is read from the query by name.
struct LineKind {
    const char* recordType;
    int sortField;
    // A pointer to member, so append can raise the right counter without a switch on the kind.
    int TripSheetLineCounts::*count;
    // The lines of the trips bound as :tripKeys, each trip's in the order of
    // its table's primary key; TripKey first.
    QString sql;
    std::vector<Column> columns;
    // Adds a line dated within the trip to its recap.
    void (*addToRecap)(TripSummary& recap, const LineKind& kind, const Line& line);

    // Finds the column's position by its work-table name and takes the value at that position: for
    // mileage, "TME" is column 4, so line[4]. The comparison is case-sensitive. A name the kind
    // does not have gives an empty Value.
    Value value(const Line& line, const char* workField) const {
        for (std::size_t i = 0; i < columns.size(); ++i)
            if (qstrcmp(columns[i].workField, workField) == 0)
                return line[i];
        return Value();
    }
    ledgrix::Fixed amount(const Line& line, const char* workField) const { return value(line, workField).toFixed(); }
};

// The names are those of the work table, not of the source: "TML" is filled from
// TaxableMilesLoaded.
void addMileage(TripSummary& s, const LineKind& kind, const Line& line) {
    data::recap::addMileage(s, kind.amount(line, "TML"), kind.amount(line, "TME"), kind.amount(line, "NTML"),
                            kind.amount(line, "NTME"));
}

void addFuel(TripSummary& s, const LineKind& kind, const Line& line) {
    data::recap::addFuel(s, kind.value(line, "ItemCode").toString(), kind.amount(line, "Amount"),
                         kind.amount(line, "Quantity"));
}

void addRevenue(TripSummary& s, const LineKind& kind, const Line& line) {
    data::recap::addRevenue(s, kind.amount(line, "Amount"));
}

void addExpense(TripSummary& s, const LineKind& kind, const Line& line) {
    data::recap::addExpense(s, kind.amount(line, "Amount"));
}

// Built once, on the first call. The position in this array is also the index into
// ReadTrip::lines, and it sets the order in which append posts the kinds, so a further kind needs
// both array sizes raised.
const std::array<LineKind, 4>& lineKinds() {
    static const std::array<LineKind, 4> kinds{{
        {"M", 1, &TripSheetLineCounts::mileage,
         QStringLiteral("select TripKey, ItemDate, StateID, OdometerReading, TaxableMilesLoaded, TaxableMilesEmpty, "
                        "NonTaxableMilesLoaded, NonTaxableMilesEmpty from \"%1\" "
                        "where TripKey in (:tripKeys) order by MileKey")
             .arg(tables::TripMileage.aliased()),
         {{"ItemDate", "ItemDate"},
          {"StateId", "StateID"},
          {"Odometer", "OdometerReading"},
          {"TML", "TaxableMilesLoaded"},
          {"TME", "TaxableMilesEmpty"},
          {"NTML", "NonTaxableMilesLoaded"},
          {"NTME", "NonTaxableMilesEmpty"}},
         addMileage},
        {"F", 2, &TripSheetLineCounts::fuel,
         QStringLiteral("select TripKey, LogDate, StateID, FuelQuantity, AmountPaid, InvoiceNumber, TruckStop, City, "
                        "PricePerUnit, ItemCode from \"%1\" where TripKey in (:tripKeys) order by FuelEntryKey")
             .arg(tables::TripFuel.aliased()),
         {{"ItemDate", "LogDate"},
          {"StateId", "StateID"},
          {"Quantity", "FuelQuantity"},
          {"Amount", "AmountPaid"},
          {"InvoiceNumber", "InvoiceNumber"},
          {"ItemDesc", nullptr, truckStopAndCity},
          {"Rate", "PricePerUnit"},
          {"ItemCode", "ItemCode"}},
         addFuel},
        {"R", 3, &TripSheetLineCounts::revenue,
         QStringLiteral("select TripKey, ItemDate, Quantity, RevenueAmount, InvoiceNumber, ItemDesc, Hours, Rate, "
                        "ItemCode from \"%1\" where TripKey in (:tripKeys) order by RevenueKey")
             .arg(tables::TripRevenue.aliased()),
         {{"ItemDate", "ItemDate"},
          {"Quantity", "Quantity"},
          {"Amount", "RevenueAmount"},
          {"InvoiceNumber", "InvoiceNumber"},
          {"ItemDesc", "ItemDesc"},
          {"Hours", "Hours"},
          {"Rate", "Rate"},
          {"ItemCode", "ItemCode"}},
         addRevenue},
        {"E", 4, &TripSheetLineCounts::expense,
         QStringLiteral("select TripKey, ItemDate, Quantity, ItemAmount, InvoiceNumber, ItemDesc, Rate, ItemCode "
                        "from \"%1\" where TripKey in (:tripKeys) order by ItemEntryKey, ItemCode")
             .arg(tables::TripExpense.aliased()),
         {{"ItemDate", "ItemDate"},
          {"Quantity", "Quantity"},
          {"Amount", "ItemAmount"},
          {"InvoiceNumber", "InvoiceNumber"},
          {"ItemDesc", "ItemDesc"},
          {"Rate", "Rate"},
          {"ItemCode", "ItemCode"}},
         addExpense},
    }};
    return kinds;
}

// A trip's lines as read, not yet in the work table.
struct ReadTrip {
    std::optional<TripSummary> trip;  // its dates, odometers and tractor; none when it is gone
    // Indexed like lineKinds(): 0 mileage, 1 fuel, 2 revenue, 3 expense.
    std::array<std::vector<Line>, 4> lines;
};

// The recap over the trip's own dates: every line dated within them.
TripSummary recapOf(const ReadTrip& read) {
    TripSummary s = *read.trip;
    for (std::size_t k = 0; k < lineKinds().size(); ++k) {
        const LineKind& kind = lineKinds()[k];
        for (const Line& line : read.lines[k]) {
            const ledgrix::Date date = kind.value(line, "ItemDate").toDate();
            if (s.StartDate <= date && date <= s.EndDate)
                kind.addToRecap(s, kind, line);
        }
    }
    // Runs after the last line, when the sums are complete.
    data::recap::finish(s);
    return s;
}

// Trips read in one pass at the most: the lines of a batch are held until
// their trips are appended.
constexpr int MaxBatch = 256;

}  // namespace

// read holds trips fetched but not yet appended, and append empties it trip by trip. recaps keeps
// its entries as long as the table object lives.
struct TripSheetWorkTable::Cache {
    std::vector<std::int32_t> coming;
    std::size_t next = 0;  // the first coming trip not read yet
    int tripsRead = 0;
    std::map<std::int32_t, ReadTrip> read;
    std::map<std::int32_t, TripSummary> recaps;
};

TripSheetWorkTable::TripSheetWorkTable(db::Table& workTable) : m_work(workTable), m_cache(std::make_unique<Cache>()) {}

// Defined here because unique_ptr needs the complete Cache to delete it, and the header only
// declares that type.
TripSheetWorkTable::~TripSheetWorkTable() = default;

// Restarts the search position but keeps tripsRead, so batches go on at the size already reached.
void TripSheetWorkTable::setComingTrips(std::vector<std::int32_t> trips) {
    m_cache->coming = std::move(trips);
    m_cache->next = 0;
}

// Each batch is as large as the number of trips read so far, between 1 and MaxBatch, and no longer
// than the rest of the list. Ten coming trips are read as 1, 1, 2, 4 and 2: the last batch could
// hold 8, but only two trips remain.
void TripSheetWorkTable::readAhead(std::int32_t tripKey) {
    Cache& c = *m_cache;
    std::vector<std::int32_t> batch{tripKey};
    const auto from = c.coming.begin() + static_cast<std::ptrdiff_t>(c.next);
    // The search starts at the first unread trip. A key not found there is read alone and next
    // stays put; a key found further on moves next past the trips before it, which are then read
    // singly if asked for.
    if (const auto at = std::find(from, c.coming.end(), tripKey); at != c.coming.end()) {
        const std::ptrdiff_t size = std::min<std::ptrdiff_t>(std::clamp(c.tripsRead, 1, MaxBatch), c.coming.end() - at);
        batch.assign(at, at + size);
        c.next = static_cast<std::size_t>(at + size - c.coming.begin());
    }
    c.tripsRead += static_cast<int>(batch.size());

    db::Values keys;
    for (const std::int32_t key : batch) {
        keys.push_back(Value(key));
        // Makes an entry before anything is read, so a trip with no lines or no trip row still has
        // one. append relies on this when it extracts the trip.
        c.read[key];
    }
    // Uses find rather than [], so a row with an unexpected key does not create an entry; the
    // callers skip it on nullptr.
    const auto readTrip = [&c](const TripQuery& row) -> ReadTrip* {
        const auto it = c.read.find(static_cast<std::int32_t>(row.get("TripKey").toInt()));
        return it == c.read.end() ? nullptr : &it->second;
    };
    {
        TripQuery q(QStringLiteral("select TripKey, StartDate, EndDate, StartOdometer, EndOdometer, TruckNo "
                                   "from \"%1\" where TripKey in (:tripKeys)")
                        .arg(tables::Trip.aliased()),
                    keys);
        for (q->first(); !q->eof(); q->next()) {
            if (ReadTrip* read = readTrip(q)) {
                TripSummary s;
                s.StartDate = q.get("StartDate").toDate();
                s.EndDate = q.get("EndDate").toDate();
                s.StartOdometer = q.get("StartOdometer").toFixed();
                s.EndOdometer = q.get("EndOdometer").toFixed();
                s.TruckNo = static_cast<std::int32_t>(q.get("TruckNo").toInt());
                // A trip without a row here keeps an empty optional: its lines are still appended,
                // but it gets no recap.
                read->trip = s;
            }
        }
    }
    // One query per kind serves the whole batch, so 256 trips cost four line queries, as one trip
    // does. Rows of different trips may come mixed, since the sort is by the kind's own key; each
    // goes to its trip's list and keeps its order there.
    for (std::size_t k = 0; k < lineKinds().size(); ++k) {
        const LineKind& kind = lineKinds()[k];
        TripQuery q(kind.sql, keys);
        for (q->first(); !q->eof(); q->next()) {
            ReadTrip* read = readTrip(q);
            if (!read)
                continue;
            Line line;
            line.reserve(kind.columns.size());
            // Values are stored in column order, because append and LineKind::value pair line[i]
            // with columns[i].
            for (const Column& column : kind.columns)
                line.push_back(column.compose ? Value(column.compose(q)) : q.get(column.source));
            read->lines[k].push_back(std::move(line));
        }
    }
}

bool TripSheetWorkTable::append(std::int32_t tripKey, TripSheetLineCounts& counts) {
    // A trip is never loaded twice: look it up through the index on TripKey.
    const QString keptIndex = m_work.indexName();
    m_work.setIndexName(QStringLiteral("tripKeyIdx"));
    // A trip that had no lines leaves no row to find, so appending it again passes this check and
    // reads it again.
    const bool present = m_work.findKey({Value(tripKey)});
    if (present) {
        m_work.setIndexName(keptIndex);
        return false;
    }
    if (!m_cache->read.contains(tripKey))
        readAhead(tripKey);
    // Takes the trip out of the cache, so its lines are freed when this call ends. The entry is
    // sure to exist: it was found just above or made by readAhead.
    const ReadTrip read = std::move(m_cache->read.extract(tripKey).mapped());

    // Rows go in on the primary index, where each post lands at the end.
    m_work.setIndexName(QString());
    for (std::size_t k = 0; k < lineKinds().size(); ++k) {
        const LineKind& kind = lineKinds()[k];
        for (const Line& line : read.lines[k]) {
            m_work.append();
            m_work.field(QStringLiteral("tripKey")).setValue(Value(tripKey));
            m_work.field(QStringLiteral("RecordType")).setValue(Value(kind.recordType));
            m_work.field(QStringLiteral("SortField")).setValue(Value(kind.sortField));
            // Only the kind's own columns are set; a mileage row, for example, gets no Amount.
            for (std::size_t i = 0; i < kind.columns.size(); ++i)
                m_work.field(QString::fromLatin1(kind.columns[i].workField)).setValue(line[i]);
            m_work.post();
            ++(counts.*kind.count);
        }
    }
    if (read.trip)
        m_cache->recaps[tripKey] = recapOf(read);
    m_work.setIndexName(keptIndex);
    return true;
}

// The pointer refers to the entry inside the map. Later appends of other trips do not move it, but
// it ends with this table object.
const TripSummary* TripSheetWorkTable::recap(std::int32_t tripKey) const {
    const auto it = m_cache->recaps.find(tripKey);
    return it == m_cache->recaps.end() ? nullptr : &it->second;
}

// Runs one query each for drivers, tractor and trailers; a part without rows stays an empty
// string.
TripHeading readTripSheetHeading(std::int32_t tripKey) {
    TripHeading heading;
    {
        // The trip's driver rows in the order of the trip-driver index on TripKey;
        // a driver missing from the driver table is left out by the join.
        TripQuery q(QStringLiteral("select d.LastName, d.FirstName, d.MiddleName "
                                      "from \"%1\" td join \"%2\" d "
                                      "on d.DriverKey = td.DriverKey where td.TripKey = :tripKey "
                                      "order by td.TripKey, td.TripDriverNo")
                           .arg(tables::TripDriver.aliased(), tables::Driver.aliased()),
                       tripKey);
        QStringList names;
        // Last name "Doe", first name "John" and middle name "Quinn" give "Doe, John Q".
        for (q->first(); !q->eof(); q->next())
            names << q->field(0).asString().trimmed() + QStringLiteral(", ") + q->field(1).asString().trimmed() +
                         QLatin1Char(' ') + q->field(2).asString().left(1);
        heading.drivers = names.join(QStringLiteral("\r\n"));
    }
    {
        TripQuery q(QStringLiteral("select tr.TruckID from \"%1\" t join \"%2\" tr "
                                      "on tr.TruckKey = t.TruckNo where t.TripKey = :tripKey")
                           .arg(tables::Trip.aliased(), tables::Truck.aliased()),
                       tripKey);
        // The join gives no row when the trip or its truck is missing, so the field is read only
        // after this test.
        if (!q->isEmpty())
            heading.tractor = q->field(0).asString();
    }
    {
        TripQuery q(QStringLiteral("select tl.TrailerId from \"%1\" tt "
                                      "join \"%2\" tl on tl.TrailerKey = tt.TrailerKey "
                                      "where tt.TripKey = :tripKey order by tt.TripTrailerNo")
                           .arg(tables::TripTrailer.aliased(), tables::Trailer.aliased()),
                       tripKey);
        QStringList ids;
        for (q->first(); !q->eof(); q->next())
            ids << q->field(0).asString();
        heading.trailers = ids.join(QLatin1Char(','));
    }
    return heading;
}

std::optional<TripSheetDates> tripSheetDates(std::int32_t tripKey) {
    TripQuery q(QStringLiteral("select StartDate, EndDate from \"%1\" where TripKey = :tripKey")
                    .arg(tables::Trip.aliased()),
                tripKey);
    if (q->isEmpty())
        return std::nullopt;
    return TripSheetDates{q->field(0).asDate(), q->field(1).asDate()};
}

}  // namespace ledgrix::reports::trips
