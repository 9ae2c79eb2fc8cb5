#include "tax/ifta_totals.h"

#include "tax/tax_texts.h"

#include "tax/tax_rates.h"
#include "tax/tax_rounding.h"
#include "tax/tax_sql.h"

#include "data/date_utils.h"
#include "data/tables/table_names.h"
#include "platform/db/errors.h"
#include "platform/db/sql_dialect.h"
#include "platform/ui/app_services.h"
#include "platform/ui/message_service.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <deque>
#include <future>
#include <string>
#include <string_view>
#include <map>
#include <set>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ledgrix::tax {

namespace tables = data::tables;

using ledgrix::Date;
using ledgrix::Fixed;

// The rows of the period, grouped by trip, jurisdiction and day (and, for
// fuel, whether the row is tractor fuel). Each list is ordered by trip,
// jurisdiction, day; rows without a jurisdiction come first in their trip.
// A row's `code` numbers its jurisdiction in `states`, the distinct codes in
// text order, so that numbers compare as the codes do.
struct PeriodActivity {
    struct Mileage {
        std::int32_t trip = 0;
        std::uint16_t code = 0;
        Date date;
        Fixed tml, tme, ntml, ntme;
        int rows = 0;
        int rowsWithMiles = 0;  // rows with any of the four mile columns filled
    };
    struct Fuel {
        std::int32_t trip = 0;
        std::uint16_t code = 0;
        Date date;
        Fixed quantity;        // sum of the counted (unsigned, rounded) quantities
        Fixed signedQuantity;  // sum of the quantities as entered
        Fixed taxPaid;
        int rows = 0;
        int rowsWithQuantity = 0;
    };
    struct Trip {
        std::int32_t key = 0;
        std::optional<std::int32_t> truckNo;
        std::size_t mileageBegin = 0, mileageEnd = 0;  // its groups in `mileage`
        std::size_t fuelBegin = 0, fuelEnd = 0;        // its tractor-fuel groups in `fuel`
    };

    Date start, end;
    GroupChoice group;
    std::vector<QString> states;
    std::vector<Mileage> mileage;
    std::vector<Fuel> fuel;  // tractor fuel ("TF") only
    std::vector<Trip> trips; // by TripKey
};

namespace {

using ui::Answer;
using ui::Buttons;
using ui::MessageKind;

constexpr const char* NoTripsText =
    "There are no trip records with dates in the range you specified.  Please enter different dates.";

[[noreturn]] void fail(const QString& text) {
    ui::showError(text);
    throw eDBTaxCalcError(text);
}

QString noGroupEnding() {
    return QStringLiteral(". This is a problem but it also means that no group code will be associated with this tax "
                          "calculation entry.");
}

// Numbers the jurisdiction codes of the rows in the order they are first
// seen, so that a bulk read builds no string per row.
class StateCodes {
public:
    std::uint16_t operator()(std::string_view utf8) {
        if (utf8.size() > 3) {
            auto it = m_long.find(utf8);
            if (it == m_long.end()) it = m_long.emplace(std::string(utf8), add(utf8)).first;
            return it->second;
        }
        std::uint32_t key = static_cast<std::uint32_t>(utf8.size());
        for (const char c : utf8) key = (key << 8) | static_cast<unsigned char>(c);
        auto it = m_short.find(key);
        if (it == m_short.end()) it = m_short.emplace(key, add(utf8)).first;
        return it->second;
    }

    // Numbers the codes of `other` here: the result maps its numbers to these.
    std::vector<std::uint16_t> adopt(const StateCodes& other) {
        std::vector<std::uint16_t> numbers;
        for (const QString& text : other.m_texts) numbers.push_back((*this)(text.toStdString()));
        return numbers;
    }

