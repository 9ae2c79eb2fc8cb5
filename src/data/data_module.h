#pragma once
// The data module: the one place where the program's datasets are declared.
// Every dialog, report and service borrows these tables and queries; the
// module owns them for the whole run. Rules bound to their events live in
// dataset_rules.cpp; the services below in data_module.cpp.

#include "data/clerk_words.h"
#include "data/tables/table_names.h"
#include "data/zyn_alias.h"
#include "platform/core/date.h"
#include "platform/core/fixed.h"
#include "platform/db/dataset.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace ledgrix::data {

class TSortableQuery;

// The current trip, refreshed from the trip table's current row.
struct TripRecord {
    std::int32_t TripKey = 0;
    QString TripId;
    ledgrix::Date StartDate;
    ledgrix::Date EndDate;
    ledgrix::Date DefaultMileageDate;
    ledgrix::Fixed StartOdometer;
    ledgrix::Fixed EndOdometer;
    bool OdometerEntry = true;
};

// A pick grid of the trip entry dialog (SelectDriverGrid, SelectTrailerGrid)
// as the module fills and reads it. Columns and rows count from 0; the tag is
// the grid's row counter: how many rows hold an entry.
class PickGrid {
public:
    virtual ~PickGrid() = default;
    virtual int tag() const = 0;
    virtual void setTag(int tag) = 0;
    virtual void setColumnCount(int count) = 0;
    virtual void setRowCount(int count) = 0;
    virtual void setColumnWidth(int column, int width) = 0;
    virtual void setRowHeight(int row, int height) = 0;
    virtual QString cell(int column, int row) const = 0;
    virtual void setCell(int column, int row, const QString& text) = 0;
};

// A table dataset of the module with its data source.
struct ModuleTable {
    db::Table& table;
    db::DataSource& source;
};

class TzynDataModule {
public:
    static constexpr int StateCount = 62;

    TzynDataModule();
    ~TzynDataModule();
    TzynDataModule(const TzynDataModule&) = delete;
    TzynDataModule& operator=(const TzynDataModule&) = delete;

