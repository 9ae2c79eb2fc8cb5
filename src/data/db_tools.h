#pragma once
// The database tools holder: opens and closes the database, creates or opens a
// table on demand, issues record keys, builds the report work tables, and
// answers record tests and the trip recap. One instance for the whole run.
//
// Implementation files: db_tools.cpp (open/close, aliases, work directories,
// definitions and creation on demand), db_tools_keys.cpp (record keys),
// db_tools_recap.cpp (record tests, trip recap, truck stops, jurisdiction
// look-ups), db_tools_work_tables.cpp (report work tables).

#include "platform/core/date.h"
#include "platform/core/fixed.h"
#include "platform/db/dataset.h"

#include <QString>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace ledgrix::data {

class TzynDataModule;

// Failures of the layout check and upgrade; OpenDB lets them pass.
class eDBUtilError : public std::runtime_error {
public:
    explicit eDBUtilError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }
private:
    QString m_message;
};

// The text a box shows for a failure: the message of a DbError or an
// eDBUtilError, what() of any other exception.
QString failureMessage(const std::exception& e);

// The recap of one trip.
struct TripSummary {
    std::int32_t TruckNo = 0;
    ledgrix::Date StartDate;
    ledgrix::Date EndDate;
    ledgrix::Fixed StartOdometer;
    ledgrix::Fixed EndOdometer;
    std::int32_t DriverCount = 0;
    std::int32_t TrailerCount = 0;
    std::int32_t MileageCount = 0;
    ledgrix::Fixed TotalMiles;
    ledgrix::Fixed TaxableMilesLoaded;
    ledgrix::Fixed TaxableMilesEmpty;
    ledgrix::Fixed NonTaxableMilesLoaded;
    ledgrix::Fixed NonTaxableMilesEmpty;
    std::int32_t RevenueCount = 0;
    ledgrix::Fixed RevenueAmount;
    std::int32_t ExpenseCount = 0;
    ledgrix::Fixed ExpenseAmount;
    std::int32_t CostCount = 0;        // ExpenseCount + ReeferFuelCount + TractorFuelCount
    ledgrix::Fixed CostAmount;         // ExpenseAmount + TractorFuelAmount + ReeferFuelAmount
    std::int32_t TractorFuelCount = 0;  // fuel lines coded "TF"
    ledgrix::Fixed TractorFuelAmount;
    ledgrix::Fixed TractorFuelQuantity;
    std::int32_t ReeferFuelCount = 0;   // fuel lines coded "RF"
    ledgrix::Fixed ReeferFuelAmount;
    ledgrix::Fixed ReeferFuelQuantity;
    // A detail line lies outside the range while the range does not cover the whole trip.
    bool OutsideRange = false;
};

class TDBTools {
public:
    explicit TDBTools(TzynDataModule& module);
    ~TDBTools();
    TDBTools(const TDBTools&) = delete;
    TDBTools& operator=(const TDBTools&) = delete;

    TzynDataModule& module() const { return m_module; }

    // ---- open and close
    // Runs the layout check (its exceptions pass), then the key check, and opens
    // the core tables. False after any failure past the layout check; the reason
    // is kept in lastError() for the caller's error box.
    bool OpenDB();
    void CloseDB();
    void CloseTable(db::Table& table);
    QString GetAliasPath(const QString& alias) const;
    void CheckLockFileProbParms(const QString& programFile);
    bool CheckCreatePrivateDir(const QString& programFile);
    bool CheckCreateNetDir(const QString& programFile);
    void CheckCreateTempDir();
    static QString dbNameToTableName(const QString& componentName);
    QString lastError() const { return m_lastError; }

    // ---- layout check (the first step of OpenDB)
    // Creates every stored table missing from the data directory and, when the
    // key table was missing, builds it from the data. Raises eDBUtilError when
    // the key table cannot be made sound.
    void CheckCreateTables();
    // Creates, through its definition, every stored table (the key table and the
    // work table aside) that the data directory lacks. Returns how many it made.
    int createMissingTables();

    // ---- definitions and creation on demand
    // A definition never replaces a table that holds rows unless its caller
    // means to (the key rebuild, the layout rebuilds): with ReplaceRows::No such
    // a table is refused with the definition's error box and false.
    enum class ReplaceRows { No, Yes };

    bool CreateOrOpen(db::Table& table);
    // Creates the table of that dataset from its definition in `directory` (a
    // directory ending in a separator). True when the table was created; false
    // after the error box. The dataset is left closed and keeps its database
    // (the alias "zyn"), so later opens follow the alias wherever it points.
    bool MakeTable(db::Table& table, const QString& directory, ReplaceRows replace = ReplaceRows::No);