    // The distinct codes in text order; `placeOf[number]` is a code's place in them.
    std::vector<QString> ordered(std::vector<std::uint16_t>& placeOf) const {
        std::vector<QString> texts = m_texts;
        std::sort(texts.begin(), texts.end());
        texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
        placeOf.clear();
        for (const QString& t : m_texts)
            placeOf.push_back(static_cast<std::uint16_t>(std::lower_bound(texts.begin(), texts.end(), t) - texts.begin()));
        return texts;
    }

private:
    std::uint16_t add(std::string_view utf8) {
        m_texts.push_back(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
        return static_cast<std::uint16_t>(m_texts.size() - 1);
    }

    std::map<std::uint32_t, std::uint16_t> m_short;
    std::map<std::string, std::uint16_t, std::less<>> m_long;
    std::vector<QString> m_texts;
};

// Reads a date column of consecutive rows, parsing each distinct text once
// (rows of a period repeat their days).
class DateColumn {
public:
    Date operator()(const db::Statement& s, int column) {
        if (s.columnStorage(column) != db::Statement::Storage::Text) return sql::storedDate(s, column);
        const std::string_view text = s.columnUtf8(column);
        if (text != m_text) {
            m_text.assign(text);
            m_date = sql::storedDate(s, column);
        }
        return m_date;
    }

private:
    std::string m_text;
    Date m_date;
};

Fixed units(const std::optional<Fixed>& v) { return v.value_or(Fixed()); }

// Sorts `rows` by trip, jurisdiction and day and folds rows of the same
// (trip, jurisdiction, day) into the first of them with `fold`.
template <class Row, class Fold>
void groupByTripStateDay(std::vector<Row>& rows, Fold fold) {
    auto key = [](const Row& r) { return std::tie(r.trip, r.code, r.date); };
    std::sort(rows.begin(), rows.end(), [&](const Row& x, const Row& y) { return key(x) < key(y); });
    std::size_t out = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (out > 0 && key(rows[out - 1]) == key(rows[i])) fold(rows[out - 1], rows[i]);
        else if (out != i) rows[out++] = std::move(rows[i]);
        else ++out;
    }
    rows.resize(out);
}

// The mileage rows of the period, through the table's date index
// (idxItemDateTripKey), numbered by `codes`.
void readMileage(db::Database& db, const db::Values& period, StateCodes& codes, std::vector<PeriodActivity::Mileage>& out) {
    DateColumn itemDate;
    auto s =
        sql::prepare(db,
                     QStringLiteral("SELECT TripKey, StateID, ItemDate, TaxableMilesLoaded, TaxableMilesEmpty, "
                                    "NonTaxableMilesLoaded, NonTaxableMilesEmpty FROM %1 "
                                    "WHERE ItemDate BETWEEN ?1 AND ?2")
                         .arg(tables::TripMileage.sql()),
                     period);
    // Room for a large fleet's quarter up front: growing in steps would
    // copy the rows and touch new memory each time.
    out.reserve(1 << 16);
    while (s->step()) {
        PeriodActivity::Mileage g;
        g.trip = static_cast<std::int32_t>(s->columnInt64(0));
        g.code = codes(s->columnUtf8(1));
        g.date = itemDate(*s, 2);
        const std::optional<Fixed> tml = sql::storedFixed(*s, 3), tme = sql::storedFixed(*s, 4),
                                   ntml = sql::storedFixed(*s, 5), ntme = sql::storedFixed(*s, 6);
        g.tml = units(tml);
        g.tme = units(tme);
        g.ntml = units(ntml);
        g.ntme = units(ntme);
        g.rows = 1;
        g.rowsWithMiles = tml || tme || ntml || ntme ? 1 : 0;
        out.push_back(std::move(g));
    }
}

// The fuel rows of the period in one plain scan (the table has no date
// index, and a plain scan beats a walk along another index), numbered by
// `codes`; `trips` gets the trip of every row, tractor fuel or not.
void readFuel(db::Database& db, const db::Values& period, StateCodes& codes, std::vector<PeriodActivity::Fuel>& out,
              std::vector<std::int32_t>& trips) {
    DateColumn logDate;
    auto s =
        sql::prepare(db,
                     QStringLiteral("SELECT TripKey, StateID, LogDate, ItemCode IS 'TF', FuelQuantity, TaxPaid "
                                    "FROM %1 NOT INDEXED WHERE LogDate BETWEEN ?1 AND ?2")
                         .arg(tables::TripFuel.sql()),
                     period);
    out.reserve(1 << 17);
    while (s->step()) {
        const auto trip = static_cast<std::int32_t>(s->columnInt64(0));
        trips.push_back(trip);
        if (s->columnInt64(3) == 0) continue;  // fuel of other trip codes only selects the trip
        PeriodActivity::Fuel g;
        g.trip = trip;
        g.code = codes(s->columnUtf8(1));
        g.date = logDate(*s, 2);
        const std::optional<Fixed> quantity = sql::storedFixed(*s, 4);
        // Counted quantity: unsigned, half up to hundredths.
        g.quantity = Fixed::fromRaw((std::llabs(units(quantity).raw()) + 50) / 100 * 100);
        g.signedQuantity = units(quantity);
        g.taxPaid = units(sql::storedFixed(*s, 5));
        g.rows = 1;
        g.rowsWithQuantity = quantity ? 1 : 0;
        out.push_back(std::move(g));
    }
}

std::unique_ptr<PeriodActivity> loadActivity(db::Database& db, Date start, Date end, const GroupChoice& group,
                                             bool fuelBeside, const std::function<void()>& whileFuelIsRead) {
    auto a = std::make_unique<PeriodActivity>();
    a->start = start;
    a->end = end;
    a->group = group;
    const db::Values period{db::Value(start), db::Value(end)};
    StateCodes codes;
    // The detail rows of the period, read once and grouped here by trip,
    // jurisdiction and day (a null and an empty jurisdiction both count as
    // none); the trips are read once afterwards.
    std::vector<std::int32_t> tripKeys;  // trips with a fuel row of any trip code in the period
    if (fuelBeside) {
        // The fuel scan takes most of the read: it runs on a connection and a
        // thread of its own while this one reads the mileage rows.
        StateCodes fuelCodes;
        auto fuel = std::async(std::launch::async, [&] {
            std::optional<db::Database> reader;
            try {
                reader.emplace(db.directory());
                // Each page of the scan is read once: a small cache does, and a
                // fresh connection's large one would cost more to fill than it saves.
                reader->execute(QStringLiteral("PRAGMA cache_size = -1024"));
            } catch (const db::DbError&) {
                return false;  // read here, after the mileage
            }
            readFuel(*reader, period, fuelCodes, a->fuel, tripKeys);
            return true;
        });
        readMileage(db, period, codes, a->mileage);
        if (whileFuelIsRead) whileFuelIsRead();
        if (!fuel.get()) readFuel(db, period, fuelCodes, a->fuel, tripKeys);
        const std::vector<std::uint16_t> renumbered = codes.adopt(fuelCodes);
        for (PeriodActivity::Fuel& g : a->fuel) g.code = renumbered[g.code];
    } else {
        readMileage(db, period, codes, a->mileage);
        readFuel(db, period, codes, a->fuel, tripKeys);
    }
    // The codes numbered in text order, then the rows grouped.
    {
        std::vector<std::uint16_t> placeOf;
        a->states = codes.ordered(placeOf);
        for (PeriodActivity::Mileage& g : a->mileage) g.code = placeOf[g.code];
        for (PeriodActivity::Fuel& g : a->fuel) g.code = placeOf[g.code];
        groupByTripStateDay(a->mileage, [](PeriodActivity::Mileage& into, const PeriodActivity::Mileage& g) {
            into.tml += g.tml;
            into.tme += g.tme;
            into.ntml += g.ntml;
            into.ntme += g.ntme;
            into.rows += g.rows;
            into.rowsWithMiles += g.rowsWithMiles;
        });
        groupByTripStateDay(a->fuel, [](PeriodActivity::Fuel& into, const PeriodActivity::Fuel& g) {
            into.quantity += g.quantity;
            into.signedQuantity += g.signedQuantity;
            into.taxPaid += g.taxPaid;
            into.rows += g.rows;
            into.rowsWithQuantity += g.rowsWithQuantity;
        });
    }
    for (const PeriodActivity::Mileage& g : a->mileage)
        if (tripKeys.empty() || tripKeys.back() != g.trip) tripKeys.push_back(g.trip);
    std::sort(tripKeys.begin(), tripKeys.end());
    tripKeys.erase(std::unique(tripKeys.begin(), tripKeys.end()), tripKeys.end());

    // The trips themselves (rows of trips that do not exist are not counted);
    // in a group calculation only those of the group.
    std::map<std::int32_t, std::optional<std::int32_t>> tripTrucks;
    if (!tripKeys.empty()) {
        auto s = sql::prepare(db,
                              QStringLiteral("SELECT TripKey, TruckNo, ItemGroup FROM %1 WHERE TripKey BETWEEN ? AND ?")
                                  .arg(tables::Trip.sql()),
                              {db::Value(tripKeys.front()), db::Value(tripKeys.back())});
        while (s->step()) {
            const auto key = static_cast<std::int32_t>(sql::intOr0(*s, 0));
            if (!std::binary_search(tripKeys.begin(), tripKeys.end(), key)) continue;
            if (group.isGroup && sql::text(*s, 2) != group.code) continue;
            std::optional<std::int32_t> truck;
            if (!s->column(1).isNull()) truck = static_cast<std::int32_t>(s->column(1).toInt());
            tripTrucks.emplace(key, truck);
        }
    }
    auto notSelected = [&](const auto& g) { return !tripTrucks.count(g.trip); };
    a->mileage.erase(std::remove_if(a->mileage.begin(), a->mileage.end(), notSelected), a->mileage.end());
    a->fuel.erase(std::remove_if(a->fuel.begin(), a->fuel.end(), notSelected), a->fuel.end());

    std::size_t m = 0, f = 0;
    for (const auto& [key, truck] : tripTrucks) {
        PeriodActivity::Trip trip;
        trip.key = key;
        trip.truckNo = truck;
        trip.mileageBegin = m;
        while (m < a->mileage.size() && a->mileage[m].trip == key) ++m;
        trip.mileageEnd = m;
        trip.fuelBegin = f;
        while (f < a->fuel.size() && a->fuel[f].trip == key) ++f;
        trip.fuelEnd = f;
        a->trips.push_back(trip);
    }
    return a;
}

// Keys of the rows of a trip in the period without a jurisdiction but with miles (fuel quantity).
std::vector<std::int64_t> rowsWithoutState(db::Database& db, bool fuel, std::int32_t trip, Date start, Date end) {
    const QString text = fuel ? QStringLiteral(
                                    "SELECT FuelEntryKey FROM %1 WHERE TripKey = ? AND LogDate BETWEEN ? AND ? "
                                    "AND (StateID IS NULL OR StateID = '') AND ItemCode IS 'TF' "
                                    "AND FuelQuantity IS NOT NULL ORDER BY FuelEntryKey")
                                    .arg(tables::TripFuel.sql())
                              : QStringLiteral(
                                    "SELECT MileKey FROM %1 WHERE TripKey = ? AND ItemDate BETWEEN ? AND ? "
                                    "AND (StateID IS NULL OR StateID = '') AND (TaxableMilesLoaded IS NOT NULL OR "
                                    "TaxableMilesEmpty IS NOT NULL OR NonTaxableMilesLoaded IS NOT NULL OR "
                                    "NonTaxableMilesEmpty IS NOT NULL) ORDER BY MileKey")
                                    .arg(tables::TripMileage.sql());
    auto s = sql::prepare(db, text, {db::Value(trip), db::Value(start), db::Value(end)});
    std::vector<std::int64_t> keys;
    while (s->step()) keys.push_back(sql::intOr0(*s, 0));
    return keys;
}

// Marks rows of the trips: `sqlHead` (parameters `leading`) + " WHERE TripKey
// IN (...)" + `tail` (parameters `trailing`), in chunks of trips.
void markTrips(db::Database& db, const std::vector<PeriodActivity::Trip>& trips, const QString& sqlHead,
               const QString& tail, const db::Values& leading, const db::Values& trailing) {
    constexpr std::size_t Chunk = 500;
    for (std::size_t i = 0; i < trips.size(); i += Chunk) {
        const std::size_t n = std::min(Chunk, trips.size() - i);
        db::Values values = leading;
        for (std::size_t k = 0; k < n; ++k) values.push_back(db::Value(trips[i + k].key));
        values.insert(values.end(), trailing.begin(), trailing.end());
        // The TripKey indexes compare without regard to case; the same collation lets the search use them.
        sql::exec(db, sqlHead + QStringLiteral(" WHERE TripKey IN (") + sql::marks(static_cast<int>(n)) +
                          QStringLiteral(")") + tail,
                  values);
    }
}

// The rate of a counted row: a jurisdiction outside IFTA uses line 1 at rate 0.
StateRateResult rateOf(const TaxRateArrays& rates, const StateInfo* state, const QString& code, Date date) {
    StateRateResult r;
    if (state && !state->isIftaMember()) {
        r.SeqNo = 1;
        r.Found = true;
        return r;
    }
    rates.GetStateRate(code, date, r);
    return r;
}

// What the passes look up per jurisdiction, and per jurisdiction and day,
// looked up once each by the activity's code number: the agency row, the
// number of rate lines and the rate of a day.
class JurisdictionLookups {
public:
    JurisdictionLookups(const PeriodActivity& a, const StateTableInfo& states, const TaxRateArrays& rates)
        : m_activity(a), m_states(states), m_rates(rates), m_jurisdictions(a.states.size()) {}

