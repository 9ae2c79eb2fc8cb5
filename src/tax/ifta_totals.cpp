/*
 * Loads the trips, mileage and fuel of a period once, then sums them per state and per tractor for
 * the tax computation. The period's activity is cached, and the blank-figure check, both passes,
 * the marks and the weight-distance miles work from that one copy. The passes only note which
 * marks are due; the tractor pass writes the marks due by then, and writeMarks writes those still
 * due after the last pass. Tractor lines stay in memory after their pass, for a caller to change
 * through truckLines or to store with writeTruckLines.
 */
#include "tax/ifta_totals.h"

#include "platform/ui/date_texts.h"
#include "tax/ifta_marks.h"
#include "tax/ifta_pass_walk.h"
#include "tax/ifta_period_activity.h"
#include "tax/ifta_state_pass.h"

#include "tax/tax_rates.h"
#include "tax/tax_sql.h"

#include "data/tables/table_names.h"

#include <algorithm>
#include <climits>
#include <future>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace ledgrix::tax {

namespace tables = data::tables;

using ledgrix::Date;
using namespace ifta_pass;

// The state table is read once here, so later changes to it are not seen by this object.
IftaTotals::IftaTotals(db::Database& db, const TaxRateArrays& rates, ProgressStep progress)
    : m_db(db), m_rates(rates), m_progress(std::move(progress)) {
    m_states.load(m_db);
}

IftaTotals::~IftaTotals() = default;

// Reloads only when the start, the end or the group differs from the cached activity. The returned
// reference holds until a call with another period or group replaces the cache, so a caller must
// not keep it across such a call.
const PeriodActivity& IftaTotals::activity(Date start, Date end, const GroupChoice& group) {
    if (!m_activity || m_activity->start != start || m_activity->end != end ||
        m_activity->group.isGroup != group.isGroup || m_activity->group.code != group.code)
        m_activity = loadActivity(m_db, start, end, group, m_fuelBeside, m_whileFuelIsRead);
    return *m_activity;
}

// Returns the message for the first blank found, or an empty string when there is none. Trips are
// checked in their loaded order, each by tractor, then mileage, then fuel; the rates are looked at
// only when no trip has a blank.
QString IftaTotals::firstBlankFigure(Date start, Date end, const GroupChoice& group, bool temporaryRates) {
    const PeriodActivity& a = activity(start, end, group);
    // Jurisdictions whose agency row leaves IFTA membership blank: the tax
    // computation would count neither their miles nor their fuel.
    std::vector<bool> noMembership(a.states.size(), false);
    // The flags share the index of a.states, which the mileage and fuel entries carry as their
    // code. A state without an agency row keeps false and is not reported here.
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
            // A blank state matters only where miles were entered; a line with neither passes.
            if (a.states[g.code].isEmpty() && g.rowsWithMiles > 0)
                return QStringLiteral("the State is blank on a mileage line of trip %1 (trip mileage)").arg(trip.key);
            if (noMembership[g.code]) return membershipBlank(g.code, trip.key);
        }
        for (std::size_t i = trip.fuelBegin; i < trip.fuelEnd; ++i) {
            const PeriodActivity::Fuel& g = a.fuel[i];
            // With 3 fuel rows of which 2 have a quantity, 3 > 2 reports the Quantity, even if the
            // state is blank too.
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
    // Without a named state the IN list below would be empty, so the rate check is skipped.
    if (named.isEmpty()) return QString();
    db::Values values = period;
    for (const QString& code : named) values.push_back(db::Value(code));
    const tables::TableName& rates = temporaryRates ? tables::EditTaxRate : tables::StateTaxRate;
    // Takes rates whose span overlaps the period, an open end counting as still in force; a rate
    // that starts mid-period is therefore checked as well. The values are bound as start, end,
    // then the state codes, so the codes follow ?1 and ?2.
    auto s = sql::prepare(m_db,
                          QStringLiteral("SELECT StateId, EffectiveDate FROM %1 WHERE TaxRate IS NULL AND EffectiveDate "
                                         "<= ?2 AND (EffectiveDateEnd IS NULL OR EffectiveDateEnd >= ?1) AND "
                                         "upper(StateId) IN (%2) ORDER BY StateId, EffectiveDate LIMIT 1")
                              .arg(rates.sql(), sql::marks(static_cast<int>(named.size()))),
                          values);
    if (s->step())
        return QStringLiteral("the Rate is blank on the %1 rate effective %2 (%3)")
            .arg(sql::text(*s, 0), ui::longDate(sql::date(*s, 1)),
                 temporaryRates ? QStringLiteral("pending tax rates") : QStringLiteral("state tax rates"));
    return QString();
}

