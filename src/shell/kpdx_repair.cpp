#include "shell/kpdx_repair.h"

#include "platform/db/database.h"
#include "platform/db/errors.h"
#include "platform/db/session.h"
#include "platform/db/snapshot.h"
#include "platform/db/sql_dialect.h"
#include "platform/db/table_def.h"
#include "platform/db/value.h"
#include "platform/ui/app_services.h"

#include <QDir>
#include <QFile>

#include <cstdint>
#include <limits>
#include <vector>

namespace ledgrix::shell {

namespace {

// Table names come from the data set's own catalogue; a name that would need
// escaping is refused rather than spliced.
QString quoted(const QString& sqlName) {
    if (sqlName.isEmpty() || sqlName.contains(QLatin1Char('"')))
        throw db::DbError(QStringLiteral("Unusable table name ") + sqlName);
    return QLatin1Char('"') + sqlName + QLatin1Char('"');
}

// Reads every row that can still be read, in row key order (db::rowKey).
// When a read fails inside a damaged stretch, the scan resumes at the first
// row key past it that can be reached: probing ever further, then narrowing
// back.
std::vector<db::Values> readableRows(db::Database& db, const QString& sqlName, const db::TableDef& def) {
    QString columns;
    for (const db::FieldDef& field : def.fields)
        columns += QStringLiteral(", ") + quoted(field.name);
    const QString key = db::rowKey();
    auto read = db.prepare(QStringLiteral("select ") + key + columns + QStringLiteral(" from ") + quoted(sqlName)
                           + QStringLiteral(" where ") + key + QStringLiteral(" >= ? order by ") + key);
    // Whether a scan from `rowid` on can start.
    auto reachable = [&](std::int64_t rowid) {
        try {
            read->reset();
            read->bind(1, db::Value(rowid));
            read->step();
            return true;
        } catch (const db::DbError&) {
            return false;
        }
    };
    std::vector<db::Values> rows;
    constexpr std::int64_t last = std::numeric_limits<std::int64_t>::max();
    std::int64_t from = std::numeric_limits<std::int64_t>::min();
    for (;;) {
        try {
            read->reset();
            read->bind(1, db::Value(from));
            while (read->step()) {
                const std::int64_t rowid = read->column(0).toInt();
                if (rowid == last)
                    from = last;  // nothing can follow
                else
                    from = rowid + 1;
                db::Values row;
                for (int i = 0; i < static_cast<int>(def.fields.size()); ++i)
                    row.push_back(read->column(i + 1));
                rows.push_back(std::move(row));
            }
            return rows;
        } catch (const db::DbError&) {
            // A scan cannot start at `bad`; it can at `hi`, once found.
            std::int64_t bad = from == std::numeric_limits<std::int64_t>::min() ? 0 : from;
            std::int64_t hi = bad;
            bool found = false;
            for (std::int64_t step = 1; step > 0 && bad <= std::numeric_limits<std::int64_t>::max() - step; step *= 2) {
                hi = bad + step;
                if (reachable(hi)) {
                    found = true;
                    break;
                }
                bad = hi;
                if (step > std::numeric_limits<std::int64_t>::max() / 2)
                    break;
            }
            if (!found)
                return rows;
            while (hi - bad > 1) {
                const std::int64_t mid = bad + (hi - bad) / 2;
                if (reachable(mid))
                    hi = mid;
                else
                    bad = mid;
            }
            from = hi;
        }
    }
}

}  // namespace

void TKPdxRepair::setDatabaseName(const QString& name) {
    m_databaseName = name;
    m_directory = db::defaultSession().resolveDirectory(name);
    while (m_directory.size() > 1 && (m_directory.endsWith(QLatin1Char('/')) || m_directory.endsWith(QLatin1Char('\\'))))
        m_directory.chop(1);
}

QString TKPdxRepair::TablePath(const QString& table) const { return m_directory + QLatin1Char('/') + table; }

QString TKPdxRepair::TempFilePath(const QString& file) const {
    return TempDir.isEmpty() ? file : QDir(TempDir).filePath(file);
}

db::Database& TKPdxRepair::database() const { return db::defaultSession().database(m_databaseName); }

bool TKPdxRepair::CheckTable(const QString& table) {
    ui::BusyCursor busy;
    m_problems.clear();
    try {
        db::Database& db = database();
        m_problems = db.tableProblems(table);
        m_errorLevel = m_problems.isEmpty() ? 0 : 1;
    } catch (const db::DbError& e) {
        m_problems = {e.engineText()};
        m_errorLevel = 5;
    }
    return m_errorLevel == 0;
}

bool TKPdxRepair::RepairTable(const QString& table) {
    ui::BusyCursor busy;
    m_problems.clear();
    m_lastRepair = {};
    try {
        db::Database& db = database();
        // The copy of the data set before anything changes, taken through
        // SQLite: opening the database file here would drop its locks.
        const QString copy = TempFilePath(QStringLiteral("backup.db"));
        if (!m_copyTaken) {
            try {
                db::snapshotDataSet(db.directory(), copy);
            } catch (const db::DbError& e) {
                m_problems << QStringLiteral("Unable to copy the data set to ") + copy + QStringLiteral(": ") +
                                  e.engineText();
                return false;
            }
            m_copyTaken = true;
        }
        const std::optional<std::int64_t> before = db.rowsOnRecord(table);
        // Damage in the indexes alone: they are built anew from the rows.
        try {
            db.rebuildIndexes(table);
            if (db.tableProblems(table).isEmpty()) {
                m_lastRepair = {RepairKind::Indexes, db.rowCount(table), before};
                return true;
            }
        } catch (const db::DbError& e) {
            m_problems << e.engineText();
        }
        // Damage in the rows, or in indexes too damaged to rebuild in place:
        // the rows that read back go into a fresh table.
        if (!rebuild(db, table))
            return false;
        const QStringList left = db.tableProblems(table);
        if (!left.isEmpty()) {
            m_problems << left;
            return false;
        }
        m_problems.clear();
        m_lastRepair = {RepairKind::Rows, db.rowCount(table), before};
        return true;
    } catch (const db::DbError& e) {
        m_problems << e.engineText();
        return false;
    }
}

bool TKPdxRepair::rebuild(db::Database& db, const QString& table) {
    const std::optional<db::TableDef> def = db.readTableDef(table);
    if (!def) {
        m_problems << QStringLiteral("No layout is known for ") + table;
        return false;
    }
    const QString sqlName = db::sqlTableName(def->fileName);
    const std::vector<db::Values> rows = readableRows(db, sqlName, *def);

    db::TableDef fresh = *def;
    fresh.seedRows.clear();
    fresh.fileName = sqlName + QStringLiteral(".rebuild.db");
    const QString freshSql = db::sqlTableName(fresh.fileName);
    {
        db::Transaction tx(db, db::Transaction::Mode::Immediate);
        db.createTable(fresh, db::Schema::Main, true);
        QString names, marks;
        for (const db::FieldDef& field : def->fields) {
            names += (names.isEmpty() ? QString() : QStringLiteral(", ")) + quoted(field.name);
            marks += marks.isEmpty() ? QStringLiteral("?") : QStringLiteral(", ?");
        }
        // A row that breaks a unique index (a damaged duplicate) is kept out; it
        // stays in the copy of the data set.
        auto insert = db.prepare(db::insertSkippingConflicts(quoted(freshSql)) + QStringLiteral(" (") + names
                                 + QStringLiteral(") values (") + marks + QStringLiteral(")"));
        std::int64_t stored = 0;
        for (const db::Values& row : rows) {
            insert->reset();
            for (std::size_t i = 0; i < row.size(); ++i)
                insert->bind(static_cast<int>(i) + 1, row[i]);
            insert->step();
            stored += insert->changes();
        }
        insert.reset();
        if (db.rowCount(fresh.fileName) != stored || !db.tableProblems(fresh.fileName).isEmpty()) {
            m_problems << QStringLiteral("The rebuilt table did not check sound");
            return false;  // rolls back
        }
        tx.commit();
    }
    try {
        replaceWithFresh(db, *def, fresh.fileName);
    } catch (const db::DbError& e) {
        m_problems << e.engineText();
        try {
            // The fresh copy may have taken the damaged table's place already,
            // with only the damaged one's removal failing.
            if (!db.tableExists(fresh.fileName))
                return true;
            // The damaged table may be gone already (its storage taken out of
            // the data set): then the rows read back take its place.
            if (!db.tableExists(def->fileName)) {
                db.renameTable(fresh.fileName, def->fileName);
                return true;
            }
            db.dropTable(fresh.fileName);
        } catch (const db::DbError&) {
        }
        return false;
    }
    return true;
}

// The damaged table gives way to its fresh copy. Its storage is freed where
// it can be read; storage too damaged for that is taken out of the data set.
void TKPdxRepair::replaceWithFresh(db::Database& db, const db::TableDef& def, const QString& fresh) {
    const QString sqlName = db::sqlTableName(def.fileName);
    QString aside = sqlName + QStringLiteral(".damaged.db");
    for (int n = 2; db.tableExists(aside); ++n)
        aside = sqlName + QStringLiteral(".damaged%1.db").arg(n);
    bool setAside = false;
    try {
        db::Transaction tx(db, db::Transaction::Mode::Immediate);
        // Its indexes are dropped by name and the table renamed in plain SQL:
        // nothing here reads its rows (the engine's rename rebuilds indexes).
        QString storedName = db.storedTableName(def.fileName);
        if (storedName.isEmpty())
            storedName = sqlName;
        for (const QString& index : db.indexNames(def.fileName))
            db.execute(QStringLiteral("drop index ") + quoted(index));
        db.execute(QStringLiteral("alter table ") + quoted(storedName) + QStringLiteral(" rename to ")
                   + quoted(db::sqlTableName(aside)));
        db.renameTable(fresh, def.fileName);
        tx.commit();
        setAside = true;
    } catch (const db::DbError& e) {
        if (!db::isDamaged(e))
            throw;
    }
    if (!setAside) {
        // An index too damaged to drop: the table and its indexes leave the
        // catalogue, and the fresh copy takes its name.
        db.discardTable(def.fileName);
        db.renameTable(fresh, def.fileName);
        return;
    }
    try {
        db.dropTable(aside);
    } catch (const db::DbError& e) {
        if (!db::isDamaged(e))
            throw;
        db.discardTable(aside);
    }
}

void TKPdxRepair::Execute() {
    m_copyTaken = false;
    QStringList tables;
    {
        const QStringList all = database().tableNames();
        for (const QString& name : all)
            // Tables an earlier repair set aside are no stored tables.
            if (name.endsWith(QStringLiteral(".db"), Qt::CaseInsensitive) && !name.contains(QStringLiteral(".damaged")))
                tables << name;
    }
    for (const QString& table : tables) {
        if (BeforeTableCheck)
            BeforeTableCheck(table);
        CheckTable(table);
        TPRCheckStatus status = TPRCheckStatus::csTableOK;
        TPRCheckAction action = TPRCheckAction::caIgnore;
        if (m_errorLevel >= 5) {
            status = TPRCheckStatus::csCheckFault;
            action = TPRCheckAction::caAbort;
        } else if (m_errorLevel >= 1) {
            status = TPRCheckStatus::csTableError;
            action = TPRCheckAction::caRepair;
        }
        if (OnCheckTable)
            OnCheckTable(table, status, action);
        if (status == TPRCheckStatus::csTableError && action == TPRCheckAction::caRepair) {
            if (BeforeTableRepair)
                BeforeTableRepair(table);
            const bool repaired = RepairTable(table);
            if (OnRepairTable)
                OnRepairTable(table, repaired ? TPRRepairStatus::rsTableRepaired : TPRRepairStatus::rsRepairFault);
        } else if (action == TPRCheckAction::caAbort) {
            return;
        }
    }
}

}  // namespace ledgrix::shell
