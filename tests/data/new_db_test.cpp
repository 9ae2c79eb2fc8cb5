// Creating a new data set: the tables, seeds and key counters, the alias, the
// copy of the state tables, and the dialog's choices and messages.

#include "dataset_fixture.h"

#include "data/directory_tree.h"
#include "data/new_data_dir_form.h"
#include "data/new_db.h"
#include "support/key_input.h"
#include "support/scoped_env.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

namespace ledgrix::data::test {
namespace {

// The program's own folders (PRIV, NET) go to the test's user data directory.
class NewDb : public DataSetTest {
protected:
    QTemporaryDir m_userDataRoot;
    ledgrix::test::ScopedEnv m_userData{"XDG_DATA_HOME", m_userDataRoot.path()};
};
using ui::Answer;
using ui::MessageKind;

const QString AllCreated = QStringLiteral("All tables were created successfully");
const QString Proceed = QStringLiteral("Unable to proceed with the creation of a new set of data files.");
const QString FormClass = QStringLiteral("ledgrix::data::TnewDataDirForm");

bool contains(const std::deque<QString>& log, const QString& line)
{
    return std::find(log.begin(), log.end(), line) != log.end();
}

// The tree opens on the user's home with its row in view, as deep as the home
// lies and however many folders stand beside it.
TEST_F(NewDb, FolderTreeOpensAtTheDirectoryItShows)
{
    QTemporaryDir root;
    for (int i = 0; i < 80; ++i)
        ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("f%1").arg(i, 2, 10, QLatin1Char('0'))));
    const QString home = QDir::cleanPath(root.path() + QStringLiteral("/f79/clerk/home"));
    ASSERT_TRUE(QDir().mkpath(home));
    ledgrix::test::ScopedEnv homeDir{"HOME", home};

    TnewDataDirForm form(tools);
    form.show();
    const auto rowShown = [&form] {
        const QRect row = form.newDirO->visualRect(form.newDirO->currentIndex());
        return row.isValid() && form.newDirO->viewport()->rect().contains(row);
    };
    // The folders are read in the background: wait for them (the row keeps
    // its place once in view), up to a few seconds on a busy machine.
    for (int i = 0; i < 300 && !rowShown(); ++i)
        QTest::qWait(10);
    QTest::qWait(200);
    EXPECT_EQ(home, form.newDirO->directory());
    EXPECT_TRUE(form.chosenPath->text().contains(home));
    EXPECT_TRUE(rowShown()) << form.newDirO->visualRect(form.newDirO->currentIndex()).y() << " of "
                            << form.newDirO->viewport()->height();
}

TEST_F(NewDb, CreatesEveryTableOfAnEmptyDataSetAndLeavesTheAliasAlone)
{
    openDB();  // the program's data set is open, as when the menu runs
    const QString target = makeDir("fresh");
    script.expect(MessageKind::Information, AllCreated);

    NewDataSet builder(tools);
    NewDataSetRequest request;
    request.directory = target;
    EXPECT_TRUE(builder.create(request));
    EXPECT_EQ(target + "/", builder.target());

    db::Database& made = session().database(target);
    for (const db::TableDef& def : storedTableDefs()) {
        const bool onDemand = def.fileName == "statecalcid.db" || def.fileName == "statecalculation.db";
        EXPECT_EQ(!onDemand, made.tableExists(def.fileName)) << def.fileName.toStdString();
    }
    EXPECT_EQ(62, made.rowCount("States.db"));
    EXPECT_EQ(2, made.rowCount("zynItemCode.db"));
    EXPECT_EQ(21, made.rowCount("Key.DB"));  // one counter per keyed table, each at 1
    // The folders the first start would otherwise ask about.
    const QString programDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    for (const QString& folder : {programDir + "/PRIV", programDir + "/NET", target + "/temp"})
        EXPECT_TRUE(QFileInfo(folder).isDir()) << folder.toStdString();
    auto next = made.prepare("select NextKeyVal from Key where TableName = 'TRUCKTABLE'");
    ASSERT_TRUE(next->step());
    EXPECT_EQ(1, next->column(0).toInt());

    EXPECT_EQ(QStringList{"PATH=" + dataDir()}, session().aliasParams("zyn"));
    // The tables the program had open are open again on its own data set.
    EXPECT_TRUE(module.CompanyTable.active());
    EXPECT_EQ(database().directory(), module.CompanyTable.database().directory());
}

