// Relocating the alias "zyn": which directories qualify, the change itself and
// the data set the database reopens on.

#include "dataset_fixture.h"

#include "data/set_alias.h"
#include "data/set_alias_form.h"

#include <QLabel>
#include <QPushButton>

namespace ledgrix::data::test {
namespace {

using SetAlias = DataSetTest;

// The class name by which the message script recognises the modal form it is to drive.
const QString FormClass = QStringLiteral("ledgrix::data::TSetAliasForm");

// The name tells the test data sets apart. The database must be open, and the company table is
// left on its first record.
QString companyName(TzynDataModule& module)
{
    module.CompanyTable.first();
    return module.CompanyTable.field("Name").asString();
}

TEST_F(SetAlias, OnlyADirectoryHoldingADataSetQualifies)
{
    const QString other = makeDataSet("other", "Other Co");
    const QString empty = makeDir("empty");

    const AliasDirectoryState usable = evaluateAliasDirectory(other);
    EXPECT_TRUE(usable.usable);
    EXPECT_EQ("New alias location: " + other, usable.newAliasText);
    // Three ways to fail: a directory that exists but holds no data set, one that does not exist,
    // and no directory at all.
    for (const QString& dir : {empty, rootDir() + "/missing", QString()}) {
        const AliasDirectoryState state = evaluateAliasDirectory(dir);
        EXPECT_FALSE(state.usable) << dir.toStdString();
        EXPECT_EQ(QString(), state.newAliasText);
    }
    // A closing slash is dropped, except where it is the whole path.
    EXPECT_EQ(QString("/data/set"), aliasDirectory("/data/set/"));
    EXPECT_EQ(QString("/"), aliasDirectory("/"));
    EXPECT_EQ("Current alias location: " + dataDir(), currentAliasText());
}

TEST_F(SetAlias, ChangeRepointsTheAliasAndTheDatabaseReopensThere)
{
    makeDataSet("data", "Home Co");  // the test's own data directory
    openDB();
    EXPECT_EQ(QString("Home Co"), companyName(module));
    const QString other = makeDataSet("other", "Other Co");

    // The alias is changed while the database is closed; the second openDB then follows it to the
    // new place.
    tools.CloseDB();
    // Registered before the form is run, because runSetAliasForm blocks until this handler has
    // clicked a button and returned the form's result.
    script.expectModal(FormClass, [&](QObject& object) {
        auto& form = static_cast<TSetAliasForm&>(object);
        form.show();
        EXPECT_EQ("Current alias location: " + dataDir(), form.aliasLocation->text());
        EXPECT_TRUE(form.lightIsGreen());
        EXPECT_EQ("New alias location: " + other, form.newAliasLocation->text());
        form.selectBtn->click();
        EXPECT_EQ("Current alias location: " + other, form.aliasLocation->text());
        return form.result();
    });
    // Passed with a closing slash, yet the alias is expected without it.
    EXPECT_TRUE(runSetAliasForm(nullptr, QString(), other + "/"));
    EXPECT_EQ(nullptr, SetAliasForm);

    EXPECT_EQ(QStringList{"PATH=" + other}, session().aliasParams("zyn"));
    // A second session loaded from the configuration file shows that the change was saved and not
    // just held in memory.
    db::Session reloaded(session().configFile());
    reloaded.load();
    EXPECT_EQ(QStringList{"PATH=" + other}, reloaded.aliasParams("zyn"));

    openDB();
    EXPECT_EQ(QString("Other Co"), companyName(module));
}

TEST_F(SetAlias, DirectoryWithoutDataSetKeepsChangeDisabledAndCancelKeepsTheAlias)
{
    const QString empty = makeDir("empty");
    script.expectModal(FormClass, [&](QObject& object) {
        auto& form = static_cast<TSetAliasForm&>(object);
        form.show();
        EXPECT_FALSE(form.lightIsGreen());
        // The disabled button leaves cancelling as the way out, and the alias must then still name
        // the original directory.
        EXPECT_FALSE(form.selectBtn->isEnabled());
        EXPECT_EQ(QString(), form.newAliasLocation->text());
        form.cancelBtn->click();
        return form.result();
    });
    EXPECT_FALSE(runSetAliasForm(nullptr, QString(), empty));
    EXPECT_EQ(QStringList{"PATH=" + dataDir()}, session().aliasParams("zyn"));
}

}  // namespace
}  // namespace ledgrix::data::test
