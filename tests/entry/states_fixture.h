#pragma once
// A fresh data set holding the key, agency, jurisdiction and rate tables, open
// in a data module with its dataset rules and a scripted message service.
// Helpers store rows straight into tables, as earlier runs left them.

#include "company_fixture.h"

#include "data/data_module.h"
#include "data/dataset_rules.h"
#include "data/db_tools.h"
#include "data/tables/table_definitions.h"
#include "data/utility_proc.h"
#include "platform/db/database.h"
#include "support/db_fixture.h"
#include "support/message_script.h"

#include <gtest/gtest.h>

namespace ledgrix::entry::test {

class StatesTest : public ::testing::Test {
protected:
    StatesTest() {
        ensureApplication();
        for (const db::TableDef& def : {data::keyTableDef(), data::companyTableDef(), data::stateTaxTableDef(),
                                        data::stateLookupTableDef(), data::stateTaxRateTableDef()})
            m_data.database().createTable(def, db::Schema::Main, true);
        data::setDataModule(&module);
        data::setDBTools(&tools);
        data::installDatasetRules(module, tools);
        for (db::Table* t : {&module.KeyTable, &module.StateTable, &module.StateLookupTable, &module.StateTaxRateTable})
            t->open();
    }
    ~StatesTest() override {
        data::removeDatasetRules(module);
        for (db::Table* t : {&module.StateTaxRateTable, &module.StateLookupTable, &module.StateTable,
                             &module.KeyTable})
            t->close();
        data::setDBTools(nullptr);
        data::setDataModule(nullptr);
    }

    db::Database& database() { return m_data.database(); }
    db::Table& states() { return module.StateTable; }

    // Runs one statement; the open cursors read the change on their next move.
    void exec(const QString& sql) {
        auto statement = database().prepare(sql);
        statement->step();
    }
    void storeAgency(const char* id, const char* agency) {
        exec(QStringLiteral("INSERT INTO zynState (StateId, TaxAgency, WDTFlag) VALUES ('%1', '%2', 'N')")
                 .arg(QString::fromLatin1(id), QString::fromLatin1(agency)));
    }
    void storeRate(const char* id, int year, int quarter, const char* effective, const char* end, const char* rate) {
        exec(QStringLiteral("INSERT INTO StateTaxRate (StateId, TaxYear, TaxQuarter, EffectiveDate, EffectiveDateEnd, "
                            "TaxRate) VALUES ('%1', %2, %3, '%4', %5, %6)")
                 .arg(QString::fromLatin1(id))
                 .arg(year)
                 .arg(quarter)
                 .arg(QString::fromLatin1(effective),
                      end ? QStringLiteral("'%1'").arg(QString::fromLatin1(end)) : QStringLiteral("NULL"),
                      QString::fromLatin1(rate)));
    }
    QString text(const char* field) { return states().field(QString::fromLatin1(field)).asString(); }

    ledgrix::test::TempDataSet m_data;          // first: outlives the module's datasets
    ledgrix::test::ScopedMessageScript script;  // reports unexpected and missing boxes
    data::TzynDataModule module;
    data::TDBTools tools{module};
    data::GlobalPreferences prefs{};
};

}  // namespace ledgrix::entry::test