    // ---- tables, in the module's component order
    db::Table TripTable{QStringLiteral("TripTable"), tables::Trip.moduleFile(), zynAlias()};
    db::Table TripDriverTable{QStringLiteral("TripDriverTable"), tables::TripDriver.moduleFile(), zynAlias()};
    db::Table TripTrailerTable{QStringLiteral("TripTrailerTable"), tables::TripTrailer.moduleFile(), zynAlias()};
    db::Table tripMileageTable{QStringLiteral("tripMileageTable"), tables::TripMileage.moduleFile(), zynAlias()};
    db::Table TripFuelTable{QStringLiteral("TripFuelTable"), tables::TripFuel.moduleFile(), zynAlias()};
    db::Table TripExpenseTable{QStringLiteral("TripExpenseTable"), tables::TripExpense.moduleFile(), zynAlias()};
    db::Table TripRevenueTable{QStringLiteral("TripRevenueTable"), tables::TripRevenue.moduleFile(), zynAlias()};
    db::Table DriverTable{QStringLiteral("DriverTable"), tables::Driver.moduleFile(), zynAlias()};
    db::Table TruckTable{QStringLiteral("TruckTable"), tables::Truck.moduleFile(), zynAlias()};
    db::Table TrailerTable{QStringLiteral("TrailerTable"), tables::Trailer.moduleFile(), zynAlias()};
    db::Table ItemCodeTable{QStringLiteral("ItemCodeTable"), tables::ItemCode.moduleFile(), zynAlias()};
    db::Table tsCityTable{QStringLiteral("tsCityTable"), tables::TsCity.moduleFile(), zynAlias()};
    db::Table RouteTable{QStringLiteral("RouteTable"), tables::Route.moduleFile(), zynAlias()};
    db::Table RouteSegmentTable{QStringLiteral("RouteSegmentTable"), tables::RouteSeg.moduleFile(), zynAlias()};
    db::Table CompanyTable{QStringLiteral("CompanyTable"), tables::Company.moduleFile(), zynAlias()};
    db::Table TicklerTable{QStringLiteral("TicklerTable"), tables::Tickler.moduleFile(), zynAlias()};
    db::Table StateTable{QStringLiteral("StateTable"), tables::StateTax.moduleFile(), zynAlias()};
    db::Table StateLookupTable{QStringLiteral("StateLookupTable"), tables::StateLookup.moduleFile(), zynAlias()};
    db::Table StateTaxRateTable{QStringLiteral("StateTaxRateTable"), tables::StateTaxRate.moduleFile(), zynAlias()};
    db::Table EditTaxRateTable{QStringLiteral("EditTaxRateTable"), tables::EditTaxRate.moduleFile(), zynAlias()};
    db::Table TruckRateTable{QStringLiteral("TruckRateTable"), tables::StateTruckRate.moduleFile(), zynAlias()};
    db::Table TaxIdTable{QStringLiteral("TaxIdTable"), tables::TaxId.moduleFile(), zynAlias()};
    db::Table TaxCalculationTable{QStringLiteral("TaxCalculationTable"), tables::TaxCalculation.moduleFile(), zynAlias()};
    db::Table TaxidTaxRateSetTable{QStringLiteral("TaxidTaxRateSetTable"), tables::TaxIdTaxRateSet.moduleFile(), zynAlias()};
    db::Table TaxIDGroupTable{QStringLiteral("TaxIDGroupTable"), QString(), zynAlias()};  // named when the table is created
    db::Table TruckCalcIDTable{QStringLiteral("TruckCalcIDTable"), tables::TruckCalcId.moduleFile(), zynAlias()};
    db::Table TruckCalculationTable{QStringLiteral("TruckCalculationTable"), tables::TruckCalculation.moduleFile(), zynAlias()};
    db::Table TruckMPGTable{QStringLiteral("TruckMPGTable"), tables::TruckMPG.moduleFile(), zynAlias()};
    db::Table StateCalcIdTable{QStringLiteral("StateCalcIdTable"), tables::StateCalcId.moduleFile(), zynAlias()};
    db::Table StateCalculationTable{QStringLiteral("StateCalculationTable"), tables::StateCalculation.moduleFile(), zynAlias()};
    db::Table TaxHistoryTable{QStringLiteral("TaxHistoryTable"), tables::TaxHistory.moduleFile(), zynAlias()};
    db::Table TaxHistoryDetailTable{QStringLiteral("TaxHistoryDetailTable"), tables::TaxHistoryDetail.moduleFile(), zynAlias()};
    db::Table TruckHistoryTable{QStringLiteral("TruckHistoryTable"), tables::TruckHistory.moduleFile(), zynAlias()};
    db::Table TruckHistoryDetailTable{QStringLiteral("TruckHistoryDetailTable"), tables::TruckHistoryDetail.moduleFile(), zynAlias()};
    db::Table StateCalcHistoryTable{QStringLiteral("StateCalcHistoryTable"), tables::StateCalcHistory.moduleFile(), zynAlias()};
    db::Table StateCalcHistoryDetailTable{QStringLiteral("StateCalcHistoryDetailTable"), tables::StateCalcHistoryDetail.moduleFile(), zynAlias()};
    db::Table StateTaxRateHistoryTable{QStringLiteral("StateTaxRateHistoryTable"), tables::StateTaxRateHistory.moduleFile(), zynAlias()};
    db::Table ExceptionTable{QStringLiteral("ExceptionTable"), tables::Exception.moduleFile(), zynAlias()};
    db::Table KeyTable{QStringLiteral("KeyTable"), tables::Key.moduleFile(), zynAlias()};
    db::Table repTempTable{QStringLiteral("repTempTable"), tables::RepTemp.moduleFile(), zynAlias()};  // work schema

    // ---- data sources
    db::DataSource TripDS{&TripTable}, TripDriverDS{&TripDriverTable}, TripTrailerDS{&TripTrailerTable},
        TripMileageDS{&tripMileageTable}, TripFuelDS{&TripFuelTable}, TripExpenseDS{&TripExpenseTable},
        TripRevenueDS{&TripRevenueTable}, DriverDS{&DriverTable}, TruckDS{&TruckTable}, TrailerDS{&TrailerTable},
        ItemCodeDS{&ItemCodeTable}, tsCityDS{&tsCityTable}, RouteDS{&RouteTable}, RouteSegmentDS{&RouteSegmentTable},
        CompanyDS{&CompanyTable}, TicklerDS{&TicklerTable}, StateDS{&StateTable}, StateLookupDS{&StateLookupTable},
        StateTaxRateDS{&StateTaxRateTable}, EditTaxRateDS{&EditTaxRateTable}, TruckRateDS{&TruckRateTable},
        TaxIdDS{&TaxIdTable}, TaxCalculationDS{&TaxCalculationTable}, TaxidTaxRateSetDS{&TaxidTaxRateSetTable},
        TaxIDGroupDS{&TaxIDGroupTable}, TruckCalcIDDS{&TruckCalcIDTable}, TruckCalculationDS{&TruckCalculationTable},
        TruckMPGDS{&TruckMPGTable}, StateCalcIdDS{&StateCalcIdTable}, StateCalculationDS{&StateCalculationTable},
        TaxHistoryDS{&TaxHistoryTable}, TaxHistoryDetailDS{&TaxHistoryDetailTable}, TruckHistoryDS{&TruckHistoryTable},
        TruckHistoryDetailDS{&TruckHistoryDetailTable}, StateCalcHistoryDS{&StateCalcHistoryTable},
        StateCalcHistoryDetailDS{&StateCalcHistoryDetailTable}, StateTaxRateHistoryDS{&StateTaxRateHistoryTable},
        ExceptionDS{&ExceptionTable}, keyds{&KeyTable}, repTempDS{&repTempTable};

