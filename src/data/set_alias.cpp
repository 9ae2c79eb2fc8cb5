// Relocating the alias "zyn".

#include "data/set_alias.h"

#include "data/new_db.h"
#include "data/zyn_alias.h"
#include "platform/db/session.h"

#include <QDir>

namespace ledgrix::data {

namespace {

const QString zyn = zynAlias();

}  // namespace

AliasDirectoryState evaluateAliasDirectory(const QString& directory)
{
    AliasDirectoryState state;
    state.usable = !directory.isEmpty() && holdsDataSet(directory);
    if (state.usable)
        state.newAliasText = QStringLiteral("New alias location: ") + directory;
    return state;
}

QString currentAliasText()
{
    QString text;
    for (const QString& line : db::defaultSession().aliasParams(zyn)) {
        // Cuts "PATH" and the one character after it: "PATH=/data/zyn" leaves "/data/zyn".
        if (line.startsWith(QLatin1String("PATH")))
            text = QStringLiteral("Current alias location: ") + line.mid(5);
    }
    return text;
}

QString aliasDirectory(const QString& directory)
{
    return QDir::cleanPath(QDir::fromNativeSeparators(directory));
}

void relocateAlias(const QString& directory)
{
    db::Session& session = db::defaultSession();
    // The old entry goes first, so a failure in a later step can leave no "zyn" at all. Testing
    // for it lets a second try pass this point and register the alias anew.
    if (session.aliasExists(zyn))
        session.deleteAlias(zyn);
    session.addStandardAlias(zyn, aliasDirectory(directory));
    // Saved last, once the new entry stands, so a failed registration is not written out from
    // here.
    session.save();  // the change is always permanent
}

}  // namespace ledgrix::data
