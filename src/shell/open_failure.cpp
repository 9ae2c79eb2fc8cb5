#include "shell/open_failure.h"

#include "platform/db/database.h"
#include "platform/db/errors.h"
#include "platform/db/session.h"

#include <QDir>

namespace ledgrix::shell {

namespace {

// SQLite's primary result codes, as the engine passes them in DbError::code().
constexpr int Perm = 3, Busy = 5, Locked = 6, ReadOnly = 8, IoErr = 10, Corrupt = 11, CantOpen = 14, NotADb = 26;

}  // namespace

DataSetProblem problemOf(const std::exception& error) {
    const auto* db = dynamic_cast<const db::DbError*>(&error);
    if (!db)
        return DataSetProblem::Unreadable;
    switch (db->code() & 0xff) {
    case Busy:
    case Locked: return DataSetProblem::Busy;
    case Corrupt:
    case NotADb: return DataSetProblem::Damaged;
    case ReadOnly:
    case Perm: return DataSetProblem::ReadOnly;
    case CantOpen:
    case IoErr: return DataSetProblem::Unreadable;
    default: break;
    }
    const QString text = db->message();
    if (text.contains(QLatin1String("malformed")) || text.contains(QLatin1String("not a database")))
        return DataSetProblem::Damaged;
    return DataSetProblem::Unreadable;
}

DataSetProblem probeDataSet(const QString& alias, QString& reason) {
    try {
        db::Database& database = db::defaultSession().database(alias);
        auto tables = database.prepare(QStringLiteral("select count(*) from sqlite_master"));
        tables->step();
        tables.reset();
        // The lock is taken by hand, not through a Transaction: the start-up
        // asks its own question about a busy data set.
        database.execute(QStringLiteral("BEGIN IMMEDIATE"));
        database.execute(QStringLiteral("ROLLBACK"));
        return DataSetProblem::None;
    } catch (const std::exception& e) {
        reason = QString::fromUtf8(e.what());
        const DataSetProblem problem = problemOf(e);
        // A connection that met a damaged or locked file is not kept: the next
        // attempt (after a retry or a repair) opens the file afresh.
        try {
            db::defaultSession().closeDatabases();
        } catch (...) {
            // nothing is open that could be lost
        }
        return problem;
    }
}

QString dataSetProblemText(DataSetProblem problem, const QString& directory, const QString& reason) {
    const QString where = QDir::toNativeSeparators(directory);
    switch (problem) {
    case DataSetProblem::None: return QString();
    case DataSetProblem::Busy:
        return QStringLiteral("The data set in ") + where +
               QStringLiteral(" is in use by another program, try again in a moment.\r\n"
                              "Click Retry to try again, or Cancel to end the program.");
    case DataSetProblem::Damaged:
        return QStringLiteral("The data set in ") + where +
               QStringLiteral(" is damaged and cannot be opened. Nothing in it has been changed.\r\n"
                              "Restore it from your latest backup or have it repaired, or point the program at "
                              "another data set. The program will now end.");
    case DataSetProblem::ReadOnly:
        return QStringLiteral("The data set in ") + where +
               QStringLiteral(" is read-only: the program cannot save anything there.\r\n"
                              "Give your user the right to change the files in that folder, or copy the data set "
                              "to a folder you may write to. The program will now end.");
    case DataSetProblem::Unreadable: break;
    }
    return QStringLiteral("The data set in ") + where + QStringLiteral(" cannot be opened (") + reason +
           QStringLiteral(").\r\nThe program will now end.");
}

}  // namespace ledgrix::shell
