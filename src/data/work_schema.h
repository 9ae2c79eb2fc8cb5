#pragma once
// Where the program's work tables (the report work table, the sortable
// query's answer tables) are written: the session's work schema, the scratch
// database in the temporary directory, which every database of the session
// attaches. The directory a caller names must exist; the connection used is
// the data set's own ("zyn") when the alias is registered, so no database file
// is ever made in a scratch or temporary directory.

#include "data/zyn_alias.h"
#include "platform/db/errors.h"
#include "platform/db/session.h"

#include <QDir>
#include <QString>

namespace ledgrix::data {

// The database name a work table opens on for `directory`; DbError when the
// directory does not exist.
inline QString workTableDatabase(const QString& directory) {
    const QString dir = QDir::cleanPath(QDir::fromNativeSeparators(directory));
    if (dir.isEmpty() || !QDir(dir).exists())
        throw db::DbError(QStringLiteral("Directory does not exist: ") + directory);
    if (!db::defaultSession().resolveDirectory(zynAlias()).isEmpty())
        return zynAlias();
    return dir;
}

}  // namespace ledgrix::data
