#include "reports/management/profitability_work_table.h"

#include "data/tables/definition_options.h"
#include "data/tables/table_definitions.h"
#include "platform/ui/message_service.h"
#include "reports/management/report_work_table.h"

namespace ledgrix::reports::management {

namespace {

using db::Value;
using ledgrix::Fixed;
using ledgrix::Rounding;

class OpenQuery {
public:
    explicit OpenQuery(const QString& sql) : m_query(QStringLiteral("profitability")) { m_query.setSql(sql); }
    ~OpenQuery() {
        m_query.close();
        m_query.unprepare();
    }
    OpenQuery(const OpenQuery&) = delete;
    OpenQuery& operator=(const OpenQuery&) = delete;
    db::Query* operator->() { return &m_query; }
    void open() {
        m_query.prepare();
        m_query.open();
    }

private:
    db::Query m_query;
};

// One kind of detail row: its table, date, quantity and amount columns.
struct ItemSource {
    const char* table;
    const char* dateColumn;
    const char* quantityColumn;
    const char* amountColumn;
    const char* itemType;
};

constexpr ItemSource Revenue{"\":zyn:zynTripRevenue.db\"", "ItemDate", "Quantity", "RevenueAmount", "1REV"};
constexpr ItemSource Expense{"\":zyn:zynTripExpense.db\"", "ItemDate", "Quantity", "ItemAmount", "3EXP"};
constexpr ItemSource Fuel{"\":zyn:zynTripFuel.db\"", "LogDate", "FuelQuantity", "AmountPaid", "2FUEL"};

// The join and the condition that narrow detail rows `d` to a driver's or
// tractor's trips; the counted column is the DoT key.
struct ScopeSql {
    QString join;
    QString where;
    QString counted;
};

}  // namespace

const QString ProfitabilityCreateFailedText =
    QStringLiteral("Table Creation failed for Profitability report work table ");

db::TableDef profitabilityFleetLayout() {
    using namespace data::detail;
    db::TableDef t;
    t.fileName = QString::fromLatin1(data::RepTempFileName);
    t.fields = {
        autoInc(QStringLiteral("primaryKey")),
        db::longInt(QStringLiteral("DetailKey")),
        db::alpha(QStringLiteral("ItemCode"), 5),
        db::alpha(QStringLiteral("ItemType"), 10),
        db::number(QStringLiteral("Quantity")),
        db::number(QStringLiteral("Amount")),
    };
    t.indexes = {
        db::primaryIndex({QStringLiteral("primaryKey")}),
        db::secondaryIndex(QStringLiteral("idxItemTypeCode"), {QStringLiteral("ItemType"), QStringLiteral("ItemCode")},
                           CaseInsensitive),
        db::secondaryIndex(QStringLiteral("idxItemCode"), {QStringLiteral("itemCode")}, CaseInsensitive),
    };
    return t;
}

db::TableDef profitabilitySummaryLayout() {
    using namespace data::detail;
    db::TableDef t = profitabilityFleetLayout();
    t.fields.push_back(db::number(QStringLiteral("DoTDollarMile")));
    t.fields.push_back(db::number(QStringLiteral("FleetDollarMile")));
    t.fields.push_back(db::number(QStringLiteral("Variance")));
    t.indexes.push_back(db::secondaryIndex(QStringLiteral("DetailidxItem"),
                                           {QStringLiteral("DetailKey"), QStringLiteral("itemtype"), QStringLiteral("itemCode")},
                                           CaseInsensitive));
    return t;
}

Fixed dollarsPerMile(Fixed amount, Fixed miles) {
    if (miles.isZero())
        return Fixed();
    return Fixed::divide(amount, miles, Rounding::HalfEven).rounded(3, Rounding::HalfAwayFromZero);
}

bool ProfitabilityWorkTable::CreateWorkTable(db::Table& work, const QString& prefix) {
    if (ReportWorkTable::create(work, prefix, profitabilityFleetLayout(), QStringLiteral("idxItemTypeCode")))
        return true;
    ui::showError(ProfitabilityCreateFailedText);
    return false;
}

bool ProfitabilityWorkTable::CreateDoTSummaryWorkTable(db::Table& work, const QString& prefix) {
    if (ReportWorkTable::create(work, prefix, profitabilitySummaryLayout(), QStringLiteral("DetailidxItem")))
        return true;
    ui::showError(ProfitabilityCreateFailedText);
    return false;
}

void ProfitabilityWorkTable::insertRow(std::int32_t key, const QString& code, const QString& type, Fixed quantity,
                                       Fixed amount) {
    m_work.append();
    m_work.field(QStringLiteral("DetailKey")).setValue(Value(key));
    m_work.field(QStringLiteral("ItemCode")).setValue(Value(code));
    m_work.field(QStringLiteral("ItemType")).setValue(Value(type));
    m_work.field(QStringLiteral("Quantity")).setValue(Value(quantity));
    m_work.field(QStringLiteral("Amount")).setValue(Value(amount));
}

void ProfitabilityWorkTable::fleetRows(FleetFigures& fleet) {
    m_fleetAmounts.clear();
    for (const ItemSource& source : {Revenue, Expense, Fuel}) {
        const QString quantity = QString::fromLatin1(source.quantityColumn);
        const QString amount = QString::fromLatin1(source.amountColumn);
        const QString date = QString::fromLatin1(source.dateColumn);
        OpenQuery q(QStringLiteral("select d.ItemCode, sum(d.%1), sum(d.%2) from %3 d where d.%2 is not null and "
                                   "d.%1 is not null and d.%4 >= :start and d.%4 <= :end group by d.ItemCode "
                                   "order by d.ItemCode")
                        .arg(quantity, amount, QString::fromLatin1(source.table), date));
        q->setParam(QStringLiteral("start"), Value(m_start));
        q->setParam(QStringLiteral("end"), Value(m_end));
        q.open();
        const QString type = QString::fromLatin1(source.itemType);
        for (q->first(); !q->eof(); q->next()) {
            const QString code = q->field(0).asString();
            const Fixed sumQuantity = q->field(1).asFixed();
            const Fixed sumAmount = q->field(2).asFixed();
            insertRow(0, code, type, sumQuantity, sumAmount);
            m_work.post();
            m_fleetAmounts[{type, code}] += sumAmount;
            if (type == QLatin1String("1REV")) {
                fleet.FleetTotalRevenue += sumAmount;
            } else {
                fleet.FleetTotalCost += sumAmount;
                if (type == QLatin1String("2FUEL") && code == QLatin1String("TF")) {
                    fleet.FleetTractorFuelQuantity += sumQuantity;
                    fleet.FleetTractorFuelAmount += sumAmount;
                }
            }
        }
    }
}

ProfitabilityWorkTable::MileageSums ProfitabilityWorkTable::mileage(Scope scope, std::int32_t key) {
    QString sql = QStringLiteral(
        "select coalesce(sum(m.TaxableMilesLoaded), 0), coalesce(sum(m.TaxableMilesEmpty), 0), "
        "coalesce(sum(m.NonTaxableMilesLoaded), 0), coalesce(sum(m.NonTaxableMilesEmpty), 0), count(*) "
        "from \":zyn:zynTripMileage.db\" m ");
    if (scope == Scope::Driver)
        sql += QStringLiteral("join \":zyn:zynTripDriver.db\" k on k.TripKey = m.TripKey where k.DriverKey = :key and ");
    else if (scope == Scope::Tractor)
        sql += QStringLiteral("join \":zyn:zynTrip.db\" k on k.TripKey = m.TripKey where k.TruckNo = :key and ");
    else
        sql += QStringLiteral("where ");
    sql += QStringLiteral("m.ItemDate >= :start and m.ItemDate <= :end");
    OpenQuery q(sql);
    if (scope != Scope::Fleet)
        q->setParam(QStringLiteral("key"), Value(key));
    q->setParam(QStringLiteral("start"), Value(m_start));
    q->setParam(QStringLiteral("end"), Value(m_end));
    q.open();
    MileageSums sums;
    sums.taxableLoaded = q->field(0).asFixed();
    sums.taxableEmpty = q->field(1).asFixed();
    sums.nonTaxableLoaded = q->field(2).asFixed();
    sums.nonTaxableEmpty = q->field(3).asFixed();
    sums.count = q->field(4).asInt();
    return sums;
}

void ProfitabilityWorkTable::insertMileageRow(std::int32_t key, const MileageSums& sums) {
    insertRow(key, QStringLiteral("MI"), QStringLiteral("0MILE"), sums.taxableEmpty, sums.taxableLoaded);
    m_work.field(QStringLiteral("DoTDollarMile")).setValue(Value(sums.nonTaxableLoaded));
    m_work.field(QStringLiteral("FleetDollarMile")).setValue(Value(sums.nonTaxableEmpty));
    m_work.post();
}

FleetFigures ProfitabilityWorkTable::buildFleetTotals() {
    m_summaryLayout = false;
    FleetFigures fleet;
    fleetRows(fleet);
    const MileageSums sums = mileage(Scope::Fleet, 0);
    fleet.FleetTaxableMilesLoaded = sums.taxableLoaded;
    fleet.FleetTaxableMilesEmpty = sums.taxableEmpty;
    fleet.FleetNonTaxableMilesLoaded = sums.nonTaxableLoaded;
    fleet.FleetNonTaxableMilesEmpty = sums.nonTaxableEmpty;
    fleet.FleetTotalMiles = sums.total();
    const auto quotient4 = [](Fixed a, Fixed b) { return b.isZero() ? Fixed() : Fixed::divide(a, b, Rounding::HalfEven); };
    fleet.FleetDeadheadPct = quotient4(fleet.emptyMiles() * 100, fleet.FleetTotalMiles);
    fleet.FleetMilesPerGallon = quotient4(fleet.FleetTotalMiles, fleet.FleetTractorFuelQuantity);
    fleet.FleetFuelCostPerGallon = quotient4(fleet.FleetTractorFuelAmount, fleet.FleetTractorFuelQuantity);
    return fleet;
}

FleetFigures ProfitabilityWorkTable::buildSummary(bool byDriver, const std::vector<std::int32_t>& keys) {
    m_summaryLayout = true;
    FleetFigures fleet;
    fleetRows(fleet);
    const MileageSums fleetMiles = mileage(Scope::Fleet, 0);
    if (fleetMiles.count > 0) {
        insertMileageRow(0, fleetMiles);
        fleet.FleetTaxableMilesLoaded += fleetMiles.taxableLoaded;
        fleet.FleetTaxableMilesEmpty += fleetMiles.taxableEmpty;
        fleet.FleetNonTaxableMilesLoaded += fleetMiles.nonTaxableLoaded;
        fleet.FleetNonTaxableMilesEmpty += fleetMiles.nonTaxableEmpty;
        fleet.FleetTotalMiles += fleetMiles.total();
    }

    const Scope scope = byDriver ? Scope::Driver : Scope::Tractor;
    const ScopeSql narrow = byDriver
                                ? ScopeSql{QStringLiteral("join \":zyn:zynTripDriver.db\" k on k.TripKey = d.TripKey"),
                                           QStringLiteral("k.DriverKey = :key"), QStringLiteral("k.DriverKey")}
                                : ScopeSql{QStringLiteral("join \":zyn:zynTrip.db\" k on k.TripKey = d.TripKey"),
                                           QStringLiteral("k.TruckNo = :key"), QStringLiteral("k.TruckNo")};
    for (const std::int32_t key : keys) {
        Fixed dotMiles;
        const MileageSums sums = mileage(scope, key);
        if (sums.count > 0) {
            insertMileageRow(key, sums);
            dotMiles = sums.total();
        }
        for (const ItemSource& source : {Revenue, Expense, Fuel}) {
            const QString quantity = QString::fromLatin1(source.quantityColumn);
            const QString amount = QString::fromLatin1(source.amountColumn);
            const QString date = QString::fromLatin1(source.dateColumn);
            OpenQuery q(QStringLiteral("select d.ItemCode, sum(d.%1), sum(d.%2), count(%5) from %3 d %6 where %7 and "
                                       "d.%2 is not null and d.%1 is not null and d.%4 >= :start and d.%4 <= :end "
                                       "group by d.ItemCode order by d.ItemCode")
                            .arg(quantity, amount, QString::fromLatin1(source.table), date, narrow.counted, narrow.join,
                                 narrow.where));
            q->setParam(QStringLiteral("key"), Value(key));
            q->setParam(QStringLiteral("start"), Value(m_start));
            q->setParam(QStringLiteral("end"), Value(m_end));
            q.open();
            const QString type = QString::fromLatin1(source.itemType);
            for (q->first(); !q->eof(); q->next()) {
                if (q->field(3).asInt() <= 0)
                    continue;
                const QString code = q->field(0).asString();
                const Fixed sumAmount = q->field(2).asFixed();
                const auto fleetAmount = m_fleetAmounts.find({type, code});
                const Fixed fleetPerMile =
                    fleetAmount == m_fleetAmounts.end() ? Fixed() : dollarsPerMile(fleetAmount->second, fleet.FleetTotalMiles);
                const Fixed dotPerMile = dollarsPerMile(sumAmount, dotMiles);
                insertRow(key, code, type, q->field(1).asFixed(), sumAmount);
                m_work.field(QStringLiteral("DoTDollarMile")).setValue(Value(dotPerMile));
                m_work.field(QStringLiteral("FleetDollarMile")).setValue(Value(fleetPerMile));
                m_work.field(QStringLiteral("Variance")).setValue(Value(dotPerMile - fleetPerMile));
                m_work.post();
            }
        }
        insertRow(key, QStringLiteral("ZZ"), QStringLiteral("5END"), Fixed(), Fixed());
        for (const char* field : {"DoTDollarMile", "FleetDollarMile", "Variance"})
            m_work.field(QString::fromLatin1(field)).setValue(Value(Fixed()));
        m_work.post();
    }
    return fleet;
}

}  // namespace ledgrix::reports::management
