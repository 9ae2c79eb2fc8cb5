/*
 * Runs the check and repair of a data set against a real SQLite file, through the dialog as well
 * as through RepairDb and TKPdxRepair directly. The fixtures fill tables, close the data set,
 * change bytes in the file and open it again, so the damage is met as it lies on disk. The tests
 * then compare log lines and totals with the rows that survived. Page numbers are read while the
 * data set is open and stay valid as long as nothing is written before the damage is done. The
 * wording of the repair result is checked separately, without a data set.
 */
#include "data/data_module.h"
#include "data/db_tools.h"
#include "platform/db/database.h"
#include "platform/db/errors.h"
#include "platform/db/session.h"
#include "platform/db/snapshot.h"
#include "platform/report/document.h"
#include "platform/ui/app_services.h"
#include "shell/kpdx_repair.h"
#include "shell/repair_db.h"
#include "shell/repair_db_form.h"
#include "support/db_fixture.h"
#include "support/message_script.h"
#include "support/unguarded_writes.h"

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <set>

namespace ledgrix::shell {
namespace {

// The table functions take this name with its .db ending, while the SQL statements address the
// same table as zynSample.
const QString sample = QStringLiteral("zynSample.db");

// Opens a temporary data set with one company row and publishes module and tools for the code
// under test. Members are destroyed in reverse order, so tools goes before the module it refers
// to, and m_data, which holds the files, goes last.
class RepairTest : public ::testing::Test {
protected:
    RepairTest() {
        data::setDataModule(&module);
        data::setDBTools(&tools);
    }
    ~RepairTest() override {
        tools.CloseDB();
        data::setDBTools(nullptr);
        data::setDataModule(nullptr);
    }
    void SetUp() override {
        // A fixed clock lets the tests compare whole log lines. The time is given in seconds: 14 *
        // 3600 + 25 * 60 + 30 = 51930, which prints as 14:25:30.
        ui::dateFormat().setClock([] { return DateTime{Date::fromYmd(2005, 3, 15), TimeOfDay{14 * 3600 + 25 * 60 + 30}}; });
        ASSERT_TRUE(tools.OpenDB()) << tools.lastError().toStdString();
        QDir().mkpath(tempDir());
        // The company row names the temporary directory, where the tests later look for backup.db.
        // The directory is created first so that the path is real.
        auto company = db().prepare("insert into zynCompany (CompanyKey, TemporaryPath) values (1, ?)");
        company->bind(1, db::Value(tempDir()));
        ledgrix::test::fixtureWrite([&] { return company->step(); });
        company.reset();
        // The row above was inserted by plain SQL, past the key table, so the keys are brought
        // into line before a test starts.
        tools.RebuildTableKeys();
    }
    // The clock is set on a shared object, so it is taken back here and the fixed time does not
    // reach later tests.
    void TearDown() override { ui::dateFormat().setClock({}); }

    db::Database& db() { return m_data.database(); }
    QString tempDir() const { return m_data.rootDir() + QStringLiteral("/tmp"); }

    // A table of `rows` rows: Code, Name (indexed) and a long Note.
    void makeSample(int rows) {
        db::TableDef def;
        def.fileName = sample;
        def.fields = {db::longInt("Code"), db::alpha("Name", 40), db::alpha("Note", 200)};
        def.indexes = {db::primaryIndex({"Code"}), db::IndexDef{"idxName", {"Name"}, false, false, true, false}};
        db().createTable(def);
        auto insert = db().prepare("insert into zynSample (Code, Name, Note) values (?, ?, ?)");
        for (int i = 1; i <= rows; ++i) {
            insert->reset();
            insert->bind(1, db::Value(i));
            // Row 2 gets a name no other row has, so a test can find its index entry in the raw
            // bytes and look the row up by name after a repair.
            insert->bind(2, db::Value(i == 2 ? QStringLiteral("ZEBRA") : QStringLiteral("Name%1").arg(i)));
            // Each note starts with its own row number, such as ROW00150-, so the rows on a raw
            // page can be told from its bytes. With the 150 fill characters a note is 159 long,
            // within the field's 200, and 300 rows spread over several pages.
            insert->bind(3, db::Value(QStringLiteral("ROW%1-").arg(i, 5, 10, QLatin1Char('0')) + QString(150, 'x')));
            ledgrix::test::fixtureWrite([&] { return insert->step(); });
        }
    }