    const StateInfo* state(std::uint16_t code) { return jurisdiction(code).state; }
    int rateCount(std::uint16_t code) { return jurisdiction(code).rateCount; }
    const StateRateResult& rate(std::uint16_t code, Date date) {
        const std::uint64_t key = (std::uint64_t{code} << 32) | static_cast<std::uint32_t>(date.dayCount());
        auto it = m_dayRates.find(key);
        if (it == m_dayRates.end())
            it = m_dayRates.emplace(key, rateOf(m_rates, state(code), m_activity.states[code], date)).first;
        return it->second;
    }

private:
    struct Jurisdiction {
        bool read = false;
        const StateInfo* state = nullptr;
        int rateCount = 0;
    };
    const Jurisdiction& jurisdiction(std::uint16_t code) {
        Jurisdiction& j = m_jurisdictions[code];
        if (!j.read) {
            j.state = m_states.find(m_activity.states[code]);
            j.rateCount = m_rates.GetStateRateCount(m_activity.states[code]);
            j.read = true;
        }
        return j;
    }

    const PeriodActivity& m_activity;
    const StateTableInfo& m_states;
    const TaxRateArrays& m_rates;
    std::vector<Jurisdiction> m_jurisdictions;
    std::unordered_map<std::uint64_t, StateRateResult> m_dayRates;
};

// The rate sets a pass used, by code number, as (StateId, TaxRateSetNo).
std::set<std::pair<QString, std::int32_t>> rateSetsByCode(const PeriodActivity& a,
                                                           const std::set<std::pair<std::uint16_t, std::int32_t>>& used) {
    std::set<std::pair<QString, std::int32_t>> sets;
    for (const auto& [code, set] : used) sets.emplace(a.states[code], set);
    return sets;
}

void showNoAgencyRow(const QString& code, int rows) {
    const QString text = QStringLiteral("Unable to locate state tax record for state ") + code +
                         QStringLiteral(". Fuel surcharge cannot be determined for this state");
    for (int i = 0; i < rows; ++i) ui::showInformation(text);
}

std::size_t rowsWithAmount(const PeriodActivity::Mileage& g) { return static_cast<std::size_t>(g.rowsWithMiles); }
std::size_t rowsWithAmount(const PeriodActivity::Fuel& g) { return static_cast<std::size_t>(g.rowsWithQuantity); }

// How a pass names the rows it leaves out: the endings of "Mileage entry k
// for trip t" and "Fuel entry k for trip t".
struct LeftOutWording {
    QString mileage;
    QString fuel;
};

// How a pass reports as it walks. On the main thread it steps the progress
// and shows its messages as it goes. Off it (no database, no clerk) it only
// counts the rows it walked, and whatever it would have to show or look up
// ends it with NeedsTheClerk, so that the main thread walks again itself.
struct NeedsTheClerk {};

class PassReport {
public:
    PassReport(db::Database& db, const ProgressStep& progress) : m_db(&db), m_progress(&progress) {}
    static PassReport offMainThread() { return PassReport(); }

