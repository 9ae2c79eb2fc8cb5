/*
 * Computes the taxes of a stored calculation set: the fleet's miles per gallon, the fuel tax and
 * surcharge of each jurisdiction, the weight-distance taxes of five states, and the same amounts
 * for tractor lines when there is a tractor set. The set's lines are read once and their results
 * written back by SQL, while tractor lines are changed in memory and stored together at the end.
 * The steps share one object for the request, agency rows, lines and fleet figure, and each relies
 * on what earlier ones left there. A failed write ends the computation with an exception, and
 * undoing the set is left to the run that called it.
 */
#include "tax/ifta_tax.h"

#include "tax/ifta_totals.h"
#include "tax/state_mileage_taxes.h"
#include "tax/tax_rates.h"
#include "tax/tax_rounding.h"
#include "tax/tax_sql.h"

#include "data/data_module.h"
#include "data/db_tools.h"
#include "data/tables/table_names.h"
#include "platform/db/errors.h"
#include "platform/ui/message_service.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <tuple>
#include <vector>

namespace ledgrix::tax {

namespace tables = data::tables;

using ledgrix::Date;
using ledgrix::Fixed;
using ledgrix::Rounding;

namespace {

using ui::Buttons;
using ui::MessageKind;

using SetLine = CalcLine;

// A NULL column counts as zero in sums, while the line itself keeps the difference between NULL
// and 0.
Fixed v(const std::optional<Fixed>& o) { return o.value_or(Fixed()); }

// Ends the computation; the run tells `text` (an error box).
[[noreturn]] void fail(const QString& text) { throw eDBTaxCalcError(text, false); }

// Runs `write`; a database error ends the computation with `failText`.
template <class Write>
void writeOrFail(const QString& failText, Write write) {
    // Only database errors are turned into failText. Any other exception passes through unchanged.
    try {
        write();
    } catch (const db::DbError&) {
        fail(failText);
    }
}

// Reads the lines of a state set or a tractor set into one type. The state query selects a
// constant 0 where the tractor query has TruckKey, so the column numbers below fit both. Amounts
// are fetched in raw units to match Fixed, and NULL stays an empty optional. In a group
// calculation only lines of that group are read, and the group code must be the second parameter.
std::vector<SetLine> readLines(db::Database& db, bool tractors, std::int32_t id, const GroupChoice& group) {
    const QString columns = QStringLiteral("StateId, SeqNo, %1, %2, %3, %4, %5, %6, TaxType, GroupCode, SortOrder")
                                .arg(sql::rawOf(QStringLiteral("TaxableMilesLoaded")),
                                     sql::rawOf(QStringLiteral("TaxableMilesEmpty")),
                                     sql::rawOf(QStringLiteral("NonTaxableMilesLoaded")),
                                     sql::rawOf(QStringLiteral("NonTaxableMilesEmpty")),
                                     sql::rawOf(QStringLiteral("FuelQuantity")), sql::rateUnitsOf(QStringLiteral("TaxRate")));
    const QString groupCondition = group.isGroup ? QStringLiteral(" AND GroupCode = ?") : QString();
    const QString text =
        tractors ? QStringLiteral("SELECT TruckKey, %1 FROM %3 WHERE TruckCalculationID = ?%2 "
                                  "ORDER BY TruckKey, StateId, SeqNo")
                       .arg(columns, groupCondition, tables::TruckCalculation.sql())
                 : QStringLiteral("SELECT 0, %1 FROM %3 WHERE TaxCalculationID = ?%2 "
                                  "ORDER BY StateId, SeqNo")
                       .arg(columns, groupCondition, tables::TaxCalculation.sql());
    db::Values params{db::Value(id)};
    if (group.isGroup) params.push_back(db::Value(group.code));
    auto s = sql::prepare(db, text, params);
    std::vector<SetLine> lines;
    lines.reserve(1024);
    while (s->step()) {
        SetLine l;
        l.truck = static_cast<std::int32_t>(sql::intOr0(*s, 0));
        l.state = sql::text(*s, 1);
        l.seq = static_cast<int>(sql::intOr0(*s, 2));
        l.tml = sql::rawFixedOrNull(*s, 3);
        l.tme = sql::rawFixedOrNull(*s, 4);
        l.ntml = sql::rawFixedOrNull(*s, 5);
        l.ntme = sql::rawFixedOrNull(*s, 6);
        l.quantity = sql::rawFixedOrNull(*s, 7);
        l.rate = sql::rateOrNull(*s, 8);
        l.taxType = sql::text(*s, 9);
        l.groupCode = sql::text(*s, 10);
        // An empty sort order is kept apart from 0, so that taxing the tractor lines can fill it
        // from the agency row.
        if (!s->column(11).isNull()) l.sortOrder = s->column(11).toInt();
        lines.push_back(std::move(l));
    }
    return lines;
}

// Taxable miles count in every case; non-taxable miles count as well where the agency row says
// "A". With 800 taxable and 200 non-taxable miles the result is 1000 for "A" and 800 otherwise.
Fixed taxableMiles(const SetLine& l, const StateInfo& state) {
    Fixed miles = v(l.tme) + v(l.tml);
    if (state.TaxWhichMilesFuel == QLatin1String("A")) miles += v(l.ntme) + v(l.ntml);
    return miles;
}

db::Value sortOrderValue(const StateInfo& state) {
    return state.IFTASortOrder ? db::Value(*state.IFTASortOrder) : db::Value();
}

// Goes to the database as text, so the amount is not passed through a floating-point parameter.
db::Value exactText(ExactAmount a) { return db::Value(a.toText()); }

// The surcharge of one jurisdiction (or one tractor in it), gathered over its rate lines.
struct Surcharge {
    // A later rate line with another group code does not replace it.
    QString groupCode;  // of the first rate line
    Fixed gallons;
    ExactAmount amount;
    Rate lastRate;
    Fixed tml, tme, ntml, ntme;  // the rate lines' miles (tractor lines)
};

// The table name and condition go into the SQL text as they stand, so they must come from the
// program and not from data. The key values are bound in the order of the question marks.
bool lineExists(db::Database& db, const QString& table, const QString& keyCondition, const db::Values& key) {
    auto s = sql::prepare(db, QStringLiteral("SELECT 1 FROM %1 WHERE %2").arg(table, keyCondition), key);
    return s->step();
}

}  // namespace

IftaTaxComputation::IftaTaxComputation(db::Database& db, TaxRateArrays& rates, ProgressStep progress)
    : m_db(db), m_rates(rates), m_progress(std::move(progress)) {}

// Gallons the miles would have burned at the fleet's average, rounded to whole gallons. For 1000
// miles at 6.37 the quotient is 156.9859, which gives 157. A zero average means there was no fuel
// to divide by; the result is then 0 and not a division error.
Fixed IftaTaxComputation::taxableGallons(Fixed miles, Fixed mpg) {
    if (mpg.isZero()) return Fixed();
    return roundHalfUpWhole(Fixed::divide(miles, mpg, Rounding::HalfEven));
}

// Average to two decimals. The raw miles are multiplied by 100 in 128 bits, since the product
// could overflow 64, and the quotient is then a count of hundredths: 10000 miles over 1570 gallons
// is 6.3694, so 637 hundredths, or 6.37. Raw values hold four decimals, hence the final factor of
// 100. No gallons, or a negative total, gives 0, which taxableGallons turns into zero taxable
// gallons.
Fixed IftaTaxComputation::fleetMpg(Fixed miles, Fixed gallons) {
    if (gallons <= Fixed()) return Fixed();
    const std::int64_t hundredths =
        roundQuotient(static_cast<Int128>(miles.raw()) * 100, gallons.raw(), Rounding::HalfAwayFromZero);
    return Fixed::fromRaw(hundredths * 100);
}

// Rounds in two steps, first to hundredths and then by a format without decimals. The order can
// matter near a half: 100.496 reaches the format as 100.50. Tractor lines round straight to whole
// gallons instead.
Fixed IftaTaxComputation::taxPaidGallons(Fixed fuelQuantity) {
    return RoundByFormat(QStringLiteral("#######;; "), roundHalfUpHundredths(fuelQuantity));
}

// The sign is kept: more tax-paid gallons than taxable ones give a credit. With 157 taxable and
// 200 paid gallons at 0.25, the net is -43 and the tax -10.75.
Fixed IftaTaxComputation::fuelTax(Fixed netGallons, Rate rate) {
    return signedToCents(rate.timesRounded(netGallons, Rounding::HalfEven));
}

namespace {

// The tractor lines of a run, in key order, with a look-up by (TruckKey, StateId, SeqNo).
class TruckLineIndex {
public:
    // Stores positions in the vector, not copies, so the vector must outlive the index and must
    // not be reordered while it is in use. If two lines share a key, the first one is found.
    void build(std::vector<SetLine>& lines) {
        m_lines = &lines;
        for (std::size_t i = 0; i < lines.size(); ++i) m_byKey.emplace(Key{lines[i].truck, lines[i].state, lines[i].seq}, i);
    }
    // The pointer leads into the vector itself, so changes reach the line that will be stored. It
    // lasts only until the vector grows or is sorted; nullptr means the tractor has no such line.
    SetLine* find(std::int32_t truck, const QString& code, int seq) {
        const auto it = m_byKey.find({truck, code, seq});
        return it == m_byKey.end() ? nullptr : &(*m_lines)[it->second];
    }

private:
    using Key = std::tuple<std::int32_t, QString, int>;
    std::vector<SetLine>* m_lines = nullptr;
    std::map<Key, std::size_t> m_byKey;
};

}  // namespace

// One computation: the numbered steps of CalculateIFTATaxes over the state
// they share (the request, the agency rows, the set's lines, the fleet MPG).
class IftaTaxComputation::Steps {
public:
    // The request is held by reference and must live until run() returns. Outside a group
    // calculation groupValue is NULL, so the inserts below can bind it in both cases.
    Steps(IftaTaxComputation& owner, const IftaComputationRequest& request)
        : m_db(owner.m_db), m_rates(owner.m_rates), m_progress(owner.m_progress), m_told(owner.m_told), r(request),
          setId(request.TaxCalculationID), setText(QString::number(request.TaxCalculationID)),
          groupCondition(request.Group.isGroup ? QStringLiteral(" AND GroupCode = ?") : QString()),
          groupValue(request.Group.isGroup ? db::Value(request.Group.code) : db::Value()) {
        states.load(m_db);
    }

