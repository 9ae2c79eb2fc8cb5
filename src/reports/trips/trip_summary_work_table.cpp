#include "reports/trips/trip_summary_work_table.h"

#include "platform/core/fixed.h"
#include "platform/db/dataset.h"

#include <QString>

namespace ledgrix::reports::trips {

const char* const MissingTractorText = "** Error **";

namespace {

using ledgrix::Fixed;

class TripLines {
public:
    TripLines(const QString& sql, std::int32_t tripKey) : m_query(QStringLiteral("tripSummaryLines")) {
        m_query.setSql(sql);
        m_query.setParam(QStringLiteral("tripKey"), db::Value(tripKey));
        m_query.prepare();
        m_query.open();
        m_query.first();
    }
    ~TripLines() {
        m_query.close();
        m_query.unprepare();
    }
    TripLines(const TripLines&) = delete;
    TripLines& operator=(const TripLines&) = delete;
    db::Query& operator*() { return m_query; }
    db::Query* operator->() { return &m_query; }

private:
    db::Query m_query;
};

bool inRange(ledgrix::Date d, ledgrix::Date start, ledgrix::Date end) { return d >= start && d <= end; }

}  // namespace

bool TripSummaryWorkTable::append(std::int32_t tripKey, ledgrix::Date start, ledgrix::Date end) {
    TripLines trip(QStringLiteral("select t.TripID, t.StartDate, t.EndDate, t.TruckNo, tr.TruckID, tr.TruckKey "
                                  "from \":zyn:zynTrip.db\" t left join \":zyn:zynTruck.db\" tr on tr.TruckKey = t.TruckNo "
                                  "where t.TripKey = :tripKey"),
                   tripKey);
    if (trip->isEmpty())
        return false;
    const ledgrix::Date tripStart = trip->field(1).asDate();
    const ledgrix::Date tripEnd = trip->field(2).asDate();
    const bool reachesOutside = tripStart < start || tripEnd > end;
    bool split = false;

    Fixed tml, tme, ntml, ntme, cost, gallons;
    {
        TripLines lines(QStringLiteral("select ItemDate, TaxableMilesLoaded, TaxableMilesEmpty, NonTaxableMilesLoaded, "
                                       "NonTaxableMilesEmpty from \":zyn:zynTripMileage.db\" where TripKey = :tripKey"),
                        tripKey);
        for (; !lines->eof(); lines->next()) {
            if (!inRange(lines->field(0).asDate(), start, end)) {
                split = split || reachesOutside;
                continue;
            }
            tml += lines->field(1).asFixed();
            tme += lines->field(2).asFixed();
            ntml += lines->field(3).asFixed();
            ntme += lines->field(4).asFixed();
        }
    }
    {
        // Tractor fuel only; reefer fuel neither counts nor marks the trip split.
        TripLines lines(QStringLiteral("select LogDate, AmountPaid, FuelQuantity from \":zyn:zynTripFuel.db\" "
                                       "where TripKey = :tripKey and ItemCode = 'TF'"),
                        tripKey);
        for (; !lines->eof(); lines->next()) {
            if (!inRange(lines->field(0).asDate(), start, end)) {
                split = split || reachesOutside;
                continue;
            }
            cost += lines->field(1).asFixed();
            gallons += lines->field(2).asFixed();
        }
    }
    // A revenue or expense line outside the range splits a trip that reaches outside.
    if (reachesOutside && !split && moneyOutside(start, end).count(tripKey) > 0)
        split = true;

    m_work.setIndexName(QString());
    m_work.append();
    const auto set = [this](const char* field, const db::Value& value) {
        m_work.field(QString::fromLatin1(field)).setValue(value);
    };
    set("tripKey", tripKey);
    set("StartDate", tripStart);
    set("EndDate", tripEnd);
    set("TripId", trip->field(0).asString());
    set("TruckId", trip->field(5).isNull() ? QString::fromLatin1(MissingTractorText) : trip->field(4).asString());
    set("TML", tml);
    set("TME", tme);
    set("NTML", ntml);
    set("NTME", ntme);
    set("FuelCost", cost);
    set("FuelGallons", gallons);
    set("TripIsSplit", split);
    set("TruckKey", db::Value(trip->field(3).value()));
    m_work.post();
    return true;
}

const std::unordered_set<std::int32_t>& TripSummaryWorkTable::moneyOutside(ledgrix::Date start, ledgrix::Date end) {
    if (m_moneyRange && m_moneyRange->first == start && m_moneyRange->second == end)
        return m_moneyOutside;
    m_moneyOutside.clear();
    for (const char* table : {"zynTripRevenue.db", "zynTripExpense.db"}) {
        db::Query lines(QStringLiteral("tripSummaryMoney"));
        lines.setSql(QStringLiteral("select distinct TripKey from \":zyn:") + QLatin1String(table) +
                     QStringLiteral("\" where ItemDate is null or ItemDate < :start or ItemDate > :end"));
        lines.setParam(QStringLiteral("start"), db::Value(start));
        lines.setParam(QStringLiteral("end"), db::Value(end));
        lines.prepare();
        lines.open();
        for (lines.first(); !lines.eof(); lines.next())
            m_moneyOutside.insert(static_cast<std::int32_t>(lines.field(0).asInt()));
        lines.close();
        lines.unprepare();
    }
    m_moneyRange = std::make_pair(start, end);
    return m_moneyOutside;
}

}  // namespace ledgrix::reports::trips
