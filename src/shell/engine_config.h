#pragma once
// The engine's configuration file at program start: read before anything
// else, and when it cannot be read (no permission, a folder in its place,
// a read error) the user is told which file and what to do, and the program
// ends cleanly instead of aborting.

#include <QString>

namespace ledgrix::db {
class Session;
}

namespace ledgrix::shell {

// The box for an unreadable configuration file (the system's own text).
QString unreadableConfigurationText(const QString& file);

// Whether `file` is there and holds something that is no configuration
// (not text: a binary file of another program, a damaged file). A missing or
// empty file holds nothing to keep.
bool configurationUnreadable(const QString& file);

// Loads the session's configuration file; false after the error box.
bool loadEngineConfiguration(db::Session& session);

}  // namespace ledgrix::shell
