// Record keys: the key table holds one counter row per keyed table, named by
// the upper-cased component name of the table's dataset, with the next key to
// issue. Keys are issued under the key table's write lock, so programs sharing
// the data set never receive the same key; a counter is never lowered, so a
// key is never issued twice, not even after the rows that held it are deleted.

#include "data/data_module.h"
#include "data/db_tools.h"
#include "data/zyn_alias.h"
#include "platform/db/database.h"
#include "platform/db/session.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace ledgrix::data {

namespace {

QString quoted(const QString& identifier)
{
    QString text = identifier;
    text.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// The database a table lives in, whether the dataset is open or not.
db::Database& databaseOf(const db::Table& table)
{
    if (table.active())
        return table.database();
    return db::defaultSession().database(table.databaseName());
}

bool storedTableExists(const db::Table& table)
{
    return databaseOf(table).tableExists(table.tableName(), table.schema());
}

QString maxKeySql(const db::Table& table, const QString& keyField)
{
    return QStringLiteral("select max(") + quoted(keyField) + QStringLiteral(") as maxkey from ")
           + quoted(db::sqlTableName(table.tableName()));
}

std::int64_t readMax(db::Statement& statement)
{
    if (!statement.step())
        return 0;
    const db::Value value = statement.column(0);
    return value.isNull() ? 0 : value.toInt();
}

// The key table's SQL statements, on the key table's own database.
class Counters {
public:
    explicit Counters(db::Table& keyTable)
        : m_database(databaseOf(keyTable)), m_table(quoted(db::sqlTableName(keyTable.tableName())))
    {
    }

    db::Database& database() const { return m_database; }

    std::optional<std::int64_t> read(const QString& row) const
    {
        auto statement = m_database.prepare(QStringLiteral("select NextKeyVal from ") + m_table
                                            + QStringLiteral(" where TableName = ?"));
        statement->bind(1, db::Value(row));
        if (!statement->step())
            return std::nullopt;
        const db::Value value = statement->column(0);
        return value.isNull() ? 0 : value.toInt();
    }

    void write(const QString& row, std::int64_t next) const
    {
        auto update = m_database.prepare(QStringLiteral("update ") + m_table
                                         + QStringLiteral(" set NextKeyVal = ? where TableName = ?"));
        update->bind(1, db::Value(next));
        update->bind(2, db::Value(row));
        update->step();
        if (update->changes() > 0)
            return;
        auto insert = m_database.prepare(QStringLiteral("insert into ") + m_table
                                         + QStringLiteral(" (TableName, NextKeyVal) values (?, ?)"));
        insert->bind(1, db::Value(row));
        insert->bind(2, db::Value(next));
        insert->step();
    }

    std::vector<std::pair<QString, std::int64_t>> all() const
    {
        std::vector<std::pair<QString, std::int64_t>> rows;
        auto statement = m_database.prepare(QStringLiteral("select TableName, NextKeyVal from ") + m_table);
        while (statement->step()) {
            const db::Value next = statement->column(1);
            rows.emplace_back(statement->column(0).toString(), next.isNull() ? 0 : next.toInt());
        }
        return rows;
    }

private:
    db::Database& m_database;
    QString m_table;
};

}  // namespace

const std::vector<TDBTools::KeyedTable>& TDBTools::keyList()
{
    static const std::vector<KeyedTable> list = {
        {"CompanyTable", "CompanyKey", false},
        {"DriverTable", "DriverKey", false},
        {"ExceptionTable", "ExceptionKey", false},
        {"TrailerTable", "TrailerKey", false},
        {"TripDriverTable", "TripDriverNo", false},
        {"TripExpenseTable", "ItemEntryKey", false},
        {"TripFuelTable", "FuelEntryKey", false},
        {"tripMileageTable", "MileKey", false},
        {"TruckTable", "TruckKey", false},
        {"TripRevenueTable", "RevenueKey", false},
        {"TripTrailerTable", "TripTrailerNo", false},
        {"StateCalcHistoryDetailTable", "DetailKey", false},
        {"StateCalcIdTable", "TaxCalculationId", false},
        {"StateTaxRateHistoryTable", "DetailKey", false},
        {"TaxHistoryDetailTable", "DetailKey", false},
        {"TaxIdTable", "TaxCalculationId", false},
        {"TruckCalcIDTable", "TruckCalculationID", false},
        {"TruckHistoryDetailTable", "DetailKey", false},
        {"tsCityTable", "TSCityKey", false},
        {"TicklerTable", "TicklerKey", true},
        {"StateCalculationTable", "ItemKey", true, false},
    };
    return list;
}

std::int32_t TDBTools::GetTableKey(db::Table& table)
{
    const Counters counters(m_module.KeyTable);
    const QString row = table.name().toUpper();
    // The write lock is held from the look-up to the update; the guard releases
    // it (rolling back) when a step fails.
    db::Transaction lock(counters.database(), db::Transaction::Mode::Immediate);
    std::int64_t key = 1;
    if (const auto next = counters.read(row))
        key = *next;
    counters.write(row, key + 1);
    lock.commit();
    return static_cast<std::int32_t>(key);
}

void TDBTools::AddTableKey(db::Table& table, const QString& keyField)
{
    auto statement = databaseOf(table).prepare(maxKeySql(table, keyField));
    const std::int64_t highest = readMax(*statement);
    statement.reset();

    const Counters counters(m_module.KeyTable);
    const QString row = table.name().toUpper();
    db::Transaction lock(counters.database(), db::Transaction::Mode::Immediate);
    const std::int64_t current = counters.read(row).value_or(0);
    counters.write(row, std::max(highest + 1, current));
    lock.commit();
}

bool TDBTools::ValidateTableKey(db::Table& table, const QString& keyField)
{
    auto statement = databaseOf(table).prepare(maxKeySql(table, keyField));  // failures reach the caller
    try {
        const std::int64_t highest = readMax(*statement);
        statement.reset();
        // A missing row issues 1, so it is sound exactly while the table is empty.
        const auto next = Counters(m_module.KeyTable).read(table.name().toUpper());
        return next.value_or(1) >= highest + 1;
    } catch (const std::exception&) {
        return false;
    }
}

bool TDBTools::KeyTableIntegrityIsBad()
{
    bool bad = false;
    for (const KeyedTable& keyed : keyList()) {
        db::Table* table = m_module.tableByName(QString::fromLatin1(keyed.datasetName));
        if (!table)
            continue;
        if (!keyed.checked || !storedTableExists(*table))
            continue;  // no table, no keys to check
        if (!ValidateTableKey(*table, QString::fromLatin1(keyed.keyField)))
            bad = true;  // every table is checked
    }
    return bad;
}

void TDBTools::RebuildTableKeys()
{
    db::Table& keys = m_module.KeyTable;
    const QString dataDir = GetAliasPath(zynAlias());

    // The old counters that can still be read; the rebuild keeps each of them
    // where it is higher than the data's highest key + 1.
    std::vector<std::pair<QString, std::int64_t>> saved;
    try {
        if (storedTableExists(keys))
            saved = Counters(keys).all();
    } catch (const std::exception&) {
        saved.clear();
    }

    // One transaction from the drop to the last counter: a failure leaves the
    // old key table as it was.
    db::Transaction rebuild(databaseOf(keys), db::Transaction::Mode::Immediate);
    try {
        keys.close();
        try {
            databaseOf(keys).dropTable(keys.tableName());
        } catch (const std::exception&) {
            // a table that cannot be dropped is replaced or emptied below
        }
        if (!MakeKeyTable(dataDir.endsWith(QLatin1Char('/')) ? dataDir : dataDir + QLatin1Char('/'),
                          ReplaceRows::Yes))
            throw db::DbError(QStringLiteral("The key table was not created"));
        keys.open();
    } catch (const std::exception&) {
        if (!keys.active())
            keys.open();
        keys.emptyTable();
    }

    const Counters counters(keys);
    for (const auto& [row, next] : saved)
        counters.write(row, next);
    for (const KeyedTable& keyed : keyList()) {
        db::Table* table = m_module.tableByName(QString::fromLatin1(keyed.datasetName));
        if (!table)
            continue;
        if (!storedTableExists(*table))
            continue;
        AddTableKey(*table, QString::fromLatin1(keyed.keyField));
    }
    rebuild.commit();
}

void TDBTools::SetTruckKey()
{
    struct Flag {
        bool& flag;
        explicit Flag(bool& f) : flag(f) { flag = true; }
        ~Flag() { flag = false; }
    } setting(m_module.SettingTruckKey);

    db::Table& trucks = m_module.TruckTable;
    auto statement = databaseOf(trucks).prepare(maxKeySql(trucks, QStringLiteral("truckkey")));
    m_module.MaxTruckKey = static_cast<std::int32_t>(readMax(*statement));
}

}  // namespace ledgrix::data
