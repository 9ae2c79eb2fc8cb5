/*
 * Reduces table references to SQL names, searches definitions for fields and indexes, and keeps a
 * program-wide register of the references tables declare. The register is keyed by lower-cased SQL
 * name on both writing and reading, under one mutex. A per-thread count, raised while a
 * ReferencesUnchecked object lives, makes lookups on that thread come back empty.
 */
#include "platform/db/table_def.h"
#include "platform/db/references_unchecked.h"

#include <map>
#include <mutex>

namespace ledgrix::db {

QString sqlTableName(const QString& reference) {
    // The order matters: quotes come off first because they would hide a leading colon. "
    // ":zyn:zynTrip.DB" " becomes ":zyn:zynTrip.DB", then "zynTrip.DB", then "zynTrip", its case
    // kept.
    QString name = reference.trimmed();
    if (name.size() >= 2 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')))
        name = name.mid(1, name.size() - 2);
    // ":alias:name" prefix.
    if (name.startsWith(QLatin1Char(':'))) {
        const qsizetype second = name.indexOf(QLatin1Char(':'), 1);
        if (second > 0) name = name.mid(second + 1);
    }
    // A directory in front of the file name.
    const qsizetype sep = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    if (sep >= 0) name = name.mid(sep + 1);
    if (name.endsWith(QLatin1String(".db"), Qt::CaseInsensitive)) name.chop(3);
    return name;
}

QString TableDef::tableName() const { return sqlTableName(fileName); }

int TableDef::fieldIndex(const QString& name) const {
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
    return -1;
}

const IndexDef* TableDef::primaryIndex() const {
    for (const IndexDef& ix : indexes)
        if (ix.primary) return &ix;
    return nullptr;
}

const IndexDef* TableDef::findIndex(const QString& name) const {
    for (const IndexDef& ix : indexes)
        if (!ix.primary && ix.name.compare(name, Qt::CaseInsensitive) == 0) return &ix;
    return nullptr;
}

namespace {

struct KnownReferences {
    std::mutex lock;
    std::map<QString, std::vector<Reference>> byTable;  // lower-case SQL name
};

KnownReferences& known() {
    static KnownReferences k;
    return k;
}

// A count rather than a flag, so nested scopes work and checking resumes only when the outermost
// ends.
thread_local int unchecked = 0;

}  // namespace

void knowReferences(const TableDef& def) {
    KnownReferences& k = known();
    const std::lock_guard hold(k.lock);
    const QString name = def.tableName().toLower();
    // A later definition without references also clears what an earlier one registered.
    if (def.references.empty()) k.byTable.erase(name);
    else k.byTable[name] = def.references;
}

ReferencesUnchecked::ReferencesUnchecked() { ++unchecked; }
ReferencesUnchecked::~ReferencesUnchecked() { --unchecked; }

std::vector<Reference> knownReferences(const QString& tableName) {
    if (unchecked > 0) return {};
    KnownReferences& k = known();
    const std::lock_guard hold(k.lock);
    const auto found = k.byTable.find(tableName.toLower());
    // Returns a copy made under the lock, so a later knowReferences cannot alter what the caller
    // holds.
    return found == k.byTable.end() ? std::vector<Reference>() : found->second;
}

}  // namespace ledgrix::db
