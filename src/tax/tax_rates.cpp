/*
 * Loads the rates for a period into memory and answers look-ups by jurisdiction, tractor and date
 * from there. Both loaders read rows sorted by group and date, derive each row's effective end
 * from the rows after it, and keep those that fit the period. Maps then record the positions of
 * the kept entries, and the look-ups by key follow them without touching the database. A loader
 * must therefore run first, and answers reach no further than the period it was given. Each vector
 * and its map belong together and are cleared together.
 */
#include "tax/tax_rates.h"

#include "tax/tax_sql.h"

#include "data/tables/table_names.h"
#include "platform/db/database.h"

namespace ledgrix::tax {

namespace tables = data::tables;

namespace {

using ledgrix::Date;
using ledgrix::Fixed;

// A stored rate row with the dates that decide its effective period.
struct DatedRow {
    Date effective;
    Date end;  // EffectiveDateEnd as stored
};

// Effective ends of rows sorted by their group, then EffectiveDate: the stored
// end, else the day before the next later row of the same group, else none.
// `sameGroup(i, j)` tells whether rows i and j share a group.
template <class SameGroup>
std::vector<Date> effectiveEnds(const std::vector<DatedRow>& rows, SameGroup sameGroup) {
    std::vector<Date> ends(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (!rows[i].end.isEmpty()) {
            // A stored end is taken as it is, even when it reaches past the start of the next row,
            // so periods within a group can overlap.
            ends[i] = rows[i].end;
            continue;
        }
        // Rows with the same start are stepped over, so duplicates share one end: starts of 1 Jan,
        // 1 Jan and 1 Apr without stored ends give 31 Mar, 31 Mar and none. Because the later
        // start must be strictly greater, a derived end never falls before its own start.
        for (std::size_t j = i + 1; j < rows.size() && sameGroup(i, j); ++j)
            if (rows[j].effective > rows[i].effective) {
                ends[i] = rows[j].effective.addDays(-1);
                break;
            }
    }
    return ends;
}

// One shared day is enough. For a period of 1 Jan to 31 Mar, a rate running from 15 Feb to 30 Jun
// passes, while one that ended on 31 Dec before it does not.
bool inForceDuring(Date effective, Date end, Date start, Date periodEnd) {
    return effective <= periodEnd && (end.isEmpty() || end >= start);
}

// Stricter than inForceDuring: for the period 1 Jan to 31 Mar a rate starting on 15 Feb fails, and
// one starting on 1 Jan passes only if it has no end or ends on 31 Mar or later.
bool covers(Date effective, Date end, Date start, Date periodEnd) {
    return effective <= start && (end.isEmpty() || end >= periodEnd);
}

bool matchesOn(Date effective, Date end, Date date) {
    // Both end days count as in force. An empty start is day 0 and would pass the comparison for
    // ordinary dates, so it is ruled out explicitly.
    return !effective.isEmpty() && date >= effective && (end.isEmpty() || date <= end);
}

// The last of the entries `byKey` lists under `key` that is in force on
// `date` (a later entry in the list wins); null when none is.
template <class ByKey, class Key, class Entry>
const Entry* lastInForce(const ByKey& byKey, const Key& key, const std::vector<Entry>& entries, Date date) {
    const auto it = byKey.find(key);
    if (it == byKey.end()) return nullptr;
    // The result points into `entries`, so it must not be kept across the next load or discard.
    const Entry* found = nullptr;
    for (const int index : it->second) {
        const Entry& e = entries[static_cast<std::size_t>(index)];
        if (matchesOn(e.EffectiveDate, e.EffectiveDateEnd, date)) found = &e;
    }
    return found;
}

}  // namespace

int TaxRateArrays::LoadRateArray(db::Database& db, bool temporary, Date start, Date end) {
    // Dropped before the table is looked for, so a missing table leaves an empty array, not the
    // rates of an earlier period.
    DiscardRateArray();
    const QString table = temporary ? tables::EditTaxRate.sql() : tables::StateTaxRate.sql();
    if (!db.tableExists(table)) return 0;
    // effectiveEnds needs each jurisdiction's rows side by side with rising dates. TaxYear and
    // TaxQuarter settle the order of rows with equal dates, and so which of them comes last and
    // wins a look-up.
    auto s = sql::prepare(
        db, QStringLiteral("SELECT StateId, EffectiveDate, EffectiveDateEnd, %1, TaxRateSetNo, %2, %3 FROM %4 "
                           "WHERE EffectiveDate IS NOT NULL ORDER BY StateId, EffectiveDate, TaxYear, TaxQuarter")
                .arg(sql::rateUnitsOf(QStringLiteral("TaxRate")), sql::rateUnitsOf(QStringLiteral("WeightDistanceTaxRate")),
                     sql::rateUnitsOf(QStringLiteral("FuelSurchargeRate")), table));
    std::vector<taxRateStructureRecord> all;
    std::vector<DatedRow> dates;
    while (s->step()) {
        taxRateStructureRecord r;
        r.StateId = sql::text(*s, 0);
        r.EffectiveDate = sql::date(*s, 1);
        r.EffectiveDateEnd = sql::date(*s, 2);
        r.TaxRate = sql::rate(*s, 3);
        r.TaxRateSetNo = static_cast<std::int32_t>(sql::intOr0(*s, 4));
        r.WeightDistanceTaxRate = sql::rate(*s, 5);
        r.FuelSurchargeRate = sql::rate(*s, 6);
        dates.push_back({r.EffectiveDate, r.EffectiveDateEnd});
        all.push_back(std::move(r));
    }
    // Worked out over all rows, before any are dropped. For a period of 1 Jan to 31 Mar a row
    // starting on 1 Apr is not loaded, yet it gives the row before it the end 31 Mar; filtering
    // first would leave that row without an end.
    const std::vector<Date> ends =
        effectiveEnds(dates, [&](std::size_t i, std::size_t j) { return all[i].StateId == all[j].StateId; });
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (!inForceDuring(all[i].EffectiveDate, ends[i], start, end)) continue;
        taxRateStructureRecord r = all[i];
        r.EffectiveDateEnd = ends[i];
        std::vector<int>& ofState = m_ratesByState[r.StateId];
        // Counts only the kept rows of this jurisdiction: with one already listed, the next gets
        // SeqNo 2 and list position 1. stateEntry relies on this offset of one.
        r.SeqNo = static_cast<std::int16_t>(ofState.size() + 1);
        ofState.push_back(static_cast<int>(m_rates.size()));
        m_rates.push_back(std::move(r));
    }
    return rateCount();
}