    // The order is binding. The fleet average must exist before any line is taxed. Completing the
    // jurisdictions comes after taxing, so its zero lines go only where no line was written.
    // Tractor lines are taken before the weight-distance step, which reads their New Mexico miles
    // and sets their tax. Adding tractor surcharge lines comes last, because it may reorder the
    // vector that the index points into.
    void run() {
        fleetTotals();
        writeSetHeader();
        if (r.Group.isGroup) writeGroupTotals();
        taxSetLines();
        completeJurisdictions();
        takeTruckLines();
        foldWeightDistanceTaxes();
        if (!truckLines) return;
        taxTruckLines();
        storeTruckLines(m_db, r.TruckCalculationID, setId, *truckLines, truckLines == &storedTruckLines);
    }

private:
    db::Database& m_db;
    TaxRateArrays& m_rates;
    const ProgressStep& m_progress;
    std::vector<ui::MessageBox>& m_told;
    const IftaComputationRequest& r;
    const std::int32_t setId;
    const QString setText;
    const QString groupCondition;  // " AND GroupCode = ?" in a group calculation
    const db::Value groupValue;
    StateTableInfo states;
    std::vector<SetLine> lines;
    Fixed totalMiles, totalGallons, mpg;
    // Filled only when the request brings no tractor lines. truckLines points here or at the
    // request's vector, and stays null when there is no tractor set; the later steps test it for
    // that.
    std::vector<SetLine> storedTruckLines;
    std::vector<SetLine>* truckLines = nullptr;
    TruckLineIndex truckIndex;

