#pragma once
// The layout check that every opening of the database runs first: it makes
// sure the tables exist, brings the key table into being, recognises old
// table layouts from their structure (field types, field and index names and
// counts, and for the jurisdiction list its row count) and rebuilds them in
// their current layout keeping their rows. A data set that is up to date
// passes unchanged apart from the key rows that every run sets.
//
// Each rebuild is one transaction (table_rebuild.h): a failure leaves that
// table as it was and ends the check with eDBUtilError; tables finished
// before it stay finished.

#include <QString>
#include <QStringList>

namespace ledgrix::db {
class Table;
struct TableDef;
}

namespace ledgrix::data {

class TDBTools;
class TzynDataModule;
struct StructureList;

class TLayoutCheck {
public:
    explicit TLayoutCheck(TDBTools& tools);

    // The whole check, in its fixed order.
    void run();

    // A table of the key-field rebuilds is old when a field is of the
    // auto-increment type (the expense table also: a floating-point ItemAmount).
    static bool hasOldKeyField(const db::TableDef& def, bool isExpenseTable);

    // The question asked for tables and fields lost from a data set; `lost`
    // as Database::lostFromLayoutRecord lists them, the text in the clerk's words.
    static QString lostLayoutText(const QString& directory, const QStringList& lost);
    // Why the open of a data set whose trips are gone ends (DbError with the
    // engine's code of a damaged file).
    static QString tripsLostText(const QString& directory);
    // What the user is told of a unique index that rows repeating its key
    // keep from being made again.
    static QString repeatedKeyText(const QString& directory, const QString& table, const QStringList& fields);
    // What the user is told once the layout record was made again.
    static QString layoutRecordRebuiltText(const QString& directory);

private:
    void checkTripsKept();
    void rebuildLayoutRecord();
    void checkLostLayout();
    // Names `lost` and asks whether to recreate it empty; No ends the open
    // with eDBUtilError, the data set as it was.
    void askToRecreateLost(const QStringList& lost);
    void ensureTables();
    void openKeyTable();
    void rebuildKeyFieldTables();
    void checkTruckStopCities();
    void checkReminders();
    void checkLayouts();
    // The state agency table `fileName` lacks one or more newer fields.
    void upgradeStateAgencies(const QString& fileName, const StructureList& fields);
    void addMissingFields();
    void makeMissingIndexes();

    // Opens the table (creating a missing one from its definition) for a
    // structure test; false when it still cannot be opened.
    bool openForTest(db::Table& table);

    TDBTools& m_tools;
    TzynDataModule& m_module;
};

}  // namespace ledgrix::data
