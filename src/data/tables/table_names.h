#pragma once
// The names of the stored tables, spelled once: `file` is the file name the
// table's definition creates ("zynTrip.db"), `sql` the SQL table that holds
// it ("zynTrip"). Code that names a table in a query or opens one takes the
// name from here instead of writing it out (a test checks each name against
// its definition):
//     QStringLiteral("SELECT TruckNo FROM %1 WHERE TripKey = ?").arg(tables::Trip.sql())
//     db::Query q(QStringLiteral("select * from %1").arg(tables::Trip.aliased()));  // ":zyn:zynTrip.db"

#include <QLatin1StringView>
#include <QString>

namespace ledgrix::data::tables {

struct TableName {
    const char* fileName;  // as the definition creates it
    const char* sqlName;   // the file name without its ending

    QString file() const { return QString::fromLatin1(fileName); }
    QString sql() const { return QString::fromLatin1(sqlName); }
    // The reference a query through the data set's alias writes: ":zyn:zynTrip.db".
    QString aliased() const { return QStringLiteral(":zyn:") + file(); }
};

// ---- master data
inline constexpr TableName Company{"zynCompany.db", "zynCompany"};
inline constexpr TableName Driver{"ZYNDRIVER.DB", "ZYNDRIVER"};
inline constexpr TableName Truck{"zynTruck.db", "zynTruck"};
inline constexpr TableName Trailer{"zynTrailer.db", "zynTrailer"};
inline constexpr TableName ItemCode{"zynItemCode.db", "zynItemCode"};
inline constexpr TableName Route{"zynRoute.db", "zynRoute"};
inline constexpr TableName RouteSeg{"zynRouteSeg.db", "zynRouteSeg"};
inline constexpr TableName TsCity{"tscity.db", "tscity"};
inline constexpr TableName Tickler{"zynTickler.db", "zynTickler"};
inline constexpr TableName Key{"Key.DB", "Key"};

// ---- trips
inline constexpr TableName Trip{"zynTrip.db", "zynTrip"};
inline constexpr TableName TripDriver{"zynTripDriver.db", "zynTripDriver"};
inline constexpr TableName TripTrailer{"zynTripTrailer.db", "zynTripTrailer"};
inline constexpr TableName TripMileage{"zynTripMileage.db", "zynTripMileage"};
inline constexpr TableName TripFuel{"zynTripFuel.db", "zynTripFuel"};
inline constexpr TableName TripExpense{"zynTripExpense.db", "zynTripExpense"};
inline constexpr TableName TripRevenue{"zynTripRevenue.db", "zynTripRevenue"};

// ---- jurisdictions and tax rates
inline constexpr TableName StateTax{"zynState.db", "zynState"};
inline constexpr TableName StateLookup{"States.db", "States"};
inline constexpr TableName StateTaxRate{"StateTaxRate.db", "StateTaxRate"};
inline constexpr TableName EditTaxRate{"EditTaxRate.db", "EditTaxRate"};
inline constexpr TableName StateTruckRate{"StateTruckRate.db", "StateTruckRate"};

// ---- calculation sets and history
inline constexpr TableName Exception{"zynException.db", "zynException"};
inline constexpr TableName TaxId{"taxid.db", "taxid"};
inline constexpr TableName TaxCalculation{"taxcalculation.db", "taxcalculation"};
inline constexpr TableName TaxIdTaxRateSet{"taxidtaxrateset.DB", "taxidtaxrateset"};
inline constexpr TableName TaxIdGroup{"taxidgroup.db", "taxidgroup"};
inline constexpr TableName TruckCalcId{"truckcalcid.db", "truckcalcid"};
inline constexpr TableName TruckCalculation{"truckcalculation.db", "truckcalculation"};
inline constexpr TableName TruckMPG{"TruckMPG.db", "TruckMPG"};
inline constexpr TableName StateCalcId{"statecalcid.db", "statecalcid"};
inline constexpr TableName StateCalculation{"statecalculation.db", "statecalculation"};
inline constexpr TableName TaxHistory{"taxHistory.db", "taxHistory"};
inline constexpr TableName TaxHistoryDetail{"taxHistoryDetail.db", "taxHistoryDetail"};
inline constexpr TableName StateCalcHistory{"statecalchistory.db", "statecalchistory"};
inline constexpr TableName StateCalcHistoryDetail{"statecalchistorydetail.db", "statecalchistorydetail"};
inline constexpr TableName TruckHistory{"truckhistory.db", "truckhistory"};
inline constexpr TableName TruckHistoryDetail{"truckhistorydetail.db", "truckhistorydetail"};
inline constexpr TableName StateTaxRateHistory{"StateTaxRateHistory.db", "StateTaxRateHistory"};

// ---- the report work table, one file for every layout
inline constexpr TableName RepTemp{"rpTemp.db", "rpTemp"};

}  // namespace ledgrix::data::tables