    // The callback may be empty. It may also throw to stop the run, so it is called between writes
    // and never inside writeOrFail.
    void step(int n) {
        if (m_progress) m_progress(n);
    }

    // The key is always StateId, SeqNo, TaxCalculationID, in that order; callers reuse the same
    // list for their UPDATE and INSERT.
    bool setLineExists(const db::Values& key) {
        return lineExists(m_db, QStringLiteral("taxcalculation"),
                          QStringLiteral("StateId = ? AND SeqNo = ? AND TaxCalculationID = ?"), key);
    }

    // 1. Fleet totals over every line of the set.
    void fleetTotals() {
        // Lines are read here once, so later steps do not see rows inserted afterwards. Miles and
        // fuel of jurisdictions outside IFTA count too, since the average is that of the whole
        // fleet. Each line's gallons are rounded to hundredths before they are added: two lines of
        // 10.004 make 20.00, where rounding the sum would give 20.01. A line without an agency row
        // ends the computation before anything is written.
        lines = readLines(m_db, false, setId, r.Group);
        for (const SetLine& l : lines) {
            if (!states.find(l.state))
                fail(QStringLiteral("Unable to locate the state tax agency record for state .") + l.state +
                     QStringLiteral("\r\nThis error should never occur. IFTA calculations will be terminated at this time."));
            totalMiles += v(l.tme) + v(l.tml) + v(l.ntml) + v(l.ntme);
            totalGallons += roundHalfUpHundredths(v(l.quantity));
        }
        mpg = fleetMpg(totalMiles, totalGallons);
    }

