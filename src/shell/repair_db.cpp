/*
 * Checks the data files, has damaged tables rebuilt and keeps a text log of what happened. The
 * constructor hangs handlers on the repair engine, and run() prepares the folder, the old backups
 * and the key table before it calls Execute(), during which those handlers fill the log and the
 * totals. The closing lines come last, and summaryText() reads them back from the tail of the log,
 * so nothing may be logged after them. An exception from any step leaves run() at once, without
 * closing lines. The free functions turn a repair result or a finished log into text and pages and
 * need no run.
 */
#include "shell/repair_db.h"

#include "data/clerk_words.h"
#include "data/data_module.h"
#include "data/db_tools.h"
#include "data/tables/table_names.h"
#include "data/zyn_alias.h"
#include "platform/core/date.h"
#include "platform/db/database.h"
#include "platform/db/session.h"
#include "platform/report/document.h"
#include "platform/ui/app_services.h"
#include "platform/ui/date_texts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace ledgrix::shell {

namespace {

QString stamp() {
    const ledgrix::DateTime now = ui::dateFormat().now();
    return ui::longDate(now.date) + QLatin1Char(' ')
           + QString::fromStdString(now.time.toText());
}

// Callers append file names directly to the result. Both kinds of slash count as an ending, so a
// path that already has either one is returned unchanged.
QString withSeparator(const QString& dir) {
    return dir.endsWith(QLatin1Char('/')) || dir.endsWith(QLatin1Char('\\')) ? dir : dir + QLatin1Char('/');
}

}  // namespace

// A path that is empty, missing or names a plain file falls back to the system folder.
QString repairTempDir(const QString& temporaryPath) {
    if (!temporaryPath.isEmpty() && QFileInfo(temporaryPath).isDir())
        return temporaryPath;
    return QDir::tempPath();
}

// The handlers capture this, so they are valid only while this object stays where it was built.
RepairDb::RepairDb(data::TDBTools& tools) : m_tools(tools) {
    m_repair.BeforeTableCheck = [this](const QString& name) {
        // Called ahead of the log line: when it throws to stop the run, the log does not name a
        // table that was never checked.
        if (onChecking)
            onChecking(name);
        m_log << QStringLiteral("Checking ") + name;
    };
    // Counts and logs each check result. The action argument is left as the engine passed it, so
    // the choice of what to do next is not made here.
    m_repair.OnCheckTable = [this](const QString& name, TPRCheckStatus status, TPRCheckAction&) {
        ++m_totals.checked;
        switch (status) {
        case TPRCheckStatus::csTableOK:
            m_log << name + QStringLiteral(" is ok");
            break;
        // Damage alone raises no failure count; the table is counted as repaired or failed once
        // OnRepairTable reports on it.
        case TPRCheckStatus::csTableError:
            m_log << name + QStringLiteral(" is damaged and needs repair");
            break;
        case TPRCheckStatus::csCheckFault:
            m_log << name + QStringLiteral(" failed check!");
            ++m_totals.failedCheck;
            break;
        }
    };
    m_repair.BeforeTableRepair = [this](const QString& name) { m_log << QStringLiteral("Repairing ") + name; };
    // Wraps the handler set just above. The capture copies the old handler before the assignment
    // replaces it, so counted calls that one and not itself. The findings are saved because
    // problems() is read again after a failed repair, then for what the repair met.
    m_repair.OnCheckTable = [this, counted = m_repair.OnCheckTable](const QString& name, TPRCheckStatus status,
                                                                       TPRCheckAction& action) {
        counted(name, status, action);
        m_found = m_repair.problems();
    };
    m_repair.OnRepairTable = [this](const QString& name, TPRRepairStatus status) {
        if (status == TPRRepairStatus::rsTableRepaired) {
            m_log << name + QStringLiteral(" successfully repaired");
            ++m_totals.repaired;
            m_log << repairedLines(name, m_repair.lastRepair(), m_repair.TempFilePath(QStringLiteral("backup.db")));
        } else {
            // Any status other than rsTableRepaired counts as a failed repair.
            m_log << name + QStringLiteral(" repair failed!");
            ++m_totals.failedRepair;
            for (const QString& problem : m_repair.problems())
                m_log << QStringLiteral("  The repair met: ") + problem;
        }
        // The engine's own words for what its check found.
        for (const QString& problem : m_found.mid(0, 3))
            m_log << QStringLiteral("  The check found: ") + problem;
        // With five findings, the first three are written out and this line says "... and 2 more".
        if (m_found.size() > 3)
            m_log << QStringLiteral("  ... and %1 more").arg(m_found.size() - 3);
    };
}

