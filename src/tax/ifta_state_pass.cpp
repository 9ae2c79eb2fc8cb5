/*
 * Totals the mileage and fuel of the period's trips into memory, one line per jurisdiction and
 * rate line, then inserts those lines into the tax calculation set and records the rate sets that
 * priced the miles. Each mileage or fuel group first looks up the rate for its jurisdiction and
 * date. That rate picks the line, and a group without a rate is reported and left out. The first
 * trip to reach a line creates it and supplies its group code, which a group calculation replaces
 * with its own. Nothing is inserted until the whole period has been walked, so lines must be
 * complete before the insert loop starts.
 */
#include "tax/ifta_state_pass.h"

#include "platform/ui/date_texts.h"
#include "tax/ifta_pass_walk.h"
#include "tax/tax_sql.h"

#include "data/date_utils.h"
#include "data/tables/table_names.h"
#include "platform/db/errors.h"

#include <map>
#include <optional>
#include <set>
#include <utility>

namespace ledgrix::tax {

namespace tables = data::tables;

using ledgrix::Date;
using namespace ifta_pass;

namespace {

using ui::Buttons;
using ui::MessageKind;

QString noGroupEnding() {
    return QStringLiteral(". This is a problem but it also means that no group code will be associated with this tax "
                          "calculation entry.");
}

// The group code of a line, from the trip that made it: by the company's
// GroupCodeFrom, its first driver's, its first trailer's or its tractor's.
// A record that cannot be found is told and gives no group code.
class TripGroupCodes {
public:
    TripGroupCodes(db::Database& db, PassReport& report) : m_db(db), m_report(report) {}
    // The tractor number matters only when the company takes group codes from tractors. For
    // drivers and trailers the trip key alone leads to the record.
    QString of(std::int32_t tripKey, std::int32_t truckNo);

private:
    db::Database& m_db;
    PassReport& m_report;
    QString m_groupCodeFrom;
    bool m_companyRead = false;
};

QString TripGroupCodes::of(std::int32_t tripKey, std::int32_t truckNo) {
    if (!m_companyRead) {
        // The flag is set before the read, so a missing company table or an empty one is not tried
        // again for each new line. The setting then stays empty and every line gets an empty group
        // code without a warning.
        m_companyRead = true;
        if (m_db.tableExists(tables::Company.file())) {
            auto s = sql::prepare(
                m_db,
                QStringLiteral("SELECT GroupCodeFrom FROM %1 ORDER BY CompanyKey LIMIT 1").arg(tables::Company.sql()));
            // Only the first character is kept, because the comparisons below are with the single
            // letters D, L and T.
            if (s->step()) m_groupCodeFrom = sql::text(*s, 0).left(1);
        }
    }
    const QString trip = QString::number(tripKey);
    // Tells a missing row (nullopt) from a row whose column is NULL (a value that is null). Only
    // the missing row leads to a warning; a record found without a group code is accepted as it
    // is.
    auto firstOf = [&](const QString& text, const db::Values& values) -> std::optional<db::Value> {
        auto s = sql::prepare(m_db, text, values);
        if (!s->step()) return std::nullopt;
        return s->column(0);
    };
    // Two look-ups in a row: the trip's lowest numbered driver or trailer gives the key, and that
    // key's own record gives the group code. Either one may fail, and each has its own warning, so
    // the clerk can tell a trip without a driver from a driver without a record.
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
            m_report.tell(MessageKind::Warning, (driver ? QStringLiteral("Unable to locate the trip driver record for driver associated with trip ")
                                    : QStringLiteral("Unable to locate the trip trailer record for trailer associated with trip ")) +
                            trip + noGroupEnding());
            return QString();
        }
        const auto group =
            driver ? firstOf(QStringLiteral("SELECT GroupCode FROM ZYNDRIVER WHERE DriverKey = ?"), {*key})
                   : firstOf(QStringLiteral("SELECT GroupCode FROM %1 WHERE TrailerKey = ?").arg(tables::Trailer.sql()),
                             {*key});
        if (!group) {
            m_report.tell(MessageKind::Warning, (driver ? QStringLiteral("Unable to locate the driver record for driver ")
                                    : QStringLiteral("Unable to locate the trailer record for trailer ")) +
                            key->toString() + QStringLiteral("associated with trip ") + trip + noGroupEnding());
            return QString();
        }
        return group->toString();
    }
    // The tractor comes straight from the trip, with no table between. A trip without a tractor
    // number arrives here as 0 and is looked up under that key.
    if (m_groupCodeFrom == QLatin1String("T")) {
        const auto group = firstOf(QStringLiteral("SELECT GroupCode FROM %1 WHERE TruckKey = ? "
                                                  "ORDER BY TruckKey, TruckID LIMIT 1")
                                       .arg(tables::Truck.sql()),
                                   {db::Value(truckNo)});
        if (!group) {
            m_report.tell(MessageKind::Warning, QStringLiteral("Unable to locate the tractor record for tractor ") + QString::number(truckNo) +
                            QStringLiteral(" associated with trip ") + trip + noGroupEnding());
            return QString();
        }
        return group->toString();
    }
    // With any other setting, or none, lines carry no group code, and that is no reason for a
    // warning.
    return QString();
}

}  // namespace