    // 2. Set header.
    void writeSetHeader() {
        // An UPDATE that matches no row is not a database error, so the count of changed rows is
        // checked separately below. The calculation date must match as well as the set number.
        std::int64_t changed = 0;
        writeOrFail(QStringLiteral("Post error(1) on TaxIdTable"), [&] {
            changed = sql::exec(m_db,
                                QStringLiteral("UPDATE %1 SET IFTATotalMiles = ?, IFTATotalGallons = ?, FleetMPG = ?, "
                                               "CalculationType = ? WHERE TaxCalculationID = ? AND CalculationDate = ?")
                                    .arg(tables::TaxId.sql()),
                                {db::Value(totalMiles), db::Value(totalGallons), db::Value(mpg),
                                 db::Value(r.Group.isGroup ? QStringLiteral("G") : QStringLiteral("F")),
                                 db::Value(setId), db::Value(r.CalculationDate)});
        });
        if (changed == 0)
            fail(QStringLiteral("Unable to locate tax id entry of tax calculation : ") + setText +
                 QStringLiteral(". This error should never occur."));
    }

    // 3. Group totals.
    void writeGroupTotals() {
        data::TzynDataModule& module = data::zynDataModule();
        // The table is created when missing, because the INSERT below goes through plain SQL and
        // needs it to exist.
        if (!data::DBTools().CreateOrOpen(module.TaxIDGroupTable)) throw eDBTaxCalcError(QStringLiteral("taxidgroup.db"));
        writeOrFail(QStringLiteral("Post error(2) on TaxIdGroupTable"), [&] {
            sql::exec(m_db,
                      QStringLiteral("INSERT INTO taxidgroup (TaxCalculationID, GroupCode, IFTATotalMiles, "
                                     "IFTATotalGallons) VALUES (?, ?, ?, ?)"),
                      {db::Value(setId), db::Value(r.Group.code), db::Value(totalMiles), db::Value(totalGallons)});
        });
        data::DBTools().CloseTable(module.TaxIDGroupTable);
    }

    // The agency row of a line the fuel tax applies to: a rate line (not the
    // surcharge line) of an IFTA member; nullptr for any other line. A line
    // without its agency row asks "...for state X" + `missingEnding` (OK goes
    // on, Cancel removes the set: the run's caller asks once it has ended).
    const StateInfo* taxedState(const SetLine& l, const QString& missingEnding) {
        // A surcharge line is known by its type or by its number. The number is needed because the
        // state pass reserves that line without giving it a type. Testing this first also means a
        // surcharge line raises no question about a missing agency row.
        if (l.taxType == QLatin1String("S") || l.seq == surchargeLineNumber(m_rates.GetStateRateCount(l.state)))
            return nullptr;
        const StateInfo* state = states.find(l.state);
        if (!state) {
            const QString text = QStringLiteral("Unable to locate state tax record for state ") + l.state + missingEnding;
            // The question is only queued, so the computation goes on without this line. Whether
            // the set is kept is settled by the answer given later.
            m_told.push_back({MessageKind::Error, text, Buttons::OkCancel, QString()});
            return nullptr;
        }
        return state->IFTAEntity == QLatin1String("Y") ? state : nullptr;
    }

    // A taxed rate line numbered 1 and up of a jurisdiction that charges a
    // surcharge adds its gallons, its surcharge and its miles to `s`.
    void addToSurcharge(Surcharge& s, bool first, const SetLine& l, Fixed gallons) {
        // The surcharge is summed line by line at each line's own rate and left unrounded; a line
        // without a rate entry adds its gallons at rate zero. With 100 gallons at 0.10 and 50 at
        // 0.20 the amount is 20, the gallons 150 and lastRate 0.20. The stored rate times the
        // stored gallons therefore need not equal the stored amount.
        if (first) s.groupCode = l.groupCode;
        const taxRateStructureRecord* entry = m_rates.stateEntry(l.state, l.seq);
        const Rate own = entry ? entry->FuelSurchargeRate : Rate();
        s.gallons += gallons;
        s.amount += own.times(gallons);
        s.lastRate = own;
        s.tml += v(l.tml);
        s.tme += v(l.tme);
        s.ntml += v(l.ntml);
        s.ntme += v(l.ntme);
    }

