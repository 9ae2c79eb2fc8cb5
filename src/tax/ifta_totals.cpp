#include "tax/ifta_totals.h"

#include "tax/tax_rates.h"
#include "tax/tax_rounding.h"
#include "tax/tax_sql.h"

#include "data/date_utils.h"
#include "platform/db/errors.h"
#include "platform/ui/app_services.h"
#include "platform/ui/message_service.h"

#include <algorithm>
#include <map>
#include <set>
#include <tuple>
#include <vector>

namespace ledgrix::tax {

using ledgrix::Date;
using ledgrix::Fixed;

// The rows of the period, grouped by trip, jurisdiction and day (and, for
// fuel, whether the row is tractor fuel). Each list is ordered by trip,
// jurisdiction, day; rows without a jurisdiction come first in their trip.
struct PeriodActivity {
    struct Mileage {
        std::int32_t trip = 0;
        QString state;
        Date date;
        Fixed tml, tme, ntml, ntme;
        int rows = 0;
        int rowsWithMiles = 0;  // rows with any of the four mile columns filled
    };
    struct Fuel {
        std::int32_t trip = 0;
        QString state;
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
    std::vector<Mileage> mileage;
    std::vector<Fuel> fuel;  // tractor fuel ("TF") only
    std::vector<Trip> trips; // by TripKey
};

namespace {

using ui::Answer;
using ui::Buttons;
using ui::MessageKind;

QString mdy(Date date) { return ui::dateFormat().formatDate(date, QStringLiteral("mm/dd/yyyy")); }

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

std::unique_ptr<PeriodActivity> loadActivity(db::Database& db, Date start, Date end, const GroupChoice& group) {
    auto a = std::make_unique<PeriodActivity>();
    a->start = start;
    a->end = end;
    a->group = group;
    const QString groupCondition = group.isGroup ? QStringLiteral(" AND t.ItemGroup = ?3") : QString();
    db::Values params{db::Value(start), db::Value(end)};
    if (group.isGroup) params.push_back(db::Value(group.code));

    std::map<std::int32_t, std::optional<std::int32_t>> tripTrucks;
    {
        const QString anyMiles = QStringLiteral(
            "(m.TaxableMilesLoaded IS NOT NULL OR m.TaxableMilesEmpty IS NOT NULL OR "
            "m.NonTaxableMilesLoaded IS NOT NULL OR m.NonTaxableMilesEmpty IS NOT NULL)");
        auto s = sql::prepare(
            db,
            QStringLiteral("SELECT m.TripKey, t.TruckNo, m.StateID, m.ItemDate, SUM(%1), SUM(%2), SUM(%3), SUM(%4), "
                           "COUNT(*), SUM(CASE WHEN %5 THEN 1 ELSE 0 END) "
                           "FROM zynTripMileage m JOIN zynTrip t ON t.TripKey = m.TripKey "
                           "WHERE m.ItemDate BETWEEN ?1 AND ?2%6 "
                           "GROUP BY m.TripKey, m.StateID, m.ItemDate ORDER BY m.TripKey, m.StateID, m.ItemDate")
                .arg(sql::rawOf(QStringLiteral("m.TaxableMilesLoaded")), sql::rawOf(QStringLiteral("m.TaxableMilesEmpty")),
                     sql::rawOf(QStringLiteral("m.NonTaxableMilesLoaded")),
                     sql::rawOf(QStringLiteral("m.NonTaxableMilesEmpty")), anyMiles, groupCondition),
            params);
        while (s->step()) {
            PeriodActivity::Mileage g;
            g.trip = static_cast<std::int32_t>(sql::intOr0(*s, 0));
            if (!s->column(1).isNull()) tripTrucks[g.trip] = static_cast<std::int32_t>(s->column(1).toInt());
            else tripTrucks.try_emplace(g.trip);
            g.state = sql::text(*s, 2);
            g.date = sql::date(*s, 3);
            g.tml = sql::rawFixed(*s, 4);
            g.tme = sql::rawFixed(*s, 5);
            g.ntml = sql::rawFixed(*s, 6);
            g.ntme = sql::rawFixed(*s, 7);
            g.rows = static_cast<int>(sql::intOr0(*s, 8));
            g.rowsWithMiles = static_cast<int>(sql::intOr0(*s, 9));
            a->mileage.push_back(std::move(g));
        }
    }
    {
        const QString quantity = sql::rawOf(QStringLiteral("f.FuelQuantity"));
        auto s = sql::prepare(
            db,
            QStringLiteral("SELECT f.TripKey, t.TruckNo, f.StateID, f.LogDate, (f.ItemCode IS 'TF') AS TF, "
                           "SUM((ABS(%1) + 50) / 100 * 100), SUM(%1), SUM(%2), COUNT(*), "
                           "SUM(CASE WHEN f.FuelQuantity IS NOT NULL THEN 1 ELSE 0 END) "
                           "FROM zynTripFuel f JOIN zynTrip t ON t.TripKey = f.TripKey "
                           "WHERE f.LogDate BETWEEN ?1 AND ?2%3 "
                           "GROUP BY f.TripKey, f.StateID, f.LogDate, TF ORDER BY f.TripKey, f.StateID, f.LogDate")
                .arg(quantity, sql::rawOf(QStringLiteral("f.TaxPaid")), groupCondition),
            params);
        while (s->step()) {
            const auto trip = static_cast<std::int32_t>(sql::intOr0(*s, 0));
            if (!s->column(1).isNull()) tripTrucks[trip] = static_cast<std::int32_t>(s->column(1).toInt());
            else tripTrucks.try_emplace(trip);
            if (sql::intOr0(*s, 4) == 0) continue;  // fuel of other trip codes only selects the trip
            PeriodActivity::Fuel g;
            g.trip = trip;
            g.state = sql::text(*s, 2);
            g.date = sql::date(*s, 3);
            g.quantity = sql::rawFixed(*s, 5);
            g.signedQuantity = sql::rawFixed(*s, 6);
            g.taxPaid = sql::rawFixed(*s, 7);
            g.rows = static_cast<int>(sql::intOr0(*s, 8));
            g.rowsWithQuantity = static_cast<int>(sql::intOr0(*s, 9));
            a->fuel.push_back(std::move(g));
        }
    }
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
    const QString text =
        fuel ? QStringLiteral("SELECT FuelEntryKey FROM zynTripFuel WHERE TripKey = ? AND LogDate BETWEEN ? AND ? "
                              "AND (StateID IS NULL OR StateID = '') AND ItemCode IS 'TF' "
                              "AND FuelQuantity IS NOT NULL ORDER BY FuelEntryKey")
             : QStringLiteral("SELECT MileKey FROM zynTripMileage WHERE TripKey = ? AND ItemDate BETWEEN ? AND ? "
                              "AND (StateID IS NULL OR StateID = '') AND (TaxableMilesLoaded IS NOT NULL OR "
                              "TaxableMilesEmpty IS NOT NULL OR NonTaxableMilesLoaded IS NOT NULL OR "
                              "NonTaxableMilesEmpty IS NOT NULL) ORDER BY MileKey");
    auto s = sql::prepare(db, text, {db::Value(trip), db::Value(start), db::Value(end)});
    std::vector<std::int64_t> keys;
    while (s->step()) keys.push_back(sql::intOr0(*s, 0));
    return keys;
}

// Marks rows of the trips: `sqlHead` + " WHERE TripKey IN (...)" + `tail`
// (whose parameters are `trailing`), in chunks of trips.
void markTrips(db::Database& db, const std::vector<PeriodActivity::Trip>& trips, const QString& sqlHead,
               const QString& tail, const db::Values& trailing) {
    constexpr std::size_t Chunk = 500;
    for (std::size_t i = 0; i < trips.size(); i += Chunk) {
        const std::size_t n = std::min(Chunk, trips.size() - i);
        db::Values values;
        for (std::size_t k = 0; k < n; ++k) values.push_back(db::Value(trips[i + k].key));
        values.insert(values.end(), trailing.begin(), trailing.end());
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

void showNoAgencyRow(const QString& code, int rows) {
    const QString text = QStringLiteral("Unable to locate state tax record for state ") + code +
                         QStringLiteral(". Fuel surcharge cannot be determined for this state");
    for (int i = 0; i < rows; ++i) ui::showInformation(text);
}

// Accumulated values of one line, written once at the end of a pass. Columns
// not yet given a value stay null.
struct LineValues {
    std::int32_t creatorTrip = 0;
    int creationMessage = 1;  // which "(Message n)" a failure to store the line shows
    QString groupCode;
    bool hasMiles = false, hasFuel = false;
    Fixed tml, tme, ntml, ntme, quantity, taxPaid;
    std::optional<Fixed> rate10;  // TaxRate as ten times the rate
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
db::Value rateText(const std::optional<Fixed>& rate10) {
    return rate10 ? db::Value(ExactAmount::plainRate(*rate10).toText()) : db::Value();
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
        m_activity = loadActivity(m_db, start, end, group);
    return *m_activity;
}

QString IftaTotals::groupCodeOfTrip(std::int32_t tripKey, std::int32_t truckNo) {
    if (!m_companyRead) {
        m_companyRead = true;
        if (m_db.tableExists(QStringLiteral("zynCompany.db"))) {
            auto s = sql::prepare(m_db, QStringLiteral("SELECT GroupCodeFrom FROM zynCompany ORDER BY CompanyKey LIMIT 1"));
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
        const auto key = driver ? firstOf(QStringLiteral("SELECT DriverKey FROM zynTripDriver WHERE TripKey = ? "
                                                         "ORDER BY TripKey, TripDriverNo LIMIT 1"),
                                          {db::Value(tripKey)})
                                : firstOf(QStringLiteral("SELECT TrailerKey FROM zynTripTrailer WHERE TripKey = ? "
                                                         "ORDER BY TripKey, TripTrailerNo LIMIT 1"),
                                          {db::Value(tripKey)});
        if (!key) {
            ui::showWarning((driver ? QStringLiteral("Unable to locate the trip driver record for driver associated with trip ")
                                    : QStringLiteral("Unable to locate the trip trailer record for trailer associated with trip ")) +
                            trip + noGroupEnding());
            return QString();
        }
        const auto group = driver ? firstOf(QStringLiteral("SELECT GroupCode FROM ZYNDRIVER WHERE DriverKey = ?"), {*key})
                                  : firstOf(QStringLiteral("SELECT GroupCode FROM zynTrailer WHERE TrailerKey = ?"), {*key});
        if (!group) {
            ui::showWarning((driver ? QStringLiteral("Unable to locate the driver record for driver ")
                                    : QStringLiteral("Unable to locate the trailer record for trailer ")) +
                            key->toString() + QStringLiteral("associated with trip ") + trip + noGroupEnding());
            return QString();
        }
        return group->toString();
    }
    if (m_groupCodeFrom == QLatin1String("T")) {
        const auto group = firstOf(QStringLiteral("SELECT GroupCode FROM zynTruck WHERE TruckKey = ? "
                                                  "ORDER BY TruckKey, TruckID LIMIT 1"),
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

void IftaTotals::CalculateTaxesByState(std::int32_t taxCalculationId, Date start, Date end, const GroupChoice& group) {
    const PeriodActivity& a = activity(start, end, group);
    if (a.trips.empty()) fail(QString::fromLatin1(NoTripsText));

    std::map<std::pair<QString, int>, LineValues> lines;  // (StateId, SeqNo)
    std::set<std::pair<QString, std::int32_t>> rateSets;   // (StateId, TaxRateSetNo)
    auto line = [&](const QString& state, int seq, const PeriodActivity::Trip& trip, int message) -> LineValues& {
        auto [it, added] = lines.try_emplace({state, seq});
        if (added) {
            it->second.creatorTrip = trip.key;
            it->second.creationMessage = message;
            it->second.groupCode = groupCodeOfTrip(trip.key, trip.truckNo.value_or(0));
            if (group.isGroup) it->second.groupCode = group.code;
        }
        return it->second;
    };
    for (const PeriodActivity::Trip& trip : a.trips) {
        const QString tripText = QString::number(trip.key);
        for (std::size_t i = trip.mileageBegin; i < trip.mileageEnd; ++i) {
            const PeriodActivity::Mileage& g = a.mileage[i];
            if (m_progress) m_progress(g.rows);
            if (g.state.isEmpty()) {
                if (g.rowsWithMiles > 0)
                    for (const std::int64_t key : rowsWithoutState(m_db, false, trip.key, start, end))
                        ui::showError(QStringLiteral("Mileage entry ") + QString::number(key) + QStringLiteral(" for trip ") +
                                      tripText +
                                      QStringLiteral(" has no state specified but does have mileage and is NOT being "
                                                     "included in this calculation. You should correct the problem as "
                                                     "it may affect other reports as well. CTBS/M"));
                continue;
            }
            const StateInfo* state = m_states.find(g.state);
            // Miles in a jurisdiction without its agency row are counted (as an
            // IFTA member) and reported, never dropped.
            if (!state) showNoAgencyRow(g.state, g.rows);
            const StateRateResult rate = rateOf(m_rates, state, g.state, g.date);
            if (!rate.Found) {
                const QString text = QStringLiteral("Unable to locate a tax rate for state ") + g.state +
                                     QStringLiteral(" corresponding to date ") + mdy(g.date) +
                                     QStringLiteral(" (mileage).  Entry skipped. CTBS/M");
                for (int r = 0; r < g.rows; ++r)
                    if (ui::messages().show({MessageKind::Error, text, Buttons::OkCancel, QString()}) == Answer::Cancel)
                        throw eDBTaxCalcError(text);
                continue;
            }
            rateSets.emplace(g.state, rate.TaxRateSetNo);
            LineValues& l = line(g.state, rate.SeqNo, trip, 1);
            l.addMiles(g);
            l.taxType = QStringLiteral("F");
            l.rate10 = rate.TaxRate;
        }
        for (std::size_t i = trip.fuelBegin; i < trip.fuelEnd; ++i) {
            const PeriodActivity::Fuel& g = a.fuel[i];
            if (m_progress) m_progress(g.rows);
            if (g.state.isEmpty()) {
                if (g.rowsWithQuantity > 0)
                    for (const std::int64_t key : rowsWithoutState(m_db, true, trip.key, start, end))
                        ui::showError(QStringLiteral("Fuel entry ") + QString::number(key) + QStringLiteral(" for trip ") +
                                      tripText +
                                      QStringLiteral(" has no state specified but does have fuel quantity and is NOT "
                                                     "being included in this calculation. You should correct the "
                                                     "problem as it may affect other reports as well. CTBS/F"));
                continue;
            }
            const StateInfo* state = m_states.find(g.state);
            const StateRateResult rate = rateOf(m_rates, state, g.state, g.date);
            if (!rate.Found) {
                const QString text =
                    g.date < data::TdateUtils::TenYearsAgo()
                        ? QStringLiteral("State ") + g.state + QStringLiteral(" has a TripFuel entry corresponding to date ") +
                              mdy(g.date) + QStringLiteral(". This date appears to be too old.  Entry skipped. CTBS/F")
                        : QStringLiteral("Unable to locate a tax rate for state ") + g.state +
                              QStringLiteral(" corresponding to date ") + mdy(g.date) +
                              QStringLiteral(" (fuel). Entry skipped. CTBS/F");
                for (int r = 0; r < g.rows; ++r) ui::showError(text);
                continue;
            }
            LineValues& l = line(g.state, rate.SeqNo, trip, 2);
            bool surcharge = false;
            if (state) surcharge = state->chargesSurcharge();
            else showNoAgencyRow(g.state, g.rows);
            l.addFuel(g);
            l.rate10 = rate.TaxRate;
            l.taxType = QStringLiteral("F");
            if (surcharge) line(g.state, surchargeLineNumber(m_rates.GetStateRateCount(g.state)), trip, 3);
        }
    }

    auto insert = sql::prepare(
        m_db, QStringLiteral("INSERT INTO taxcalculation (StateId, SeqNo, TaxCalculationID, TaxableMilesLoaded, "
                             "TaxableMilesEmpty, NonTaxableMilesLoaded, NonTaxableMilesEmpty, FuelQuantity, TaxPaid, "
                             "TaxRate, TaxType, GroupCode) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (const auto& [key, l] : lines) {
        const db::Values values{db::Value(key.first), db::Value(key.second), db::Value(taxCalculationId),
                                milesOrNull(l.hasMiles, l.tml), milesOrNull(l.hasMiles, l.tme),
                                milesOrNull(l.hasMiles, l.ntml), milesOrNull(l.hasMiles, l.ntme),
                                milesOrNull(l.hasFuel, l.quantity), milesOrNull(l.hasFuel, l.taxPaid),
                                rateText(l.rate10), db::Value(l.taxType), db::Value(l.groupCode)};
        try {
            insert->reset();
            for (std::size_t i = 0; i < values.size(); ++i) insert->bind(static_cast<int>(i) + 1, values[i]);
            insert->step();
        } catch (const db::DbError&) {
            fail(QStringLiteral("An error occurred while creating a tax calculation record (Message %1). "
                                "Calculation will be terminated")
                     .arg(l.creationMessage));
        }
    }
    for (const auto& [state, set] : rateSets) {
        auto exists = sql::prepare(m_db, QStringLiteral("SELECT 1 FROM taxidtaxrateset WHERE StateId = ? AND "
                                                        "TaxCalculationID = ? AND TaxRateSetNo = ? AND RateType = 'S'"),
                                   {db::Value(state), db::Value(taxCalculationId), db::Value(set)});
        if (exists->step()) continue;
        try {
            sql::exec(m_db, QStringLiteral("INSERT INTO taxidtaxrateset (TaxCalculationID, TaxRateSetNo, StateId, "
                                           "RateType) VALUES (?, ?, ?, 'S')"),
                      {db::Value(taxCalculationId), db::Value(set), db::Value(state)});
        } catch (const db::DbError&) {
            fail(QStringLiteral("Unable to post to TaxidTaxRateSetTable\r\nTaxCalculationID is %1\r\nStateId is %2\r\n"
                                "TaxRateSetNo is %3\r\nRateType is S")
                     .arg(taxCalculationId)
                     .arg(state)
                     .arg(set));
        }
    }
    // Every mileage row and every tractor-fuel row of the trips, counted or not.
    try {
        markTrips(m_db, a.trips, QStringLiteral("UPDATE zynTripMileage SET TaxCalc = 1"),
                  QStringLiteral(" AND TaxCalc IS NOT 1"), {});
    } catch (const db::DbError&) {
        fail(QStringLiteral("Post error(2) on TaxCalculationTable"));
    }
    try {
        markTrips(m_db, a.trips, QStringLiteral("UPDATE zynTripFuel SET TaxCalc = 1"),
                  QStringLiteral(" AND ItemCode IS 'TF' AND TaxCalc IS NOT 1"), {});
    } catch (const db::DbError&) {
        fail(QStringLiteral("Post error(1) on TripFuelTable"));
    }
}

void IftaTotals::CalculateTaxesByTruck(std::int32_t truckCalculationId, std::int32_t taxCalculationId, Date start,
                                       Date end, const GroupChoice& group) {
    const PeriodActivity& a = activity(start, end, group);
    if (a.trips.empty()) fail(QString::fromLatin1(NoTripsText));

    std::set<std::int32_t> trucks;
    {
        auto s = sql::prepare(m_db, QStringLiteral("SELECT DISTINCT TruckKey FROM zynTruck"));
        while (s->step()) trucks.insert(static_cast<std::int32_t>(sql::intOr0(*s, 0)));
    }
    using Key = std::tuple<std::int32_t, QString, int>;  // (TruckKey, StateId, SeqNo)
    std::map<Key, LineValues> lines;
    std::set<std::pair<QString, std::int32_t>> rateSets;
    auto line = [&](std::int32_t truck, const QString& state, int seq, int message) -> LineValues& {
        auto [it, added] = lines.try_emplace(Key{truck, state, seq});
        if (added) {
            it->second.creationMessage = message;
            it->second.taxType = QStringLiteral("M");
            if (group.isGroup) it->second.groupCode = group.code;
        }
        return it->second;
    };
    for (const PeriodActivity::Trip& trip : a.trips) {
        const QString tripText = QString::number(trip.key);
        if (!trip.truckNo || !trucks.count(*trip.truckNo))
            fail(QStringLiteral("Unable to locate tractor record for tractor with key # ") +
                 (trip.truckNo ? QString::number(*trip.truckNo) : QString()) + QStringLiteral(". Trip key is ") + tripText +
                 QStringLiteral(" Calculating taxes by tractor cannot be done until the problem is corrected."));
        const std::int32_t truck = *trip.truckNo;
        for (std::size_t i = trip.mileageBegin; i < trip.mileageEnd; ++i) {
            const PeriodActivity::Mileage& g = a.mileage[i];
            if (m_progress) m_progress(g.rows);
            if (g.state.isEmpty()) {
                if (g.rowsWithMiles > 0)
                    for (const std::int64_t key : rowsWithoutState(m_db, false, trip.key, start, end))
                        ui::showError(QStringLiteral("Mileage entry ") + QString::number(key) + QStringLiteral(" for trip ") +
                                      tripText +
                                      QStringLiteral(" has no state specified but does have mileage and is NOT being "
                                                     "included in this calculation. You should correct the problem as "
                                                     "it may affect other reports as well. CTBT/M"));
                continue;
            }
            const StateInfo* state = m_states.find(g.state);
            if (!state) showNoAgencyRow(g.state, g.rows);
            const StateRateResult rate = rateOf(m_rates, state, g.state, g.date);  // not found: line 0, rate 0
            rateSets.emplace(g.state, rate.TaxRateSetNo);
            LineValues& l = line(truck, g.state, rate.SeqNo, 1);
            l.addMiles(g);
            l.rate10 = rate.TaxRate;
        }
        for (std::size_t i = trip.fuelBegin; i < trip.fuelEnd; ++i) {
            const PeriodActivity::Fuel& g = a.fuel[i];
            if (m_progress) m_progress(g.rows);
            if (g.state.isEmpty()) {
                if (g.rowsWithQuantity > 0)
                    for (const std::int64_t key : rowsWithoutState(m_db, true, trip.key, start, end))
                        ui::showError(QStringLiteral("Fuel entry ") + QString::number(key) + QStringLiteral(" for trip ") +
                                      tripText +
                                      QStringLiteral(" has no state specified but has fuel quantity and is NOT being "
                                                     "included in this calculation. You should correct the problem as "
                                                     "it may affect other reports as well. CTBT/F"));
                continue;
            }
            const StateInfo* state = m_states.find(g.state);
            if (!state) showNoAgencyRow(g.state, g.rows);
            const StateRateResult rate = rateOf(m_rates, state, g.state, g.date);
            LineValues& l = line(truck, g.state, rate.SeqNo, 2);
            l.addFuel(g);
            l.taxType = QStringLiteral("F");
            l.rate10 = rate.TaxRate;
            if (state && state->chargesSurcharge()) {
                LineValues& s = line(truck, g.state, surchargeLineNumber(m_rates.GetStateRateCount(g.state)), 3);
                s.hasFuel = true;
                s.quantity += g.quantity;
                s.rate10 = rate.FuelSurchargeRate;
                s.taxType = QStringLiteral("S");
                s.hasSurcharge = true;
                s.surcharge += ExactAmount::rateTimes(rate.FuelSurchargeRate, g.signedQuantity);
            }
        }
    }

    auto insert = sql::prepare(
        m_db, QStringLiteral("INSERT INTO truckcalculation (TruckKey, StateId, SeqNo, TruckCalculationID, "
                             "TaxCalculationID, TaxableMilesLoaded, TaxableMilesEmpty, NonTaxableMilesLoaded, "
                             "NonTaxableMilesEmpty, FuelQuantity, TaxPaid, TaxRate, TaxType, GroupCode, "
                             "FuelSurchargeTax) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (const auto& [key, l] : lines) {
        const bool surchargeLine = l.taxType == QLatin1String("S");
        const db::Values values{db::Value(std::get<0>(key)), db::Value(std::get<1>(key)), db::Value(std::get<2>(key)),
                                db::Value(truckCalculationId), db::Value(taxCalculationId),
                                milesOrNull(l.hasMiles, l.tml), milesOrNull(l.hasMiles, l.tme),
                                milesOrNull(l.hasMiles, l.ntml), milesOrNull(l.hasMiles, l.ntme),
                                milesOrNull(l.hasFuel, l.quantity),
                                milesOrNull(l.hasFuel && !surchargeLine, l.taxPaid), rateText(l.rate10),
                                db::Value(l.taxType), db::Value(l.groupCode),
                                l.hasSurcharge ? db::Value(l.surcharge.toText()) : db::Value()};
        try {
            insert->reset();
            for (std::size_t i = 0; i < values.size(); ++i) insert->bind(static_cast<int>(i) + 1, values[i]);
            insert->step();
        } catch (const db::DbError&) {
            fail(QStringLiteral("An error occurred while creating a tractor calculation record (Message %1). "
                                "Calculation will be terminated")
                     .arg(l.creationMessage));
        }
    }
    for (const auto& [state, set] : rateSets) {
        auto exists = sql::prepare(m_db, QStringLiteral("SELECT 1 FROM taxidtaxrateset WHERE StateId = ? AND "
                                                        "TaxCalculationID = ? AND TaxRateSetNo = ? AND RateType = 'T'"),
                                   {db::Value(state), db::Value(truckCalculationId), db::Value(set)});
        if (exists->step()) continue;
        try {
            sql::exec(m_db, QStringLiteral("INSERT INTO taxidtaxrateset (TaxCalculationID, TaxRateSetNo, StateId, "
                                           "RateType) VALUES (?, ?, ?, 'T')"),
                      {db::Value(truckCalculationId), db::Value(set), db::Value(state)});
        } catch (const db::DbError&) {
            fail(QStringLiteral("Unable to post to TaxidTaxRateSetTable\r\nTaxCalculationID is %1\r\nStateId is %2\r\n"
                                "TaxRateSetNo is %3\r\nRateType is T")
                     .arg(truckCalculationId)
                     .arg(state)
                     .arg(set));
        }
    }
    // The counted mileage rows (in the period, with a jurisdiction) and every
    // tractor-fuel row of the trips.
    try {
        markTrips(m_db, a.trips, QStringLiteral("UPDATE zynTripMileage SET TruckCalc = 1"),
                  QStringLiteral(" AND ItemDate BETWEEN ? AND ? AND StateID IS NOT NULL AND StateID <> '' "
                                 "AND TruckCalc IS NOT 1"),
                  {db::Value(start), db::Value(end)});
    } catch (const db::DbError&) {
        fail(QStringLiteral("Post error(2) on TripMileageTable"));
    }
    markTrips(m_db, a.trips, QStringLiteral("UPDATE zynTripFuel SET TruckCalc = 1"),
              QStringLiteral(" AND ItemCode IS 'TF' AND TruckCalc IS NOT 1"), {});
}

}  // namespace ledgrix::tax