void totalByState(db::Database& db, const PeriodActivity& a, const StateTableInfo& states, const TaxRateArrays& rates,
                  const ProgressStep& progress, std::vector<ui::MessageBox>& told, std::int32_t taxCalculationId,
                  const GroupChoice& group) {
    PassReport report(db, progress, told);
    TripGroupCodes groupCodes(db, report);
    JurisdictionLookups lookups(a, states, rates);
    // The ordered key also fixes the order of the inserts: by code number, then by SeqNo. The
    // number is an index into a.states, which turns it back into the StateId when the line is
    // stored.
    std::map<std::pair<std::uint16_t, int>, LineValues> lines;  // (StateId's code number, SeqNo)
    std::set<std::pair<std::uint16_t, std::int32_t>> rateSets;  // (code number, TaxRateSetNo)
    // Finds or creates the line of a jurisdiction and rate. Only its first trip sets the group
    // code and the message number, so later trips with other drivers or tractors do not change
    // them. The trip's group code is looked up even in a group calculation, so its warnings are
    // still told before group.code takes its place. References into the map stay valid while
    // further lines are added.
    auto line = [&](std::uint16_t code, int seq, const PeriodActivity::Trip& trip, int message) -> LineValues& {
        auto [it, added] = lines.try_emplace({code, seq});
        if (added) {
            it->second.creatorTrip = trip.key;
            it->second.creationMessage = message;
            it->second.groupCode = groupCodes.of(trip.key, trip.truckNo.value_or(0));
            if (group.isGroup) it->second.groupCode = group.code;
        }
        return it->second;
    };
    const LeftOutWording wording{leftOutEnding("does have mileage", "CTBS/M"),
                                 leftOutEnding("does have fuel quantity", "CTBS/F")};
    walkPeriod(
        report, a, wording, [](const PeriodActivity::Trip&) {},
        [&](const PeriodActivity::Trip& trip, const PeriodActivity::Mileage& g) {
            const StateInfo* state = lookups.state(g.code);
            // Miles in a jurisdiction without its agency row are counted (as an
            // IFTA member) and reported, never dropped.
            if (!state) tellNoAgencyRow(report, a.states[g.code], g.rows);
            const StateRateResult& rate = lookups.rate(g.code, g.date);
            if (!rate.Found) {
                // One group stands for g.rows mileage rows of the same jurisdiction and date, so
                // the box is repeated for each: a group of 3 rows gives 3 boxes. The return comes
                // before the line is created, so skipped miles leave no empty line behind.
                const QString text = QStringLiteral("Unable to locate a tax rate for state ") + a.states[g.code] +
                                     QStringLiteral(" corresponding to date ") + ui::longDate(g.date) +
                                     QStringLiteral(" (mileage).  Entry skipped. CTBS/M");
                // Asked with OK and Cancel: a Cancel stops the run.
                for (int r = 0; r < g.rows; ++r) report.tell(MessageKind::Error, text, Buttons::OkCancel);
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
                // The date only chooses the wording: an entry more than ten years old is told as a
                // probable date error, a newer one as a missing rate. Both are skipped.
                const QString text =
                    g.date < data::TdateUtils::TenYearsAgo()
                        ? QStringLiteral("State ") + a.states[g.code] + QStringLiteral(" has a TripFuel entry corresponding to date ") +
                              ui::longDate(g.date) + QStringLiteral(". This date appears to be too old.  Entry skipped. CTBS/F")
                        : QStringLiteral("Unable to locate a tax rate for state ") + a.states[g.code] +
                              QStringLiteral(" corresponding to date ") + ui::longDate(g.date) +
                              QStringLiteral(" (fuel). Entry skipped. CTBS/F");
                for (int r = 0; r < g.rows; ++r) report.tell(MessageKind::Error, text);
                return;
            }
            LineValues& l = line(g.code, rate.SeqNo, trip, 2);
            bool surcharge = false;
            if (state) surcharge = state->chargesSurcharge();
            else tellNoAgencyRow(report, a.states[g.code], g.rows);
            l.addFuel(g);
            l.rate = rate.TaxRate;
            l.taxType = QStringLiteral("F");
            // The surcharge line is only reserved here, with no miles, fuel or type of its own;
            // the tax computation fills it later and knows it by its number. A second fuel entry
            // finds it already there and changes nothing.
            if (surcharge) line(g.code, surchargeLineNumber(lookups.rateCount(g.code)), trip, 3);
        });

    auto insert = sql::prepare(
        db, QStringLiteral("INSERT INTO %1 (StateId, SeqNo, TaxCalculationID, TaxableMilesLoaded, "
                             "TaxableMilesEmpty, NonTaxableMilesLoaded, NonTaxableMilesEmpty, FuelQuantity, TaxPaid, "
                             "TaxRate, TaxType, GroupCode) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                  .arg(tables::TaxCalculation.sql()));
    for (const auto& [key, l] : lines) {
        // The values follow the column order of the INSERT above. The two flags keep miles and
        // fuel apart: a line made by fuel alone passes hasMiles as false, so its mileage columns
        // are not stored as if miles had been entered.
        const db::Values values{db::Value(a.states[key.first]), db::Value(key.second), db::Value(taxCalculationId),
                                milesOrNull(l.hasMiles, l.tml), milesOrNull(l.hasMiles, l.tme),
                                milesOrNull(l.hasMiles, l.ntml), milesOrNull(l.hasMiles, l.ntme),
                                milesOrNull(l.hasFuel, l.quantity), milesOrNull(l.hasFuel, l.taxPaid),
                                rateText(l.rate), db::Value(l.taxType), db::Value(l.groupCode)};
        // The message number tells which branch created the failing line: 1 for mileage, 2 for
        // fuel, 3 for a reserved surcharge line. The failure ends the pass, so no later line is
        // tried.
        try {
            runWith(*insert, values);
        } catch (const db::DbError&) {
            fail(QStringLiteral("An error occurred while creating a tax calculation record (Message %1). "
                                "Calculation will be terminated")
                     .arg(l.creationMessage));
        }
    }
    recordRateSets(db, rateSetsByCode(a, rateSets), taxCalculationId, QStringLiteral("S"));
}

}  // namespace ledgrix::tax