    // 4. Fuel tax of every rate line of an IFTA member, then the surcharge lines.
    void taxSetLines() {
        // Surcharges are gathered over the whole loop, because a jurisdiction may have several
        // rate lines but has one surcharge line.
        std::map<QString, Surcharge> surcharges;  // by StateId
        const QString missingEnding = QStringLiteral(
            ". This error should never occur. IFTA calculations will be terminated at this time.");
        for (const SetLine& l : lines) {
            const StateInfo* state = taxedState(l, missingEnding);
            if (!state) continue;
            // For example, 1000 taxable miles at a fleet average of 6.37 give 157 gallons. The
            // line's tax is its rate times 157 less the tax-paid gallons. The average is the
            // fleet's, not that of the jurisdiction.
            const Fixed gallons = taxableGallons(taxableMiles(l, *state), mpg);
            const Fixed paid = taxPaidGallons(v(l.quantity));
            const Fixed tax =
                RoundByFormat(QStringLiteral("#######.##;; "), fuelTax(gallons - paid, l.rate.value_or(Rate())));
            writeOrFail(QStringLiteral("Post error(3) on TaxCalculationTable"), [&] {
                sql::exec(m_db,
                          QStringLiteral("UPDATE %1 SET IFTAFuelTax = ?, TaxableGallons = ? WHERE StateId = ? "
                                         "AND SeqNo = ? AND TaxCalculationID = ?")
                              .arg(tables::TaxCalculation.sql()),
                          {db::Value(tax), db::Value(gallons), db::Value(l.state), db::Value(l.seq), db::Value(setId)});
            });
            if (state->chargesSurcharge() && l.seq >= 1) {
                auto [it, first] = surcharges.try_emplace(l.state);
                addToSurcharge(it->second, first, l, gallons);
            }
            step(1);
        }
        for (const auto& [code, s] : surcharges) writeSetSurcharge(code, s);
    }

    // The surcharge line of a jurisdiction: updated when stored, else made.
    void writeSetSurcharge(const QString& code, const Surcharge& s) {
        // The look-up cannot fail here: a code enters the surcharge map only after taxedState
        // found its agency row.
        const StateInfo& state = *states.find(code);
        const int seq = surchargeLineNumber(m_rates.GetStateRateCount(code));
        const db::Values key{db::Value(code), db::Value(seq), db::Value(setId)};
        writeOrFail(QStringLiteral("Post error(4) on TaxCalculationTable"), [&] {
            // The line is already stored when the state pass reserved it for a fuel entry; a
            // jurisdiction with miles alone has none yet. The update leaves the group code as it
            // was, while the insert takes it from the first rate line.
            if (setLineExists(key))
                sql::exec(m_db,
                          QStringLiteral("UPDATE %1 SET SortOrder = ?, TaxableGallons = ?, TaxRate = ?, "
                                         "TaxType = 'S', FuelSurchargeTax = ? WHERE StateId = ? AND SeqNo = ? AND "
                                         "TaxCalculationID = ?")
                              .arg(tables::TaxCalculation.sql()),
                          {sortOrderValue(state), db::Value(s.gallons), db::Value(s.lastRate.toText()),
                           exactText(s.amount), key[0], key[1], key[2]});
            else
                sql::exec(m_db,
                          QStringLiteral("INSERT INTO %1 (StateId, SeqNo, TaxCalculationID, GroupCode, "
                                         "SortOrder, TaxableGallons, TaxRate, TaxType, FuelSurchargeTax) "
                                         "VALUES (?, ?, ?, ?, ?, ?, ?, 'S', ?)")
                              .arg(tables::TaxCalculation.sql()),
                          {key[0], key[1], key[2], db::Value(s.groupCode), sortOrderValue(state), db::Value(s.gallons),
                           db::Value(s.lastRate.toText()), exactText(s.amount)});
        });
    }

    // 5. A line for every jurisdiction of the state table.
    void completeJurisdictions() {
        // Walks the agency table and not the set's lines, so jurisdictions without any activity
        // also appear in the set, with zero tax.
        for (const auto& [upper, state] : states.all()) {
            completeJurisdiction(state);
            step(1);
        }
    }