// Tractors and flagged jurisdictions are read first, then each jurisdiction is filled by its flag.
// "T" takes the stored rows per tractor, so a tractor may end up without an entry; "F" gives every
// tractor read from the truck table an entry, even when no rate was found.
int TaxRateArrays::LoadTruckRateArray(db::Database& db, Date start, Date end) {
    DiscardTruckRateArray();
    struct Truck {
        std::int32_t key;
        Fixed weight;
    };
    std::vector<Truck> trucks;
    if (db.tableExists(tables::Truck.file())) {
        auto t = sql::prepare(db, QStringLiteral("SELECT TruckKey, %1 FROM %2 ORDER BY TruckKey, TruckID")
                                      .arg(sql::rawOf(QStringLiteral("TaxWeight")), tables::Truck.sql()));
        while (t->step()) trucks.push_back({static_cast<std::int32_t>(sql::intOr0(*t, 0)), sql::rawFixed(*t, 1)});
    }
    if (!db.tableExists(tables::StateTax.file())) return 0;
    std::vector<std::pair<QString, QString>> states;
    {
        auto s = sql::prepare(db, QStringLiteral("SELECT StateId, WDTFlag FROM %1 "
                                                 "WHERE WDTFlag = 'F' OR WDTFlag = 'T' ORDER BY StateId")
                                      .arg(tables::StateTax.sql()));
        while (s->step()) states.emplace_back(sql::text(*s, 0), sql::text(*s, 1));
    }
    // An estimate, not a limit: 100 tractors and 5 jurisdictions reserve 510 entries, and "T"
    // jurisdictions may bring more than one row per tractor.
    m_truckRates.reserve(trucks.size() * states.size() + 10);
    const bool haveTruckRates = db.tableExists(tables::StateTruckRate.file());
    const bool haveStateRates = db.tableExists(tables::StateTaxRate.file());
    for (const auto& [state, flag] : states) {
        if (flag == QLatin1String("T")) {
            // No entries at all arise here, whereas a fleet-rate jurisdiction still gets its
            // entries when its rate table is missing.
            if (!haveTruckRates) continue;
            auto r = sql::prepare(
                db,
                QStringLiteral("SELECT TruckKey, EffectiveDate, EffectiveDateEnd, TaxRateLaden, WeightLaden, "
                               "TaxRateUnladen, WeightUnladen, TaxRateSetNo FROM %1 WHERE StateId = ? "
                               "AND EffectiveDate IS NOT NULL ORDER BY TruckKey, EffectiveDate, TaxYear, TaxQuarter")
                    .arg(tables::StateTruckRate.sql()),
                {db::Value(state)});
            std::vector<truckRateStructureRecord> rows;
            std::vector<DatedRow> dates;
            while (r->step()) {
                truckRateStructureRecord e;
                e.StateId = state;
                // Read column by column without building values: a fleet keeps
                // a rate per tractor and quarter for years.
                e.TruckKey = static_cast<std::int32_t>(r->columnInt64(0));
                e.EffectiveDate = sql::storedDate(*r, 1);
                e.EffectiveDateEnd = sql::storedDate(*r, 2);
                // A rate without a value becomes a default Rate, so the row stays in the array and
                // can still be found.
                e.TaxRateLaden = sql::storedRate(*r, 3).value_or(Rate());
                e.WeightLaden = Fixed::fromInt(sql::intOr0(*r, 4));
                e.TaxRateUnladen = sql::storedRate(*r, 5).value_or(Rate());
                e.WeightUnladen = Fixed::fromInt(sql::intOr0(*r, 6));
                e.TaxRateSetNo = static_cast<std::int32_t>(r->columnInt64(7));
                dates.push_back({e.EffectiveDate, e.EffectiveDateEnd});
                rows.push_back(std::move(e));
            }
            // The query is already limited to one jurisdiction, so the tractor key alone separates
            // the groups.
            const std::vector<Date> ends = effectiveEnds(
                dates, [&](std::size_t i, std::size_t j) { return rows[i].TruckKey == rows[j].TruckKey; });
            for (std::size_t i = 0; i < rows.size(); ++i) {
                // A rate that changes within the period leaves no entry: for 1 Jan to 31 Mar, rows
                // starting on 1 Jan and 15 Feb without stored ends get the ends 14 Feb and none,
                // and neither covers the whole period.
                if (!covers(rows[i].EffectiveDate, ends[i], start, end)) continue;
                rows[i].EffectiveDateEnd = ends[i];
                m_truckRates.push_back(std::move(rows[i]));
            }
        } else {
            // Template for all tractors of the jurisdiction. If no row covers the period its start
            // stays empty, so look-ups reject the copies, although they still carry the tractor's
            // weight.
            truckRateStructureRecord fleet;
            fleet.StateId = state;
            if (haveStateRates) {
                auto r = sql::prepare(db,
                                      QStringLiteral("SELECT EffectiveDate, EffectiveDateEnd, %1, TaxRateSetNo "
                                                     "FROM %2 WHERE StateId = ? AND EffectiveDate IS NOT NULL "
                                                     "ORDER BY EffectiveDate, TaxYear, TaxQuarter")
                                          .arg(sql::rateUnitsOf(QStringLiteral("WeightDistanceTaxRate")),
                                               tables::StateTaxRate.sql()),
                                      {db::Value(state)});
                std::vector<truckRateStructureRecord> rows;
                std::vector<DatedRow> dates;
                while (r->step()) {
                    truckRateStructureRecord e;
                    e.EffectiveDate = sql::date(*r, 0);
                    e.EffectiveDateEnd = sql::date(*r, 1);
                    // The table holds one weight-distance rate per row, which serves for both
                    // laden and unladen.
                    e.TaxRateLaden = e.TaxRateUnladen = sql::rate(*r, 2);
                    e.TaxRateSetNo = static_cast<std::int32_t>(sql::intOr0(*r, 3));
                    dates.push_back({e.EffectiveDate, e.EffectiveDateEnd});
                    rows.push_back(e);
                }
                const std::vector<Date> ends = effectiveEnds(dates, [](std::size_t, std::size_t) { return true; });
                for (std::size_t i = 0; i < rows.size(); ++i)
                    if (covers(rows[i].EffectiveDate, ends[i], start, end)) {
                        // Copied field by field because these rows were read without their
                        // StateId; assigning the whole row would blank the one set in the
                        // template.
                        fleet.EffectiveDate = rows[i].EffectiveDate;
                        fleet.EffectiveDateEnd = ends[i];
                        fleet.TaxRateLaden = rows[i].TaxRateLaden;
                        fleet.TaxRateUnladen = rows[i].TaxRateUnladen;
                        fleet.TaxRateSetNo = rows[i].TaxRateSetNo;
                        break;
                    }
            }
            std::int16_t seq = 0;
            for (const Truck& truck : trucks) {
                truckRateStructureRecord e = fleet;
                e.TruckKey = truck.key;
                e.WeightLaden = e.WeightUnladen = truck.weight;
                // Starts again at 1 for each jurisdiction and follows the tractor order, so three
                // tractors get 1, 2 and 3.
                e.SeqNo = ++seq;
                m_truckRates.push_back(std::move(e));
            }
        }
    }
    // Indexed once all entries are in place, in array order, which lastInForce needs to let the
    // later entry win.
    for (std::size_t i = 0; i < m_truckRates.size(); ++i)
        m_truckRatesByKey[{m_truckRates[i].StateId, m_truckRates[i].TruckKey}].push_back(static_cast<int>(i));
    return truckRateCount();
}

