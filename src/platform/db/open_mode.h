#pragma once
// Which data sets a Database opens read-only. The program opens every data
// set for writing, and SQLite itself falls back to reading a file it may not
// write; this hook stands in for such a file where file modes do not stop
// writes (a process run as root): a directory it names opens with SQLite's
// read-only flag, so every write fails with SQLite's read-only code.

#include <QString>
#include <functional>

namespace ledgrix::db {

using ReadOnlyOpenHook = std::function<bool(const QString& directory)>;
// nullptr (the default): every data set opens for writing.
void setReadOnlyOpenHook(ReadOnlyOpenHook hook);

}  // namespace ledgrix::db
