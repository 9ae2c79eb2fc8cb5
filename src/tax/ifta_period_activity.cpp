#include "tax/ifta_period_activity.h"

#include "tax/tax_sql.h"

#include "data/tables/table_names.h"
#include "platform/db/errors.h"

#include <algorithm>
#include <cstdlib>
#include <future>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

namespace ledgrix::tax {

namespace tables = data::tables;

using ledgrix::Date;
using ledgrix::Fixed;

namespace {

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

}  // namespace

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

}  // namespace ledgrix::tax
