#pragma once
// A fresh data set holding the key, agency, jurisdiction and rate tables, open
// in a data module with its dataset rules and a scripted message service.
// Helpers store rows straight into tables, as earlier runs left them.

#include "support/unguarded_writes.h"
#include "data/tables/table_definitions.h"
#include "entry/module_fixture.h"

#include <gtest/gtest.h>

namespace ledgrix::entry::test {

class StatesTest : public ModuleTest {
protected:
    StatesTest()
        : ModuleTest({{data::keyTableDef(), data::companyTableDef()}, stateTableDefs()}) {
        ensureApplication();
        useModule();
        openTables({&module.KeyTable, &module.StateTable, &module.StateLookupTable, &module.StateTaxRateTable});
    }

    db::Table& states() { return module.StateTable; }

    // Runs one statement; the open cursors read the change on their next move.
    void exec(const QString& sql) {
        auto statement = database().prepare(sql);
        ledgrix::test::fixtureWrite([&] { return statement->step(); });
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
};

}  // namespace ledgrix::entry::test
