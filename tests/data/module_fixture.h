#pragma once
// A fresh data set with the data module, the database tools and a scripted
// message service: a box a test does not expect, or one it expects that never
// comes, fails it.

#include "data/data_module.h"
#include "data/db_tools.h"
#include "platform/db/database.h"
#include "support/db_fixture.h"
#include "support/message_script.h"
#include "support/unguarded_writes.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <optional>

namespace ledgrix::data::test {

class ModuleTest : public ::testing::Test {
protected:
    ModuleTest()
    {
        setDataModule(&module);
        setDBTools(&tools);
    }
    ~ModuleTest() override
    {
        setDBTools(nullptr);
        setDataModule(nullptr);
    }
    QString dataDir() const { return m_data.dataDir(); }
    QString rootDir() const { return m_data.rootDir(); }
    db::Session& session() { return m_data.session(); }
    db::Database& database() { return m_data.database(); }

    // Changes the data set on its own, as the sqlite3 shell would: the
    // fixture's write (an old layout, a damage, a seeded row).
    void shellWrite(const QString& sql) {
        ledgrix::test::fixtureWrite([&] { database().execute(sql); });
    }

    void openDB() { ASSERT_TRUE(tools.OpenDB()) << tools.lastError().toStdString(); }

    // Stores one row straight into a table of the data set.
    void insertRow(const QString& table, const QStringList& fields, const db::Values& values)
    {
        QStringList marks;
        for (qsizetype i = 0; i < fields.size(); ++i)
            marks << QStringLiteral("?");
        auto statement = database().prepare(QStringLiteral("insert into ") + table + " (" + fields.join(",")
                                            + ") values (" + marks.join(",") + ")");
        for (std::size_t i = 0; i < values.size(); ++i)
            statement->bind(static_cast<int>(i) + 1, values[i]);
        ledgrix::test::fixtureWrite([&] { return statement->step(); });
    }

    // The key table's counter row of a dataset name, or nullopt.
    std::optional<std::int64_t> counter(const QString& row)
    {
        auto statement = database().prepare(QStringLiteral("select NextKeyVal from Key where TableName = ?"));
        statement->bind(1, db::Value(row));
        if (!statement->step())
            return std::nullopt;
        return statement->column(0).toInt();
    }

    void setCounter(const QString& row, std::int64_t next)
    {
        auto statement = database().prepare(QStringLiteral("update Key set NextKeyVal = ? where TableName = ?"));
        statement->bind(1, db::Value(next));
        statement->bind(2, db::Value(row));
        ledgrix::test::fixtureWrite([&] { return statement->step(); });
    }

    void deleteCounter(const QString& row)
    {
        auto statement = database().prepare(QStringLiteral("delete from Key where TableName = ?"));
        statement->bind(1, db::Value(row));
        ledgrix::test::fixtureWrite([&] { return statement->step(); });
    }

    ledgrix::test::TempDataSet m_data;  // first: outlives the module's datasets
    ledgrix::test::ScopedMessageScript script;  // reports unexpected and missing boxes
    TzynDataModule module;
    TDBTools tools{module};
};

}  // namespace ledgrix::data::test
