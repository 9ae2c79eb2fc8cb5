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
    // further members are added by db_tools_recap.cpp's owner as the recap needs them
};

class TDBTools {
public:
    explicit TDBTools(TzynDataModule& module);
    ~TDBTools();
    TDBTools(const TDBTools&) = delete;
    TDBTools& operator=(const TDBTools&) = delete;

    TzynDataModule& module() const { return m_module; }

    // ---- open and close
    bool OpenDB();  // false after a failure past the layout check (the reason: lastError())
    void CloseDB();
    void CloseTable(db::Table& table);
    QString GetAliasPath(const QString& alias) const;
    void CheckLockFileProbParms(const QString& programFile);
    bool CheckCreatePrivateDir(const QString& programFile);
    bool CheckCreateNetDir(const QString& programFile);
    void CheckCreateTempDir();
    static QString dbNameToTableName(const QString& componentName);
    QString lastError() const { return m_lastError; }

    // ---- definitions and creation on demand
    bool CreateOrOpen(db::Table& table);
    // Creates the table of that dataset from its definition in `directory`.
    bool MakeTable(db::Table& table, const QString& directory);

    // ---- record keys
    std::int32_t GetTableKey(db::Table& table);
    void AddTableKey(db::Table& table, const QString& keyField);
    bool ValidateTableKey(db::Table& table, const QString& keyField);
    bool KeyTableIntegrityIsBad();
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
    TzynDataModule& m_module;
    QString m_lastError;
};

TDBTools& DBTools();
void setDBTools(TDBTools* tools);

}  // namespace ledgrix::data
