// Another clerk's saves while the reports fill their work tables: a second
// process (this program in its saver mode) stores a row every 50 ms, each in a
// write transaction of its own, while each report family fills on the
// 500-tractor fleet (trip summary and trip detail over the whole fleet,
// mileage totals, profitability, interval trends, resource combinations and
// the tax reports' reads), and while the IFTA quarter runs and its set is
// posted. For each case it prints the longest wait of a save that overlapped
// it and the saves refused (the lock not had within the busy timeout):
//     saver wait behind <report> fill: <longest> ms, <k> refused
// Goal: under 100 ms and none refused during every report fill; during the
// IFTA run and the posting, no longer than their own time under the lock.
// LEDGRIX_BENCH_JOURNAL=rollback keeps the data set with a rollback journal,
// as on a network drive.
#include "bench.h"
#include "fleet.h"
#include "ifta_request.h"

#include "data/data_module.h"
#include "data/db_tools.h"
#include "platform/db/database.h"
#include "platform/db/dataset.h"
#include "platform/db/errors.h"
#include "platform/db/file_system.h"
#include "platform/ui/message_service.h"
#include "reports/management/interval_trends.h"
#include "reports/management/management_work_table.h"
#include "reports/management/profitability_work_table.h"
#include "reports/management/report_work_table.h"
#include "reports/management/resource_combo_work_table.h"
#include "reports/report_options_frame.h"
#include "reports/report_run.h"
#include "reports/trips/mileage_totals_work_table.h"
#include "reports/trips/trip_detail_work_table.h"
#include "reports/trips/trip_summary_query.h"
#include "reports/trips/trip_summary_work_table.h"
#include "tax/ifta_report_data.h"
#include "tax/ifta_run.h"
#include "tax/tax_calc_form.h"
#include "tax/qr_mileage_report.h"
#include "tax/setup_all_tax_report_data.h"
#include "tax/tax_posting.h"
#include "tax/tax_rates.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <unistd.h>
#include <vector>

