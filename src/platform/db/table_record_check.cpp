// The record check of a table cursor (RecordCheck): the row watch, the stored
// row read again under the write lock, what another program changed, and the
// refusals (changed, gone, blank key, duplicate) in the clerk's words.
#include "platform/db/table_int.h"

#include <algorithm>

namespace ledgrix::db::detail {

void RecordCheck::open(Database::Impl& db, const TableLayout& layout) {
    m_db = &db;
    m_layout = &layout;
    const std::string selectFrom = selectRowsFrom(layout);
    const IndexLayout* pk = layout.index(QString());
    m_keyed = pk && pk->def.primary && !pk->keyColumns.empty();
    if (m_keyed) {
        std::string cond;
        for (const OrderColumn& c : pk->keyColumns) {
            if (!cond.empty()) cond += " AND ";
            cond += columnExpr(layout, c) + " IS ?";
        }
        m_stored = selectFrom + " WHERE " + cond + " LIMIT 1";
    } else {
        m_stored = selectFrom + " WHERE rowid = ?";
    }
    m_countedField = -1;
    const int counted = layout.def.fieldIndex(layout.def.countedKey);
    if (m_keyed && counted >= 0)
        for (const OrderColumn& c : pk->keyColumns)
            if (c.field == counted) {
                m_countedField = counted;
                m_storedCounted = selectFrom + " WHERE " + columnExpr(layout, c) + " = ? LIMIT 1";
            }
}

void RecordCheck::close() {
    stopWatch();
    m_original.clear();
    m_db = nullptr;
}

void RecordCheck::begin(const Values& row, std::int64_t id) {
    m_original = row;
    startWatch(id);
}

void RecordCheck::end() {
    stopWatch();
    m_original.clear();
}

void RecordCheck::startWatch(std::int64_t id) {
    m_watch.counterKey = m_layout->counterKey;
    m_watch.rowid = id;
    m_watch.types.clear();
    for (const auto& f : m_layout->def.fields) m_watch.types.push_back(f.type);
    m_watch.clear();
    if (!m_watching) m_db->rowWatches.push_back(&m_watch);
    m_watching = true;
}

void RecordCheck::stopWatch() {
    if (!m_watching) return;
    if (m_db) std::erase(m_db->rowWatches, &m_watch);
    m_watching = false;
}

// The row as stored now that `base` (read before at rowid `id`) stands
// for, with its rowid now. A rowid that another row took since is no
// match: the key finds the row, and a counted key finds it with the rest of
// its key changed (a tractor given another ID); a row of an older data set
// without its counted number is found by its whole key. False when the row
// is gone.
bool RecordCheck::readStored(const Values& base, std::int64_t id, std::int64_t& foundId, Values& stored) {
    const bool byCount = m_countedField >= 0 && !base[static_cast<std::size_t>(m_countedField)].isNull();
    CachedStmt s(*m_db, byCount ? m_storedCounted : m_stored);
    if (byCount) {
        bindValue(s, 1, base[static_cast<std::size_t>(m_countedField)]);
    } else if (m_keyed) {
        int at = 1;
        for (const OrderColumn& c : m_layout->index(QString())->keyColumns)
            bindValue(s, at++, base[static_cast<std::size_t>(c.field)]);
    } else {
        sqlite3_bind_int64(s, 1, id);
    }
    if (!s.step()) return false;
    const std::vector<FieldDef>& fields = m_layout->def.fields;
    foundId = sqlite3_column_int64(s, 0);
    stored.resize(fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i) stored[i] = readColumn(s, static_cast<int>(i) + 1, fields[i].type);
    return true;
}

// The fields where `stored` no longer holds `base`.
std::vector<std::size_t> RecordCheck::fieldsChanged(const Values& base, const Values& stored) const {
    std::vector<std::size_t> changed;
    for (std::size_t i = 0; i < m_layout->def.fields.size(); ++i)
        if (!sameFieldValue(base[i], stored[i])) changed.push_back(i);
    return changed;
}

// The fields another program changed: those where `stored` no longer
// holds `base`, but for the values this connection wrote there itself
// while `own` watched the row (none without a watch), and, while editing,
// the values the edit writes itself (another program stored the very same:
// no conflict).
std::vector<std::size_t> RecordCheck::changedByOthers(const Values& base, const Values& stored, const RowWatch* own,
                                                      const Values* edit) const {
    std::vector<std::size_t> changed = fieldsChanged(base, stored);
    if (own) std::erase_if(changed, [&](std::size_t i) { return own->wroteValue(i, stored[i]); });
    if (edit) std::erase_if(changed, [&](std::size_t i) { return sameFieldValue((*edit)[i], stored[i]); });
    return changed;
}

// The fields the edit left alone take the stored values, the changed ones
// stay on top.
void RecordCheck::rebase(Values& edit, const Values& stored, std::int64_t id) {
    for (std::size_t i = 0; i < m_layout->def.fields.size(); ++i)
        if (sameFieldValue(edit[i], m_original[i])) edit[i] = stored[i];
    m_original = stored;
    startWatch(id);
}

// The refusal names the fields another program changed (with what the
// edit typed over them).
Refusal RecordCheck::changedMeanwhile(const Values& base, const Values& stored, std::int64_t id, bool deleting,
                                      const RowWatch* own, Values* edit) {
    Refusal refusal;
    refusal.kind = Refusal::Kind::Changed;
    refusal.table = m_layout->def.fileName;
    refusal.deleting = deleting;
    for (std::size_t i : changedByOthers(base, stored, own, edit)) {
        Refusal::ChangedField c{m_layout->def.fields[i].name, stored[i], std::nullopt};
        if (edit && !sameFieldValue((*edit)[i], base[i])) c.typed = (*edit)[i];
        refusal.changes.push_back(c);
    }
    if (edit) rebase(*edit, stored, id);
    m_db->takeInToldRow(m_layout->counterKey, id);
    return refusal;
}

// A primary key may not be blank (every key field null, or a text of
// spaces only): SQLite would store any number of such rows side by side,
// in tables made by older layouts as in new ones. A key of several
// fields may leave some of them blank (detail lines without an item code).
void RecordCheck::refuseBlankKey(const Values& buffer) const {
    const IndexLayout* pk = m_layout->index(QString());
    if (!pk || !pk->def.primary || pk->keyColumns.empty()) return;
    Refusal refusal;
    refusal.kind = Refusal::Kind::Blank;
    refusal.table = m_layout->def.fileName;
    for (const OrderColumn& c : pk->keyColumns) {
        const Value& v = buffer[static_cast<std::size_t>(c.field)];
        if (!isBlank(v)) return;
        refusal.fields << m_layout->def.fields[static_cast<std::size_t>(c.field)].name;
        refusal.values << QString();
    }
    const FieldValueError error(refusal, storedNamesText(refusal));
    logRefusal(error);
    throw error;
}

// The clerk is told, so the lists over the row no longer count its
// deletion as untold.
void RecordCheck::refuseGoneRow(std::int64_t id) const {
    Refusal refusal;
    refusal.kind = Refusal::Kind::Gone;
    refusal.table = m_layout->def.fileName;
    m_db->takeInToldDeletion(m_layout->counterKey, id);
    const RowGone error(refusal, storedNamesText(refusal));
    logRefusal(error);
    throw error;
}

// A refused duplicate: the fields the engine names ("UNIQUE constraint
// failed: zynItemCode.ItemCode, zynItemCode.ItemCodeCategory") with the
// values that are already used; the primary key when it names none.
KeyViolation RecordCheck::usedValues(const KeyViolation& engine, const Values& buffer) const {
    const std::vector<FieldDef>& fields = m_layout->def.fields;
    Refusal refusal;
    refusal.kind = Refusal::Kind::Duplicate;
    refusal.table = m_layout->def.fileName;
    const QString& engineText = engine.message();
    const qsizetype at = engineText.indexOf(QStringLiteral("constraint failed: "));
    if (at >= 0) {
        for (QString column : engineText.mid(at + 19).split(u',')) {
            column = column.trimmed().section(u'.', -1);
            for (std::size_t i = 0; i < fields.size(); ++i)
                if (fields[i].name.compare(column, Qt::CaseInsensitive) == 0) {
                    refusal.fields << fields[i].name;
                    refusal.values << buffer[i].toString();
                }
        }
    }
    if (refusal.fields.isEmpty())
        if (const IndexLayout* pk = m_layout->index(QString()))
            for (const OrderColumn& c : pk->keyColumns) {
                refusal.fields << fields[static_cast<std::size_t>(c.field)].name;
                refusal.values << buffer[static_cast<std::size_t>(c.field)].toString();
            }
    return KeyViolation(refusal, engineText, engine.code());
}

void RecordCheck::refuseMissingReferences(bool inserting, const Values& buffer,
                                          const std::vector<bool>& assigned) const {
    const TableDef& def = m_layout->def;
    const auto valueOf = [&](const QString& field) -> const Value* {
        const int i = def.fieldIndex(field);
        return i < 0 ? nullptr : &buffer[static_cast<std::size_t>(i)];
    };
    // An edit that leaves a reference alone keeps it as stored, even one
    // naming a record an older or damaged data set lacks: the error check
    // tells that and its repair mends it.
    const auto writes = [&](const Reference& r) {
        if (inserting) return true;
        return std::any_of(r.fields.begin(), r.fields.end(), [&](const QString& f) {
            const int i = def.fieldIndex(f);
            return i >= 0 && static_cast<std::size_t>(i) < assigned.size() && assigned[static_cast<std::size_t>(i)];
        });
    };
    detail::refuseMissingReferences(*m_db, def.fileName, valueOf, writes);
}

}  // namespace ledgrix::db::detail
