// The storage engine against raw SQLite prepared statements doing the same
// work on the same schema: bulk append ("engine append"), a full walk in a
// secondary index's order reading every field, three rounds ("engine walk"),
// and exact key look-ups ("engine find-keys"). Each case runs alone too
// (`ledgrix_bench 200000 walk`).
#include "bench.h"

#include "data/zyn_alias.h"
#include "platform/db/dataset.h"
#include "platform/db/session.h"

#include <QDir>
#include <QTemporaryDir>
#include <sqlite3.h>

#include <cstdio>
#include <memory>
#include <random>
#include <utility>

namespace ledgrix::bench {

namespace {

using namespace ledgrix::db;

// A trip-like layout: 25 fields, two secondary indexes.
TableDef benchTripDef(const QString& fileName) {
    TableDef d;
    d.fileName = fileName;
    // The order here is a contract: rowValues() lists its values in it, fill() sets fields and
    // binds parameters by position, and Columns holds the count. A field added, dropped or moved
    // has to change in those places too.
    d.fields = {longInt("TripKey"),       alpha("TripId", 10),      longInt("TruckKey"),      longInt("TrailerKey"),
                longInt("DriverKey"),     date("StartDate"),        date("EndDate"),          number("StartOdometer"),
                number("EndOdometer"),    alpha("Origin", 30),      alpha("Destination", 30), money("Revenue"),
                money("Expense"),         number("Miles"),          number("Gallons"),        alpha("TripCode", 4),
                memo("Notes", 240),       logical("Done"),          timestamp("CreatedAt"),   alpha("StateId", 2),
                longInt("Weight"),        money("Rate"),            alpha("Customer", 40),    alpha("Invoice", 15),
                alpha("Status", 1)};
    // runWalk() goes through idxTruckDate; runFindKeys() searches idxCustomer in a different
    // letter case than the rows store.
    d.indexes = {primaryIndex({"TripKey"}), secondaryIndex("idxTruckDate", {"TruckKey", "StartDate"}),
                 secondaryIndex("idxCustomer", {"Customer"}, IndexOptions{false, true, false})};
    return d;
}

// Row n of the generated data, as engine values.
Values rowValues(int n, std::mt19937& rng) {
    // Parallel to states: origin city and StateId both use r % 7, so a Boise trip gets ID. Both
    // lists need seven entries.
    static const char* cities[] = {"Portland", "Boise", "Reno", "Salt Lake City", "Denver", "Omaha", "Tulsa"};
    static const char* states[] = {"OR", "ID", "NV", "UT", "CO", "NE", "OK"};
    // One draw per row feeds the varying fields, so a row depends on n and the generator's state
    // alone. For r = 1503: truck 1 + 103 = 104, start 3 days after 1 January 2020, end the same
    // day (1503 % 9 = 0), origin Omaha (5), destination Denver (214 % 7 = 4), no notes (1503 % 5 =
    // 3), customer 506.
    const int r = static_cast<int>(rng() % 1000000);
    const Date start = Date::fromYmd(2020, 1, 1).addDays(r % 1500);
    return {n,
            QStringLiteral("T%1").arg(n),
            1 + r % 200,
            1 + r % 300,
            1 + r % 150,
            start,
            start.addDays(r % 9),
            Fixed::fromRaw(1000000LL + r * 37LL),
            Fixed::fromRaw(1000000LL + r * 37LL + 8000000),
            QString::fromLatin1(cities[r % 7]),
            QString::fromLatin1(cities[(r / 7) % 7]),
            Fixed::fromRaw(r * 1234LL),
            Fixed::fromRaw(r * 321LL),
            Fixed::fromRaw(r * 17LL),
            Fixed::fromRaw(r * 3LL),
            QStringLiteral("RF"),
            (r % 5 == 0) ? Value(QStringLiteral("Load checked at the scale; driver notes a detour.")) : Value(),
            (r % 2) == 0,
            DateTime{start, TimeOfDay{r % 86400}},
            QString::fromLatin1(states[r % 7]),
            20000 + r % 60000,
            Fixed::fromRaw(r % 99999),
            QStringLiteral("Customer %1").arg(r % 997),
            QStringLiteral("INV-%1").arg(n),
            QStringLiteral("A")};
}

// ---- raw SQLite side
struct Raw {
    sqlite3* db = nullptr;
    explicit Raw(const QString& file) {
        // Opened without SQLITE_OPEN_CREATE, so the file must exist already; EngineData has the
        // engine create it, schema included.
        sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        // With WAL and synchronous NORMAL a commit appends to the log without a sync of its own. A
        // negative cache_size counts KiB, here about 32 MB.
        sqlite3_exec(db, "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL; PRAGMA cache_size = -32000", nullptr,
                     nullptr, nullptr);
    }
    ~Raw() { sqlite3_close_v2(db); }
    // The caller owns the statement and finalises it before the Raw goes away. On a failed prepare
    // the message is printed and the result is null.
    sqlite3_stmt* prepare(const std::string& sql) const {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) != SQLITE_OK)
            std::printf("raw prepare failed: %s\n", sqlite3_errmsg(db));
        return s;
    }
};

