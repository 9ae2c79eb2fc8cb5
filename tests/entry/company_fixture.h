#pragma once
// A fresh data set holding the company, key and jurisdiction tables, open in
// a data module with its dataset rules, a scripted message service, and the
// company editor's memory and preference record of the test's own.

#include "data/data_module.h"
#include "data/dataset_rules.h"
#include "data/db_tools.h"
#include "data/tables/table_definitions.h"
#include "data/utility_proc.h"
#include "entry/master/company_editor.h"
#include "platform/db/database.h"
#include "support/db_fixture.h"
#include "support/message_script.h"

#include <QApplication>
#include <QDir>
#include <gtest/gtest.h>
#include <memory>

namespace ledgrix::entry::test {

inline void ensureApplication() {
    if (QApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "entry_tests";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);  // lives for the whole test run
}

class CompanyTest : public ::testing::Test {
protected:
    CompanyTest() {
        ensureApplication();
        for (const db::TableDef& def : {data::keyTableDef(), data::companyTableDef(), data::stateLookupTableDef()})
            m_data.database().createTable(def, db::Schema::Main, true);
        data::setDataModule(&module);
        data::setDBTools(&tools);
        data::installDatasetRules(module, tools);
        for (db::Table* t : {&module.KeyTable, &module.CompanyTable, &module.StateLookupTable})
            t->open();
    }
    ~CompanyTest() override {
        data::removeDatasetRules(module);
        for (db::Table* t : {&module.StateLookupTable, &module.CompanyTable, &module.KeyTable})
            t->close();
        data::setDBTools(nullptr);
        data::setDataModule(nullptr);
    }

    db::Table& company() { return module.CompanyTable; }
    db::Database& database() { return m_data.database(); }
    QString rootDir() const { return m_data.rootDir(); }

    // Stores a company row straight into the table, as an earlier run left it.
    void storeCompany(const QString& temporaryPath) {
        auto insert = database().prepare(QStringLiteral(
            "INSERT INTO zynCompany (CompanyKey, Name, TaxCalculationDate, GroupCodeFrom, SkipOdometerOnTrip, "
            "DefaultMileageEntryType, CreateTripNoAutomatically, DataEntryAutoInsert, ckFuelAgainstMileage, "
            "TemporaryPath) VALUES (4, 'Test Carrier', 'S', 'D', 0, 'M', 1, 1, 1, ?)"));
        insert->bind(1, db::Value(temporaryPath));
        insert->step();
        insert.reset();
        company().first();  // the cursor reads the stored row again
    }

    QString text(const char* field) { return company().field(QString::fromLatin1(field)).asString(); }
    bool flag(const char* field) { return company().field(QString::fromLatin1(field)).asBool(); }

    ledgrix::test::TempDataSet m_data;          // first: outlives the module's datasets
    ledgrix::test::ScopedMessageScript script;  // reports unexpected and missing boxes
    data::TzynDataModule module;
    data::TDBTools tools{module};
    CompanyEditorMemory memory;
    data::GlobalPreferences prefs{};
};

}  // namespace ledgrix::entry::test
