#pragma once
// The data module fixture with a QApplication for the data set dialogs, and
// helpers that make more directories and data sets beside the test's own.

#include "module_fixture.h"

#include "data/tables/table_definitions.h"

#include <QApplication>
#include <QDir>

namespace ledgrix::data::test {

inline QApplication& application()
{
    static int argc = 1;
    static char name[] = "dataset_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

class DataSetTest : public ModuleTest {
protected:
    DataSetTest() { application(); }

    // A new, empty directory under the test's root.
    QString makeDir(const QString& name)
    {
        QDir(rootDir()).mkpath(name);
        return QDir(rootDir()).filePath(name);
    }

    // A directory holding a small data set: its trip table and one company row.
    QString makeDataSet(const QString& name, const QString& companyName)
    {
        const QString dir = makeDir(name);
        db::Database& other = session().database(dir);
        other.createTable(tripTableDef());
        other.createTable(companyTableDef());
        auto insert = other.prepare(QStringLiteral("insert into zynCompany (CompanyKey, Name) values (1, ?)"));
        insert->bind(1, db::Value(companyName));
        ledgrix::test::fixtureWrite([&] { return insert->step(); });
        return dir;
    }
};

}  // namespace ledgrix::data::test