// Binds the engine values the way a hand-written program would: ints, doubles, texts.
void rawBind(sqlite3_stmt* s, const Values& v) {
    for (std::size_t i = 0; i < v.size(); ++i) {
        // SQLite numbers parameters from 1, the values count from 0.
        const int p = static_cast<int>(i) + 1;
        switch (v[i].kind()) {
        case Value::Kind::Null: sqlite3_bind_null(s, p); break;
        case Value::Kind::Integer:
        case Value::Kind::Bool: sqlite3_bind_int64(s, p, v[i].toInt()); break;
        case Value::Kind::Fixed: sqlite3_bind_double(s, p, v[i].toFixed().toDouble()); break;
        case Value::Kind::Date: {
            const std::string t = v[i].toDate().toIso();
            // SQLITE_TRANSIENT makes SQLite copy the text at once. That is needed because t dies
            // at the end of this case, before the caller steps the statement.
            sqlite3_bind_text(s, p, t.c_str(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
            break;
        }
        case Value::Kind::DateTime: {
            const std::string t = v[i].toDateTime().toIso();
            sqlite3_bind_text(s, p, t.c_str(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
            break;
        }
        default: {
            const QByteArray t = v[i].toString().toUtf8();
            sqlite3_bind_text(s, p, t.constData(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
        }
        }
    }
}

// Reads every column of the current row (the work a reader of all fields does).
std::int64_t rawReadRow(sqlite3_stmt* s, int columns) {
    // The sum has no meaning as a figure. It uses what was read, so that the reads cannot be
    // dropped, and a zero tells the caller that no row came back.
    std::int64_t sum = 0;
    for (int c = 0; c < columns; ++c) {
        switch (sqlite3_column_type(s, c)) {
        case SQLITE_INTEGER: sum += sqlite3_column_int64(s, c); break;
        case SQLITE_FLOAT: sum += static_cast<std::int64_t>(sqlite3_column_double(s, c)); break;
        // Asks for both length and pointer, so the text is really fetched; a NULL column adds
        // nothing.
        case SQLITE_TEXT: sum += sqlite3_column_bytes(s, c) + (sqlite3_column_text(s, c) ? 1 : 0); break;
        default: break;
        }
    }
    return sum;
}

std::int64_t engineReadRow(Dataset& ds, int columns) {
    // Counts the fields that are not null, so a row without notes gives 24. rawReadRow() adds up
    // contents instead: the two sums are each tested against zero, not against each other.
    std::int64_t sum = 0;
    for (int c = 0; c < columns; ++c) {
        const Value v = ds.field(c).value();
        if (!v.isNull()) ++sum;
    }
    return sum;
}

// The two data sets every case works on, made once per program run: the
// engine's and the raw side's copy of one table, filled with the same rows.
// The append case times the filling; a case run alone fills them untimed.
struct EngineData {
    // Declared first because the members below build their paths from it, and so destroyed last,
    // after the session whose files lie in this folder.
    QTemporaryDir root;
    Session session{root.path() + QStringLiteral("/engine.ini")};
    QString rawDir = root.path() + QStringLiteral("/raw");
    std::vector<Values> data;
    std::vector<int> keys;  // the find cases' look-ups
    // Set by fill(). It keeps the rows from being appended twice, which would repeat every
    // TripKey.
    bool filled = false;

    explicit EngineData(int n) {
        QDir(root.path()).mkpath(QStringLiteral("engine"));
        QDir(root.path()).mkpath(QStringLiteral("raw"));
        session.addStandardAlias(QStringLiteral("zyn"), root.path() + QStringLiteral("/engine"));
        // The cases build their tables from an alias without naming a session, so this one is made
        // the default.
        setDefaultSession(&session);
        // The same schema on both sides, made by the engine.
        session.database(QStringLiteral("zyn")).createTable(benchTripDef(QStringLiteral("zynTrip.db")));
        session.database(rawDir).createTable(benchTripDef(QStringLiteral("zynTrip.db")));
        // Brings the new schema from the write-ahead log into the database file.
        session.database(rawDir).checkpoint();
        data.reserve(static_cast<std::size_t>(n));
        // Fixed seeds give the same rows and look-ups on every run with the same n.
        std::mt19937 rng(12345);
        for (int i = 1; i <= n; ++i) data.push_back(rowValues(i, rng));
        std::mt19937 pick(777);
        // The remainder is 0 to n - 1, so adding 1 gives a TripKey that exists: with n = 200000, a
        // draw of 400005 gives key 6. Keys may repeat, and n must be at least 1.
        for (int i = 0; i < 10000; ++i) keys.push_back(1 + static_cast<int>(pick() % static_cast<unsigned>(n)));
    }
    ~EngineData() {
        // Databases are closed while the session is still the default; the pointer is cleared
        // before the session itself is destroyed.
        session.closeDatabases();
        setDefaultSession(nullptr);
    }
    // Has to match the name the engine gives the database file in its directory.
    QString rawFile() const { return rawDir + QStringLiteral("/ledgrix.sqlite"); }
};

constexpr int Columns = 25;

EngineData& engineData(const Options& o) {
    // Built on first use, so a run without these cases pays nothing. The row count of the first
    // call holds for the whole program.
    static std::unique_ptr<EngineData> d;
    if (!d) d = std::make_unique<EngineData>(o.rows);
    return *d;
}

// Appends every row on both sides, each in one transaction: (engine ms, raw ms).
std::pair<double, double> fill(EngineData& d) {
    d.filled = true;
    double engineMs = 0, rawMs = 0;
    {
        Database& db = d.session.database(QStringLiteral("zyn"));
        Table t(QStringLiteral("TripTable"), QStringLiteral("zynTrip.db"), data::zynAlias());
        t.open();
        // The table is already open; the time covers the transaction from its start through the
        // commit.
        const double t0 = nowMs();
        Transaction tx(db, Transaction::Mode::Immediate);
        for (const Values& row : d.data) {
            t.append();
            for (int c = 0; c < Columns; ++c) t.field(c).setValue(row[static_cast<std::size_t>(c)]);
            t.post();
        }
        tx.commit();
        engineMs = nowMs() - t0;
    }
    // The Table is gone with its block. This also lets go of the raw side's file, which the
    // constructor opened through the session.
    d.session.closeDatabases();
    {
        Raw raw(d.rawFile());
        // Without a column list, the 25 placeholders fill the columns in table order, the order of
        // rowValues().
        std::string sql = "INSERT INTO zynTrip VALUES (";
        for (int c = 0; c < Columns; ++c) sql += c ? ",?" : "?";
        sql += ")";
        const double t0 = nowMs();
        // Without this each insert would commit by itself, and the raw side would not match the
        // engine's single transaction.
        sqlite3_exec(raw.db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* s = raw.prepare(sql);
        for (const Values& row : d.data) {
            rawBind(s, row);
            if (sqlite3_step(s) != SQLITE_DONE) std::printf("raw insert failed: %s\n", sqlite3_errmsg(raw.db));
            // A stepped statement must be reset before it takes new values. Old bindings survive
            // the reset, but rawBind() sets every position again, nulls included.
            sqlite3_reset(s);
        }
        sqlite3_finalize(s);
        sqlite3_exec(raw.db, "COMMIT", nullptr, nullptr, nullptr);
        rawMs = nowMs() - t0;
    }
    return {engineMs, rawMs};
}

EngineData& filledData(const Options& o) {
    EngineData& d = engineData(o);
    if (!d.filled) fill(d);
    return d;
}

void runAppend(const Options& o) {
    EngineData& d = engineData(o);
    // If a case that needs the rows ran earlier, they are already in, and there is no append left
    // to time.
    if (d.filled) return;
    const auto [engineMs, rawMs] = fill(d);
    report("append + post, one transaction", engineMs, rawMs);
}

// One full walk of each side in idxTruckDate order, reading every field:
// its milliseconds, and what it read (so that nothing is optimised away).
std::pair<double, std::int64_t> engineWalk(EngineData& d) {
    std::int64_t sum = 0;
    double ms = 0;
    {
        Table t(QStringLiteral("TripTable"), QStringLiteral("zynTrip.db"), data::zynAlias());
        // Set before open(), so the table starts out in this order.
        t.setIndexName(QStringLiteral("idxTruckDate"));
        const double t0 = nowMs();
        t.open();
        for (; !t.eof(); t.next()) sum += engineReadRow(t, Columns);
        ms = nowMs() - t0;
    }
    d.session.closeDatabases();
    return {ms, sum};
}

std::pair<double, std::int64_t> rawWalk(EngineData& d) {
    Raw raw(d.rawFile());
    std::int64_t sum = 0;
    const double t0 = nowMs();
    // The index's order, with TripKey to settle trips of one truck on the same day. ISO dates sort
    // as text in calendar order.
    sqlite3_stmt* s = raw.prepare("SELECT * FROM zynTrip ORDER BY TruckKey, StartDate, TripKey");
    while (sqlite3_step(s) == SQLITE_ROW) sum += rawReadRow(s, Columns);
    sqlite3_finalize(s);
    return {nowMs() - t0, sum};
}

// Three rounds side by side (engine, then raw), each round one ratio: the
// machine's load moves both figures of a round alike. An untimed round first
// lets the writes of the fill settle and brings both files into the cache.
void runWalk(const Options& o) {
    EngineData& d = filledData(o);
    // The untimed round; its results are dropped.
    engineWalk(d);
    rawWalk(d);
    for (int round = 1; round <= 3; ++round) {
        const auto [engineMs, engineSum] = engineWalk(d);
        const auto [rawMs, rawSum] = rawWalk(d);
        report("walk in idxTruckDate order, all fields", engineMs, rawMs);
        if (engineSum == 0 || rawSum == 0) note(QStringLiteral("(nothing read?)"));
    }
}

void runFindKeys(const Options& o) {
    EngineData& d = filledData(o);
    const int finds = static_cast<int>(d.keys.size());
    std::int64_t engineSum = 0, rawSum = 0;
    double engineMs = 0, rawMs = 0;
    {
        Table t(QStringLiteral("TripTable"), QStringLiteral("zynTrip.db"), data::zynAlias());
        t.open();
        const double t0 = nowMs();
        int found = 0;
        for (int k : d.keys)
            if (t.findKey({k})) {
                ++found;
                engineSum += engineReadRow(t, Columns);
            }
        engineMs = nowMs() - t0;
        // Every key lies between 1 and the row count, so a shortfall means the look-up missed rows
        // that exist.
        if (found != finds) note(QStringLiteral("engine found %1 of %2").arg(found).arg(finds));
    }
    d.session.closeDatabases();
    {
        Raw raw(d.rawFile());
        const double t0 = nowMs();
        // Prepared once and reused, with the preparation inside the timed span.
        sqlite3_stmt* s = raw.prepare("SELECT * FROM zynTrip WHERE TripKey = ? LIMIT 1");
        for (int k : d.keys) {
            sqlite3_bind_int64(s, 1, k);
            if (sqlite3_step(s) == SQLITE_ROW) rawSum += rawReadRow(s, Columns);
            sqlite3_reset(s);
        }
        sqlite3_finalize(s);
        rawMs = nowMs() - t0;
    }
    // Reported here because the customer look-ups below overwrite both times.
    report("10 000 exact findKeys (primary index)", engineMs, rawMs);
    {
        Table t(QStringLiteral("TripTable"), QStringLiteral("zynTrip.db"), data::zynAlias());
        t.setIndexName(QStringLiteral("idxCustomer"));
        t.open();
        const double t0 = nowMs();
        // The trip key merely picks a customer number: 1500 % 997 = 503 asks for CUSTOMER 503,
        // stored as Customer 503, so a match depends on ignoring case.
        for (int k : d.keys) t.findKey({QStringLiteral("CUSTOMER %1").arg(k % 997)});
        engineMs = nowMs() - t0;
    }
    d.session.closeDatabases();
    {
        Raw raw(d.rawFile());
        const double t0 = nowMs();
        // The comparison names NOCASE because SQLite uses an index for it only when the collations
        // agree. Many trips share a customer; the order and LIMIT 1 pick the one with the lowest
        // TripKey.
        sqlite3_stmt* s = raw.prepare(
            "SELECT * FROM zynTrip WHERE Customer = ? COLLATE NOCASE ORDER BY Customer COLLATE NOCASE, TripKey LIMIT 1");
        for (int k : d.keys) {
            const QByteArray c = QStringLiteral("CUSTOMER %1").arg(k % 997).toUtf8();
            sqlite3_bind_text(s, 1, c.constData(), static_cast<int>(c.size()), SQLITE_TRANSIENT);
            if (sqlite3_step(s) == SQLITE_ROW) rawSum += rawReadRow(s, Columns);
            sqlite3_reset(s);
        }
        sqlite3_finalize(s);
        rawMs = nowMs() - t0;
    }
    report("10 000 findKeys on a NOCASE index", engineMs, rawMs);
    if (engineSum == 0 || rawSum == 0) note(QStringLiteral("(nothing read?)"));
}

// Initialised in the order written, so the append case registers ahead of the two that need the
// rows.
const bool registeredAppend = add("engine append", runAppend);
const bool registeredWalk = add("engine walk", runWalk);
const bool registeredFind = add("engine find-keys", runFindKeys);

}  // namespace

}  // namespace ledgrix::bench