    void completeJurisdiction(const StateInfo& state) {
        const QString& code = state.StateId;
        const QString line1Failure =
            QStringLiteral("An error occurred while creating a tax calculation record in the IFTA routine (Message 1). "
                           "\r\nState is %1\r\nnewTaxId is %2\r\nseqno  is 1")
                .arg(code, setText);
        writeOrFail(line1Failure, [&] {
            // Gives the sort order to all lines the jurisdiction already has. Matching no row is
            // normal here, since the jurisdiction may have had no activity. The group code is
            // added last because its condition is appended to the end of the statement.
            db::Values values{sortOrderValue(state), db::Value(setId), db::Value(code)};
            if (r.Group.isGroup) values.push_back(groupValue);
            sql::exec(m_db,
                      QStringLiteral("UPDATE %1 SET SortOrder = ? WHERE TaxCalculationID = ? AND "
                                     "StateId = ?")
                              .arg(tables::TaxCalculation.sql()) +
                          groupCondition,
                      values);
        });
        const db::Values key1{db::Value(code), db::Value(1), db::Value(setId)};
        if (!setLineExists(key1)) {
            StateRateResult rate;
            m_rates.GetStateRate(code, r.StartDate, rate);
            writeOrFail(line1Failure, [&] {
                sql::exec(
                    m_db,
                    QStringLiteral("INSERT INTO %1 (StateId, SeqNo, TaxCalculationID, IFTAFuelTax, "
                                   "TaxRate, TaxType, GroupCode, SortOrder) VALUES (?, ?, ?, 0, ?, 'F', ?, ?)")
                        .arg(tables::TaxCalculation.sql()),
                    {key1[0], key1[1], key1[2], db::Value(rate.TaxRate.toText()), groupValue, sortOrderValue(state)});
            });
        }
        if (!state.chargesSurcharge()) return;
        const int seq = surchargeLineNumber(m_rates.GetStateRateCount(code));
        const db::Values key{db::Value(code), db::Value(seq), db::Value(setId)};
        // A surcharge line that is already stored keeps its computed amount. Only a missing one is
        // added, with zero tax and the rate of the agency row, or NULL where that row has none.
        if (setLineExists(key)) return;
        writeOrFail(QStringLiteral("An error occurred while creating a tax calculation record in the IFTA "
                                   "routine (Message 2).\r\nState is %1\r\nnewTaxId is %2\r\nseqno  is %3")
                        .arg(code, setText)
                        .arg(seq),
                    [&] {
                        sql::exec(m_db,
                                  QStringLiteral("INSERT INTO %1 (StateId, SeqNo, TaxCalculationID, "
                                                 "FuelSurchargeTax, TaxRate, TaxType, SortOrder, GroupCode) "
                                                 "VALUES (?, ?, ?, 0, ?, 'S', ?, ?)")
                                      .arg(tables::TaxCalculation.sql()),
                                  {key[0], key[1], key[2],
                                   state.FuelSurchargeRate ? db::Value(state.FuelSurchargeRate->toText()) : db::Value(),
                                   sortOrderValue(state), groupValue});
                    });
    }

    // The tractor lines: those the run holds in memory, or the stored ones.
    void takeTruckLines() {
        // Without a tractor set truckLines stays null, so the weight-distance step writes only
        // state totals and the tractor steps are skipped.
        if (r.TruckCalculationID == 0) return;
        if (r.TruckLines) {
            // These lines are the caller's own and are changed in place, which includes any
            // surcharge lines added later.
            truckLines = r.TruckLines;
        } else {
            storedTruckLines = readLines(m_db, true, r.TruckCalculationID, r.Group);
            truckLines = &storedTruckLines;
        }
        truckIndex.build(*truckLines);
    }

