#pragma once
// Relocating the alias "zyn" to another directory that holds a data set: the
// logic of the alias relocation dialog (TSetAliasForm), usable without it.
// The caller closes the database before and opens it again afterwards.

#include <QString>

namespace ledgrix::data {

// What the dialog shows for a directory it is pointed at.
struct AliasDirectoryState {
    bool usable = false;     // the directory holds a data set: "&Change" enabled, green light
    QString newAliasText;    // "New alias location: " + directory, or "" when not usable
};
AliasDirectoryState evaluateAliasDirectory(const QString& directory);

// "Current alias location: " + the PATH of "zyn" (the last PATH line wins);
// "" when the alias has no PATH line.
QString currentAliasText();

// The directory as the alias registers it: without a trailing separator,
// except the root "/".
QString aliasDirectory(const QString& directory);

// Registers "zyn" anew as a standard alias at aliasDirectory(directory) and
// saves the engine's configuration. Engine failures pass as exceptions; the
// alias may then be gone, and the caller may try again.
void relocateAlias(const QString& directory);

}  // namespace ledgrix::data
