#pragma once
// The names of the stored tables, spelled once: `file` is the file name the
// table's definition creates ("zynTrip.db"), `sql` the SQL table that holds
// it ("zynTrip"). Code that names a table in a query or opens one takes the
// name from here instead of writing it out (a test checks each name against
// its definition):
//     QStringLiteral("SELECT TruckNo FROM %1 WHERE TripKey = ?").arg(tables::Trip.sql())
//     db::Query q(QStringLiteral("select * from %1").arg(tables::Trip.aliased()));  // ":zyn:zynTrip.db"

#include "data/zyn_alias.h"

#include <QLatin1StringView>
#include <QString>

namespace ledgrix::data::tables {

struct TableName {
    const char* fileName;  // as the definition creates it
    const char* sqlName;   // the file name without its ending
    // The spelling the data module opens the table under when it is not
    // fileName: the same file in another case ("zyntrip.DB"), kept because the
    // module's messages show it.
    const char* moduleName = nullptr;

    QString file() const { return QString::fromLatin1(fileName); }
    QString sql() const { return QString::fromLatin1(sqlName); }
    QString moduleFile() const { return QString::fromLatin1(moduleName ? moduleName : fileName); }
    // The reference a query through the data set's alias writes: ":zyn:zynTrip.db".
    QString aliased() const { return QLatin1Char(':') + zynAlias() + QLatin1Char(':') + file(); }
};

// ---- master data
inline constexpr TableName Company{"zynCompany.db", "zynCompany", "zyncompany.DB"};
inline constexpr TableName Driver{"ZYNDRIVER.DB", "ZYNDRIVER", "zyndriver.DB"};
inline constexpr TableName Truck{"zynTruck.db", "zynTruck", "zyntruck.DB"};
inline constexpr TableName Trailer{"zynTrailer.db", "zynTrailer", "zyntrailer.DB"};
inline constexpr TableName ItemCode{"zynItemCode.db", "zynItemCode", "zynItemCode.DB"};
inline constexpr TableName Route{"zynRoute.db", "zynRoute", "zynRoute.DB"};
inline constexpr TableName RouteSeg{"zynRouteSeg.db", "zynRouteSeg", "zynRouteSeg.DB"};
inline constexpr TableName TsCity{"tscity.db", "tscity"};
inline constexpr TableName Tickler{"zynTickler.db", "zynTickler", "zyntickler.DB"};
inline constexpr TableName Key{"Key.DB", "Key", "key.db"};

// ---- trips
inline constexpr TableName Trip{"zynTrip.db", "zynTrip", "zyntrip.DB"};
inline constexpr TableName TripDriver{"zynTripDriver.db", "zynTripDriver", "zynTripDriver.DB"};
inline constexpr TableName TripTrailer{"zynTripTrailer.db", "zynTripTrailer", "zynTripTrailer.DB"};
inline constexpr TableName TripMileage{"zynTripMileage.db", "zynTripMileage", "zynTripMileage.DB"};
inline constexpr TableName TripFuel{"zynTripFuel.db", "zynTripFuel", "zynTripFuel.DB"};
inline constexpr TableName TripExpense{"zynTripExpense.db", "zynTripExpense", "zynTripExpense.DB"};
inline constexpr TableName TripRevenue{"zynTripRevenue.db", "zynTripRevenue", "zynTripRevenue.DB"};

// ---- jurisdictions and tax rates
inline constexpr TableName StateTax{"zynState.db", "zynState", "zynstate.DB"};
inline constexpr TableName StateLookup{"States.db", "States", "states.DB"};
inline constexpr TableName StateTaxRate{"StateTaxRate.db", "StateTaxRate", "StateTaxRate.DB"};
inline constexpr TableName EditTaxRate{"EditTaxRate.db", "EditTaxRate"};
inline constexpr TableName StateTruckRate{"StateTruckRate.db", "StateTruckRate", "StateTruckRate.DB"};

// ---- calculation sets and history
inline constexpr TableName Exception{"zynException.db", "zynException", "zynException.DB"};
inline constexpr TableName TaxId{"taxid.db", "taxid", "Taxid.DB"};
inline constexpr TableName TaxCalculation{"taxcalculation.db", "taxcalculation", "taxCalculation.DB"};
inline constexpr TableName TaxIdTaxRateSet{"taxidtaxrateset.DB", "taxidtaxrateset"};
inline constexpr TableName TaxIdGroup{"taxidgroup.db", "taxidgroup"};
inline constexpr TableName TruckCalcId{"truckcalcid.db", "truckcalcid", "truckCalcID.DB"};
inline constexpr TableName TruckCalculation{"truckcalculation.db", "truckcalculation"};
inline constexpr TableName TruckMPG{"TruckMPG.db", "TruckMPG"};
inline constexpr TableName StateCalcId{"statecalcid.db", "statecalcid", "StateCalcId.DB"};
inline constexpr TableName StateCalculation{"statecalculation.db", "statecalculation", "StateCalculation.db"};
inline constexpr TableName TaxHistory{"taxHistory.db", "taxHistory", "TaxHistory.DB"};
inline constexpr TableName TaxHistoryDetail{"taxHistoryDetail.db", "taxHistoryDetail", "TaxHistoryDetail.DB"};
inline constexpr TableName StateCalcHistory{"statecalchistory.db", "statecalchistory", "statecalcHistory.db"};
inline constexpr TableName StateCalcHistoryDetail{"statecalchistorydetail.db", "statecalchistorydetail", "statecalcHistoryDetail.db"};
inline constexpr TableName TruckHistory{"truckhistory.db", "truckhistory", "truckHistory.db"};
inline constexpr TableName TruckHistoryDetail{"truckhistorydetail.db", "truckhistorydetail", "truckHistoryDetail.db"};
inline constexpr TableName StateTaxRateHistory{"StateTaxRateHistory.db", "StateTaxRateHistory"};

// ---- the report work table, one file for every layout
inline constexpr TableName RepTemp{"rpTemp.db", "rpTemp"};

}  // namespace ledgrix::data::tables