namespace ledgrix::bench {

namespace {

namespace trips = reports::trips;
namespace management = reports::management;

// Measured from start to start: a save that took 12 ms is followed by a 38 ms sleep, one that took
// 70 ms by no sleep. Missed starts are not caught up.
constexpr double SaveEveryMs = 50;

// The saver writes this struct to its file as raw bytes and readSaves copies them back. Both ends
// are the same program, so layout and padding agree; the fields must stay plain values that can be
// copied bytewise. A refused save has refused = 1 and, in waitMs, the time until it gave up.
struct Save {
    double startMs = 0;
    double waitMs = 0;
    int refused = 0;
};

// A case's window on the nowMs clock. It is compared directly with Save::startMs from the other
// process, so nowMs must read one clock that both processes share.
struct Case {
    QString report;
    double startMs = 0;
    double endMs = 0;
};

// Case is ignored, and an unset variable compares as empty text, so the data set then keeps its
// default journal.
bool rollbackJournal() {
    return qEnvironmentVariable("LEDGRIX_BENCH_JOURNAL").compare(QLatin1String("rollback"), Qt::CaseInsensitive) == 0;
}

// Runs `fill` as one case: its window is the time the fill takes.
void timed(std::vector<Case>& cases, const QString& report, const std::function<void()>& fill) {
    ::usleep(300000);  // saves before the case, as a baseline
    // The start is read after the pause, so the roughly six saves in those 300 ms (one per 50 ms)
    // fall outside the window and go into the baseline figure. If the fill throws, no case is
    // recorded.
    Case c{report, nowMs(), 0};
    fill();
    c.endMs = nowMs();
    cases.push_back(c);
    note(QStringLiteral("%1: %2 ms").arg(report).arg(c.endMs - c.startMs, 0, 'f', 0));
}

// The report fills share this one table of the data module. It is handed out closed because the
// callers open it afterwards, once the work table has been created anew.
db::Table& workTable() {
    db::Table& work = data::zynDataModule().repTempTable;
    work.close();
    return work;
}

// The table is created before it is opened, and the window timed for this case covers creating,
// filling and closing it, not just the rows. The fixed dates span five years, 2020 through 2024.
void tripSummary() {
    if (!data::DBTools().CreateSummaryWorkTable(reports::workTablePrefix()))
        throw std::runtime_error("no trip summary work table");
    db::Table& work = workTable();
    work.open();
    db::Query trips(QStringLiteral("benchTripSummary"), QStringLiteral("zyn"));
    trips::TripSummaryQuery query;
    query.dateRange = true;
    query.start = Date::fromYmd(2020, 1, 1);
    query.end = Date::fromYmd(2024, 12, 31);
    trips::fillTripSummary(work, trips, query);
    work.close();
}

// Uses the same MakeRepMileTable as the mileage totals, so each of the two creates the table again
// before filling it and neither depends on which ran first.
void tripDetail() {
    if (!data::DBTools().MakeRepMileTable(reports::workTablePrefix()))
        throw std::runtime_error("no trip detail work table");
    db::Table& work = workTable();
    work.open();
    trips::TripDetailOptions options;
    options.startDate = Date::fromYmd(2020, 1, 1);
    options.endDate = Date::fromYmd(2024, 12, 31);
    std::vector<trips::TripDetailRow> rows;
    trips::fillTripDetail(work, options, rows);
    work.close();
}

void mileageTotals() {
    if (!data::DBTools().MakeRepMileTable(reports::workTablePrefix()))
        throw std::runtime_error("no mileage totals work table");
    db::Table& work = workTable();
    work.open();
    trips::MileageTotalsOptions options;
    options.startDate = Date::fromYmd(2020, 1, 1);
    options.endDate = Date::fromYmd(2024, 12, 31);
    trips::fillMileageTotals(work, options);
    work.close();
}

// Here the closed table itself is passed to the creating call, so workTable() has to come first,
// unlike in the trip reports.
void profitability() {
    db::Table& work = workTable();
    if (!management::ProfitabilityWorkTable::CreateDoTSummaryWorkTable(work, management::ReportWorkTable::dataDirectoryPrefix()))
        throw std::runtime_error("no profitability work table");
    work.open();
    management::ProfitabilityWorkTable(work, Date::fromYmd(2023, 1, 1), Date::fromYmd(2023, 12, 31))
        .buildSummary(false, management::allProfitabilityKeys(false));
    work.close();
}

void intervalTrends() {
    if (!management::createIntervalWorkTable(management::companyWorkDirectory()))
        throw std::runtime_error("no interval trends work table");
    db::Table& work = workTable();
    work.open();
    std::vector<management::TrendItem> items;
    // A tractor for which trendItemOf returns nothing is left out of the list, so items can be
    // shorter than the list of ids.
    for (const QString& id : management::trendTractorIds())
        if (const std::optional<management::TrendItem> item = management::trendItemOf(false, id))
            items.push_back(*item);
    reports::ReportRun run;
    management::fillIntervalWorkTable(run, false, items, management::monthlyIntervals(2023));
    run.finish();
    work.close();
}

// Like profitability, this passes the closed table to the creating call and opens it afterwards.
// The combination pairs tractors with drivers, over the tractor keys and the year 2023.
void resourceCombinations() {
    db::Table& work = workTable();
    if (!management::ResourceComboWorkTable::CreateWorkTable(work, management::ReportWorkTable::dataDirectoryPrefix()))
        throw std::runtime_error("no resource combinations work table");
    work.open();
    management::ResourceComboWorkTable::Options options;
    options.combination = {management::ResourceKind::Tractor, management::ResourceKind::Driver};
    options.primaryKeys = management::allResourceKeys(management::ResourceKind::Tractor);
    options.dates = std::make_pair(Date::fromYmd(2023, 1, 1), Date::fromYmd(2023, 12, 31));
    management::ResourceComboWorkTable(work).BuildWorkTable(options, {});
    work.close();
}

// The request covers the third quarter of 2023; the quarter number and the two dates have to
// agree. The result carries the TaxCalculationID that taxReports needs, so this case must run
// before that one.
tax::IftaRunResult iftaQuarter(db::Database& db) {
    tax::IftaRun run(db, tax::rateArrays());
    return tax::calculateTelling(run,
                                 bench::quarterRequest(db, 2023, 3, Date::fromYmd(2023, 7, 1), Date::fromYmd(2023, 9, 30)));
}

// Reads the data behind the tax reports without filling the work table. It needs the set stored by
// iftaQuarter and throws if that set cannot be read, so that a missing set does not pass for a
// fast report.
void taxReports(db::Database& db, const tax::IftaRunResult& set) {
    const Date today = ui::dateFormat().today();
    if (!tax::readIftaReportData(db, set.TaxCalculationID, today))
        throw std::runtime_error("the IFTA set is not there");
    tax::AllTaxPrintRequest allStates;
    allStates.calcId = set.TaxCalculationID;
    allStates.calcDate = today;
    tax::readAllTaxPrint(allStates);
    std::vector<std::pair<QString, std::int32_t>> stateSets;
    auto sets = db.prepare(QStringLiteral("SELECT StateId, TaxCalculationID FROM statecalcid"));
    while (sets->step())
        stateSets.emplace_back(sets->column(0).toString(), static_cast<std::int32_t>(sets->column(1).toInt()));
    // Releases the finished statement before the mileage report starts its own reads; the pairs it
    // needs are already copied into stateSets.
    sets.reset();
    tax::readMileageReport(stateSets);
}

// Posts whatever is unposted at this point, not just the lines of the IFTA set. It runs last,
// after the tax reports have read that set.
void postEverything(db::Database& db) {
    tax::TaxPosting posting(db);
    std::vector<tax::PostingItem> items;
    for (const tax::UnpostedLine& line : posting.unpostedLines())
        items.push_back(line.item);
    posting.post(items, QStringLiteral("bench"));
}

// A file that cannot be opened gives an empty list, and the cases then print 0 ms and 0 refused.
std::vector<Save> readSaves(const QString& file) {
    std::vector<Save> saves;
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return saves;
    const QByteArray bytes = in.readAll();
    // The bound accepts whole records only: the saver is killed at an arbitrary moment, so a
    // cut-off tail is dropped. With 24-byte records, 50 bytes would give two saves.
    for (qsizetype at = 0; at + static_cast<qsizetype>(sizeof(Save)) <= bytes.size(); at += sizeof(Save)) {
        Save save;
        std::memcpy(&save, bytes.constData() + at, sizeof save);
        saves.push_back(save);
    }
    return saves;
}

// Builds the fleet, starts the saver as a child process, runs the cases one after another, then
// stops the child and matches its saves to the case windows by time.
void runSharing(const Options& options) {
    ui::ScriptedMessageService boxes;
    // Set before FleetDataSet is constructed, so the hook is already in place when the database is
    // opened.
    if (rollbackJournal())
        db::setFileSystemTypeHook([](const QString&) { return std::optional<std::int64_t>(0x6969); });  // NFS
    // The row option is scaled to a fleet size: 100000 rows give 250 tractors, 200000 or more give
    // 500, and anything under 800 gives 1.
    const int tractors = std::clamp(options.rows / 400, 1, 500);
    FleetDataSet fleet(tractors);
    db::Database& db = fleet.database();
    addMoneyLines(db);
    note(QStringLiteral("data set: %1 tractors, %2 trips, %3 (generated in %4 s)")
             .arg(tractors)
             .arg(fleet.counts().trips)
             .arg(db.journalMode() == db::JournalMode::RollbackJournal ? QStringLiteral("rollback journal")
                                                                       : QStringLiteral("write-ahead log"))
             .arg(fleet.generatedMs() / 1000.0, 0, 'f', 1));
    // Moves what generating the data left in the write-ahead log into the database file, so that
    // the first cases do not carry that backlog.
    db.checkpoint();

    // Declared after the fleet and before the saver on purpose: if a case throws, the QProcess is
    // destroyed first, which kills the child, and only then do the folder and the data set go.
    QTemporaryDir scratch;
    const QString savesFile = scratch.filePath(QStringLiteral("saves.bin"));
    QProcess saver;
    saver.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The arguments after --saver are those of runSaver, in order. The first key is one past the
    // trip count, to keep the saver's rows clear of the fleet's own trip keys.
    saver.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--saver"), db.directory(), savesFile, QString::number(fleet.counts().trips + 1)});
    if (!saver.waitForStarted())
        throw std::runtime_error("the saver did not start");
    ::usleep(500000);  // the saver is under way

    std::vector<Case> cases;
    timed(cases, QStringLiteral("trip summary"), tripSummary);
    timed(cases, QStringLiteral("trip detail"), tripDetail);
    timed(cases, QStringLiteral("mileage totals"), mileageTotals);
    timed(cases, QStringLiteral("profitability"), profitability);
    timed(cases, QStringLiteral("interval trends"), intervalTrends);
    timed(cases, QStringLiteral("resource combinations"), resourceCombinations);
    tax::IftaRunResult set;
    timed(cases, QStringLiteral("IFTA quarter run"), [&] { set = iftaQuarter(db); });
    // Checked outside the timed call, before the tax reports and the posting use the set.
    if (set.outcome != tax::IftaRunResult::Outcome::Completed)
        throw std::runtime_error("the IFTA run did not complete");
    timed(cases, QStringLiteral("tax reports"), [&] { taxReports(db, set); });
    timed(cases, QStringLiteral("posting"), [&] { postEverything(db); });
    ::usleep(500000);
    // The saver loops without end, so killing it is the normal way to stop it. Waiting for its
    // exit ensures that nothing is still being written when the file is read.
    saver.kill();
    saver.waitForFinished();

    const std::vector<Save> saves = readSaves(savesFile);
    double longestOutside = 0;
    for (const Save& s : saves) {
        // Two intervals overlap when each starts before the other ends. For a case from 1000 to
        // 1400 ms, a save started at 990 that took 30 ms counts, while one that took 10 ms ended
        // at 1000 and does not.
        const bool during = std::any_of(cases.begin(), cases.end(), [&s](const Case& c) {
            return s.startMs < c.endMs && s.startMs + s.waitMs > c.startMs;
        });
        if (!during)
            longestOutside = std::max(longestOutside, s.waitMs);
    }
    for (const Case& c : cases) {
        double longest = 0;
        int refused = 0;
        for (const Save& s : saves) {
            // The negation of the overlap test above; the two must be changed together. A save
            // long enough to reach into two cases counts in both.
            if (s.startMs >= c.endMs || s.startMs + s.waitMs <= c.startMs)
                continue;
            longest = std::max(longest, s.waitMs);
            refused += s.refused;
        }
        std::printf("saver wait behind %s fill: %.0f ms, %d refused\n", qPrintable(c.report), longest, refused);
    }
    note(QStringLiteral("%1 saves in all; the longest outside the cases waited %2 ms")
             .arg(saves.size())
             .arg(longestOutside, 0, 'f', 1));
    std::fflush(stdout);
    // The hook is global to the process, so it is cleared for whatever runs afterwards.
    db::setFileSystemTypeHook(nullptr);
}

const bool registered = add("saver wait", runSharing);

}  // namespace

// Body of the child process. It has no normal end: it returns 1 when the saves file cannot be
// opened or written, and otherwise runs until the parent kills it.
int runSaver(const QString& dataDir, const QString& savesFile, int firstKey) {
    const int out = ::open(QFile::encodeName(savesFile).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0600);
    if (out < 0)
        return 1;
    db::Database db(dataDir);
    auto trip = db.prepare(QStringLiteral("INSERT INTO zynTrip (TripKey, TripID, TruckNo, StartDate, EndDate) "
                                          "VALUES (?, 'SAVER', 1, '2026-01-05', '2026-01-09')"));
    // The key advances after a refused save too, so the stored keys can have gaps but are never
    // tried twice.
    for (int key = firstKey;; ++key) {
        Save save;
        save.startMs = nowMs();
        try {
            // Immediate mode asks for the write lock at the start of the transaction, so the
            // waiting happens here rather than at the insert.
            db::Transaction transaction(db, db::Transaction::Mode::Immediate);
            // The one prepared statement is used again for each save and must be reset before a
            // new key can be bound.
            trip->reset();
            trip->bind(1, db::Value(key));
            trip->step();
            transaction.commit();
        } catch (const db::DbError& e) {
            // A busy error is a result to be measured, so the loop goes on. Other database errors
            // leave the loop and end the saver.
            if (!db::isBusy(e))
                throw;
            save.refused = 1;
        }
        // Covers the whole save, that is lock, insert and commit, so even an unhindered save shows
        // a small wait.
        save.waitMs = nowMs() - save.startMs;
        // Written straight to the descriptor without a buffer in the program, so finished records
        // survive the kill.
        if (::write(out, &save, sizeof save) != static_cast<ssize_t>(sizeof save))
            return 1;
        const double next = save.startMs + SaveEveryMs - nowMs();
        if (next > 0)
            ::usleep(static_cast<useconds_t>(next * 1000));
    }
}

}  // namespace ledgrix::bench
