#include "platform/db/table_def.h"

namespace ledgrix::db {

QString sqlTableName(const QString& reference) {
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

}  // namespace ledgrix::db
