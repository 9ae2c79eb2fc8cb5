#pragma once
// The check / repair run of the data files, without widgets: rebuilds (or
// creates) the key table, checks every stored table through TKPdxRepair,
// rebuilds the damaged ones and writes the log with its totals. The dialog
// (repair_db_form.h) shows the log and prints it.

#include "shell/kpdx_repair.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <stdexcept>

namespace ledgrix::data {
class TDBTools;
}
namespace ledgrix::report {
class Document;
}

namespace ledgrix::shell {

// Thrown out of onChecking when the user stopped the run: the tables checked
// so far keep their repairs, the rest stay unchecked, no totals are logged.
class RepairStopped : public std::runtime_error {
public:
    RepairStopped() : std::runtime_error("Check / repair stopped") {}
};

class RepairDb {
public:
    explicit RepairDb(data::TDBTools& tools);

    struct Totals {
        int checked = 0;
        int failedCheck = 0;
        int repaired = 0;
        int failedRepair = 0;
    };

    // Runs the check and repair. Exceptions (an old "backup.*" file that cannot
    // be deleted, a key table that cannot be opened) end the run and reach the
    // caller; the totals are then not logged.
    void run();

    // The five closing lines, joined by CR LF, for the closing box.
    QString summaryText() const;

    QStringList& log() { return m_log; }
    const QStringList& log() const { return m_log; }
    const Totals& totals() const { return m_totals; }
    TKPdxRepair& TableRepair() { return m_repair; }
    // Called before each table is checked (the dialog's progress and panel).
    std::function<void(const QString& table)> onChecking;

private:
    void rebuildKeys();
    QStringList closingLines() const;

    data::TDBTools& m_tools;
    TKPdxRepair m_repair;
    QStringList m_log;
    QStringList m_found;  // what the check of the table last checked found
    Totals m_totals;
    QString m_completedAt;
};

// The log's lines, in the clerk's words, for a table the repair mended as
// `result` says; `copy` is the copy of the data set taken before it.
QStringList repairedLines(const QString& table, const TKPdxRepair::RepairResult& result, const QString& copy);

// The work folder of the repair: the company's temporary path when it names an
// existing folder, else the system's temporary folder.
QString repairTempDir(const QString& temporaryPath);

// The log as a printable document titled `title`, in fixed-pitch lines.
std::shared_ptr<const report::Document> repairLogDocument(const QString& title, const QStringList& lines);

}  // namespace ledgrix::shell