// Counts loaded entries only, and is also the highest SeqNo that stateEntry accepts for the
// jurisdiction.
int TaxRateArrays::GetStateRateCount(const QString& state) const {
    const auto it = m_ratesByState.find(state);
    return it == m_ratesByState.end() ? 0 : static_cast<int>(it->second.size());
}

void TaxRateArrays::GetStateRate(const QString& state, Date date, StateRateResult& result) const {
    const taxRateStructureRecord* e = lastInForce(m_ratesByState, state, m_rates, date);
    // The whole result is replaced either way, so a caller reusing one object sees no values of an
    // earlier look-up; Found is false when nothing matched.
    result = e ? StateRateResult{e->TaxRate, e->FuelSurchargeRate, e->WeightDistanceTaxRate, e->SeqNo, true,
                                 e->TaxRateSetNo}
               : StateRateResult();
}

void TaxRateArrays::GetStateTruckRate(const QString& state, std::int32_t truckKey, Date date,
                                      TruckRateResult& result) const {
    const truckRateStructureRecord* e = lastInForce(m_truckRatesByKey, std::pair{state, truckKey}, m_truckRates, date);
    // The values are assigned by position in TruckRateResult, where laden comes before unladen,
    // the reverse of the rate order in the entry. Reordering those fields would swap rates without
    // a compile error.
    result = e ? TruckRateResult{e->TaxRateLaden, e->TaxRateUnladen, e->WeightLaden, e->WeightUnladen, true,
                                 e->TaxRateSetNo}
               : TruckRateResult();
}