    void rowsWalked(int rows) {
        if (!m_progress) m_rowsWalked += rows;
        else if (*m_progress) (*m_progress)(rows);
    }
    // Called before anything the clerk sees or the database answers.
    db::Database& clerk() const {
        if (!m_db) throw NeedsTheClerk();
        return *m_db;
    }
    std::int64_t rowsWalked() const { return m_rowsWalked; }

private:
    PassReport() = default;
    db::Database* m_db = nullptr;
    const ProgressStep* m_progress = nullptr;
    std::int64_t m_rowsWalked = 0;
};

// The groups [begin, end) of one trip's mileage (fuel) rows, in order: each
// steps the progress by its rows; a group without a jurisdiction is left out,
// and the first such group with miles (quantity) names every left-out row of
// the trip once, whatever its day; every other group goes to `count`.
template <class Group, class Count>
void walkGroups(PassReport& report, const PeriodActivity& a, const std::vector<Group>& groups, std::size_t begin,
                std::size_t end, const PeriodActivity::Trip& trip, const QString& ending, Count count) {
    constexpr bool fuel = std::is_same_v<Group, PeriodActivity::Fuel>;
    bool noStateShown = false;
    for (std::size_t i = begin; i < end; ++i) {
        const Group& g = groups[i];
        report.rowsWalked(g.rows);
        if (a.states[g.code].isEmpty()) {
            if (rowsWithAmount(g) > 0 && !std::exchange(noStateShown, true))
                for (const std::int64_t key : rowsWithoutState(report.clerk(), fuel, trip.key, a.start, a.end))
                    ui::showError((fuel ? QStringLiteral("Fuel entry ") : QStringLiteral("Mileage entry ")) +
                                  QString::number(key) + QStringLiteral(" for trip ") + QString::number(trip.key) + ending);
            continue;
        }
        count(g);
    }
}

// The walk of both passes: trip by trip, `trip(trip)` first, then
// its mileage groups to `mileage(trip, group)` and its fuel groups to
// `fuel(trip, group)`; each pass keys its lines by what it totals them by.
template <class Trip, class Mileage, class Fuel>
void walkPeriod(PassReport& report, const PeriodActivity& a, const LeftOutWording& wording, Trip onTrip,
                Mileage onMileage, Fuel onFuel) {
    for (const PeriodActivity::Trip& trip : a.trips) {
        onTrip(trip);
        walkGroups(report, a, a.mileage, trip.mileageBegin, trip.mileageEnd, trip, wording.mileage,
                   [&](const PeriodActivity::Mileage& g) { onMileage(trip, g); });
        walkGroups(report, a, a.fuel, trip.fuelBegin, trip.fuelEnd, trip, wording.fuel,
                   [&](const PeriodActivity::Fuel& g) { onFuel(trip, g); });
    }
}

QString leftOutEnding(const char* amount, const char* tail) {
    return QStringLiteral(" has no state specified but ") + QLatin1String(amount) +
           QStringLiteral(" and is NOT being included in this calculation. You should correct the problem as it may "
                          "affect other reports as well. ") +
           QLatin1String(tail);
}

// Accumulated values of one line, written once at the end of a pass. Columns
// not yet given a value stay null.
struct LineValues {
    std::int32_t creatorTrip = 0;
    int creationMessage = 1;  // which "(Message n)" a failure to store the line shows
    QString groupCode;
    bool hasMiles = false, hasFuel = false;
    Fixed tml, tme, ntml, ntme, quantity, taxPaid;
    std::optional<Rate> rate;  // TaxRate
    QString taxType;
    bool hasSurcharge = false;
    ExactAmount surcharge;  // FuelSurchargeTax (tractor surcharge lines)

    void addMiles(const PeriodActivity::Mileage& g) {
        hasMiles = true;
        tml += g.tml;
        tme += g.tme;
        ntml += g.ntml;
        ntme += g.ntme;
    }
    void addFuel(const PeriodActivity::Fuel& g) {
        hasFuel = true;
        quantity += g.quantity;
        taxPaid += g.taxPaid;
    }
};

db::Value milesOrNull(bool has, Fixed v) { return has ? db::Value(v) : db::Value(); }

// Rebinds a prepared insert to `values` and runs it once.
void runWith(db::Statement& statement, const db::Values& values) {
    statement.reset();
    for (std::size_t i = 0; i < values.size(); ++i) statement.bind(static_cast<int>(i) + 1, values[i]);
    statement.step();
}

// Records each rate set a calculation used ("S" state pass, "T" tractor pass),
// once per jurisdiction, set and calculation.
void recordRateSets(db::Database& db, const std::set<std::pair<QString, std::int32_t>>& rateSets,
                    std::int64_t calculationId, const QString& rateType) {
    for (const auto& [state, set] : rateSets) {
        auto exists = sql::prepare(db,
                                   QStringLiteral("SELECT 1 FROM %1 WHERE StateId = ? AND "
                                                  "TaxCalculationID = ? AND TaxRateSetNo = ? AND RateType = ?")
                                       .arg(tables::TaxIdTaxRateSet.sql()),
                                   {db::Value(state), db::Value(calculationId), db::Value(set), db::Value(rateType)});
        if (exists->step()) continue;
        try {
            sql::exec(db,
                      QStringLiteral("INSERT INTO %1 (TaxCalculationID, TaxRateSetNo, StateId, "
                                     "RateType) VALUES (?, ?, ?, ?)")
                          .arg(tables::TaxIdTaxRateSet.sql()),
                      {db::Value(calculationId), db::Value(set), db::Value(state), db::Value(rateType)});
        } catch (const db::DbError&) {
            fail(QStringLiteral("Unable to post to TaxidTaxRateSetTable\r\nTaxCalculationID is %1\r\nStateId is %2\r\n"
                                "TaxRateSetNo is %3\r\nRateType is %4")
                     .arg(calculationId)
                     .arg(state)
                     .arg(set)
                     .arg(rateType));
        }
    }
}
db::Value rateText(const std::optional<Rate>& rate) {
    return rate ? db::Value(rate->toText()) : db::Value();
}

}  // namespace

IftaTotals::IftaTotals(db::Database& db, const TaxRateArrays& rates, ProgressStep progress)
    : m_db(db), m_rates(rates), m_progress(std::move(progress)) {
    m_states.load(m_db);
}

IftaTotals::~IftaTotals() = default;

const PeriodActivity& IftaTotals::activity(Date start, Date end, const GroupChoice& group) {
    if (!m_activity || m_activity->start != start || m_activity->end != end ||
        m_activity->group.isGroup != group.isGroup || m_activity->group.code != group.code)
        m_activity = loadActivity(m_db, start, end, group, m_fuelBeside, m_whileFuelIsRead);
    return *m_activity;
}

