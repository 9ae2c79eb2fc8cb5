/*
 * Works out the mileage tax of a period for five states, one line per tractor, and stores it as a
 * header with its lines. The public calculations all lead into run(), which gets the rates ready,
 * reads the state's options, gathers the miles, and then writes everything in one transaction.
 * Miles come from the trips, except for New Mexico, whose miles come from an already stored
 * tractor calculation. Callers can hand over miles and loaded rates for a period beforehand; these
 * are used only when the period or set matches. Messages are collected in the result, not shown
 * here, but a trip without a tractor raises an exception.
 */
#include "tax/state_mileage_taxes.h"

#include "tax/ifta_common.h"
#include "tax/tax_rates.h"
#include "tax/tax_rounding.h"
#include "tax/tax_sql.h"

#include "data/data_module.h"
#include "data/db_tools.h"
#include "data/tables/table_names.h"
#include "platform/db/sql_dialect.h"
#include "data/utility_proc.h"
#include "platform/db/database.h"
#include "platform/ui/app_services.h"
#include "platform/ui/message_service.h"

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

namespace ledgrix::tax {

namespace tables = data::tables;
using ledgrix::Date;
using ledgrix::Fixed;
using ledgrix::Rounding;

namespace {

// The code goes into queries and stored rows, the name into messages.
struct Levy {
    QString code;
    QString name;
};

Levy levyOf(StateMileageTaxes::State state) {
    switch (state) {
    case StateMileageTaxes::State::Oregon: return {QStringLiteral("OR"), QStringLiteral("Oregon")};
    case StateMileageTaxes::State::Idaho: return {QStringLiteral("ID"), QStringLiteral("Idaho")};
    case StateMileageTaxes::State::Kentucky: return {QStringLiteral("KY"), QStringLiteral("Kentucky")};
    case StateMileageTaxes::State::NewMexico: return {QStringLiteral("NM"), QStringLiteral("New Mexico")};
    case StateMileageTaxes::State::NewYork: return {QStringLiteral("NY"), QStringLiteral("New York")};
    }
    return {};
}

using TractorMiles = StateMileageTaxes::TractorMiles;

constexpr const char* ReplicateText = "You must replicate tax rates before you can calculate taxes.";

// Turns a scaled whole number into decimal text: 28928 units at 4 decimals stand for 2.8928. Tax
// amounts finer than a cent are stored this way so that they keep their decimals.
db::Value exact(std::int64_t units, int decimals) { return db::Value(ExactAmount::fromUnits(units, decimals).toText()); }
db::Value plain(Rate rate) { return db::Value(rate.toText()); }

// Each sum is tested by itself, so sums that would cancel each other, such as 5 and -5, still
// count as miles.
bool withoutMiles(const TractorMiles& r) {
    return r.tml.isZero() && r.tme.isZero() && r.ntml.isZero() && r.ntme.isZero();
}

// Miles of the period per jurisdiction and trip tractor, with whether the
// tractor exists and the jurisdiction is listed in States.db. `states`: the
// jurisdictions wanted.
std::map<QString, std::vector<TractorMiles>> periodMiles(db::Database& db, const QStringList& states, Date start,
                                                         Date end) {
    // The pieces are joined before the single arg call, so the markers number through the whole
    // text. %5 occurs twice, which is why the states are bound twice below. Trips without a
    // tractor are not filtered out: grouping gathers their NULL TruckNo into one row per state.
    // Both dates belong to the period.
    const QString text =
        (QStringLiteral("SELECT m.StateID, t.TruckNo, SUM(%1), SUM(%2), SUM(%3), SUM(%4), "
                        "EXISTS (SELECT 1 FROM %6 k WHERE k.TruckKey = t.TruckNo), "
                        "EXISTS (SELECT 1 FROM %7 s WHERE s.StateId = m.StateID) "
                        "FROM %8 m JOIN %9 t ON t.TripKey = m.TripKey WHERE ") +
         db::caseless(QStringLiteral("m.StateID")) +
         QStringLiteral(" IN (%5) AND m.StateID IN (%5) AND m.ItemDate BETWEEN ? AND ? "
                        "GROUP BY m.StateID, t.TruckNo ORDER BY m.StateID, t.TruckNo"))
            .arg(sql::rawOf(QStringLiteral("m.TaxableMilesLoaded")), sql::rawOf(QStringLiteral("m.TaxableMilesEmpty")),
                 sql::rawOf(QStringLiteral("m.NonTaxableMilesLoaded")), sql::rawOf(QStringLiteral("m.NonTaxableMilesEmpty")),
                 sql::marks(static_cast<int>(states.size())), tables::Truck.sql(), tables::StateLookup.sql(),
                 tables::TripMileage.sql(), tables::Trip.sql());
    // The state-and-date index of the mileage table compares without regard to
    // case; the exact comparison of the codes keeps the result as it was.
    db::Values params;
    // The order must follow the question marks: for OR and ID the values are OR, ID, OR, ID,
    // start, end.
    for (int pass = 0; pass < 2; ++pass)
        for (const QString& state : states) params.push_back(db::Value(state));
    params.push_back(db::Value(start));
    params.push_back(db::Value(end));
    auto s = sql::prepare(db, text, params);
    std::map<QString, std::vector<TractorMiles>> out;
    while (s->step()) {
        TractorMiles r;
        // The key stays empty for trips without a tractor; tripRows() looks for exactly this.
        if (!s->column(1).isNull()) r.truckKey = static_cast<std::int32_t>(s->column(1).toInt());
        r.tml = sql::rawFixed(*s, 2);
        r.tme = sql::rawFixed(*s, 3);
        r.ntml = sql::rawFixed(*s, 4);
        r.ntme = sql::rawFixed(*s, 5);
        r.truckExists = sql::intOr0(*s, 6) != 0;
        r.stateListed = sql::intOr0(*s, 7) != 0;
        out[sql::text(*s, 0)].push_back(r);
    }
    return out;
}

// The first trip with miles in `state` in start..end that has no tractor.
std::int64_t firstTripWithoutTractor(db::Database& db, const QString& state, Date start, Date end) {
    // The state and date conditions match those of periodMiles(), so a row without a tractor found
    // there leads to a trip here. MIN gives one row even when nothing matches, with NULL that
    // becomes 0.
    auto s = sql::prepare(db,
                          (QStringLiteral("SELECT MIN(m.TripKey) FROM %1 m JOIN %2 t ON t.TripKey = m.TripKey WHERE ") +
                           db::caseless(QStringLiteral("m.StateID")) +
                           QStringLiteral(" = ? AND m.StateID = ? AND m.ItemDate BETWEEN ? AND ? AND t.TruckNo IS NULL"))
                              .arg(tables::TripMileage.sql(), tables::Trip.sql()),
                          {db::Value(state), db::Value(state), db::Value(start), db::Value(end)});
    return s->step() ? sql::intOr0(*s, 0) : 0;
}

QString truckIdOf(db::Database& db, const std::optional<std::int32_t>& truckKey) {
    // An empty text comes back both for a missing key and for a tractor that is not in the table;
    // the result only fills in a warning.
    if (!truckKey) return QString();
    auto s = sql::prepare(db,
                          QStringLiteral("SELECT TruckID FROM %1 WHERE TruckKey = ? ORDER BY TruckKey, TruckID LIMIT 1")
                              .arg(tables::Truck.sql()),
                          {db::Value(*truckKey)});
    return s->step() ? sql::text(*s, 0) : QString();
}

}  // namespace

StateMileageTaxes::StateMileageTaxes(db::Database& db, TaxRateArrays& rates) : m_db(db), m_rates(rates) {}

// One query covers the four states whose miles come from trips. New Mexico is left out because
// newMexicoRows() takes its miles from a stored tractor set. The result serves later runs for
// exactly these two dates.
void StateMileageTaxes::prefetchMiles(Date start, Date end) {
    m_prefetched.byState = periodMiles(
        m_db, {QStringLiteral("OR"), QStringLiteral("ID"), QStringLiteral("KY"), QStringLiteral("NY")}, start, end);
    m_prefetched.start = start;
    m_prefetched.end = end;
    m_prefetched.valid = true;
}

// New Mexico's miles per tractor in the stored lines of a tractor set.
std::map<std::int32_t, StateMileageTaxes::TractorMiles> StateMileageTaxes::storedNewMexicoMiles(std::int64_t truckSet) {
    std::map<std::int32_t, TractorMiles> sums;
    auto s = sql::prepare(m_db, QStringLiteral("SELECT TruckKey, SUM(%1), SUM(%2), SUM(%3), SUM(%4) FROM "
                                               "%5 WHERE TruckCalculationID = ? AND StateId = 'NM' "
                                               "AND TaxType IS NOT 'S' GROUP BY TruckKey")
                                    .arg(sql::rawOf(QStringLiteral("TaxableMilesLoaded")),
                                         sql::rawOf(QStringLiteral("TaxableMilesEmpty")),
                                         sql::rawOf(QStringLiteral("NonTaxableMilesLoaded")),
                                         sql::rawOf(QStringLiteral("NonTaxableMilesEmpty")),
                                         tables::TruckCalculation.sql()),
                          {db::Value(truckSet)});
    while (s->step()) {
        // Grouping yields one row per TruckKey, so each entry is filled once. The map key alone
        // names the tractor; `truckKey` inside the value is left for newMexicoRows() to set.
        TractorMiles& m = sums[static_cast<std::int32_t>(sql::intOr0(*s, 0))];
        m.tml = sql::rawFixed(*s, 1);
        m.tme = sql::rawFixed(*s, 2);
        m.ntml = sql::rawFixed(*s, 3);
        m.ntme = sql::rawFixed(*s, 4);
    }
    return sums;
}

// Tells this object that the tractor rates of the period are already in the shared array, so
// ratesReady() does not load them again. The count is taken from the array at this moment, so the
// array must be filled before the call.
void StateMileageTaxes::setTruckRatesLoaded(Date start, Date end) {
    m_truckRateCount = m_rates.truckRateCount();
    m_truckRatesLoaded = true;
    m_truckRatesStart = start;
    m_truckRatesEnd = end;
}

// The held miles replace the query in newMexicoRows() only if the set it finds has this same id;
// for another set the stored lines are read. A second call replaces the first.
void StateMileageTaxes::setTractorSetMiles(std::int64_t truckCalculationId,
                                           std::map<std::int32_t, TractorMiles> newMexicoMiles) {
    m_heldTractorSet = truckCalculationId;
    m_heldNewMexicoMiles = std::move(newMexicoMiles);
}

// Takes the place of an earlier prefetchMiles() or setPeriodMiles(), as there is room for one
// period only. The map must be complete for the trip-based states to be run: tripMiles() reads a
// missing state as one without miles and does not ask the database.
void StateMileageTaxes::setPeriodMiles(Date start, Date end, PeriodMiles miles) {
    m_prefetched.byState = std::move(miles);
    m_prefetched.start = start;
    m_prefetched.end = end;
    m_prefetched.valid = true;
}

// Every trip's tractor (query B, Idaho and Kentucky); query A (Oregon, New
// York) keeps the tractors that exist and the jurisdictions of States.db.
std::vector<TractorMiles> StateMileageTaxes::tripMiles(const QString& state, Date start, Date end) {
    // Both dates must match. Miles held for a quarter do not serve a single month within it,
    // because the sums are no longer split by day.
    if (m_prefetched.valid && m_prefetched.start == start && m_prefetched.end == end) {
        if (const auto it = m_prefetched.byState.find(state); it != m_prefetched.byState.end()) return it->second;
        return {};
    }
    // Indexing adds an empty list if the state had no rows, so no miles gives an empty result. The
    // move takes the list out of the temporary map without copying it.
    return std::move(periodMiles(m_db, {state}, start, end)[state]);
}

// The five calculations differ only in the state they pass on. `letter` and `number` are stored as
// IntervalType and TaxPeriodNumber of the header, and the year of `start` becomes its TaxYear.
StateTaxSet StateMileageTaxes::DoCalculateOregonTaxes(QChar letter, int number, Date start, Date end, bool silent) {
    return run(State::Oregon, letter, number, start, end, silent);
}
StateTaxSet StateMileageTaxes::DoCalculateIdahoTaxes(QChar letter, int number, Date start, Date end, bool silent) {
    return run(State::Idaho, letter, number, start, end, silent);
}
StateTaxSet StateMileageTaxes::DoCalculateKentuckyTaxes(QChar letter, int number, Date start, Date end, bool silent) {
    return run(State::Kentucky, letter, number, start, end, silent);
}
StateTaxSet StateMileageTaxes::DoCalculateNewMexicoTaxes(QChar letter, int number, Date start, Date end, bool silent) {
    return run(State::NewMexico, letter, number, start, end, silent);
}
StateTaxSet StateMileageTaxes::DoCalculateNewYorkTaxes(QChar letter, int number, Date start, Date end, bool silent) {
    return run(State::NewYork, letter, number, start, end, silent);
}

// A tractor's own weight is returned unchanged, even if it is zero; only a missing one gets the
// default. `showNote` is cleared with the first note, so a run with several such tractors tells it
// once, and a caller that passes false gets no note.
Fixed StateMileageTaxes::GetTruckWeightClass(const std::optional<Fixed>& taxWeight, bool& showNote, Fixed defaultWeight,
                                             std::vector<ui::MessageBox>& told) {
    if (taxWeight) return *taxWeight;
    if (showNote) {
        showNote = false;
        told.push_back({ui::MessageKind::Warning,
                        QStringLiteral("Note: One or more tractors do not have a value in the Tax Weight field. \r\n"
                                       "The default weight of %1 was used where Tax Weight was not specified.\r\n"
                                       "To prevent this message from being displayed in the future set the Tax Weight \r\n"
                                       "In the Utility->Edit->Tractors screen for each tractor.")
                            .arg(QString::fromStdString(defaultWeight.toString(0))),
                        ui::Buttons::Ok, QString()});
    }
    return defaultWeight;
}

namespace {

// The box of the `warning`th tractor of a run without a rate (the first five are shown).
QString noRateText(const QString& stateName, const QString& truckId, int warning) {
    // The text is built the same way for each tractor. Only number 5 gets the closing sentence,
    // which has to agree with the limit in run().
    QString text = stateName + QStringLiteral(" State Tax Calculation: Unable to locate a rate for truck ") + truckId +
                   QStringLiteral(".\r\nProcessing will continue with the next truck, however this "
                                  "calculation will not be complete and should not be used in reports.\r\n"
                                  "This error is typically caused by setting the MileageTaxBasis to \"None\" "
                                  "for ") +
                   stateName + QStringLiteral(" on the menu Utility->State Tax Options->Edit State Codes.");
    if (warning == 5)
        text += QStringLiteral("\r\nThis is the last warning you will receive for this error during this "
                               "calculation.");
    return text;
}

}  // namespace

bool StateMileageTaxes::ratesReady(State which, Date start, Date end) {
    const Levy levy = levyOf(which);
    // The state-wide rates are loaded on every Kentucky run; only the tractor rates below are
    // remembered by period.
    if (which == State::Kentucky) m_rates.LoadRateArray(m_db, m_useTemporaryRates, start, end);
    // The routines of one object share the tractor-rate array of a period.
    if (!m_truckRatesLoaded || m_truckRatesStart != start || m_truckRatesEnd != end) {
        m_truckRateCount = m_rates.LoadTruckRateArray(m_db, start, end);
        m_truckRatesLoaded = true;
        m_truckRatesStart = start;
        m_truckRatesEnd = end;
    }
    // Oregon taxes every tractor at its own rate: without any Oregon rate in
    // force on the start date its lines would all be zero, so it asks for
    // rates as an empty array does.
    return m_truckRateCount != 0 && (which != State::Oregon || m_rates.hasTruckRateOn(levy.code, start));
}

std::optional<std::vector<TractorMiles>> StateMileageTaxes::newMexicoRows(QChar letter, int number, Date start,
                                                                          Date end) {
    // All five values must match, and the newest of several matching sets wins. Finding none
    // returns nullopt, which run() reports as a missing calculation; an empty list means that the
    // set exists but no tractor drove in the state.
    auto set = sql::prepare(m_db, QStringLiteral("SELECT TruckCalculationID FROM %1 WHERE TaxYear = ? AND "
                                                 "StartDate = ? AND EndDate = ? AND TaxPeriodNumber = ? AND "
                                                 "PeriodType = ? ORDER BY TruckCalculationID DESC LIMIT 1")
                                      .arg(tables::TruckCalcId.sql()),
                            {db::Value(start.year()), db::Value(start), db::Value(end), db::Value(number),
                             db::Value(QString(letter))});
    if (!set->step()) return std::nullopt;
    const std::int64_t truckSet = sql::intOr0(*set, 0);
    // Miles of the tractor lines of the set; surcharge lines repeat their
    // rate lines' miles and are left out.
    const std::map<std::int32_t, TractorMiles> sums =
        m_heldTractorSet == truckSet ? m_heldNewMexicoMiles : storedNewMexicoMiles(truckSet);
    auto trucks = sql::prepare(m_db, QStringLiteral("SELECT TruckKey, %1 FROM %2 ORDER BY TaxWeight, TruckKey, TruckID")
                                         .arg(sql::rawOf(QStringLiteral("TaxWeight")), tables::Truck.sql()));
    std::vector<TractorMiles> rows;
    // Every tractor of the table gets a row, in order of weight, whether or not it has miles in
    // the set.
    while (trucks->step()) {
        const auto key = static_cast<std::int32_t>(sql::intOr0(*trucks, 0));
        TractorMiles m;
        if (const auto it = sums.find(key); it != sums.end()) m = it->second;
        // The key is set after the sums are copied in, because the copied entry may carry none of
        // its own.
        m.truckKey = key;
        // A missing weight must stay empty rather than become 0, since GetTruckWeightClass() uses
        // the default only for an empty one.
        m.taxWeight = sql::rawFixedOrNull(*trucks, 1);
        rows.push_back(m);
    }
    // A period in which no tractor drove in New Mexico owes nothing
    // there: no set is written, not even its header.
    if (std::all_of(rows.begin(), rows.end(), withoutMiles)) rows.clear();
    return rows;
}

std::vector<TractorMiles> StateMileageTaxes::tripRows(State which, Date start, Date end, bool silent) {
    const Levy levy = levyOf(which);
    std::vector<TractorMiles> rows = tripMiles(levy.code, start, end);
    // A trip without its tractor would drop its miles or tax them for no
    // tractor: the run stops with one box and writes nothing.
    // Run silently, the calling run tells it; else it is the caller's only box.
    if (std::any_of(rows.begin(), rows.end(), [](const TractorMiles& r) { return !r.truckKey; })) {
        const QString blank = QStringLiteral("the Tractor is blank on trip %1 (trips)")
                                  .arg(firstTripWithoutTractor(m_db, levy.code, start, end));
        if (silent) throw eBlankFigure(blank);
        throw eDBTaxCalcError(blankFigureText(blank), false);
    }
    // This must follow the check for blank tractors. A row without a key also counts as a tractor
    // that does not exist, so filtering first would drop its miles without a word.
    if (which == State::Oregon || which == State::NewYork)
        std::erase_if(rows, [](const TractorMiles& r) { return !r.truckExists || !r.stateListed; });
    return rows;
}

// A rate as run() uses it, whichever source it came from. The unladen rate and both weights are
// filled only from a tractor's own rate.
struct StateMileageTaxes::TractorRate {
    bool found = false;
    Rate laden, unladen;
    Fixed weightLaden, weightUnladen;
};

StateMileageTaxes::TractorRate StateMileageTaxes::rateOf(State which, const QString& wdtFlag, std::int32_t truck,
                                                         Date start) const {
    const QString code = levyOf(which).code;
    TractorRate rate;
    // Oregon and New York use the tractor's own rate whatever the flag says. For the other states
    // "T" chooses the tractor's rate and "F" one rate for the whole state; with another or an
    // empty flag no rate is found, and run() warns for the tractor. The rate is looked up for the
    // first day of the period and applied to all its miles.
    if (which == State::Oregon || which == State::NewYork || wdtFlag == QLatin1String("T")) {
        TruckRateResult t;
        m_rates.GetStateTruckRate(code, truck, start, t);
        rate.found = t.Found;
        rate.laden = t.TaxRateLaden;
        rate.unladen = t.TaxRateUnladen;
        rate.weightLaden = t.WeightLaden;
        rate.weightUnladen = t.WeightUnladen;
    } else if (wdtFlag == QLatin1String("F")) {
        StateRateResult f;
        m_rates.GetStateRate(code, start, f);
        rate.found = f.Found;
        rate.laden = f.WeightDistanceTaxRate;
    }
    if (which == State::Oregon) rate.found = true;  // a tractor without a rate is taxed at 0
    return rate;
}

// Returns without a set when tables, rates, the New Mexico source set or rows are lacking;
// TaxCalculationID is filled in only after the commit. All checks that can end the run early come
// before the transaction, so they leave no header or lines behind.
StateTaxSet StateMileageTaxes::run(State which, QChar letter, int number, Date start, Date end, bool silent) {
    const Levy levy = levyOf(which);
    StateTaxSet result;
    // Cleared at the start so that it speaks for the latest run only.
    m_ratesMissing = false;
    // The optional lets the busy cursor last until the method returns, yet not appear at all in a
    // silent run.
    std::optional<ui::BusyCursor> busy;
    if (!silent) busy.emplace();
    data::TzynDataModule& module = data::zynDataModule();
    data::TDBTools& tools = data::DBTools();

    // The set tables are made when missing (a data set that never had a state calculation).
    for (db::Table* table : {&module.StateCalcIdTable, &module.StateCalculationTable})
        if (!m_db.tableExists(table->tableName()) && !tools.CreateOrOpen(*table)) return result;
    if (!ratesReady(which, start, end)) {
        if (!silent) result.told.push_back({ui::MessageKind::Error, QString::fromLatin1(ReplicateText), ui::Buttons::Ok, QString()});
        m_ratesMissing = true;
        return result;
    }
    // These values hold if the state has no options row: only taxable miles count, and the empty
    // flag gives Idaho, Kentucky and New Mexico no rate.
    bool allMiles = false;
    QString wdtFlag;
    {
        auto s = sql::prepare(m_db, QStringLiteral("SELECT TaxWhichMiles, WDTFlag FROM %1 WHERE StateId = %2 "
                                                   "ORDER BY StateId LIMIT 1")
                                        .arg(tables::StateTax.sql(), db::caseless(QStringLiteral("?"))),
                              {db::Value(levy.code)});
        if (s->step()) {
            allMiles = sql::text(*s, 0) == QLatin1String("A");
            wdtFlag = sql::text(*s, 1);
        }
    }

    std::vector<TractorMiles> rows;
    if (which == State::NewMexico) {
        std::optional<std::vector<TractorMiles>> tractors = newMexicoRows(letter, number, start, end);
        if (!tractors) {
            if (!silent)
                result.told.push_back({ui::MessageKind::Error,
                                       QStringLiteral("You must perform a tax calculation for all state/vehicles (Menu: "
                                                      "Actions->Calculate Taxes->IFTA) for the \r\nspecified time period "
                                                      "before you can calculate New Mexico taxes."),
                                       ui::Buttons::Ok, QString()});
            return result;
        }
        rows = std::move(*tractors);
    } else {
        rows = tripRows(which, start, end, silent);
    }
    // With nothing to tax, the run ends before a key is drawn or a transaction begun.
    if (rows.empty()) return result;

    // An immediate transaction takes the write lock at the start, so no other writer comes between
    // drawing the set's key and storing its rows. Header and lines become visible together at the
    // commit.
    db::Transaction unit(m_db, db::Transaction::Mode::Immediate);
    std::int32_t setId = 0;
    std::uint16_t warnings = 0;
    // In a silent run the note on missing weights is treated as already told. Warnings about
    // missing rates are collected in either case.
    bool showWeightNote = !silent;
    auto line = sql::prepare(m_db, QStringLiteral("INSERT INTO %1 (TaxCalculationID, StateId, ItemKey, "
                                                  "LadenWeight, UnLadenWeight, TaxableMilesLoaded, TaxableMilesEmpty, "
                                                  "NonTaxableMilesLoaded, NonTaxableMilesEmpty, LadenRate, UnladenRate, "
                                                  "TaxDue, OtherTax) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                                       .arg(tables::StateCalculation.sql()));
    for (const TractorMiles& r : rows) {
        // The first row creates the header, since every line needs its id. From then on setId is
        // no longer 0, so the header is written once, even if this first row gets no line.
        if (setId == 0) {
            setId = tools.GetTableKey(module.StateCalcIdTable);
            sql::exec(m_db, QStringLiteral("INSERT INTO %1 (TaxCalculationID, StateId, CalculationDate, "
                                           "TaxPeriodNumber, TaxYear, IntervalType) VALUES (?, ?, ?, ?, ?, ?)")
                                .arg(tables::StateCalcId.sql()),
                      {db::Value(setId), db::Value(levy.code), db::Value(ui::dateFormat().today()), db::Value(number),
                       db::Value(start.year()), db::Value(QString(letter))});
        }
        const TractorRate rate = rateOf(which, wdtFlag, r.truckKey.value_or(0), start);
        // New Mexico lists every tractor, but one without miles there owes
        // nothing at any rate: without a rate it needs neither line nor warning.
        if (!rate.found && which == State::NewMexico && withoutMiles(r))
            continue;
        if (!rate.found) {
            ++warnings;
            // Later tractors without a rate are still counted and skipped, but add no further box.
            if (warnings <= 5)
                result.told.push_back({ui::MessageKind::Error, noRateText(levy.name, truckIdOf(m_db, r.truckKey), warnings),
                                       ui::Buttons::Ok, QString()});
            continue;
        }
        // With 100 taxable and 20 non-taxable loaded miles, and 50 and 10 empty ones, "A" gives
        // 120 loaded, 60 empty and 180 in all; otherwise it is 100, 50 and 150.
        const Fixed loaded = r.tml + (allMiles ? r.ntml : Fixed());
        const Fixed empty = r.tme + (allMiles ? r.ntme : Fixed());
        const Fixed miles = loaded + empty;
        const Rate laden = rate.laden, unladen = rate.unladen;
        // Each state sets only the values it uses; the others are bound just as they are created
        // here.
        db::Value ladenWeight, unladenWeight, unladenRate, otherTax, taxDue;
        switch (which) {
        case State::Oregon:
            taxDue = db::Value(data::TUtilityProcForm::RoundItRight(laden.timesRounded(miles, Rounding::HalfEven)));
            break;
        // The product is rounded once, to 4 decimals, with halves going to the even digit: 101.5
        // miles at 0.0285 make 2.89275, which becomes 28928 units, or 2.8928.
        case State::Idaho:
            taxDue = exact(laden.timesUnits(miles, 4, Rounding::HalfEven), 4);
            break;
        // Kentucky keeps one decimal more: the same 2.89275 becomes 289275 units at 5 decimals and
        // is stored in full.
        case State::Kentucky:
            taxDue = exact(laden.timesUnits(miles, 5, Rounding::HalfEven), 5);
            break;
        // The weight is only recorded in the line; the tax depends on the rate and the miles
        // alone. Tractors without a weight are entered at 80000.
        case State::NewMexico:
            ladenWeight =
                db::Value(GetTruckWeightClass(r.taxWeight, showWeightNote, Fixed::fromInt(80000), result.told));
            taxDue = exact(laden.timesUnits(miles, 4, Rounding::HalfEven), 4);
            break;
        // Loaded and empty miles are taxed separately: 100 loaded miles at 0.05 give 5.00 in
        // TaxDue, and 40 empty ones at 0.02 give 0.80 in OtherTax. The tractor's whole tax is
        // therefore the sum of both columns, each rounded by itself.
        case State::NewYork:
            ladenWeight = db::Value(rate.weightLaden);
            unladenWeight = db::Value(rate.weightUnladen);
            unladenRate = plain(unladen);
            taxDue = db::Value(data::TUtilityProcForm::RoundItRight(laden.timesRounded(loaded, Rounding::HalfEven)));
            otherTax = db::Value(data::TUtilityProcForm::RoundItRight(unladen.timesRounded(empty, Rounding::HalfEven)));
            break;
        }
        // The tractor's key identifies the line within the set; a row without one would draw a
        // fresh key from the line table instead.
        const db::Value itemKey = r.truckKey ? db::Value(*r.truckKey) : db::Value(tools.GetTableKey(module.StateCalculationTable));
        // The order must match the column list of the INSERT, as the values are bound by position.
        // The four mileage figures are stored as gathered, not as the sums taxed above, so taxable
        // and non-taxable miles remain apart even when all were taxed.
        const db::Values values{db::Value(setId), db::Value(levy.code), itemKey, ladenWeight, unladenWeight,
                                db::Value(r.tml), db::Value(r.tme), db::Value(r.ntml), db::Value(r.ntme),
                                plain(laden), unladenRate, taxDue, otherTax};
        // The statement is prepared once and used for every line; it has to be reset before new
        // values can be bound. Parameters count from 1, the list from 0.
        line->reset();
        for (std::size_t i = 0; i < values.size(); ++i) line->bind(static_cast<int>(i) + 1, values[i]);
        line->step();
    }
    unit.commit();
    // Set after the commit, so a caller that receives an id can rely on the set being stored.
    result.TaxCalculationID = setId;
    return result;
}

}  // namespace ledgrix::tax