// Chooses the wording by whether rows were lost. The path of the copy is given only when rows were
// lost or may have been, since only then does the clerk need it.
QStringList repairedLines(const QString& table, const TKPdxRepair::RepairResult& result, const QString& copy) {
    const data::TableWords words = data::tableWords(table);
    // Without a row count from before the repair this is false, which means not known to be lost
    // rather than all kept.
    const bool someLost = result.rowsBefore && *result.rowsBefore > result.rows;
    // An index repair that did lose rows does not stop here; it goes on to the count below.
    if (result.kind == TKPdxRepair::RepairKind::Indexes && !someLost)
        return {QStringLiteral("  Its indexes were rebuilt; every ") + words.one + QStringLiteral(" was kept.")};
    const QString copyKept = QStringLiteral("  The data set as it was before the repair is kept in ") +
                             QDir::toNativeSeparators(copy) + QLatin1Char('.');
    // There is no earlier count to subtract from, so only the number of rows kept can be told.
    if (!result.rowsBefore)
        return {QStringLiteral("  %1 %2 were kept; any others could not be read back and were lost.")
                    .arg(result.rows)
                    .arg(words.many),
                copyKept};
    const std::int64_t lost = *result.rowsBefore - result.rows;
    // Having as many rows as before, or more, is reported as a full rebuild.
    if (lost <= 0)
        return {QStringLiteral("  It was rebuilt from its rows; every ") + words.one + QStringLiteral(" was kept.")};
    // With 120 rows before and 117 after, lost is 3 and the text reads "3 of the 120 ... were
    // lost"; with 119 after, it is 1 and the verb becomes "was".
    return {QStringLiteral("  %1 of the %2 %3 could not be read back and %4 lost.")
                .arg(lost)
                .arg(*result.rowsBefore)
                .arg(words.many, lost == 1 ? QStringLiteral("was") : QStringLiteral("were")),
            copyKept};
}

// Appends to the log without clearing it; the caller empties it when a fresh one is wanted.
void RepairDb::run() {
    data::TzynDataModule& dm = m_tools.module();
    const QString aliasPath = m_tools.GetAliasPath(data::zynAlias());
    const QString dataDir = withSeparator(aliasPath);

    // Work files go to the company's temporary folder.
    if (!dm.CompanyTable.active())
        dm.CompanyTable.open();
    // A company table without a record gives an empty path, which repairTempDir() turns into the
    // system folder.
    const QString temporaryPath =
        dm.CompanyTable.isEmpty() ? QString() : dm.CompanyTable.field(QStringLiteral("TemporaryPath")).asString();
    // The work folder and the database must be set before Execute(), which takes no arguments.
    m_repair.TempDir = repairTempDir(temporaryPath);
    m_repair.setDatabaseName(data::zynAlias());

    m_log << QStringLiteral("Check / repair started at ") + stamp() << QStringLiteral("for data ") + aliasPath;

    // Hidden and system files are asked for by name, because entryList() would otherwise pass over
    // them and leave them behind. The pattern takes in every extension, so the index files go with
    // backup.db.
    const QStringList oldBackups =
        QDir(dataDir).entryList({QStringLiteral("backup.*")}, QDir::Files | QDir::Hidden | QDir::System);
    if (!oldBackups.isEmpty()) {
        m_log << QStringLiteral("Deleted old repair backup.db file and indexes");
        for (const QString& name : oldBackups)
            if (!QFile::remove(dataDir + name))
                throw data::eDBUtilError(QStringLiteral("Unable to delete ") + dataDir + name);
    }

    // Comes before the table checks, so a key table that fails here ends the run with no table
    // checked.
    rebuildKeys();

    // Reset here so that a second run on the same object counts from zero.
    m_totals = {};
    m_repair.Execute();

    // Built after Execute() because it takes the finishing time and the final totals.
    const QStringList closing = closingLines();
    m_log << closing;
}