    // The query filters on tbl_name, not name, so with type "index" it returns the root page of
    // each index that belongs to the sample table. With a handful of rows an index fits on its
    // root page, so its entries can be found there.
    std::vector<int> rootPages(const QString& type) {
        auto s = db().prepare("select rootpage from sqlite_master where type = ? and tbl_name = 'zynSample'");
        s->bind(1, db::Value(type));
        std::vector<int> pages;
        while (s->step())
            pages.push_back(static_cast<int>(s->column(0).toInt()));
        return pages;
    }

    // Closes the data set, lets `damage` change the database file, opens it again.
    template <typename F>
    void damageFile(F damage) {
        // Pages still in the write-ahead log would be missing from the bytes read below, so they
        // are moved into the main file first.
        db().checkpoint();
        auto size = db().prepare("pragma page_size");
        size->step();
        const int pageSize = static_cast<int>(size->column(0).toInt());
        // A statement that is still alive would keep the connection busy, so it is released before
        // the data set is closed.
        size.reset();
        tools.CloseDB();
        m_data.session().closeDatabases();
        QFile file(m_data.dataDir() + "/ledgrix.sqlite");
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        // The callback must keep the length of the bytes: they are written back from offset 0 over
        // the old content, and the file is not truncated.
        damage(bytes, pageSize);
        file.seek(0);
        file.write(bytes);
        file.close();
        ASSERT_TRUE(tools.OpenDB()) << tools.lastError().toStdString();
    }

    std::vector<std::pair<int, QString>> sampleRows() {
        auto s = db().prepare("select Code, Note from zynSample order by Code");
        std::vector<std::pair<int, QString>> rows;
        while (s->step())
            rows.push_back({static_cast<int>(s->column(0).toInt()), s->column(1).toString()});
        return rows;
    }