    bool MakeKeyTable(const QString& directory, ReplaceRows replace = ReplaceRows::No);
    bool MakeCompanyTable(const QString& directory, ReplaceRows replace = ReplaceRows::No);
    bool MakeDriverTable(const QString& directory, ReplaceRows replace = ReplaceRows::No);
    bool MakeItemCodeTable(const QString& directory, ReplaceRows replace = ReplaceRows::No);
    bool MakeRouteTable(const QString& directory, ReplaceRows replace = ReplaceRows::No);
    bool MakeRouteSegTable(const QString& directory, ReplaceRows replace = ReplaceRows::No);
    bool MakeStateTaxTable(const QString& directory, ReplaceRows replace = ReplaceRows::No);
    bool MakeStateTaxRateTable(const QString& directory, ReplaceRows replace = ReplaceRows::No);
    bool MakeEditTaxRateTable(const QString& directory, ReplaceRows replace = ReplaceRows::No);
    bool MakeStateTruckRateTable(const QString& directory, ReplaceRows replace = ReplaceRows::No);
    bool MakeTicklerTable(const QString& directory, ReplaceRows replace = ReplaceRows::No);
    bool MakeTrailerTable(const QString& directory, ReplaceRows replace = ReplaceRows::No);
    bool MakeTripTable(const QString& directory, ReplaceRows replace = ReplaceRows::No);
    bool MakeTripDriverTable(const QString& directory, ReplaceRows replace = ReplaceRows::No);
    bool MakeTripExpenseTable(const QString& directory, ReplaceRows replace = ReplaceRows::No);
    bool MakeTripFuelTable(const QString& directory, ReplaceRows replace = ReplaceRows::No);
    bool MakeTripMileageTable(const QString& directory, ReplaceRows replace = ReplaceRows::No);
    bool MakeTripRevenueTable(const QString& directory, ReplaceRows replace = ReplaceRows::No);
    bool MakeTripTrailerTable(const QString& directory, ReplaceRows replace = ReplaceRows::No);
    bool MakeTruckTable(const QString& directory, ReplaceRows replace = ReplaceRows::No);
    bool MakeStateLookupTable(const QString& directory, ReplaceRows replace = ReplaceRows::No);
    bool MakeTSCityTable(const QString& directory, ReplaceRows replace = ReplaceRows::No);
    bool MakeExceptionTable(const QString& directory, ReplaceRows replace = ReplaceRows::No);
    bool MakeTaxCalculationTable(const QString& directory, ReplaceRows replace = ReplaceRows::No);
    bool MakeTaxHistoryTable(const QString& directory, ReplaceRows replace = ReplaceRows::No);
    bool MakeTaxHistoryDetailTable(const QString& directory, ReplaceRows replace = ReplaceRows::No);
    bool MakeTaxIdTable(const QString& directory, ReplaceRows replace = ReplaceRows::No);
    bool MakeTaxIdGroupTable(const QString& directory, ReplaceRows replace = ReplaceRows::No);
    bool MakeTruckCalculationTable(const QString& directory, ReplaceRows replace = ReplaceRows::No);
    bool MakeTruckCalcIdTable(const QString& directory, ReplaceRows replace = ReplaceRows::No);
    bool MakeTruckMPGTable(const QString& directory, ReplaceRows replace = ReplaceRows::No);
    bool MakeStateCalculationTable(const QString& directory, ReplaceRows replace = ReplaceRows::No);
    bool MakeStateCalcIdTable(const QString& directory, ReplaceRows replace = ReplaceRows::No);
    bool MakeStateCalcHistoryTable(const QString& directory, ReplaceRows replace = ReplaceRows::No);
    bool MakeStateCalcHistoryDetailTable(const QString& directory, ReplaceRows replace = ReplaceRows::No);
    bool MakeTruckHistoryTable(const QString& directory, ReplaceRows replace = ReplaceRows::No);
    bool MakeTruckHistoryDetailTable(const QString& directory, ReplaceRows replace = ReplaceRows::No);
    bool MakeStateTaxRateHistoryTable(const QString& directory, ReplaceRows replace = ReplaceRows::No);
    bool MakeTaxIdTaxRateSetTable(const QString& directory, ReplaceRows replace = ReplaceRows::No);

    // ---- record keys
    // A keyed table: the dataset's component name and its key field.
    struct KeyedTable {
        const char* datasetName;
        const char* keyField;
        bool mayBeMissing;  // created on demand: a missing table has no counter to check
        // Compared with its highest key at start-up. The weight-distance
        // detail is not: its lines take the tractor's key as their ItemKey
        // (an issued key only for a line without a tractor), so its highest
        // key says nothing about the counter. The rebuild still raises it.
        bool checked = true;
    };
    // Every table whose keys come from the key table, in the order of the check
    // and the rebuild: the nineteen master, trip and calculation tables, then
    // the reminders and the weight-distance calculation detail, which draw keys
    // from the same table.
    static const std::vector<KeyedTable>& keyList();

    // The next key of `table`, drawn under the key table's write lock.
    std::int32_t GetTableKey(db::Table& table);
    // Raises the table's counter to its highest key + 1; never lowers it.
    void AddTableKey(db::Table& table, const QString& keyField);
    // True when the counter row exists and is at least the highest key + 1.
    bool ValidateTableKey(db::Table& table, const QString& keyField);
    bool KeyTableIntegrityIsBad();
    // Makes the key table anew and fills it from the data; a counter that was
    // higher than the data's highest key + 1 keeps its value.
    void RebuildTableKeys();
    void SetTruckKey();

    // ---- record tests and recap
    bool RecordIsEmpty(const QString& componentName, ledgrix::Date date);
    bool TripIsSplit(std::int32_t tripKey, ledgrix::Date start, ledgrix::Date end);
    void CollectTripSummary(std::int32_t tripKey, TripSummary& summary, ledgrix::Date start,
                            ledgrix::Date end, bool& found);
    bool AddTruckStop(const QString& name, const QString& city, const QString& state, QString& message);
    QString StateNameLookup(const QString& name);
    QString StateIdFromName(const QString& name);

    // ---- report work tables (prefix: a directory ending in a separator)
    bool MakeRepTempTable(const QString& prefix);
    bool MakeRepMileTable(const QString& prefix);
    bool CreateWorkTable(const QString& prefix);
    bool CreateSummaryWorkTable(const QString& prefix);

private:
    bool tryOpen(db::Table& table);

    TzynDataModule& m_module;
    QString m_lastError;
};

TDBTools& DBTools();
void setDBTools(TDBTools* tools);

}  // namespace ledgrix::data