QString IftaTotals::groupCodeOfTrip(std::int32_t tripKey, std::int32_t truckNo) {
    if (!m_companyRead) {
        m_companyRead = true;
        if (m_db.tableExists(tables::Company.file())) {
            auto s = sql::prepare(
                m_db,
                QStringLiteral("SELECT GroupCodeFrom FROM %1 ORDER BY CompanyKey LIMIT 1").arg(tables::Company.sql()));
            if (s->step()) m_groupCodeFrom = sql::text(*s, 0).left(1);
        }
    }
    const QString trip = QString::number(tripKey);
    auto firstOf = [&](const QString& text, const db::Values& values) -> std::optional<db::Value> {
        auto s = sql::prepare(m_db, text, values);
        if (!s->step()) return std::nullopt;
        return s->column(0);
    };
    if (m_groupCodeFrom == QLatin1String("D") || m_groupCodeFrom == QLatin1String("L")) {
        const bool driver = m_groupCodeFrom == QLatin1String("D");
        const auto key = driver ? firstOf(QStringLiteral("SELECT DriverKey FROM %1 WHERE TripKey = ? "
                                                         "ORDER BY TripKey, TripDriverNo LIMIT 1")
                                              .arg(tables::TripDriver.sql()),
                                          {db::Value(tripKey)})
                                : firstOf(QStringLiteral("SELECT TrailerKey FROM %1 WHERE TripKey = ? "
                                                         "ORDER BY TripKey, TripTrailerNo LIMIT 1")
                                              .arg(tables::TripTrailer.sql()),
                                          {db::Value(tripKey)});
        if (!key) {
            ui::showWarning((driver ? QStringLiteral("Unable to locate the trip driver record for driver associated with trip ")
                                    : QStringLiteral("Unable to locate the trip trailer record for trailer associated with trip ")) +
                            trip + noGroupEnding());
            return QString();
        }
        const auto group =
            driver ? firstOf(QStringLiteral("SELECT GroupCode FROM ZYNDRIVER WHERE DriverKey = ?"), {*key})
                   : firstOf(QStringLiteral("SELECT GroupCode FROM %1 WHERE TrailerKey = ?").arg(tables::Trailer.sql()),
                             {*key});
        if (!group) {
            ui::showWarning((driver ? QStringLiteral("Unable to locate the driver record for driver ")
                                    : QStringLiteral("Unable to locate the trailer record for trailer ")) +
                            key->toString() + QStringLiteral("associated with trip ") + trip + noGroupEnding());
            return QString();
        }
        return group->toString();
    }
    if (m_groupCodeFrom == QLatin1String("T")) {
        const auto group = firstOf(QStringLiteral("SELECT GroupCode FROM %1 WHERE TruckKey = ? "
                                                  "ORDER BY TruckKey, TruckID LIMIT 1")
                                       .arg(tables::Truck.sql()),
                                   {db::Value(truckNo)});
        if (!group) {
            ui::showWarning(QStringLiteral("Unable to locate the tractor record for tractor ") + QString::number(truckNo) +
                            QStringLiteral(" associated with trip ") + trip + noGroupEnding());
            return QString();
        }
        return group->toString();
    }
    return QString();
}

QString IftaTotals::firstBlankFigure(Date start, Date end, const GroupChoice& group, bool temporaryRates) {
    const PeriodActivity& a = activity(start, end, group);
    // Jurisdictions whose agency row leaves IFTA membership blank: the tax
    // computation would count neither their miles nor their fuel.
    std::vector<bool> noMembership(a.states.size(), false);
    for (std::size_t i = 0; i < a.states.size(); ++i)
        if (const StateInfo* state = m_states.find(a.states[i]))
            noMembership[i] = state->IFTAEntity.trimmed().isEmpty();
    const auto membershipBlank = [&](std::uint16_t code, std::int32_t tripKey) {
        return QStringLiteral("the IFTA (Y/N) is blank for state %1 of trip %2 (state tax)")
            .arg(a.states[code], QString::number(tripKey));
    };
    for (const PeriodActivity::Trip& trip : a.trips) {
        if (!trip.truckNo) return QStringLiteral("the Tractor is blank on trip %1 (trips)").arg(trip.key);
        for (std::size_t i = trip.mileageBegin; i < trip.mileageEnd; ++i) {
            const PeriodActivity::Mileage& g = a.mileage[i];
            if (a.states[g.code].isEmpty() && g.rowsWithMiles > 0)
                return QStringLiteral("the State is blank on a mileage line of trip %1 (trip mileage)").arg(trip.key);
            if (noMembership[g.code]) return membershipBlank(g.code, trip.key);
        }
        for (std::size_t i = trip.fuelBegin; i < trip.fuelEnd; ++i) {
            const PeriodActivity::Fuel& g = a.fuel[i];
            const bool noQuantity = g.rows > g.rowsWithQuantity;
            if (noQuantity || (a.states[g.code].isEmpty() && g.rowsWithQuantity > 0))
                return QStringLiteral("the %1 is blank on a tractor fuel line of trip %2 (trip fuel)")
                    .arg(noQuantity ? QStringLiteral("Quantity") : QStringLiteral("State"), QString::number(trip.key));
            if (noMembership[g.code]) return membershipBlank(g.code, trip.key);
        }
    }
    const db::Values period{db::Value(start), db::Value(end)};
    QStringList named;
    for (const QString& code : a.states)
        if (!code.isEmpty()) named << code.toUpper();
    if (named.isEmpty()) return QString();
    db::Values values = period;
    for (const QString& code : named) values.push_back(db::Value(code));
    const tables::TableName& rates = temporaryRates ? tables::EditTaxRate : tables::StateTaxRate;
    auto s = sql::prepare(m_db,
                          QStringLiteral("SELECT StateId, EffectiveDate FROM %1 WHERE TaxRate IS NULL AND EffectiveDate "
                                         "<= ?2 AND (EffectiveDateEnd IS NULL OR EffectiveDateEnd >= ?1) AND "
                                         "upper(StateId) IN (%2) ORDER BY StateId, EffectiveDate LIMIT 1")
                              .arg(rates.sql(), sql::marks(static_cast<int>(named.size()))),
                          values);
    if (s->step())
        return QStringLiteral("the Rate is blank on the %1 rate effective %2 (%3)")
            .arg(sql::text(*s, 0), mdy(sql::date(*s, 1)),
                 temporaryRates ? QStringLiteral("pending tax rates") : QStringLiteral("state tax rates"));
    return QString();
}