// Rebuilds the keys in an existing key table, or creates the table first when the database has
// none.
void RepairDb::rebuildKeys() {
    data::TzynDataModule& dm = m_tools.module();
    db::Database& db = db::defaultSession().database(data::zynAlias());
    if (db.tableExists(data::tables::Key.file())) {
        // A failure to open is held back, not thrown at once, so that the rebuild still gets its
        // turn. The held text is thrown afterwards as eDBUtilError and ends the run before the
        // table checks.
        QString openError;
        try {
            if (!dm.KeyTable.active())
                dm.KeyTable.open();
        } catch (const std::exception& e) {
            openError = QString::fromUtf8(e.what());
        }
        m_tools.RebuildTableKeys();
        m_log << QStringLiteral("Keys rebuilt");
        if (!openError.isEmpty())
            throw data::eDBUtilError(openError);
        return;
    }
    m_log << QStringLiteral("Key table created") << QStringLiteral("Keys built");
    if (!m_tools.MakeKeyTable(withSeparator(m_tools.GetAliasPath(data::zynAlias()))))
        throw data::eDBUtilError(QStringLiteral("Unable to create the key table"));
    // A table just created is opened before its keys are built.
    dm.KeyTable.open();
    m_tools.RebuildTableKeys();
}

// summaryText() takes the last five log lines, so a line added or removed here must be matched
// there.
QStringList RepairDb::closingLines() const {
    return {QStringLiteral("Check / repair complete at ") + stamp(),
            QStringLiteral("Tables checked : ") + QString::number(m_totals.checked),
            QStringLiteral("Tables failed check : ") + QString::number(m_totals.failedCheck),
            QStringLiteral("Tables repaired : ") + QString::number(m_totals.repaired),
            QStringLiteral("Tables failed repair : ") + QString::number(m_totals.failedRepair)};
}

// Gives the totals only after a run that finished; after a stopped or failed run the tail of the
// log holds other lines. A log shorter than five lines is returned whole.
QString RepairDb::summaryText() const {
    // The closing lines as the run logged them (the last five of the log).
    const QStringList lines = m_log.mid(std::max<qsizetype>(0, m_log.size() - 5));
    return lines.join(QStringLiteral("\r\n"));
}

// Lays the log out page by page, one band for each line. Lines are not wrapped, and an empty log
// still gives one page with the title.
std::shared_ptr<const report::Document> repairLogDocument(const QString& title, const QStringList& lines) {
    report::PageSetup setup;
    const report::Font font = report::Font::fixed(9.0);
    const report::Font titleFont = report::Font::sans(12.0, true);
    const int lineHeight = font.lineHeight();
    const int width = setup.contentWidth();
    const int bottom = setup.paperHeight() - setup.margins.bottom;

    std::vector<report::Page> pages;
    // Starts a page with the title on it and returns the height at which the first log line goes.
    // The header is one log line taller than the title, which leaves a gap below it.
    auto newPage = [&] {
        pages.emplace_back();
        report::PlacedBand header;
        header.kind = report::BandKind::PageHeader;
        header.name = QStringLiteral("pageHeader");
        header.top = setup.margins.top;
        header.height = titleFont.lineHeight() + lineHeight;
        report::Element text;
        text.rect = {setup.margins.left, header.top, width, titleFont.lineHeight()};
        text.text = title;
        text.font = titleFont;
        header.elements.push_back(text);
        pages.back().bands.push_back(header);
        return header.top + header.height;
    };
    int y = newPage();
    for (const QString& line : lines) {
        // A line may end exactly on the bottom margin. With a line height of 10 and a bottom of
        // 100, a line at 90 still fits, while one at 91 opens a new page.
        if (y + lineHeight > bottom)
            y = newPage();
        report::PlacedBand band;
        band.kind = report::BandKind::Detail;
        band.name = QStringLiteral("logLine");
        band.top = y;
        band.height = lineHeight;
        report::Element text;
        text.rect = {setup.margins.left, y, width, lineHeight};
        text.text = line;
        text.font = font;
        band.elements.push_back(text);
        pages.back().bands.push_back(band);
        y += lineHeight;
    }
    return std::make_shared<report::Document>(QStringLiteral("repairLog"), title, setup, std::move(pages));
}

}  // namespace ledgrix::shell
