#pragma once
// Check and rebuild of the stored tables of a data set, without widgets.
//
// The check is SQLite's integrity check of one table with its indexes; damage
// that stops the check is damage found, not a failed check. A damaged table is
// mended keeping every row that can still be read: first the whole database
// file is copied to the work file "backup.db" (the repair never starts without
// that copy); then its indexes are built anew from its rows, and when the
// table still does not check sound (its rows are damaged, or an index is too
// damaged to rebuild in place) the readable rows are read into a new table of
// the same layout under a work name, which takes the damaged table's place
// only when it is complete and passes its own check. Storage too damaged to
// free is taken out of the data set, which is then written anew without it.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>

namespace ledgrix::db {
class Database;
struct TableDef;
}

namespace ledgrix::shell {

enum class TPRCheckStatus { csTableOK, csTableError, csCheckFault };
enum class TPRCheckAction { caIgnore, caAbort, caRepair };
enum class TPRRepairStatus { rsTableRepaired, rsRepairFault };

using TPdxRepairEvent = std::function<void(const QString& TblName)>;
using TPRCheckEvent = std::function<void(const QString& TblName, TPRCheckStatus Status, TPRCheckAction& Action)>;
using TPRRepairEvent = std::function<void(const QString& TblName, TPRRepairStatus Status)>;

class TKPdxRepair {
public:
    TKPdxRepair() = default;

    // The alias (or directory) whose tables are checked; keeps its directory.
    QString DatabaseName() const { return m_databaseName; }
    void setDatabaseName(const QString& name);
    // Folder of the work files; empty: the current folder.
    QString TempDir;

    TPdxRepairEvent BeforeTableCheck;
    TPdxRepairEvent BeforeTableRepair;
    TPRCheckEvent OnCheckTable;
    TPRRepairEvent OnRepairTable;

    // The alias's directory + "/" + the table name.
    QString TablePath(const QString& table) const;
    QString TempFilePath(const QString& file) const;

    // True when the table and its indexes are sound; sets the error level:
    // 0 sound, 1 damaged, 5 the check itself failed.
    bool CheckTable(const QString& table);
    // True when the table was rebuilt and replaced.
    bool RepairTable(const QString& table);
    // Checks every stored table of the data set, repairing where the check
    // handler leaves the action at caRepair, and stops at caAbort.
    void Execute();

    // How the last repair that succeeded mended its table: its indexes built
    // anew from sound rows, or the rows that read back copied into a fresh
    // table; with the rows the table holds now and those it held as far as
    // it or its indexes could still tell (unknown when none could be read).
    enum class RepairKind { None, Indexes, Rows };
    struct RepairResult {
        RepairKind kind = RepairKind::None;
        std::int64_t rows = 0;
        std::optional<std::int64_t> rowsBefore;
    };
    const RepairResult& lastRepair() const { return m_lastRepair; }

    int errorLevel() const { return m_errorLevel; }
    // What the last check found, or why the last check or repair failed.
    QStringList problems() const { return m_problems; }

private:
    db::Database& database() const;
    bool rebuild(db::Database& db, const QString& table);
    void replaceWithFresh(db::Database& db, const db::TableDef& def, const QString& fresh);

    QString m_databaseName;
    QString m_directory;
    int m_errorLevel = 0;
    QStringList m_problems;
    RepairResult m_lastRepair;
    // One copy of the data set as it was before the first repair of a run is
    // kept; a later table's repair does not write over it.
    bool m_copyTaken = false;
};

}  // namespace ledgrix::shell
