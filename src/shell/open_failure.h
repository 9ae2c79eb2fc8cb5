#pragma once
// Why a data set does not open at start-up, in the user's words: damaged,
// read-only, or in use by another program. The start-up probes the data set
// before it reads or creates anything there, so that a damaged file is never
// "repaired" by creating tables in it and the main window never runs without
// a database.

#include <QString>
#include <exception>

namespace ledgrix::db {
class Database;
}

namespace ledgrix::shell {

enum class DataSetProblem { None, Damaged, ReadOnly, Busy, Unreadable };

// The kind of a failure raised while opening or writing a data set.
DataSetProblem problemOf(const std::exception& error);

// Opens the data set of the alias, reads its table list and takes (and
// gives back at once) its write lock. Writes nothing. `reason` receives the
// engine's own text of a failure.
DataSetProblem probeDataSet(const QString& alias, QString& reason);

// The texts of the boxes (the system's own texts); `directory` is the data set.
QString dataSetProblemText(DataSetProblem problem, const QString& directory, const QString& reason);

}  // namespace ledgrix::shell