const taxRateStructureRecord* TaxRateArrays::stateEntry(const QString& state, int seqNo) const {
    const auto it = m_ratesByState.find(state);
    // SeqNo counts from 1: with two entries, 2 reads list position 1, while 0 and 3 give null. The
    // pointer is good only until the array is next loaded or discarded.
    if (it == m_ratesByState.end() || seqNo < 1 || seqNo > static_cast<int>(it->second.size())) return nullptr;
    return &m_rates[static_cast<std::size_t>(it->second[static_cast<std::size_t>(seqNo - 1)])];
}

bool TaxRateArrays::hasTruckRateOn(const QString& state, Date date) const {
    // Goes through the whole array because the map can only be searched with a tractor key.
    for (const truckRateStructureRecord& e : m_truckRates)
        if (e.StateId == state && matchesOn(e.EffectiveDate, e.EffectiveDateEnd, date)) return true;
    return false;
}

void TaxRateArrays::DiscardRateArray() {
    m_rates.clear();
    // The map holds positions in the vector, so leaving it filled would send look-ups past the end
    // of the emptied array.
    m_ratesByState.clear();
}

void TaxRateArrays::DiscardTruckRateArray() {
    m_truckRates.clear();
    m_truckRatesByKey.clear();
}

TaxRateArrays& rateArrays() {
    // Created on the first call and shared by all callers, so a load by one replaces what the
    // others read.
    static TaxRateArrays arrays;
    return arrays;
}

}  // namespace ledgrix::tax
