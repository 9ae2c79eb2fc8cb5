#pragma once
// A fresh data set holding the company, key and jurisdiction tables, open in
// a data module with its dataset rules, a scripted message service, and the
// company editor's memory and preference record of the test's own.

#include "data/tables/table_definitions.h"
#include "entry/master/company_editor.h"
#include "entry/module_fixture.h"

#include <QDir>
#include <gtest/gtest.h>

namespace ledgrix::entry::test {

class CompanyTest : public ModuleTest {
protected:
    CompanyTest() : ModuleTest({data::keyTableDef(), data::companyTableDef(), data::stateLookupTableDef()}) {
        ensureApplication();
        useModule();
        openTables({&module.KeyTable, &module.CompanyTable, &module.StateLookupTable});
    }

    db::Table& company() { return module.CompanyTable; }
    QString rootDir() const { return m_data.rootDir(); }

    // Stores a company row straight into the table, as an earlier run left it.
    void storeCompany(const QString& temporaryPath) {
        auto insert = database().prepare(QStringLiteral(
            "INSERT INTO zynCompany (CompanyKey, Name, TaxCalculationDate, GroupCodeFrom, SkipOdometerOnTrip, "
            "DefaultMileageEntryType, CreateTripNoAutomatically, DataEntryAutoInsert, ckFuelAgainstMileage, "
            "TemporaryPath) VALUES (4, 'Test Carrier', 'S', 'D', 0, 'M', 1, 1, 1, ?)"));
        insert->bind(1, db::Value(temporaryPath));
        ledgrix::test::fixtureWrite([&] { return insert->step(); });
        insert.reset();
        company().first();  // the cursor reads the stored row again
    }

    QString text(const char* field) { return company().field(QString::fromLatin1(field)).asString(); }
    bool flag(const char* field) { return company().field(QString::fromLatin1(field)).asBool(); }

    CompanyEditorMemory memory;
};

}  // namespace ledgrix::entry::test
