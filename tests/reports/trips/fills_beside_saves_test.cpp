// Each report's work-table fill beside another program that saves while it
// reads, with the data set on a local disk (write-ahead log) and on a network
// drive (rollback journal): the fill's rows come from the moment it began,
// the other program's save is neither refused nor lost, and the next fill
// shows it.
#include "report_fixture.h"

#include "reports/management/interval_trends.h"
#include "reports/management/profitability_work_table.h"
#include "reports/management/report_work_table.h"
#include "reports/management/resource_combo_work_table.h"
#include "reports/report_options_frame.h"
#include "reports/report_run.h"
#include "reports/trips/mileage_totals_work_table.h"
#include "reports/trips/trip_detail_work_table.h"
#include "reports/trips/trip_summary_query.h"
#include "reports/trips/trip_summary_work_table.h"
#include "support/file_system_type.h"
#include "support/other_programs.h"
#include "support/save_during_read.h"

#include <QDialog>
#include <QStringList>
#include <functional>
#include <utility>

namespace ledgrix::test {
namespace {

using namespace reports::trips;
namespace management = reports::management;

// The data set's file system, in place before the fixture makes the data set.
class OnFileSystem {
protected:
    // Any mode other than RollbackJournal gets the local type, so a third mode added to the suite
    // would run as on a local disk.
    explicit OnFileSystem(db::JournalMode mode) : m_type(mode == db::JournalMode::RollbackJournal ? NfsType : Ext4Type) {}

private:
    // As a member of the first base it is destroyed after ReportTest, so the file system type
    // holds for as long as the fixture below it lives.
    ScopedFileSystemType m_type;
};

// The order of the bases matters: C++ constructs them as listed, so the file system type is set
// before ReportTest's constructor runs. Moved behind ReportTest, OnFileSystem would come too late
// for anything that constructor does.
class FillsBesideSaves : private OnFileSystem, public ReportTest, public ::testing::WithParamInterface<db::JournalMode> {
protected:
    // GoogleTest sets the parameter before it constructs the fixture, so GetParam() can already be
    // used here.
    FillsBesideSaves() : OnFileSystem(GetParam()) {}

    void SetUp() override {
        ReportTest::SetUp();
        // Proves that the file system type led to the journal mode under test. A fatal failure in
        // SetUp keeps the test body from running, so no case passes under the wrong mode.
        ASSERT_EQ(GetParam(), database().journalMode());
        sql("insert or ignore into States (StateId, StateName) values ('OR', 'Oregon')");
        sql("insert or ignore into States (StateId, StateName) values ('WA', 'Washington')");
        addTruck(1, "T1");
        addTruck(2, "T2");
        addDriver(1, "Adams", "Ann");
        addDriver(2, "Baker", "Bob");
        // The three trips lie within January 1 to March 31, 2026, the range the fills ask for.
        // Truck 1 has trips 1 and 3, truck 2 has trip 2.
        addTrip(1, "1", 1, day(2026, 1, 5), day(2026, 1, 7));
        addTrip(2, "2", 2, day(2026, 1, 10), day(2026, 1, 12));
        addTrip(3, "3", 1, day(2026, 2, 1), day(2026, 2, 2));
        addTripDriver(1, 1, 1);
        addTripDriver(2, 2, 2);
        addTripDriver(3, 3, 1);
        // The saves in these tests double TaxableMilesLoaded or FuelQuantity. Some of these
        // figures must stay nonzero, since doubling zero changes no row and the checks for a
        // changed fill would fail.
        addMiles(1, 1, "OR", day(2026, 1, 5), 100, 20, 5, 0);
        addMiles(2, 1, "WA", day(2026, 1, 6), 50, 0, 0, 10);
        addMiles(3, 2, "OR", day(2026, 1, 10), 200, 0, 0, 0);
        addMiles(4, 3, "WA", day(2026, 2, 1), 30, 10, 0, 0);
        addFuel(1, 1, "OR", day(2026, 1, 5), "TF", "50", "150", "20");
        addFuel(2, 2, "WA", day(2026, 1, 11), "TF", "40", "120", "10");
        addFuel(3, 3, "WA", day(2026, 2, 1), "TF", "10", "30", "4");
    }