void IftaTotals::CalculateTaxesByState(std::int32_t taxCalculationId, Date start, Date end, const GroupChoice& group) {
    const PeriodActivity& a = activity(start, end, group);
    if (a.trips.empty()) fail(QString::fromLatin1(NoTripsText));
    totalByState(m_db, a, m_states, m_rates, m_progress, m_told, taxCalculationId, group);
    // Set only after the totals succeed, so a pass that throws leaves no mark due.
    m_markTaxCalc = true;
}

void IftaTotals::CalculateTaxesByTruck(std::int32_t truckCalculationId, std::int32_t taxCalculationId, Date start,
                                       Date end, const GroupChoice& group) {
    const PeriodActivity& a = activity(start, end, group);
    if (a.trips.empty()) fail(QString::fromLatin1(NoTripsText));

    // Read before the walk starts, because the walk's thread must not touch the database.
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
    // Also writes the mark left due by CalculateTaxesByState. If this throws, the destructor of
    // the future waits for the walk to end, so the locals it holds by reference outlive it.
    const std::optional<QString> markFailure = markRows();
    TruckPass pass;
    try {
        auto [walked, rows] = beside.get();
        pass = std::move(walked);
        if (m_progress && rows > 0) m_progress(static_cast<int>(std::min<std::int64_t>(rows, INT_MAX)));
    } catch (const NeedsTheClerk&) {
        // The second walk starts from nothing and replaces the pass whole; this report has the
        // database and the message list that the quiet one lacked.
        PassReport report(m_db, m_progress, m_told);
        pass = walkTruckPass(a, trucks, m_states, m_rates, group, report);
    }
    // The marks' failure comes after the pass's own messages; nothing more is written then.
    if (markFailure) fail(*markFailure);

    recordRateSets(m_db, rateSetsByCode(a, pass.rateSets), truckCalculationId, QStringLiteral("T"));
    m_truckCalculationId = truckCalculationId;
    m_taxCalculationId = taxCalculationId;
    // Moved last, so truckLines stays as it was if the pass or the rate sets fail.
    m_truckLines = std::move(pass.lines);
}

// Null until a tractor pass has finished. The pointer leads to the lines held here, so changes
// made through it are what writeTruckLines stores; a further tractor pass replaces them.
std::vector<CalcLine>* IftaTotals::truckLines() { return m_truckLines ? &*m_truckLines : nullptr; }

void IftaTotals::writeTruckLines() {
    if (m_truckLines) storeTruckLines(m_db, m_truckCalculationId, m_taxCalculationId, *m_truckLines, false);
}


void IftaTotals::writeMarks() {
    if (const std::optional<QString> failure = markRows()) fail(*failure);
}

// Returns the failure text instead of raising it, which lets the tractor pass put its own messages
// first. The marks go to the activity cached at this moment, so no other period or group may be
// loaded between a pass and its marks.
std::optional<QString> IftaTotals::markRows() {
    if (!m_activity || (!m_markTaxCalc && !m_markTruckCalc)) return std::nullopt;
    const PeriodActivity& a = *m_activity;
    // Both flags are cleared before the write, so each mark is tried once: after a state and a
    // tractor pass one call writes both, and a later writeMarks finds nothing due.
    const bool taxCalc = std::exchange(m_markTaxCalc, false), truckCalc = std::exchange(m_markTruckCalc, false);
    return markCalculatedRows(m_db, a, taxCalc, truckCalc);
}

std::vector<ui::MessageBox> IftaTotals::takeTold() { return std::exchange(m_told, {}); }


// Gives no value for a group run or before any activity is loaded, which is different from an
// empty map, meaning that none of the wanted states had mileage.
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
            // Trips of one tractor in one state add up in one entry: 100 and 50 in tml give 150.
            // The key and the two flags are the same for each of them, so setting them again
            // changes nothing.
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
    // The map runs by state and then tractor, so each state's list comes out in tractor order.
    for (auto& [key, m] : sums) out[key.first].push_back(m);
    return out;
}

}  // namespace ledgrix::tax
