/*
 * Totals the period's miles and tractor fuel into one line per tractor, jurisdiction and rate
 * line, and stores such lines in the tractor calculation table. The walk works in memory: the trip
 * callback fixes which tractor the following rows belong to, and the row callbacks add to lines
 * that the shared line() helper finds or makes. The lines are then copied out as CalcLine values,
 * where a figure that was not met stays unset. Storing binds them one by one to a single prepared
 * statement, and the message number a line got when it was made chooses the text if it cannot be
 * stored.
 */
#include "tax/ifta_truck_pass.h"

#include "tax/ifta_pass_walk.h"
#include "tax/tax_sql.h"

#include "data/tables/table_names.h"
#include "platform/db/errors.h"
#include "platform/db/sql_dialect.h"

#include <algorithm>
#include <climits>
#include <deque>
#include <unordered_map>

namespace ledgrix::tax {

namespace tables = data::tables;

using namespace ifta_pass;

TruckPass walkTruckPass(const PeriodActivity& a, const std::set<std::int32_t>& trucks, const StateTableInfo& states,
                        const TaxRateArrays& rates, const GroupChoice& group, PassReport& report) {
    JurisdictionLookups lookups(a, states, rates);
    // Many rows fold into few lines. A line is found through its tractor's
    // place among the tractors (in key order) and its jurisdiction's code
    // number, then its SeqNo among the few lines of that pair; walking the
    // places in order gives the lines in key order (TruckKey, StateId, SeqNo).
    const std::vector<std::int32_t> truckKeys(trucks.begin(), trucks.end());
    // Code numbers are places in a.states, so this count is also the width of one tractor's
    // stretch in firstOfPair.
    const std::size_t codeCount = a.states.size();
    struct Entry {
        int seq = 0;
        std::int32_t next = -1;  // the pair's next line
        LineValues values;
    };
    std::deque<Entry> entries;  // keeps the lines in place as it grows
    // One slot per tractor and jurisdiction, -1 while the pair has no line. With 3 jurisdictions,
    // the tractor at place 2 and code 1 use slot 2 * 3 + 1 = 7.
    std::vector<std::int32_t> firstOfPair(truckKeys.size() * codeCount, -1);
    TruckPass pass;
    std::size_t truckPlace = 0;  // of the trip being walked
    // `message` counts only when the line is made. If miles make a line and fuel later falls on
    // the same SeqNo, creationMessage stays 1, although the fuel row changes the tax type to F.
    auto line = [&](std::uint16_t code, int seq, int message) -> LineValues& {
        std::int32_t& first = firstOfPair[truckPlace * codeCount + code];
        for (std::int32_t i = first; i >= 0; i = entries[static_cast<std::size_t>(i)].next)
            if (entries[static_cast<std::size_t>(i)].seq == seq) return entries[static_cast<std::size_t>(i)].values;
        Entry& e = entries.emplace_back();
        e.seq = seq;
        // A new line goes to the head of the pair's chain, so the chain runs from newest to oldest
        // and has to be sorted when it is read out.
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
        tellNoAgencyRow(report, a.states[code], rows);
    };
    const LeftOutWording wording{leftOutEnding("does have mileage", "CTBT/M"),
                                 leftOutEnding("has fuel quantity", "CTBT/F")};
    walkPeriod(
        report, a, wording,
        [&](const PeriodActivity::Trip& trip) {
            // This check comes before the trip's rows are counted. It also ensures that
            // lower_bound below lands on the tractor itself and not on the next higher key: with
            // keys 4, 9 and 12, tractor 9 gets place 1.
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
            // A missing agency row is only reported; the row is still totalled below.
            if (!state) noAgencyRow(g.code, g.rows);
            const StateRateResult& rate = lookups.rate(g.code, g.date);  // not found: line 0, rate 0
            // This only saves set lookups, as rateSets drops duplicates itself. Rows with sets 5,
            // 5, 7, 5 call emplace three times and leave two entries.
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
            // `state` is null when the agency row is missing, so such fuel gets no surcharge line.
            if (state && state->chargesSurcharge()) {
                // The surcharge has a line of its own beside the rate line, so the same fuel
                // quantity is counted once on each.
                LineValues& s = line(g.code, surchargeLineNumber(lookups.rateCount(g.code)), 3);
                s.hasFuel = true;
                s.quantity += g.quantity;
                s.rate = rate.FuelSurchargeRate;
                s.taxType = QStringLiteral("S");
                s.hasSurcharge = true;
                // The amount is built from signedQuantity, while the line's quantity above adds up
                // g.quantity.
                s.surcharge += rate.FuelSurchargeRate.times(g.signedQuantity);
            }
        });

    pass.lines.reserve(entries.size());
    std::vector<const Entry*> pair;
    // Tractor places follow the sorted keys, but jurisdictions come out by code number, so the
    // promised key order needs a.states to be in StateId order.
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
                // Without this test a line that saw only fuel would show 0 miles instead of none,
                // and storing could then overwrite miles already held.
                if (l.hasMiles) {
                    c.tml = l.tml;
                    c.tme = l.tme;
                    c.ntml = l.ntml;
                    c.ntme = l.ntme;
                }
                if (l.hasFuel) {
                    c.quantity = l.quantity;
                    // The tax paid belongs to the fuel line; a surcharge line leaves it unset.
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
        // A null offered value keeps the stored one, while a zero replaces it. FuelQuantity,
        // TaxPaid, GroupCode and TaxCalculationID are not in this list, so a stored line keeps its
        // own.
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
    // try_emplace leaves an empty value for a rate not seen before, which is filled at once; later
    // lines with the same units reuse it. An unset rate becomes null.
    auto rate = [&](const std::optional<Rate>& r) {
        if (!r) return db::Value();
        auto [it, added] = rateTexts.try_emplace(r->units());
        if (added) it->second = rateText(r);
        return it->second;
    };
    upsert->bind(4, db::Value(truckCalculationId));
    upsert->bind(5, db::Value(taxCalculationId));
    for (const CalcLine& l : lines) {
        // The order must match the column list of the INSERT without its two set ids: 18 values
        // for 20 columns.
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
                // The fourth value, tml, moves from position 4 to 6, and the eighteenth, wdtRate,
                // ends at 20.
                if (position == 4) position = 6;  // the set ids stay bound
                upsert->bind(position, value);
            }
            upsert->step();
        } catch (const db::DbError&) {
            // The message of the step that gave the line its values.
            if (l.creationMessage == 0) fail(QStringLiteral("Post error(11) on TruckCalculationTable"));
            // Message 0, a line that no step of the walk made, is tested first and so wins over
            // this text even when some lines were stored before.
            if (someStored) fail(QStringLiteral("Post error(10) on TruckCalculationTable"));
            fail(QStringLiteral("An error occurred while creating a tractor calculation record (Message %1). "
                                "Calculation will be terminated")
                     .arg(l.creationMessage));
        }
    }
}

}  // namespace ledgrix::tax