TEST_F(NewDb, FirstInstallationRegistersTheAliasWithTrailingSeparatorAndOpensTheNewSet)
{
    session().deleteAlias("zyn");
    const QString target = makeDir("first");
    script.expectModal(FormClass, [&](QObject& object) {
        auto& form = static_cast<TnewDataDirForm&>(object);
        form.show();
        EXPECT_FALSE(form.CopyStateCB->isEnabled());
        EXPECT_TRUE(form.changeAlias->isChecked());
        EXPECT_TRUE(form.selectDirectory(target));
        EXPECT_TRUE(form.createBtn->isEnabled());
        form.createBtn->click();
        return form.result();
    });
    script.expect(MessageKind::Information, AllCreated);
    script.expect(MessageKind::Information, "Data files were created");

    EXPECT_TRUE(MakeNewDatabase(false));
    EXPECT_EQ(nullptr, newDataDirForm);

    EXPECT_EQ(QStringList{"PATH=" + target + "/"}, session().aliasParams("zyn"));
    db::Session reloaded(session().configFile());
    reloaded.load();
    EXPECT_EQ(QStringList{"PATH=" + target + "/"}, reloaded.aliasParams("zyn"));
    // Opened there: the core tables are open and the on-demand tables made.
    ASSERT_TRUE(module.CompanyTable.active());
    EXPECT_EQ(session().database(target).directory(), module.CompanyTable.database().directory());
    EXPECT_TRUE(session().database(target).tableExists("statecalcid.db"));
}

TEST_F(NewDb, DirectoryHoldingADataSetIsOfferedOnlyWithANewFolder)
{
    openDB();
    TnewDataDirForm form(tools);
    form.show();
    ASSERT_TRUE(form.selectDirectory(dataDir()));
    EXPECT_FALSE(form.lightIsGreen());
    EXPECT_EQ(QString("Existing Ledgrix Data Directory"), form.dirContains->text());
    EXPECT_FALSE(form.createBtn->isEnabled());

    form.makeNewDirCB->click();
    EXPECT_TRUE(form.newDirNameEdit->isEnabled());
    EXPECT_FALSE(form.createBtn->isEnabled());
    form.newDirNameEdit->setText("second");
    EXPECT_TRUE(form.lightIsGreen());
    EXPECT_EQ(QString("Okay to create data files"), form.dirContains->text());
    EXPECT_TRUE(form.createBtn->isEnabled());

    form.makeNewDirCB->click();
    EXPECT_EQ(QString(), form.newDirNameEdit->text());
    EXPECT_FALSE(form.lightIsGreen());
    EXPECT_FALSE(form.createBtn->isEnabled());

    // Even when asked directly, the data set is not made over.
    script.expect(MessageKind::Error, Proceed);
    NewDataSet builder(tools);
    NewDataSetRequest request;
    request.directory = dataDir();
    EXPECT_FALSE(builder.create(request));
}

TEST_F(NewDb, NewFolderInsideADataSetGetsTheTables)
{
    openDB();
    script.expect(MessageKind::Information, AllCreated);
    NewDataSet builder(tools);
    NewDataSetRequest request;
    request.directory = dataDir();
    request.makeNewFolder = true;
    request.folderName = "inner";
    EXPECT_TRUE(builder.create(request));
    EXPECT_EQ(dataDir() + "/inner/", builder.target());
    EXPECT_TRUE(holdsDataSet(dataDir() + "/inner"));
}

TEST_F(NewDb, FolderNameWithAColonGivesTwoErrorsAndCreatesNothing)
{
    const QString parent = makeDir("parent");
    script.expectModal(FormClass, [&](QObject& object) {
        auto& form = static_cast<TnewDataDirForm&>(object);
        form.show();
        form.selectDirectory(parent);
        form.makeNewDirCB->click();
        form.newDirNameEdit->setText("a:b");
        form.createBtn->click();
        return form.result();
    });
    script.expect(MessageKind::Error,
                  "Unable to create directory.  Perhaps the new directory name contained a \\ or a :, or perhaps the "
                  "directory "
                      + parent + "contains a FILE named a:bPlease correct the problem and try again.");
    script.expect(MessageKind::Error, Proceed);
    script.expect(MessageKind::Information, "New data files were not created");

    EXPECT_FALSE(MakeNewDatabase(true));
    EXPECT_TRUE(QDir(parent).isEmpty());
}