void IftaTotals::CalculateTaxesByState(std::int32_t taxCalculationId, Date start, Date end, const GroupChoice& group) {
    const PeriodActivity& a = activity(start, end, group);
    if (a.trips.empty()) fail(QString::fromLatin1(NoTripsText));

    JurisdictionLookups lookups(a, m_states, m_rates);
    std::map<std::pair<std::uint16_t, int>, LineValues> lines;  // (StateId's code number, SeqNo)
    std::set<std::pair<std::uint16_t, std::int32_t>> rateSets;  // (code number, TaxRateSetNo)
    auto line = [&](std::uint16_t code, int seq, const PeriodActivity::Trip& trip, int message) -> LineValues& {
        auto [it, added] = lines.try_emplace({code, seq});
        if (added) {
            it->second.creatorTrip = trip.key;
            it->second.creationMessage = message;
            it->second.groupCode = groupCodeOfTrip(trip.key, trip.truckNo.value_or(0));
            if (group.isGroup) it->second.groupCode = group.code;
        }
        return it->second;
    };
    const LeftOutWording wording{leftOutEnding("does have mileage", "CTBS/M"),
                                 leftOutEnding("does have fuel quantity", "CTBS/F")};
    PassReport report(m_db, m_progress);
    walkPeriod(
        report, a, wording, [](const PeriodActivity::Trip&) {},
        [&](const PeriodActivity::Trip& trip, const PeriodActivity::Mileage& g) {
            const StateInfo* state = lookups.state(g.code);
            // Miles in a jurisdiction without its agency row are counted (as an
            // IFTA member) and reported, never dropped.
            if (!state) showNoAgencyRow(a.states[g.code], g.rows);
            const StateRateResult& rate = lookups.rate(g.code, g.date);
            if (!rate.Found) {
                const QString text = QStringLiteral("Unable to locate a tax rate for state ") + a.states[g.code] +
                                     QStringLiteral(" corresponding to date ") + mdy(g.date) +
                                     QStringLiteral(" (mileage).  Entry skipped. CTBS/M");
                for (int r = 0; r < g.rows; ++r)
                    if (ui::messages().show({MessageKind::Error, text, Buttons::OkCancel, QString()}) == Answer::Cancel)
                        throw eDBTaxCalcError(text);
                return;
            }
            rateSets.emplace(g.code, rate.TaxRateSetNo);
            LineValues& l = line(g.code, rate.SeqNo, trip, 1);
            l.addMiles(g);
            l.taxType = QStringLiteral("F");
            l.rate = rate.TaxRate;
        },
        [&](const PeriodActivity::Trip& trip, const PeriodActivity::Fuel& g) {
            const StateInfo* state = lookups.state(g.code);
            const StateRateResult& rate = lookups.rate(g.code, g.date);
            if (!rate.Found) {
                const QString text =
                    g.date < data::TdateUtils::TenYearsAgo()
                        ? QStringLiteral("State ") + a.states[g.code] + QStringLiteral(" has a TripFuel entry corresponding to date ") +
                              mdy(g.date) + QStringLiteral(". This date appears to be too old.  Entry skipped. CTBS/F")
                        : QStringLiteral("Unable to locate a tax rate for state ") + a.states[g.code] +
                              QStringLiteral(" corresponding to date ") + mdy(g.date) +
                              QStringLiteral(" (fuel). Entry skipped. CTBS/F");
                for (int r = 0; r < g.rows; ++r) ui::showError(text);
                return;
            }
            LineValues& l = line(g.code, rate.SeqNo, trip, 2);
            bool surcharge = false;
            if (state) surcharge = state->chargesSurcharge();
            else showNoAgencyRow(a.states[g.code], g.rows);
            l.addFuel(g);
            l.rate = rate.TaxRate;
            l.taxType = QStringLiteral("F");
            if (surcharge) line(g.code, surchargeLineNumber(lookups.rateCount(g.code)), trip, 3);
        });

    auto insert = sql::prepare(
        m_db, QStringLiteral("INSERT INTO %1 (StateId, SeqNo, TaxCalculationID, TaxableMilesLoaded, "
                             "TaxableMilesEmpty, NonTaxableMilesLoaded, NonTaxableMilesEmpty, FuelQuantity, TaxPaid, "
                             "TaxRate, TaxType, GroupCode) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                  .arg(tables::TaxCalculation.sql()));
    for (const auto& [key, l] : lines) {
        const db::Values values{db::Value(a.states[key.first]), db::Value(key.second), db::Value(taxCalculationId),
                                milesOrNull(l.hasMiles, l.tml), milesOrNull(l.hasMiles, l.tme),
                                milesOrNull(l.hasMiles, l.ntml), milesOrNull(l.hasMiles, l.ntme),
                                milesOrNull(l.hasFuel, l.quantity), milesOrNull(l.hasFuel, l.taxPaid),
                                rateText(l.rate), db::Value(l.taxType), db::Value(l.groupCode)};
        try {
            runWith(*insert, values);
        } catch (const db::DbError&) {
            fail(QStringLiteral("An error occurred while creating a tax calculation record (Message %1). "
                                "Calculation will be terminated")
                     .arg(l.creationMessage));
        }
    }
    recordRateSets(m_db, rateSetsByCode(a, rateSets), taxCalculationId, QStringLiteral("S"));
    m_markTaxCalc = true;
}

namespace {

// What the tractor pass made: its lines in key order and the rate sets they used.
struct TruckPass {
    std::vector<CalcLine> lines;
    std::set<std::pair<std::uint16_t, std::int32_t>> rateSets;
};

TruckPass walkTruckPass(const PeriodActivity& a, const std::set<std::int32_t>& trucks, const StateTableInfo& states,
                        const TaxRateArrays& rates, const GroupChoice& group, PassReport& report) {
    JurisdictionLookups lookups(a, states, rates);
    // Many rows fold into few lines. A line is found through its tractor's
    // place among the tractors (in key order) and its jurisdiction's code
    // number, then its SeqNo among the few lines of that pair; walking the
    // places in order gives the lines in key order (TruckKey, StateId, SeqNo).
    const std::vector<std::int32_t> truckKeys(trucks.begin(), trucks.end());
    const std::size_t codeCount = a.states.size();
    struct Entry {
        int seq = 0;
        std::int32_t next = -1;  // the pair's next line
        LineValues values;
    };
    std::deque<Entry> entries;  // keeps the lines in place as it grows
    std::vector<std::int32_t> firstOfPair(truckKeys.size() * codeCount, -1);
    TruckPass pass;
    std::size_t truckPlace = 0;  // of the trip being walked
    auto line = [&](std::uint16_t code, int seq, int message) -> LineValues& {
        std::int32_t& first = firstOfPair[truckPlace * codeCount + code];
        for (std::int32_t i = first; i >= 0; i = entries[static_cast<std::size_t>(i)].next)
            if (entries[static_cast<std::size_t>(i)].seq == seq) return entries[static_cast<std::size_t>(i)].values;
        Entry& e = entries.emplace_back();
        e.seq = seq;
        e.next = first;
        first = static_cast<std::int32_t>(entries.size() - 1);
        e.values.creationMessage = message;
        e.values.taxType = QStringLiteral("M");
        if (group.isGroup) e.values.groupCode = group.code;
        return e.values;
    };
    // The rate set of a jurisdiction's last counted row: most rows repeat it.
    std::vector<std::int32_t> lastRateSet(codeCount, INT_MIN);
    auto noAgencyRow = [&](std::uint16_t code, int rows) {
        report.clerk();
        showNoAgencyRow(a.states[code], rows);
    };
    const LeftOutWording wording{leftOutEnding("does have mileage", "CTBT/M"),
                                 leftOutEnding("has fuel quantity", "CTBT/F")};
    walkPeriod(
        report, a, wording,
        [&](const PeriodActivity::Trip& trip) {
            if (!trip.truckNo || !trucks.count(*trip.truckNo)) {
                report.clerk();
                fail(QStringLiteral("Unable to locate tractor record for tractor with key # ") +
                     (trip.truckNo ? QString::number(*trip.truckNo) : QString()) + QStringLiteral(". Trip key is ") +
                     QString::number(trip.key) +
                     QStringLiteral(" Calculating taxes by tractor cannot be done until the problem is corrected."));
            }
            truckPlace = static_cast<std::size_t>(
                std::lower_bound(truckKeys.begin(), truckKeys.end(), *trip.truckNo) - truckKeys.begin());
        },
        [&](const PeriodActivity::Trip&, const PeriodActivity::Mileage& g) {
            const StateInfo* state = lookups.state(g.code);
            if (!state) noAgencyRow(g.code, g.rows);
            const StateRateResult& rate = lookups.rate(g.code, g.date);  // not found: line 0, rate 0
            if (std::exchange(lastRateSet[g.code], rate.TaxRateSetNo) != rate.TaxRateSetNo)
                pass.rateSets.emplace(g.code, rate.TaxRateSetNo);
            LineValues& l = line(g.code, rate.SeqNo, 1);
            l.addMiles(g);
            l.rate = rate.TaxRate;
        },
        [&](const PeriodActivity::Trip&, const PeriodActivity::Fuel& g) {
            const StateInfo* state = lookups.state(g.code);
            if (!state) noAgencyRow(g.code, g.rows);
            const StateRateResult& rate = lookups.rate(g.code, g.date);
            LineValues& l = line(g.code, rate.SeqNo, 2);
            l.addFuel(g);
            l.taxType = QStringLiteral("F");
            l.rate = rate.TaxRate;
            if (state && state->chargesSurcharge()) {
                LineValues& s = line(g.code, surchargeLineNumber(lookups.rateCount(g.code)), 3);
                s.hasFuel = true;
                s.quantity += g.quantity;
                s.rate = rate.FuelSurchargeRate;
                s.taxType = QStringLiteral("S");
                s.hasSurcharge = true;
                s.surcharge += rate.FuelSurchargeRate.times(g.signedQuantity);
            }
        });

    pass.lines.reserve(entries.size());
    std::vector<const Entry*> pair;
    for (std::size_t place = 0; place < truckKeys.size(); ++place)
        for (std::size_t code = 0; code < codeCount; ++code) {
            pair.clear();
            for (std::int32_t i = firstOfPair[place * codeCount + code]; i >= 0;
                 i = entries[static_cast<std::size_t>(i)].next)
                pair.push_back(&entries[static_cast<std::size_t>(i)]);
            std::sort(pair.begin(), pair.end(), [](const Entry* x, const Entry* y) { return x->seq < y->seq; });
            for (const Entry* e : pair) {
                const LineValues& l = e->values;
                if (group.isGroup && l.groupCode != group.code) continue;
                CalcLine& c = pass.lines.emplace_back();
                c.truck = truckKeys[place];
                c.state = a.states[code];
                c.seq = e->seq;
                if (l.hasMiles) {
                    c.tml = l.tml;
                    c.tme = l.tme;
                    c.ntml = l.ntml;
                    c.ntme = l.ntme;
                }
                if (l.hasFuel) {
                    c.quantity = l.quantity;
                    if (l.taxType != QLatin1String("S")) c.taxPaid = l.taxPaid;
                }
                c.rate = l.rate;
                c.taxType = l.taxType;
                c.groupCode = l.groupCode;
                if (l.hasSurcharge) c.fuelSurchargeTax = l.surcharge;
                c.creationMessage = l.creationMessage;
            }
        }
    return pass;
}

}  // namespace

void IftaTotals::CalculateTaxesByTruck(std::int32_t truckCalculationId, std::int32_t taxCalculationId, Date start,
                                       Date end, const GroupChoice& group) {
    const PeriodActivity& a = activity(start, end, group);
    if (a.trips.empty()) fail(QString::fromLatin1(NoTripsText));

    std::set<std::int32_t> trucks;
    {
        auto s = sql::prepare(m_db, QStringLiteral("SELECT DISTINCT TruckKey FROM %1").arg(tables::Truck.sql()));
        while (s->step()) trucks.insert(static_cast<std::int32_t>(sql::intOr0(*s, 0)));
    }
    // The walk needs neither the database nor the clerk unless the data has a
    // fault, so it runs on a thread of its own while this one writes the
    // marks; a walk that would show a message is walked again here.
    m_markTruckCalc = true;
    std::future<std::pair<TruckPass, std::int64_t>> beside = std::async(std::launch::async, [&] {
        PassReport quiet = PassReport::offMainThread();
        TruckPass pass = walkTruckPass(a, trucks, m_states, m_rates, group, quiet);
        return std::pair(std::move(pass), quiet.rowsWalked());
    });
    const std::optional<QString> markFailure = markRows();
    TruckPass pass;
    try {
        auto [walked, rows] = beside.get();
        pass = std::move(walked);
        if (m_progress && rows > 0) m_progress(static_cast<int>(std::min<std::int64_t>(rows, INT_MAX)));
    } catch (const NeedsTheClerk&) {
        PassReport report(m_db, m_progress);
        pass = walkTruckPass(a, trucks, m_states, m_rates, group, report);
    }
    // The marks' failure comes after the pass's own messages; nothing more is written then.
    if (markFailure) fail(*markFailure);

    recordRateSets(m_db, rateSetsByCode(a, pass.rateSets), truckCalculationId, QStringLiteral("T"));
    m_truckCalculationId = truckCalculationId;
    m_taxCalculationId = taxCalculationId;
    m_truckLines = std::move(pass.lines);
}

std::vector<CalcLine>* IftaTotals::truckLines() { return m_truckLines ? &*m_truckLines : nullptr; }

void IftaTotals::writeTruckLines() {
    if (m_truckLines) storeTruckLines(m_db, m_truckCalculationId, m_taxCalculationId, *m_truckLines, false);
}

void storeTruckLines(db::Database& db, std::int32_t truckCalculationId, std::int32_t taxCalculationId,
                     const std::vector<CalcLine>& lines, bool someStored) {
    QString text =
        QStringLiteral(
            "INSERT INTO %1 (TruckKey, StateId, SeqNo, TruckCalculationID, TaxCalculationID, "
            "TaxableMilesLoaded, TaxableMilesEmpty, NonTaxableMilesLoaded, NonTaxableMilesEmpty, FuelQuantity, "
            "TaxPaid, TaxRate, TaxType, GroupCode, FuelSurchargeTax, IFTAFuelTax, TaxableGallons, SortOrder, "
            "WeightDistanceTax, WDTRate) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
            .arg(tables::TruckCalculation.sql());
    if (someStored) {
        // A line already stored keeps its other columns and takes the values
        // the line holds.
        QStringList assignments;
        for (const char* column : {"TaxableMilesLoaded", "TaxableMilesEmpty", "NonTaxableMilesLoaded",
                                   "NonTaxableMilesEmpty", "TaxRate", "TaxType", "FuelSurchargeTax", "IFTAFuelTax",
                                   "TaxableGallons", "SortOrder", "WeightDistanceTax", "WDTRate"})
            assignments << QStringLiteral("%1 = COALESCE(%2, %1)")
                               .arg(QLatin1String(column), db::offered(QLatin1String(column)));
        text += db::onConflictUpdate({QStringLiteral("TruckKey"), QStringLiteral("StateId"), QStringLiteral("SeqNo"),
                                      QStringLiteral("TruckCalculationID")},
                                     assignments);
    }
    auto upsert = sql::prepare(db, text);
    auto exact = [](const std::optional<ExactAmount>& a) { return a ? db::Value(a->toText()) : db::Value(); };
    // Many lines share few rates: each rate's text is made once.
    std::unordered_map<std::int64_t, db::Value> rateTexts;
    auto rate = [&](const std::optional<Rate>& r) {
        if (!r) return db::Value();
        auto [it, added] = rateTexts.try_emplace(r->units());
        if (added) it->second = rateText(r);
        return it->second;
    };
    upsert->bind(4, db::Value(truckCalculationId));
    upsert->bind(5, db::Value(taxCalculationId));
    for (const CalcLine& l : lines) {
        const db::Value values[] = {db::Value(l.truck), db::Value(l.state), db::Value(l.seq),
                                    sql::orNull(l.tml), sql::orNull(l.tme), sql::orNull(l.ntml), sql::orNull(l.ntme),
                                    sql::orNull(l.quantity), sql::orNull(l.taxPaid), rate(l.rate),
                                    l.taxType.isEmpty() ? db::Value() : db::Value(l.taxType), db::Value(l.groupCode),
                                    exact(l.fuelSurchargeTax), sql::orNull(l.iftaFuelTax),
                                    sql::orNull(l.taxableGallons), l.sortOrder ? db::Value(*l.sortOrder) : db::Value(),
                                    exact(l.weightDistanceTax), exact(l.wdtRate)};
        try {
            upsert->reset();
            int position = 0;
            for (const db::Value& value : values) {
                ++position;
                if (position == 4) position = 6;  // the set ids stay bound
                upsert->bind(position, value);
            }
            upsert->step();
        } catch (const db::DbError&) {
            // The message of the step that gave the line its values.
            if (l.creationMessage == 0) fail(QStringLiteral("Post error(11) on TruckCalculationTable"));
            if (someStored) fail(QStringLiteral("Post error(10) on TruckCalculationTable"));
            fail(QStringLiteral("An error occurred while creating a tractor calculation record (Message %1). "
                                "Calculation will be terminated")
                     .arg(l.creationMessage));
        }
    }
}

void IftaTotals::writeMarks() {
    if (const std::optional<QString> failure = markRows()) fail(*failure);
}

std::optional<QString> IftaTotals::markRows() {
    if (!m_activity || (!m_markTaxCalc && !m_markTruckCalc)) return std::nullopt;
    const PeriodActivity& a = *m_activity;
    const bool taxCalc = std::exchange(m_markTaxCalc, false), truckCalc = std::exchange(m_markTruckCalc, false);
    // Every mileage row of the trips gets TaxCalc; the counted ones (in the
    // period, with a jurisdiction) TruckCalc.
    QStringList set, changed;
    if (taxCalc) {
        set << QStringLiteral("TaxCalc = 1");
        changed << QStringLiteral("TaxCalc IS NOT 1");
    }
    if (truckCalc) {
        set << QStringLiteral("TruckCalc = CASE WHEN ItemDate BETWEEN ? AND ? AND StateID IS NOT NULL AND StateID <> '' "
                              "THEN 1 ELSE TruckCalc END");
        changed << QStringLiteral("(TruckCalc IS NOT 1 AND ItemDate BETWEEN ? AND ? AND StateID IS NOT NULL AND "
                                  "StateID <> '')");
    }
    const db::Values period{db::Value(a.start), db::Value(a.end)};
    auto markMileage = [&] {
        db::Values head = truckCalc ? period : db::Values{};
        db::Values tail = truckCalc ? period : db::Values{};
        markTrips(m_db, a.trips,
                  QStringLiteral("UPDATE %1 SET ").arg(tables::TripMileage.sql()) + set.join(QStringLiteral(", ")),
                  QStringLiteral(" AND (") + changed.join(QStringLiteral(" OR ")) + QStringLiteral(")"), head, tail);
    };
    try {
        markMileage();
    } catch (const db::DbError&) {
        return truckCalc ? QStringLiteral("Post error(2) on TripMileageTable")
                         : QStringLiteral("Post error(2) on TaxCalculationTable");
    }
    QStringList fuelSet, fuelChanged;
    if (taxCalc) {
        fuelSet << QStringLiteral("TaxCalc = 1");
        fuelChanged << QStringLiteral("TaxCalc IS NOT 1");
    }
    if (truckCalc) {
        fuelSet << QStringLiteral("TruckCalc = 1");
        fuelChanged << QStringLiteral("TruckCalc IS NOT 1");
    }
    try {
        markTrips(m_db, a.trips,
                  QStringLiteral("UPDATE %1 SET ").arg(tables::TripFuel.sql()) + fuelSet.join(QStringLiteral(", ")),
                  QStringLiteral(" AND ItemCode IS 'TF' AND (") + fuelChanged.join(QStringLiteral(" OR ")) +
                      QStringLiteral(")"),
                  {}, {});
    } catch (const db::DbError&) {
        return QStringLiteral("Post error(1) on TripFuelTable");
    }
    return std::nullopt;
}

std::optional<StateMileageTaxes::PeriodMiles> IftaTotals::weightDistanceMiles(const QStringList& states) {
    if (!m_activity || m_activity->group.isGroup) return std::nullopt;
    std::set<std::int32_t> trucks;
    {
        auto s = sql::prepare(m_db, QStringLiteral("SELECT DISTINCT TruckKey FROM %1").arg(tables::Truck.sql()));
        while (s->step()) trucks.insert(static_cast<std::int32_t>(sql::intOr0(*s, 0)));
    }
    std::set<QString> listed;
    {
        auto s = sql::prepare(m_db, QStringLiteral("SELECT StateId FROM %1").arg(tables::StateLookup.sql()));
        while (s->step()) listed.insert(sql::text(*s, 0));
    }
    // (state, TruckNo) -> sums; a missing TruckNo sorts first, as SQL sorts nulls.
    std::map<std::pair<QString, std::optional<std::int32_t>>, StateMileageTaxes::TractorMiles> sums;
    const std::set<QString> wanted(states.begin(), states.end());
    for (const PeriodActivity::Trip& trip : m_activity->trips)
        for (std::size_t i = trip.mileageBegin; i < trip.mileageEnd; ++i) {
            const PeriodActivity::Mileage& g = m_activity->mileage[i];
            if (!wanted.count(m_activity->states[g.code])) continue;
            StateMileageTaxes::TractorMiles& m = sums[{m_activity->states[g.code], trip.truckNo}];
            m.truckKey = trip.truckNo;
            m.tml += g.tml;
            m.tme += g.tme;
            m.ntml += g.ntml;
            m.ntme += g.ntme;
            m.truckExists = trip.truckNo && trucks.count(*trip.truckNo);
            m.stateListed = listed.count(m_activity->states[g.code]) > 0;
        }
    StateMileageTaxes::PeriodMiles out;
    for (auto& [key, m] : sums) out[key.first].push_back(m);
    return out;
}

}  // namespace ledgrix::tax
