#include "reports/trips/trip_sheet_work_table.h"

#include <QString>
#include <QStringList>

namespace ledgrix::reports::trips {

namespace {

using db::Value;

// A detail table's lines of one trip, read through `sql` with :tripKey bound.
class TripLines {
public:
    TripLines(const QString& sql, std::int32_t tripKey) : m_query(QStringLiteral("tripSheetLines")) {
        m_query.setSql(sql);
        m_query.setParam(QStringLiteral("tripKey"), Value(tripKey));
        m_query.prepare();
        m_query.open();
    }
    ~TripLines() {
        m_query.close();
        m_query.unprepare();
    }
    TripLines(const TripLines&) = delete;
    TripLines& operator=(const TripLines&) = delete;

    db::Query& query() { return m_query; }
    Value get(const char* field) const { return m_query.field(QString::fromLatin1(field)).value(); }

private:
    db::Query m_query;
};

// First 22 characters of the truck stop and of the city, each left-aligned in 22 columns.
QString truckStopAndCity(const QString& truckStop, const QString& city) {
    return truckStop.left(22).leftJustified(22, QLatin1Char(' ')) + QLatin1Char(' ') +
           city.left(22).leftJustified(22, QLatin1Char(' '));
}

class OneTripQuery {
public:
    OneTripQuery(const QString& sql, std::int32_t tripKey) : m_query(QStringLiteral("tripSheetHeading")) {
        m_query.setSql(sql);
        m_query.setParam(QStringLiteral("tripKey"), db::Value(tripKey));
        m_query.prepare();
        m_query.open();
    }
    ~OneTripQuery() {
        m_query.close();
        m_query.unprepare();
    }
    OneTripQuery(const OneTripQuery&) = delete;
    OneTripQuery& operator=(const OneTripQuery&) = delete;
    db::Query& operator*() { return m_query; }
    db::Query* operator->() { return &m_query; }

private:
    db::Query m_query;
};

}  // namespace

bool TripSheetWorkTable::append(std::int32_t tripKey, TripSheetLineCounts& counts) {
    // A trip is never loaded twice: look it up through the index on TripKey.
    const QString keptIndex = m_work.indexName();
    m_work.setIndexName(QStringLiteral("tripKeyIdx"));
    const bool present = m_work.findKey({Value(tripKey)});
    if (present) {
        m_work.setIndexName(keptIndex);
        return false;
    }

    // Rows go in on the primary index, where each post lands at the end.
    m_work.setIndexName(QString());
    const auto setField = [this](const char* field, const Value& value) {
        m_work.field(QString::fromLatin1(field)).setValue(value);
    };
    const auto startRow = [&](const char* recordType, int sortField) {
        m_work.append();
        setField("tripKey", Value(tripKey));
        setField("RecordType", Value(recordType));
        setField("SortField", Value(sortField));
    };

    {
        TripLines lines(QStringLiteral("select ItemDate, StateID, OdometerReading, TaxableMilesLoaded, "
                                       "TaxableMilesEmpty, NonTaxableMilesLoaded, NonTaxableMilesEmpty "
                                       "from \":zyn:zynTripMileage.db\" where TripKey = :tripKey order by MileKey"),
                        tripKey);
        for (lines.query().first(); !lines.query().eof(); lines.query().next()) {
            startRow("M", 1);
            setField("ItemDate", lines.get("ItemDate"));
            setField("StateId", lines.get("StateID"));
            setField("Odometer", lines.get("OdometerReading"));
            setField("TML", lines.get("TaxableMilesLoaded"));
            setField("TME", lines.get("TaxableMilesEmpty"));
            setField("NTML", lines.get("NonTaxableMilesLoaded"));
            setField("NTME", lines.get("NonTaxableMilesEmpty"));
            m_work.post();
            ++counts.mileage;
        }
    }
    {
        TripLines lines(QStringLiteral("select LogDate, StateID, FuelQuantity, AmountPaid, InvoiceNumber, TruckStop, "
                                       "City, PricePerUnit, ItemCode from \":zyn:zynTripFuel.db\" "
                                       "where TripKey = :tripKey order by FuelEntryKey"),
                        tripKey);
        for (lines.query().first(); !lines.query().eof(); lines.query().next()) {
            startRow("F", 2);
            setField("ItemDate", lines.get("LogDate"));
            setField("StateId", lines.get("StateID"));
            setField("Quantity", lines.get("FuelQuantity"));
            setField("Amount", lines.get("AmountPaid"));
            setField("InvoiceNumber", lines.get("InvoiceNumber"));
            setField("ItemDesc", Value(truckStopAndCity(lines.get("TruckStop").toString(), lines.get("City").toString())));
            setField("Rate", lines.get("PricePerUnit"));
            setField("ItemCode", lines.get("ItemCode"));
            m_work.post();
            ++counts.fuel;
        }
    }
    {
        TripLines lines(QStringLiteral("select ItemDate, Quantity, RevenueAmount, InvoiceNumber, ItemDesc, Hours, Rate, "
                                       "ItemCode from \":zyn:zynTripRevenue.db\" where TripKey = :tripKey "
                                       "order by RevenueKey"),
                        tripKey);
        for (lines.query().first(); !lines.query().eof(); lines.query().next()) {
            startRow("R", 3);
            setField("ItemDate", lines.get("ItemDate"));
            setField("Quantity", lines.get("Quantity"));
            setField("Amount", lines.get("RevenueAmount"));
            setField("InvoiceNumber", lines.get("InvoiceNumber"));
            setField("ItemDesc", lines.get("ItemDesc"));
            setField("Hours", lines.get("Hours"));
            setField("Rate", lines.get("Rate"));
            setField("ItemCode", lines.get("ItemCode"));
            m_work.post();
            ++counts.revenue;
        }
    }
    {
        TripLines lines(QStringLiteral("select ItemDate, Quantity, ItemAmount, InvoiceNumber, ItemDesc, Rate, ItemCode "
                                       "from \":zyn:zynTripExpense.db\" where TripKey = :tripKey "
                                       "order by ItemEntryKey, ItemCode"),
                        tripKey);
        for (lines.query().first(); !lines.query().eof(); lines.query().next()) {
            startRow("E", 4);
            setField("ItemDate", lines.get("ItemDate"));
            setField("Quantity", lines.get("Quantity"));
            setField("Amount", lines.get("ItemAmount"));
            setField("InvoiceNumber", lines.get("InvoiceNumber"));
            setField("ItemDesc", lines.get("ItemDesc"));
            setField("Rate", lines.get("Rate"));
            setField("ItemCode", lines.get("ItemCode"));
            m_work.post();
            ++counts.expense;
        }
    }
    m_work.setIndexName(keptIndex);
    return true;
}

TripHeading readTripSheetHeading(std::int32_t tripKey) {
    TripHeading heading;
    {
        // The trip's driver rows in the order of the trip-driver index on TripKey;
        // a driver missing from the driver table is left out by the join.
        OneTripQuery q(QStringLiteral("select d.LastName, d.FirstName, d.MiddleName "
                                      "from \":zyn:zynTripDriver.db\" td join \":zyn:zyndriver.db\" d "
                                      "on d.DriverKey = td.DriverKey where td.TripKey = :tripKey "
                                      "order by td.TripKey, td.TripDriverNo"),
                       tripKey);
        QStringList names;
        for (q->first(); !q->eof(); q->next())
            names << q->field(0).asString().trimmed() + QStringLiteral(", ") + q->field(1).asString().trimmed() +
                         QLatin1Char(' ') + q->field(2).asString().left(1);
        heading.drivers = names.join(QStringLiteral("\r\n"));
    }
    {
        OneTripQuery q(QStringLiteral("select tr.TruckID from \":zyn:zynTrip.db\" t join \":zyn:zynTruck.db\" tr "
                                      "on tr.TruckKey = t.TruckNo where t.TripKey = :tripKey"),
                       tripKey);
        if (!q->isEmpty())
            heading.tractor = q->field(0).asString();
    }
    {
        OneTripQuery q(QStringLiteral("select tl.TrailerId from \":zyn:zynTripTrailer.db\" tt "
                                      "join \":zyn:zynTrailer.db\" tl on tl.TrailerKey = tt.TrailerKey "
                                      "where tt.TripKey = :tripKey order by tt.TripTrailerNo"),
                       tripKey);
        QStringList ids;
        for (q->first(); !q->eof(); q->next())
            ids << q->field(0).asString();
        heading.trailers = ids.join(QLatin1Char(','));
    }
    return heading;
}

std::optional<TripSheetDates> tripSheetDates(std::int32_t tripKey) {
    OneTripQuery q(QStringLiteral("select StartDate, EndDate from \":zyn:zynTrip.db\" where TripKey = :tripKey"),
                   tripKey);
    if (q->isEmpty())
        return std::nullopt;
    return TripSheetDates{q->field(0).asDate(), q->field(1).asDate()};
}

}  // namespace ledgrix::reports::trips