    // ---- queries
    db::Query adhoc{QStringLiteral("adhoc"), zynAlias()};
    db::Query TripQuery{QStringLiteral("TripQuery"), zynAlias()};
    db::Query tripDriverQuery{QStringLiteral("tripDriverQuery"), zynAlias()};
    db::Query tripTrailerQuery{QStringLiteral("tripTrailerQuery"), zynAlias()};
    db::DataSource adhocDS{&adhoc}, TripQueryDS{&TripQuery}, tripDriverQueryDS{&tripDriverQuery},
        tripTrailerQueryDS{&tripTrailerQuery};
    TSortableQuery& qsort();
    db::DataSource& qsortDS();

    // Every table of the module, in component order (for CloseDB and look-ups).
    std::vector<db::Table*> tables();
    // Every dataset (tables and queries) in component order.
    std::vector<db::Dataset*> datasets();
    // The table with that component name, compared without regard to case; nullptr when none.
    db::Table* tableByName(const QString& componentName);

    // ---- shared state
    TripRecord CurrentTrip;
    bool AutoTripFilter = false;
    std::array<QString, 6> DefaultIndexNames;
    QStringList StateIdList;
    std::int32_t MaxTruckKey = 0;
    bool SettingTruckKey = false;

    // ---- services (data_module.cpp)
    void SetDSFilter(db::Dataset& dataset, const QString& filterText, bool filtered);
    void SetDSFilter(db::Dataset& dataset, const db::Filter& filter, bool filtered);
    void SetTripFilters(std::int32_t tripKey);
    void ClearTripFilters();
    void SetDefaultIndexes();
    void RefreshTripDriverQuery();
    ledgrix::Date GetLastTripDate(ledgrix::Date ignored = {});
    std::int32_t GetMaxTripNumber();
    // `proposed` while no stored trip holds it, else the highest trip number
    // plus one: the number a new trip with an automatic number is stored
    // under when another program took its number meanwhile. Called inside the
    // save's write transaction, so no other program can take the answer.
    std::int32_t FreeTripNumber(std::int32_t proposed);
    void LoadStateList();
    // Pick-list items of every jurisdiction in StateLookupTable's order: its
    // name when `showNames`, else its id. The list is cleared first.
    void LoadStatesLookup(QStringList& items, bool showNames);
    // As LoadStatesLookup, with the parallel list of values (always the id).
    void LoadStatesDBLookup(QStringList& items, QStringList& values, bool showNames);
    std::int32_t TruckId2TruckKey(const QString& truckId);
    QString TruckKey2TruckId(std::int32_t truckKey);

    // The trip entry dialog's driver and trailer lists. Loading clears the
    // dialog's DriversChanged (TrailersChanged) when it is registered.
    void AddDriversToGrid(std::int32_t tripKey, PickGrid& grid);
    void AddTrailersToGrid(std::int32_t tripKey, PickGrid& grid);
    // Replace the trip's driver (trailer) rows by the grid's rows, in one
    // transaction; keys come from the key table.
    void SaveDriverList(std::int32_t tripKey, const PickGrid& grid);
    void SaveTrailerList(std::int32_t tripKey, const PickGrid& grid);

    // Refreshes CurrentTrip from the trip table's current row. The scroll rule
    // keeps the odometers' decimals; the post rule reads them as whole numbers
    // (halves to even). OdometerEntry is the negation of `skipOdometerOnTrip`.
    enum class OdometerReading { WithDecimals, WholeNumbers };
    void RefreshCurrentTrip(OdometerReading reading = OdometerReading::WithDecimals,
                            bool skipOdometerOnTrip = false);

    // The jurisdiction list that seeds an empty states table: {id, name}.
    static const std::array<std::pair<const char*, const char*>, StateCount>& jurisdictions();

private:
    // The engine's refusals read in the clerk's words while the module lives
    // (and, in m_private, every grid and navigator saves its rows through the
    // guarded save).
    ClerkWordingScope m_wording;
    struct Private;
    std::unique_ptr<Private> m_private;
};

// The program's one data module (created second at start-up).
TzynDataModule& zynDataModule();
void setDataModule(TzynDataModule* module);

}  // namespace ledgrix::data