    // The work table's rows, one line each, as the fill left them.
    QStringList workRows() {
        // The fills share this one table, so the rows are those of the latest fill and have to be
        // read before another one starts.
        db::Table& work = module.repTempTable;
        QStringList rows;
        for (work.first(); !work.eof(); work.next()) {
            QStringList fields;
            for (int i = 0; i < work.fieldCount(); ++i)
                fields << work.field(i).asString();
            // One string per row makes two fills comparable as lists: fields 1, OR and 100 become
            // "1|OR|100". The order of the rows counts in the comparison too.
            rows << fields.join(QLatin1Char('|'));
        }
        // Closed because the next fill makes the table anew and opens it itself. A second call
        // without a fill in between would find it closed.
        tools.CloseTable(work);
        return rows;
    }
    // The creating calls that take a prefix get the directory with its closing slash;
    // createIntervalWorkTable gets dataDir() without it.
    QString prefix() const { return dataDir() + QLatin1Char('/'); }
    // The resource combinations' work table, made and open.
    db::Table& openResourceComboTable() {
        db::Table& work = module.repTempTable;
        // EXPECT rather than ASSERT, because GoogleTest's fatal assertions can only be used in
        // functions that return void.
        EXPECT_TRUE(management::ResourceComboWorkTable::CreateWorkTable(work, prefix()));
        work.open();
        return work;
    }
    // Tractors 1 and 2 with their drivers, between `start` and `end`.
    static management::ResourceComboWorkTable::Options resourceComboOptions(Date start, Date end) {
        management::ResourceComboWorkTable::Options options;
        options.combination = {management::ResourceKind::Tractor, management::ResourceKind::Driver};
        options.primaryKeys = {1, 2};
        options.dates = std::make_pair(start, end);
        return options;
    }
};

using Fill = std::function<QStringList()>;

// A case fills three times: alone, with the other program saving in the middle, and again after
// that save. The first two must agree and the third must differ.
TEST_P(FillsBesideSaves, AFillReadsOneMomentAndAnotherProgramSavesMeanwhile) {
    const Date start = Date::fromYmd(2026, 1, 1), end = Date::fromYmd(2026, 3, 31);
    const struct {
        const char* report;
        const char* readWhenSaved;  // the table whose first read the other program's save comes at
        const char* change;
        Fill fill;
    } cases[] = {
        {"trip summary", "zynTripFuel", "UPDATE zynTripFuel SET FuelQuantity = FuelQuantity * 2",
         [&] {
             EXPECT_TRUE(tools.CreateSummaryWorkTable(prefix()));
             module.repTempTable.open();
             db::Query trips(QStringLiteral("fillTrips"), QStringLiteral("zyn"));
             TripSummaryQuery query;
             query.dateRange = true;
             query.start = start;
             query.end = end;
             fillTripSummary(module.repTempTable, trips, query);
             return workRows();
         }},
        {"trip detail", "zynTripFuel", "UPDATE zynTripFuel SET FuelQuantity = FuelQuantity * 2",
         [&] {
             EXPECT_TRUE(tools.MakeRepMileTable(prefix()));
             module.repTempTable.open();
             TripDetailOptions options;
             options.startDate = start;
             options.endDate = end;
             // fillTripDetail also wants a row list. It is left unread here, since the comparison
             // is on the work table.
             std::vector<TripDetailRow> rows;
             EXPECT_TRUE(fillTripDetail(module.repTempTable, options, rows));
             return workRows();
         }},
        {"mileage totals", "zynTripFuel", "UPDATE zynTripFuel SET FuelQuantity = FuelQuantity * 2",
         [&] {
             EXPECT_TRUE(tools.MakeRepMileTable(prefix()));
             module.repTempTable.open();
             MileageTotalsOptions options;
             options.startDate = start;
             options.endDate = end;
             fillMileageTotals(module.repTempTable, options);
             return workRows();
         }},
        {"profitability", "zynTripMileage", "UPDATE zynTripMileage SET TaxableMilesLoaded = TaxableMilesLoaded * 2",
         [&] {
             db::Table& work = module.repTempTable;
             EXPECT_TRUE(management::ProfitabilityWorkTable::CreateDoTSummaryWorkTable(work, prefix()));
             work.open();
             management::ProfitabilityWorkTable(work, start, end).buildSummary(false, {1, 2});
             return workRows();
         }},
        {"performance trends", "zynTripMileage",
         "UPDATE zynTripMileage SET TaxableMilesLoaded = TaxableMilesLoaded * 2",
         [&] {
             EXPECT_TRUE(management::createIntervalWorkTable(dataDir()));
             module.repTempTable.open();
             // This run has no options frame, so there is no Stop button behind it.
             reports::ReportRun run;
             // The period comes from monthlyIntervals(2026), so start and end play no part in this
             // case.
             management::fillIntervalWorkTable(run, false, {{1, QStringLiteral("T1"), {}}, {2, QStringLiteral("T2"), {}}},
                                               management::monthlyIntervals(2026));
             run.finish();
             return workRows();
         }},
        {"resource combinations", "zynTripDriver",
         "UPDATE zynTripMileage SET TaxableMilesLoaded = TaxableMilesLoaded * 2",
         [&] {
             // The save comes at the read of zynTripDriver but changes zynTripMileage, so in this
             // case the table that triggers the save is not the one whose figures change.
             EXPECT_TRUE(management::ResourceComboWorkTable(openResourceComboTable())
                             .BuildWorkTable(resourceComboOptions(start, end), {}));
             return workRows();
         }},
    };
    // The cases share one data set and their changes add up: after the three fuel cases
    // FuelQuantity is 2 * 2 * 2 = 8 times its first value. That is why `before` is filled afresh
    // in each round.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.report);
        const QStringList before = c.fill();
        // Two empty fills would compare equal and prove nothing, so the test ends here if there
        // are no rows.
        ASSERT_FALSE(before.isEmpty());
        QStringList meanwhile;
        {
            // Set up before the fill, so that it is there when the named table is first read, and
            // gone at the closing brace, before the later fill.
            SaveDuringRead other(dataDir(), GetParam(), QString::fromLatin1(c.readWhenSaved), QString::fromLatin1(c.change));
            meanwhile = c.fill();
            // Without this check, a fill that did not read the named table would pass the
            // comparison below with no save having happened.
            EXPECT_TRUE(other.started());
            EXPECT_TRUE(other.saved()) << other.failure().toStdString();
        }
        EXPECT_EQ(before, meanwhile);
        // The save is in: the next fill, once the program has caught up, shows it.
        database().catchUp();
        // This also gives the equality above its weight: it shows that the saved change does reach
        // this report's rows.
        EXPECT_NE(before, c.fill());
    }
}

// Runs `meanwhile` whenever a box comes up, while it is up; the script answers it.
class WhileABoxIsUp final : public ui::MessageService {
public:
    // Installing the object makes it reachable for message boxes, so that step comes last:
    // m_previous is declared after m_script and m_meanwhile and is therefore initialized after
    // them.
    WhileABoxIsUp(ui::MessageService& script, std::function<void()> meanwhile)
        : m_script(script), m_meanwhile(std::move(meanwhile)), m_previous(ui::installMessageService(this)) {}
    // Puts back the service found at construction, so nested objects of this kind have to go in
    // reverse order.
    ~WhileABoxIsUp() override { ui::installMessageService(m_previous); }
    // The caller is still waiting for its answer while m_meanwhile runs, which is what makes the
    // box count as up.
    ui::Answer show(const ui::MessageBox& box) override {
        m_meanwhile();
        return m_script.show(box);
    }
    // Modal dialogs go straight to the script and do not run m_meanwhile.
    int showModal(QObject& dialog, const std::function<int()>& exec) override {
        return m_script.showModal(dialog, exec);
    }

private:
    // Held by reference and not owned; the script's service must outlive this object.
    ui::MessageService& m_script;
    std::function<void()> m_meanwhile;
    ui::MessageService* m_previous;
};

// The Stop box of a fill comes with the fill's read over: another program
// saves while the box is up, with a rollback journal too. No fills the work
// table anew, every figure from the moment after that save; Yes keeps no row
// (the stop comes at the first step, before any row).
TEST_P(FillsBesideSaves, AnotherProgramSavesWhileTheStopBoxOfAFillIsUp) {
    // These fills take the run that carries the Stop press and return no rows: on Yes they are
    // left by an exception, so the test reads the work table itself afterwards.
    const struct {
        const char* report;
        std::function<void(reports::ReportRun&)> fill;
    } cases[] = {
        {"trip summary",
         [&](reports::ReportRun& run) {
             EXPECT_TRUE(tools.CreateSummaryWorkTable(prefix()));
             module.repTempTable.open();
             db::Query trips(QStringLiteral("fillTrips"), QStringLiteral("zyn"));
             TripSummaryQuery query;
             query.dateRange = true;
             query.start = Date::fromYmd(2026, 1, 1);
             query.end = Date::fromYmd(2026, 3, 31);
             fillTripSummary(module.repTempTable, trips, query, &run);
         }},
        {"mileage totals",
         [&](reports::ReportRun& run) {
             EXPECT_TRUE(tools.MakeRepMileTable(prefix()));
             module.repTempTable.open();
             MileageTotalsOptions options;
             options.startDate = Date::fromYmd(2026, 1, 1);
             options.endDate = Date::fromYmd(2026, 3, 31);
             fillMileageTotals(module.repTempTable, options, &run);
         }},
        {"performance trends",
         [&](reports::ReportRun& run) {
             EXPECT_TRUE(management::createIntervalWorkTable(dataDir()));
             module.repTempTable.open();
             management::fillIntervalWorkTable(run, false, {{1, QStringLiteral("T1"), {}}, {2, QStringLiteral("T2"), {}}},
                                               management::monthlyIntervals(2026));
         }},
        {"resource combinations",
         [&](reports::ReportRun& run) {
             management::ResourceComboWorkTable(openResourceComboTable())
                 .BuildWorkTable(resourceComboOptions(Date::fromYmd(2026, 1, 1), Date::fromYmd(2026, 3, 31)), run);
         }},
    };
    // The helper's arguments are the data directory and the statement, with --network in front of
    // both for the rollback journal.
    QStringList save{dataDir(), QStringLiteral("UPDATE zynTripMileage SET TaxableMilesLoaded = TaxableMilesLoaded * 2")};
    if (GetParam() == db::JournalMode::RollbackJournal)
        save.prepend(QStringLiteral("--network"));
    for (const auto& c : cases) {
        // The same fill with a run that has no frame, so nothing can stop it. It gives the rows to
        // compare with, both before and after the interrupted fill.
        const auto filledAlone = [&] {
            reports::ReportRun run;
            c.fill(run);
            run.finish();
            return workRows();
        };
        // Every round doubles the miles once more: 4 fills with 2 answers make 8 doublings, 256
        // times the first value. Hence `before` is taken anew inside the loop.
        for (const ui::Answer answer : {ui::Answer::No, ui::Answer::Yes}) {
            SCOPED_TRACE(std::string(c.report) + (answer == ui::Answer::No ? ", go on" : ", stop"));
            const QStringList before = filledAlone();
            // Dialog and frame are declared before the run, so they outlive the run that points to
            // the frame.
            QDialog dialog;
            reports::ReportOptionsFrame frame(dialog, reports::ReportOptionsFrame::LongRun::Yes);
            reports::ReportRun run(&frame);
            run.beginItems(24);
            // The clerk presses Stop while the fill runs: the press is heard at its first step.
            bool pressed = false;
            ui::setProcessEventsHook([&] {
                // std::exchange returns the old value and sets the flag before the click. The
                // first call presses Stop; later calls, even one made during the click, do
                // nothing, so the script's single box is enough.
                if (!std::exchange(pressed, true))
                    frame.abortBtnClick();
            });
            OtherProgramResult saved;
            {
                // The inner scope limits the saving service to this fill. Its end restores the
                // earlier service, so the fills that follow save nothing.
                WhileABoxIsUp saving(script.service(), [&] { saved = runOtherProgram(save); });
                script.expect(ui::MessageKind::Confirmation, QStringLiteral("Stop report creation? Are you sure?"),
                              answer);
                // Yes leaves the fill by an exception; No lets the same call run to its end.
                if (answer == ui::Answer::Yes)
                    EXPECT_THROW(c.fill(run), reports::eUserAbortException);
                else
                    c.fill(run);
                script.verify();
            }
            // The hook refers to `pressed` and `frame`, which end with this round, so it is
            // cleared before further fills run.
            ui::setProcessEventsHook({});
            // With a rollback journal a writer cannot commit while a reader holds its lock. This
            // therefore fails if the fill still has its read open when the box comes up.
            EXPECT_TRUE(saved.ok) << saved.error.toStdString();
            // Read before filledAlone is called again, because that makes the same work table
            // anew.
            const QStringList filled = workRows();
            run.finish();
            if (answer == ui::Answer::Yes) {
                EXPECT_EQ(QStringList(), filled);
            } else {
                // The first check shows that the save is in the rows. The second shows that no
                // figure from before it is mixed in, since a fill made wholly afterwards gives the
                // same rows.
                EXPECT_NE(before, filled);
                EXPECT_EQ(filledAlone(), filled);
            }
        }
    }
}

// Runs both tests under both modes, four runs in all, with journalModeName supplying the ending of
// each test's name.
INSTANTIATE_TEST_SUITE_P(JournalModes, FillsBesideSaves,
                         ::testing::Values(db::JournalMode::WriteAheadLog, db::JournalMode::RollbackJournal),
                         journalModeName);

}  // namespace
}  // namespace ledgrix::test