TEST_F(NewDb, CancelWritesNothing)
{
    const QString target = makeDir("untouched");
    script.expectModal(FormClass, [&](QObject& object) {
        auto& form = static_cast<TnewDataDirForm&>(object);
        form.show();
        form.selectDirectory(target);
        form.cancelBtn->click();
        return form.result();
    });
    script.expect(MessageKind::Information, "New data files were not created");
    EXPECT_FALSE(MakeNewDatabase(true));
    EXPECT_TRUE(QDir(target).isEmpty());
    EXPECT_EQ(QStringList{"PATH=" + dataDir()}, session().aliasParams("zyn"));
}

TEST_F(NewDb, CopiesTheCurrentStateAgencyAndRateTables)
{
    openDB();
    insertRow("zynState", {"StateId", "TaxAgency"}, {db::Value(QString("OR")), db::Value(QString("Oregon DOT"))});
    insertRow("StateTaxRate", {"StateId", "TaxYear", "TaxQuarter", "EffectiveDate"},
              {db::Value(QString("OR")), db::Value(std::int64_t{2024}), db::Value(std::int64_t{1}),
               db::Value(ledgrix::Date::fromYmd(2024, 1, 1))});
    const QString target = makeDir("copy");
    script.expect(MessageKind::Information, AllCreated);

    std::vector<int> shares;
    NewDataSet builder(tools);
    NewDataSetRequest request;
    request.directory = target;
    request.copyStateFiles = true;
    EXPECT_TRUE(builder.create(request, [&](int percent) { shares.push_back(percent); }));

    db::Database& made = session().database(target);
    EXPECT_EQ(database().rowCount("zynState"), made.rowCount("zynState"));
    auto agency = made.prepare("select TaxAgency from zynState where StateId = 'OR'");
    ASSERT_TRUE(agency->step());
    EXPECT_EQ(QString("Oregon DOT"), agency->column(0).toString());
    auto rate = made.prepare("select EffectiveDate from StateTaxRate where StateId = 'OR'");
    ASSERT_TRUE(rate->step());
    EXPECT_EQ(ledgrix::Date::fromYmd(2024, 1, 1), rate->column(0).toDate());
    EXPECT_EQ((std::vector<int>{0, 100, 0, 100}), shares);
}

TEST_F(NewDb, TableThatCannotBeMadeIsReportedAndTheResultIsCancel)
{
    // A directory whose driver table holds a row, but no trip table.
    const QString target = makeDir("partial");
    db::Database& partial = session().database(target);
    partial.createTable(driverTableDef());
    auto insert = partial.prepare("insert into ZYNDRIVER (DriverKey) values (7)");
    ledgrix::test::fixtureWrite([&] { return insert->step(); });

    ui::ScriptedMessageService boxes;  // records the boxes; their texts carry the engine's reason
    NewDataSet builder(tools);
    NewDataSetRequest request;
    request.directory = target;
    EXPECT_FALSE(builder.create(request));
    EXPECT_TRUE(contains(boxes.log(), "Error: Unable to create table: DriverTable"));
    EXPECT_FALSE(contains(boxes.log(), "Information: " + AllCreated));
    EXPECT_EQ(1, partial.rowCount("ZYNDRIVER.DB"));  // the row is kept
    EXPECT_TRUE(partial.tableExists("zynTrip.db"));   // the other tables are made
}

// The form's key preview acts on the release of a key pressed in it, once:
// the W of a key pressed in another window does nothing here.
TEST_F(NewDb, KeysActOnlyOnTheReleaseOfTheirOwnPress)
{
    openDB();
    TnewDataDirForm form(tools);
    form.show();
    QWidget* box = form.newDirO;
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_W, Qt::NoModifier, QStringLiteral("w"));
    QApplication::sendEvent(box, &release);
    EXPECT_EQ(form.StatusBar1->currentMessage(), QString());
    ledgrix::test::clickKey(box, Qt::Key_W, Qt::NoModifier, QStringLiteral("w"));
    EXPECT_EQ(form.StatusBar1->currentMessage(), QStringLiteral("newDataDirForm"));
    form.reject();
}

}  // namespace

}  // namespace ledgrix::data::test