    // 6. Weight-distance states, run silently and folded into the sets.
    void foldWeightDistanceTaxes() {
        data::TzynDataModule& module = data::zynDataModule();
        data::TDBTools& tools = data::DBTools();
        if (!tools.CreateOrOpen(module.StateCalcIdTable) || !tools.CreateOrOpen(module.StateCalculationTable))
            throw eDBTaxCalcError(QStringLiteral("statecalcid.db"));
        // The routines all work on this one object, so the rate choice, the period's miles and the
        // tractor miles must be set before the loop starts. Miles the run has already gathered are
        // handed over; otherwise they are fetched once, ahead of the five routines.
        StateMileageTaxes stateTaxes(m_db, m_rates);
        stateTaxes.setUseTemporaryRates(r.UseTemporaryRates);
        if (r.WeightDistanceMiles) stateTaxes.setPeriodMiles(r.StartDate, r.EndDate, *r.WeightDistanceMiles);
        else stateTaxes.prefetchMiles(r.StartDate, r.EndDate);
        if (r.TruckRatesLoaded) stateTaxes.setTruckRatesLoaded(r.StartDate, r.EndDate);
        if (truckLines) stateTaxes.setTractorSetMiles(r.TruckCalculationID, newMexicoTractorMiles());
        using Routine = StateTaxSet (StateMileageTaxes::*)(QChar, int, Date, Date, bool);
        // Ties each state to its routine and to the two failure texts: one for updating a line
        // that exists, one for adding it.
        struct WdtState {
            const char* code;
            Routine routine;
            const char* existingFailure;
            const char* appendedFailure;
        };
        const WdtState wdtStates[] = {
            {"OR", &StateMileageTaxes::DoCalculateOregonTaxes, "Post error(5-2) on TaxCalculationTable",
             "Post error(5-1) on TaxCalculationTable"},
            {"ID", &StateMileageTaxes::DoCalculateIdahoTaxes, "Post error(6-2) on taxCalculationTable",
             "Post error(6-1) on TaxCalculationTable"},
            {"KY", &StateMileageTaxes::DoCalculateKentuckyTaxes, "Post error(7-2) on TaxCalculationTable",
             "Post error(7-1) on TaxCalculationTable"},
            {"NM", &StateMileageTaxes::DoCalculateNewMexicoTaxes, "Post error(8-1) on TruckCalculationTable",
             "Post error(8-1) on TaxCalculationTable"},
            {"NY", &StateMileageTaxes::DoCalculateNewYorkTaxes, "Post error(9-2) on TruckCalculationTable",
             "Post error(9-1) on TaxCalculationTable"},
        };
        for (const WdtState& w : wdtStates) {
            const QString code = QString::fromLatin1(w.code);
            // The messages of a routine are added in the order the states run, after those already
            // queued by the tax steps.
            StateTaxSet set = (stateTaxes.*w.routine)(r.PeriodLetter, r.PeriodNumber, r.StartDate, r.EndDate, true);
            m_told.insert(m_told.end(), set.told.begin(), set.told.end());
            const std::int32_t stateSet = set.TaxCalculationID;
            // A set number of 0 or less means the routine made no set, so its total counts as
            // zero. Totals that are not positive are not written to the state line.
            const ExactAmount total = stateSet > 0 ? foldStateSet(code, stateSet) : ExactAmount();
            if (total > ExactAmount())
                writeWeightDistanceTotal(code, total, QString::fromLatin1(w.existingFailure),
                                         QString::fromLatin1(w.appendedFailure));
        }
        tools.CloseTable(module.StateCalcIdTable);
        tools.CloseTable(module.StateCalculationTable);
    }

    // New Mexico taxes the miles of this tractor set's lines (surcharge lines repeat them).
    std::map<std::int32_t, StateMileageTaxes::TractorMiles> newMexicoTractorMiles() const {
        // Adds up the miles of all a tractor's rate lines in the state, so two lines of 300 and
        // 200 taxable loaded miles give 500. Call it only when there are tractor lines, since it
        // reads them without a test.
        std::map<std::int32_t, StateMileageTaxes::TractorMiles> newMexico;
        for (const SetLine& l : *truckLines) {
            if (l.state != QLatin1String("NM") || l.taxType == QLatin1String("S")) continue;
            StateMileageTaxes::TractorMiles& m = newMexico[l.truck];
            m.tml += v(l.tml);
            m.tme += v(l.tme);
            m.ntml += v(l.ntml);
            m.ntme += v(l.ntme);
        }
        return newMexico;
    }

    // The tax due of a state routine's set, each tractor's on its first line
    // in the state; returns the total.
    ExactAmount foldStateSet(const QString& code, std::int32_t stateSet) {
        // Amounts are read as whole numbers of 1/100000, so the sum is exact: 12.34567 arrives as
        // 1234567. NULL counts as zero.
        ExactAmount total;
        auto s = sql::prepare(m_db,
                              QStringLiteral("SELECT ItemKey, CAST(ROUND(TaxDue * 100000) AS INTEGER), "
                                             "CAST(ROUND(OtherTax * 100000) AS INTEGER), "
                                             "CAST(ROUND(LadenRate * 100000) AS INTEGER) FROM %1 "
                                             "WHERE TaxCalculationID = ? AND StateId = ? ORDER BY ItemKey")
                                  .arg(tables::StateCalculation.sql()),
                              {db::Value(stateSet), db::Value(code)});
        while (s->step()) {
            ExactAmount due = ExactAmount::fromUnits(sql::intOr0(*s, 1), 5);
            // For New York the second tax column is part of the amount due; for the other states
            // it is not added.
            if (code == QLatin1String("NY")) due += ExactAmount::fromUnits(sql::intOr0(*s, 2), 5);
            total += due;
            if (!truckLines) continue;
            if (SetLine* l = truckIndex.find(static_cast<std::int32_t>(sql::intOr0(*s, 0)), code, 1)) {
                l->weightDistanceTax = due;
                l->wdtRate = ExactAmount::fromUnits(sql::intOr0(*s, 3), 5);
            }
        }
        return total;
    }