    test::TempDataSet m_data;
    test::ScopedMessageScript script;
    data::TzynDataModule module;
    data::TDBTools tools{module};
};

TEST_F(RepairTest, SoundDataSetIsCheckedTableByTableAndLogged) {
    makeSample(3);
    const QStringList tables = db().tableNames();
    const QString alias = tools.GetAliasPath("zyn");
    QStringList expected = {"Check / repair started at 03/15/2005 14:25:30", "for data " + alias, "Keys rebuilt"};
    // A sound table adds two lines, and the tables are expected in the order tableNames() gives
    // them.
    for (const QString& t : tables)
        expected << "Checking " + t << t + " is ok";
    // The same five lines end the log and form the text of the closing box, where they are joined
    // with \r\n instead of single line feeds.
    const QStringList closing = {"Check / repair complete at 03/15/2005 14:25:30",
                                 QStringLiteral("Tables checked : %1").arg(tables.size()), "Tables failed check : 0",
                                 "Tables repaired : 0", "Tables failed repair : 0"};
    expected << closing;

    TRepairDbForm form;
    form.FormActivate();
    EXPECT_FALSE(form.printBtn->isEnabled());
    script.expect(ui::MessageKind::Confirmation, "This may take up to 10 minutes.  Are you sure?", ui::Answer::Yes)
        .expect(ui::MessageKind::Information, closing.join("\r\n"));
    form.repairBtnClick();
    EXPECT_EQ(expected, form.repairMsg->toPlainText().split('\n'));
    EXPECT_TRUE(form.printBtn->isEnabled());

    const auto document = form.logDocument();
    ASSERT_GE(document->pageCount(), 1);
    EXPECT_EQ(QStringList{" Database check results for data " + alias}, document->page(0).bands[0].texts());
    // The log may run over several pages, so the detail bands are gathered from all of them.
    // Headings are left out, and what remains must equal the log line for line.
    QStringList printed;
    for (const report::Page& page : document->pages())
        for (const report::PlacedBand& band : page.bands)
            if (band.kind == report::BandKind::Detail)
                printed << band.texts();
    EXPECT_EQ(expected, printed);
}

TEST_F(RepairTest, CancelledConfirmationDoesNothing) {
    TRepairDbForm form;
    form.FormActivate();
    // After Cancel not even the line with the starting time may appear, and there is nothing to
    // print.
    script.expect(ui::MessageKind::Confirmation, "This may take up to 10 minutes.  Are you sure?", ui::Answer::Cancel);
    form.repairBtnClick();
    EXPECT_EQ(QString(), form.repairMsg->toPlainText());
    EXPECT_FALSE(form.printBtn->isEnabled());
}

TEST_F(RepairTest, MissingKeyTableIsCreatedAndFilled) {
    module.KeyTable.close();
    db().dropTable("key.db");
    RepairDb run(tools);
    run.run();
    // Entries 0 and 1 are the starting time and the data path, so mid(2, 2) picks the two lines
    // that stand where a run with an existing key table writes "Keys rebuilt".
    EXPECT_EQ((QStringList{"Key table created", "Keys built"}), run.log().mid(2, 2));
    EXPECT_TRUE(db().tableExists("key.db"));
    EXPECT_FALSE(tools.KeyTableIntegrityIsBad());
}

TEST_F(RepairTest, DamagedIndexIsRebuiltWithEveryRow) {
    makeSample(3);
    const std::vector<int> indexPages = rootPages("index");
    ASSERT_FALSE(indexPages.empty());
    damageFile([&](QByteArray& bytes, int pageSize) {
        int changed = 0;
        for (int page : indexPages) {
            // SQLite numbers pages from 1, so page 3 of a file with 4096-byte pages starts at byte
            // 8192. The search runs on to the end of the file, hence the check that the hit lies
            // within this page.
            const qsizetype start = static_cast<qsizetype>(page - 1) * pageSize;
            const qsizetype at = bytes.indexOf("ZEBRA", start);
            if (at >= 0 && at < start + pageSize) {
                // Turns ZEBRA into ZEBRB in the index alone. The page stays well formed and its
                // entries stay in order, so the damage shows only when the index is compared with
                // the rows.
                bytes[at + 4] = 'B';
                ++changed;
            }
        }
        ASSERT_GT(changed, 0);
    });

    TKPdxRepair repair;
    repair.setDatabaseName("zyn");
    repair.TempDir = tempDir();
    // CheckTable reports the damage without mending it, so the run below still finds the table
    // damaged.
    EXPECT_FALSE(repair.CheckTable(sample));
    EXPECT_EQ(1, repair.errorLevel());

    RepairDb run(tools);
    run.run();
    const QStringList log = run.log();
    const qsizetype at = log.indexOf("Checking " + sample);
    ASSERT_GE(at, 0);
    EXPECT_EQ((QStringList{"Checking " + sample, sample + " is damaged and needs repair", "Repairing " + sample,
                           sample + " successfully repaired"}),
              log.mid(at, 4));
    EXPECT_EQ(1, run.totals().repaired);
    EXPECT_EQ(0, run.totals().failedRepair);
    // The closing lines end with the failed repairs, which puts the repaired count second from
    // last.
    EXPECT_EQ("Tables repaired : 1", log[log.size() - 2]);

    EXPECT_TRUE(repair.CheckTable(sample));
    const auto rows = sampleRows();
    ASSERT_EQ(3u, rows.size());
    EXPECT_EQ(2, rows[1].first);
    // This lookup can go through the rebuilt index, where a leftover ZEBRB entry would make it
    // miss row 2.
    auto byName = db().prepare("select Code from zynSample where Name = 'ZEBRA'");
    ASSERT_TRUE(byName->step());
    EXPECT_EQ(2, byName->column(0).toInt());
    // The copy taken before the rebuild.
    EXPECT_TRUE(QFile::exists(tempDir() + "/backup.db"));
    // The definition survives: the table still has its named index.
    EXPECT_TRUE(db().readTableDef(sample)->findIndex("idxName") != nullptr);
}

TEST_F(RepairTest, DamagedDataPageLosesOnlyItsOwnRows) {
    makeSample(300);
    std::set<int> lost;
    damageFile([&](QByteArray& bytes, int pageSize) {
        const qsizetype hit = bytes.indexOf("ROW00150-");
        ASSERT_GE(hit, 0);
        // Integer division rounds down to the start of the page: a hit at byte 50000 with
        // 4096-byte pages gives 12 * 4096 = 49152.
        const qsizetype start = hit / pageSize * pageSize;
        const QByteArray page = bytes.mid(start, pageSize);
        static const QRegularExpression marker(QStringLiteral("ROW(\\d{5})-"));
        auto it = marker.globalMatch(QString::fromLatin1(page));
        // The codes on the page are collected before it is wiped; they are the rows the repair is
        // allowed to lose.
        while (it.hasNext())
            lost.insert(it.next().captured(1).toInt());
        // The replacement is exactly one page long, so the pages behind it keep their place in the
        // file.
        bytes.replace(start, pageSize, QByteArray(pageSize, '\0'));
    });
    // Both checks guard the setup: the page hit must really hold row 150, and must not hold so
    // many rows that the test would prove little.
    ASSERT_TRUE(lost.count(150));
    ASSERT_LT(lost.size(), 100u);

    TKPdxRepair repair;
    repair.setDatabaseName("zyn");
    repair.TempDir = tempDir();
    ASSERT_FALSE(repair.CheckTable(sample));
    ASSERT_TRUE(repair.RepairTable(sample)) << repair.problems().join("; ").toStdString();
    EXPECT_TRUE(repair.CheckTable(sample));

    const auto rows = sampleRows();
    std::set<int> kept;
    for (const auto& row : rows)
        kept.insert(row.first);
    // Lists codes that are gone although they were not on the wiped page. Joining them makes a
    // failure name the rows.
    QStringList missing;
    for (int code = 1; code <= 300; ++code)
        if (!kept.count(code) && !lost.count(code))
            missing << QString::number(code);
    EXPECT_EQ(QString(), missing.join(","));
    // Rules out extra rows as well as missing ones: if the page held 20 rows, exactly 280 must
    // remain.
    EXPECT_EQ(300u - lost.size(), rows.size());
    for (const auto& [code, note] : rows) {
        EXPECT_EQ(0u, lost.count(code));
        EXPECT_EQ(QStringLiteral("ROW%1-").arg(code, 5, 10, QLatin1Char('0')) + QString(150, 'x'), note);
    }
}


// A data set whose reminder table has one page overwritten while the program
// was closed, as a disk or another program may leave it.
class DamagedRemindersTest : public RepairTest {
protected:
    // Keys run from 1 to this number, so Reminders + 1 is free for the reminder a test adds
    // itself.
    static constexpr int Reminders = 400;
    void SetUp() override {
        // The base has to run first, as it opens the data set that the inserts below write to.
        RepairTest::SetUp();
        auto insert = db().prepare(
            "insert into zynTickler (TicklerKey, AlarmDate, ActionMessage, ActionActive) values (?, ?, ?, 1)");
        for (int key = 1; key <= Reminders; ++key) {
            insert->reset();
            insert->bind(1, db::Value(key));
            // Every reminder gets its own date: key 1 falls on 2005-01-02 and key 400 on
            // 2006-02-05. The reminder added later, dated 2006-06-01, comes after all of them.
            insert->bind(2, db::Value(Date::fromYmd(2005, 1, 1).addDays(key)));
            // The numbered marker, such as REMINDER00200-, lets a test find the page of a given
            // reminder in the raw file.
            insert->bind(3, db::Value(QStringLiteral("REMINDER%1-").arg(key, 5, 10, QLatin1Char('0')) + QString(80, 'r')));
            ledgrix::test::fixtureWrite([&] { return insert->step(); });
        }
        insert.reset();
        tools.RebuildTableKeys();
    }
    // The page where `name` (an index of the reminders, or the table) begins.
    int rootPage(const QString& name) {
        auto s = db().prepare("select rootpage from sqlite_master where name = ?");
        s->bind(1, db::Value(name));
        // Returns 0 for an unknown name. Pages count from 1, so 0 cannot be mistaken for a page,
        // and overwritePage refuses it.
        return s->step() ? static_cast<int>(s->column(0).toInt()) : 0;
    }
    void overwritePage(int page) {
        // Page 1 holds the SQLite file header and the schema. Overwriting it would spoil the whole
        // data set instead of one table.
        ASSERT_GT(page, 1);
        damageFile([&](QByteArray& bytes, int pageSize) {
            // 0x5a is not a valid SQLite page type, so the page can no longer be read as part of a
            // table or index.
            bytes.replace(static_cast<qsizetype>(page - 1) * pageSize, pageSize, QByteArray(pageSize, '\x5a'));
        });
    }
    int reminderCount() {
        auto s = db().prepare("select count(*) from zynTickler");
        // -1 stands for a query that gave no row and keeps that case apart from an empty table.
        return s->step() ? static_cast<int>(s->column(0).toInt()) : -1;
    }
    // The run goes through every table and repairs the reminders.
    RepairDb repairAll() {
        RepairDb run(tools);
        run.run();
        const QStringList log = run.log();
        const qsizetype at = log.indexOf("Checking zynTickler.db");
        // The checks here are EXPECT because the ASSERT forms cannot be used in a function that
        // returns a value.
        EXPECT_GE(at, 0);
        EXPECT_EQ((QStringList{"Checking zynTickler.db", "zynTickler.db is damaged and needs repair"}), log.mid(at, 2));
        EXPECT_TRUE(log.contains("Repairing zynTickler.db"));
        EXPECT_TRUE(log.contains("zynTickler.db successfully repaired"));
        EXPECT_EQ(static_cast<int>(db().tableNames().size()), run.totals().checked);
        // A damaged table that could be repaired counts under repaired, not under failedCheck, and
        // is still part of the checked total.
        EXPECT_EQ(0, run.totals().failedCheck);
        EXPECT_EQ(1, run.totals().repaired);
        EXPECT_EQ(0, run.totals().failedRepair);
        return run;
    }
    // A new reminder keyed into the program's own table, not yet posted.
    db::Table& startAReminder() {
        db::Table& reminders = module.TicklerTable;
        if (!reminders.active())
            reminders.open();
        reminders.append();
        reminders.field("TicklerKey").setValue(db::Value(Reminders + 1));
        reminders.field("AlarmDate").setValue(db::Value(Date::fromYmd(2006, 6, 1)));
        reminders.field("ActionMessage").setValue(db::Value(QStringLiteral("Renew the permits")));
        return reminders;
    }
    // A reminder saves through the program's own table afterwards.
    void expectAReminderSaves() {
        db::Table& reminders = startAReminder();
        EXPECT_NO_THROW(reminders.post());
        TKPdxRepair repair;
        repair.setDatabaseName("zyn");
        // Checking after the post shows that the new row went into the table and its indexes
        // alike, and that the repaired structure can take writes.
        EXPECT_TRUE(repair.CheckTable("zynTickler.db")) << repair.problems().join("; ").toStdString();
    }
};

TEST_F(DamagedRemindersTest, AnOverwrittenIndexPageIsRebuiltKeepingEveryReminder) {
    // Overwriting the root cuts off the whole date index, while the rows lie on the table's own
    // pages. That is why all 400 reminders have to survive.
    overwritePage(rootPage("zynTickler__AlarmDateIdx"));
    const RepairDb run = repairAll();
    // The engine's own words stay in the log, beside the clerk's.
    EXPECT_TRUE(run.log().contains("  It was rebuilt from its rows; every reminder was kept.")) << run.log().join("\n").toStdString();
    EXPECT_EQ(Reminders, reminderCount());
    expectAReminderSaves();
}

TEST_F(DamagedRemindersTest, ASaveBeforeTheRepairIsRefusedInTheClerksWords) {
    overwritePage(rootPage("zynTickler__AlarmDateIdx"));
    db::Table& reminders = startAReminder();
    try {
        // Posting has to enter the new date into AlarmDateIdx, so the write meets the overwritten
        // page.
        reminders.post();
        FAIL() << "a save into the damaged reminders went through";
    } catch (const db::DbError& e) {
        // The error carries two texts: the clerk's wording for display and the engine's own, which
        // must not get lost on the way.
        EXPECT_TRUE(db::isDamaged(e));
        EXPECT_EQ(db::damagedDataSetText(), db::clerkText(e));
        EXPECT_TRUE(e.engineText().contains("malformed")) << e.engineText().toStdString();
    }
    // The refused row is still pending in the module's table, so it is dropped before the fixture
    // closes the data set.
    reminders.cancel();
}

// Two damaged tables in one run: the copy kept is the data set as it was
// before the first repair, not as the first repair left it.
TEST_F(DamagedRemindersTest, TheCopyKeptIsTheDataSetBeforeTheFirstRepairOfTheRun) {
    makeSample(3);
    const std::vector<int> sampleIndexes = rootPages("index");
    const int reminderIndex = rootPage("zynTickler__AlarmDateIdx");
    // Both tables are damaged in one pass while the file is closed, so the page numbers read just
    // before still hold for both.
    damageFile([&](QByteArray& bytes, int pageSize) {
        for (int page : sampleIndexes) {
            const qsizetype start = static_cast<qsizetype>(page - 1) * pageSize;
            const qsizetype at = bytes.indexOf("ZEBRA", start);
            if (at >= 0 && at < start + pageSize)
                bytes[at + 4] = 'B';
        }
        bytes.replace(static_cast<qsizetype>(reminderIndex - 1) * pageSize, pageSize, QByteArray(pageSize, '\x5a'));
    });
    RepairDb run(tools);
    run.run();
    EXPECT_EQ(2, run.totals().repaired) << run.log().join("\n").toStdString();
    // The sample table is repaired first; its damage is still in the copy.
    const QString problems = db::integrityProblems(tempDir() + "/backup.db").join(QLatin1Char('\n'));
    // If the second repair had renewed the copy, the sample table would already be mended in it
    // and its name would not turn up among the problems.
    EXPECT_TRUE(problems.contains("Sample")) << problems.toStdString();
}

// An index rebuilt from fewer rows than it held tells how many were lost.
TEST(RepairedLines, SayWhatWasKeptAndWhatWasLost) {
    using Kind = TKPdxRepair::RepairKind;
    const QString copy = QStringLiteral("/tmp/backup.db");
    const QString copyKept = QStringLiteral("  The data set as it was before the repair is kept in /tmp/backup.db.");
    struct Case {
        TKPdxRepair::RepairResult result;
        QStringList lines;
    };
    // The loss is rowsBefore minus rows: 398 of 400 gives "2 ... were lost", 399 of 400 gives "1
    // ... was lost". Without an earlier count no loss can be worked out, so the line says every
    // reminder was kept. The copy is mentioned only where something was lost.
    const Case cases[] = {
        {{Kind::Indexes, 400, 400}, {"  Its indexes were rebuilt; every reminder was kept."}},
        {{Kind::Indexes, 400, std::nullopt}, {"  Its indexes were rebuilt; every reminder was kept."}},
        {{Kind::Indexes, 398, 400}, {"  2 of the 400 reminders could not be read back and were lost.", copyKept}},
        {{Kind::Rows, 400, 400}, {"  It was rebuilt from its rows; every reminder was kept."}},
        {{Kind::Rows, 399, 400}, {"  1 of the 400 reminders could not be read back and was lost.", copyKept}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.lines, repairedLines(QStringLiteral("zynTickler.db"), c.result, copy))
            << c.result.rows << " of " << c.result.rowsBefore.value_or(-1);
}

TEST_F(DamagedRemindersTest, AnOverwrittenDataPageLosesOnlyItsRemindersAndSaysHowMany) {
    // A page in the middle of the table's rows.
    int page = 0;
    // This pass only looks: the bytes go back unchanged. The page number is taken out for
    // overwritePage, with 1 added because pages count from 1; a hit at byte 50000 with 4096-byte
    // pages is on page 13.
    damageFile([&](QByteArray& bytes, int pageSize) {
        const qsizetype hit = bytes.indexOf("REMINDER00200-");
        ASSERT_GE(hit, 0);
        page = static_cast<int>(hit / pageSize) + 1;
    });
    overwritePage(page);
    const RepairDb run = repairAll();
    const int kept = reminderCount();
    // One page may cost some reminders but not a hundred, and it must cost at least one, or the
    // page hit held no rows.
    EXPECT_GT(kept, Reminders - 100);
    EXPECT_LT(kept, Reminders);
    // The expected number comes from counting the rows left in the table, so the log has to state
    // the true loss and not an estimate.
    const QString lost = QStringLiteral("  %1 of the %2 reminders could not be read back and were lost.")
                             .arg(Reminders - kept)
                             .arg(Reminders);
    EXPECT_TRUE(run.log().contains(lost)) << run.log().join("\n").toStdString();
    expectAReminderSaves();
}

}  // namespace
}  // namespace ledgrix::shell
