#pragma once
// What the state pass and the tractor pass of an IFTA run share: the walk of
// the period trip by trip, the look-ups per jurisdiction, the values of a
// line as rows fold into it, and the rate sets a pass used.

#include "tax/ifta_period_activity.h"
#include "tax/tax_rates.h"

#include "platform/db/database.h"
#include "platform/ui/message_service.h"

#include <QString>

#include <cstdint>
#include <set>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ledgrix::tax {

class TaxRateArrays;

namespace ifta_pass {

constexpr const char* NoTripsText =
    "There are no trip records with dates in the range you specified.  Please enter different dates.";

// Ends the calculation with `text`; the run that catches it shows the box.
[[noreturn]] void fail(const QString& text);

// Keys of the rows of a trip in the period without a jurisdiction but with miles (fuel quantity).
std::vector<std::int64_t> rowsWithoutState(db::Database& db, bool fuel, std::int32_t trip, ledgrix::Date start,
                                       ledgrix::Date end);

// The rate of a counted row: a jurisdiction outside IFTA uses line 1 at rate 0.
StateRateResult rateOf(const TaxRateArrays& rates, const StateInfo* state, const QString& code, ledgrix::Date date);

// What the passes look up per jurisdiction, and per jurisdiction and day,
// looked up once each by the activity's code number: the agency row, the
// number of rate lines and the rate of a day.
class JurisdictionLookups {
public:
    JurisdictionLookups(const PeriodActivity& a, const StateTableInfo& states, const TaxRateArrays& rates)
        : m_activity(a), m_states(states), m_rates(rates), m_jurisdictions(a.states.size()) {}

    const StateInfo* state(std::uint16_t code) { return jurisdiction(code).state; }
    int rateCount(std::uint16_t code) { return jurisdiction(code).rateCount; }
    const StateRateResult& rate(std::uint16_t code, ledgrix::Date date) {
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
                                                           const std::set<std::pair<std::uint16_t, std::int32_t>>& used);

inline std::size_t rowsWithAmount(const PeriodActivity::Mileage& g) { return static_cast<std::size_t>(g.rowsWithMiles); }
inline std::size_t rowsWithAmount(const PeriodActivity::Fuel& g) { return static_cast<std::size_t>(g.rowsWithQuantity); }

// How a pass names the rows it leaves out: the endings of "Mileage entry k
// for trip t" and "Fuel entry k for trip t".
struct LeftOutWording {
    QString mileage;
    QString fuel;
};

// How a pass reports as it walks. On the main thread it steps the progress
// and keeps what it has to tell the clerk, in order, for the caller to show. Off it (no database, no clerk) it only
// counts the rows it walked, and whatever it would have to show or look up
// ends it with NeedsTheClerk, so that the main thread walks again itself.
struct NeedsTheClerk {};

class PassReport {
public:
    PassReport(db::Database& db, const ProgressStep& progress, std::vector<ui::MessageBox>& told)
        : m_db(&db), m_progress(&progress), m_told(&told) {}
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
    // Keeps a box to show the clerk.
    void tell(ui::MessageKind kind, const QString& text, ui::Buttons buttons = ui::Buttons::Ok) {
        clerk();
        m_told->push_back({kind, text, buttons, QString()});
    }

private:
    PassReport() = default;
    db::Database* m_db = nullptr;
    const ProgressStep* m_progress = nullptr;
    std::vector<ui::MessageBox>* m_told = nullptr;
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
                    report.tell(ui::MessageKind::Error,
                                (fuel ? QStringLiteral("Fuel entry ") : QStringLiteral("Mileage entry ")) +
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

// The box of a jurisdiction without its agency row, once for each of its `rows`.
void tellNoAgencyRow(PassReport& report, const QString& code, int rows);

QString leftOutEnding(const char* amount, const char* tail);

// Accumulated values of one line, written once at the end of a pass. Columns
// not yet given a value stay null.
struct LineValues {
    std::int32_t creatorTrip = 0;
    int creationMessage = 1;  // which "(Message n)" a failure to store the line shows
    QString groupCode;
    bool hasMiles = false, hasFuel = false;
    ledgrix::Fixed tml, tme, ntml, ntme, quantity, taxPaid;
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

db::Value milesOrNull(bool has, ledgrix::Fixed v);

// Rebinds a prepared insert to `values` and runs it once.
void runWith(db::Statement& statement, const db::Values& values);

// Records each rate set a calculation used ("S" state pass, "T" tractor pass),
// once per jurisdiction, set and calculation.
void recordRateSets(db::Database& db, const std::set<std::pair<QString, std::int32_t>>& rateSets,
                    std::int64_t calculationId, const QString& rateType);
db::Value rateText(const std::optional<Rate>& rate);

}  // namespace ifta_pass
}  // namespace ledgrix::tax