    void writeWeightDistanceTotal(const QString& code, ExactAmount total, const QString& existingFailure,
                                  const QString& appendedFailure) {
        const db::Values key{db::Value(code), db::Value(1), db::Value(setId)};
        if (setLineExists(key))
            writeOrFail(existingFailure, [&] {
                sql::exec(m_db,
                          QStringLiteral("UPDATE %1 SET WeightDistanceTax = ? WHERE StateId = ? AND "
                                         "SeqNo = ? AND TaxCalculationID = ?")
                              .arg(tables::TaxCalculation.sql()),
                          {exactText(total), key[0], key[1], key[2]});
            });
        else
            writeOrFail(appendedFailure, [&] {
                sql::exec(m_db,
                          QStringLiteral("INSERT INTO %1 (StateId, SeqNo, TaxCalculationID, "
                                         "IFTAFuelTax, TaxType, WeightDistanceTax, GroupCode) "
                                         "VALUES (?, ?, ?, 0, 'F', ?, ?)")
                              .arg(tables::TaxCalculation.sql()),
                          {key[0], key[1], key[2], exactText(total), groupValue});
            });
    }

    // 7. Fuel tax of every tractor line, then each tractor's surcharge lines.
    void taxTruckLines() {
        std::map<std::pair<std::int32_t, QString>, Surcharge> truckSurcharges;
        const QString missingEnding = QStringLiteral(
            ". Click \"Cancel\" to terminate IFTA calculations. Click \"Ok\" attempt to continue.");
        for (SetLine& l : *truckLines) {
            const StateInfo* state = taxedState(l, missingEnding);
            if (!state) continue;
            // Tractors are taxed with the fleet's average, not their own. Each line is rounded to
            // whole gallons separately, so tractor lines need not add up to the state line: 1000
            // miles at 6.37 give 157 gallons, but two tractors with 500 miles each give 78 and 78.
            const Fixed gallons = taxableGallons(taxableMiles(l, *state), mpg);
            const Fixed paid = roundHalfUpWhole(v(l.quantity));
            l.iftaFuelTax = fuelTax(gallons - paid, l.rate.value_or(Rate()));
            l.taxableGallons = gallons;
            // A sort order already on the line wins; the agency row only fills a gap.
            if (!l.sortOrder) l.sortOrder = state->IFTASortOrder;
            if (state->chargesSurcharge() && l.seq >= 1) {
                auto [it, first] = truckSurcharges.try_emplace({l.truck, l.state});
                addToSurcharge(it->second, first, l, gallons);
            }
            step(1);
        }
        fillTruckSurchargeLines(truckSurcharges);
    }

    // Each tractor's surcharge line: filled once from its rate lines, made when missing.
    void fillTruckSurchargeLines(const std::map<std::pair<std::int32_t, QString>, Surcharge>& truckSurcharges) {
        // New lines are collected apart, because adding them to the tractor vector inside the loop
        // could move the lines that the index leads to.
        std::vector<SetLine> added;
        for (const auto& [key, s] : truckSurcharges) {
            const auto& [truck, code] = key;
            const StateInfo& state = *states.find(code);
            const int seq = surchargeLineNumber(m_rates.GetStateRateCount(code));
            SetLine* line = truckIndex.find(truck, code, seq);
            if (!line) {
                line = &added.emplace_back();
                line->truck = truck;
                line->state = code;
                line->seq = seq;
                line->groupCode = s.groupCode;
                line->creationMessage = 0;
            }
            // The rate lines' miles are added to what the line already holds, so running this
            // twice on the same lines would count them twice. Gallons, rate and amount are
            // replaced instead.
            line->tml = s.tml + v(line->tml);
            line->tme = s.tme + v(line->tme);
            line->ntml = s.ntml + v(line->ntml);
            line->ntme = s.ntme + v(line->ntme);
            line->sortOrder = state.IFTASortOrder;
            line->taxableGallons = s.gallons;
            line->rate = s.lastRate;
            line->taxType = QStringLiteral("S");
            line->fuelSurchargeTax = s.amount;
        }
        // With nothing added the vector is still in key order. Otherwise the new lines are
        // appended and sorted into place by tractor, state and line number. The positions in
        // truckIndex no longer hold after that, so no look-up may follow.
        if (added.empty()) return;
        truckLines->insert(truckLines->end(), std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
        std::sort(truckLines->begin(), truckLines->end(), [](const SetLine& a, const SetLine& b) {
            return std::tie(a.truck, a.state, a.seq) < std::tie(b.truck, b.state, b.seq);
        });
    }
};

// Each call builds its own Steps object, so totals, lines and index never carry over from one set
// to the next.
void IftaTaxComputation::CalculateIFTATaxes(const IftaComputationRequest& request) { Steps(*this, request).run(); }

}  // namespace ledgrix::tax
