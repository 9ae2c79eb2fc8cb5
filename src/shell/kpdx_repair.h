#pragma once
// Check and rebuild of the stored tables of a data set, without widgets.
//
// The check is SQLite's integrity check of one table with its indexes. A
// damaged table is rebuilt keeping every row that can still be read: first
// the whole database file is copied to the work file "backup.db" (the repair
// never starts without that copy), then the readable rows are read into a new
// table of the same layout under a work name, and only when that table is
// complete and passes its own check does it take the damaged table's place.
// All of it is one transaction: a failure leaves the table as it was.
// A damaged table whose storage cannot even be freed is kept aside as
// "<name>.damaged.db"; the check passes such tables by.

#include <QString>
#include <QStringList>
#include <functional>

namespace ledgrix::db {
class Database;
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

    int errorLevel() const { return m_errorLevel; }
    // What the last check found, or why the last check or repair failed.
    QStringList problems() const { return m_problems; }

private:
    db::Database& database() const;
    bool rebuild(db::Database& db, const QString& table);

    QString m_databaseName;
    QString m_directory;
    int m_errorLevel = 0;
    QStringList m_problems;
};

}  // namespace ledgrix::shell
