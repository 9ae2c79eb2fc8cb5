// The record check of a table cursor: the row watch, the stored row read
// again under the write lock, what another program changed, and the refusals
// (changed, gone, blank key, duplicate) in the clerk's words.
#include "platform/db/table_int.h"

namespace ledgrix::db {

using namespace detail;

void TableImpl::startWatch(std::int64_t id) {
    watch.counterKey = layout->counterKey;
    watch.rowid = id;
    watch.types.clear();
    for (const auto& f : fields) watch.types.push_back(f.type);
    watch.clear();
    if (!watching) db->rowWatches.push_back(&watch);
    watching = true;
}

void TableImpl::stopWatch() {
    if (!watching) return;
    if (db) std::erase(db->rowWatches, &watch);
    watching = false;
}

// The row as stored now that `base` (read before at rowid `id`) stands
// for, with its rowid now. A rowid that another row took since is no
// match: the key finds the row, and a counted key finds it with the rest of
// its key changed (a tractor given another ID); a row of an older data set
// without its counted number is found by its whole key. False when the row
// is gone.
bool TableImpl::readStored(const Values& base, std::int64_t id, std::int64_t& foundId, Values& stored) {
    const bool byCount = countedField >= 0 && !base[static_cast<std::size_t>(countedField)].isNull();
    CachedStmt s(*db, byCount ? sqlStoredCounted : sqlStored);
    if (byCount) {
        bindValue(s, 1, base[static_cast<std::size_t>(countedField)]);
    } else if (keyed) {
        int at = 1;
        for (const OrderColumn& c : layout->index(QString())->keyColumns)
            bindValue(s, at++, base[static_cast<std::size_t>(c.field)]);
    } else {
        sqlite3_bind_int64(s, 1, id);
    }
    if (!s.step()) return false;
    foundId = sqlite3_column_int64(s, 0);
    stored.resize(fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i) stored[i] = readColumn(s, static_cast<int>(i) + 1, fields[i].type);
    return true;
}

// The fields where `stored` no longer holds `base`.
std::vector<std::size_t> TableImpl::fieldsChanged(const Values& base, const Values& stored) const {
    std::vector<std::size_t> changed;
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (!sameFieldValue(base[i], stored[i])) changed.push_back(i);
    return changed;
}

// The fields another program changed: those where `stored` no longer
// holds `base`, but for the values this connection wrote there itself
// while `own` watched the row (none without a watch), and, while editing,
// the values the edit writes itself (another program stored the very same:
// no conflict).
std::vector<std::size_t> TableImpl::changedByOthers(const Values& base, const Values& stored,
                                                    const Database::Impl::RowWatch* own) const {
    std::vector<std::size_t> changed = fieldsChanged(base, stored);
    if (own) std::erase_if(changed, [&](std::size_t i) { return own->wroteValue(i, stored[i]); });
    if (state == State::Edit) std::erase_if(changed, [&](std::size_t i) { return sameFieldValue(buffer[i], stored[i]); });
    return changed;
}

// The edit goes on from `stored` (at rowid `id`): the fields the edit
// left alone take the stored values, the changed ones stay on top.
void TableImpl::rebaseEdit(const Values& stored, std::int64_t id) {
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (sameFieldValue(buffer[i], original[i])) buffer[i] = stored[i];
    original = stored;
    current = id;
    startWatch(id);
}

// Another program changed the row since it was read: the refusal names
// the fields it changed, and the dataset now holds what is stored (the
// edit's own changes on top while editing).
RowChanged TableImpl::changedMeanwhile(const Values& base, const Values& stored, std::int64_t id,
                                       bool deleting, const Database::Impl::RowWatch* own) {
    Refusal refusal;
    refusal.kind = Refusal::Kind::Changed;
    refusal.table = layout->def.fileName;
    refusal.deleting = deleting;
    const bool editing = state == State::Edit;
    for (std::size_t i : changedByOthers(base, stored, own)) {
        Refusal::ChangedField c{fields[i].name, stored[i], std::nullopt};
        if (editing && !sameFieldValue(buffer[i], base[i])) c.typed = buffer[i];
        refusal.changes.push_back(c);
    }
    if (editing) rebaseEdit(stored, id);
    db->takeInToldRow(layout->counterKey, id);
    dropPending();
    row = stored;
    current = id;
    invalidateList();
    RowChanged error(refusal, storedNamesText(refusal));
    logRefusal(error);
    return error;
}

// A primary key may not be blank (every key field null, or a text of
// spaces only): SQLite would store any number of such rows side by side,
// in tables made by older layouts as in new ones. A key of several
// fields may leave some of them blank (detail lines without an item code).
void TableImpl::refuseBlankKey() const {
    const IndexLayout* pk = layout->index(QString());
    if (!pk || !pk->def.primary || pk->keyColumns.empty()) return;
    Refusal refusal;
    refusal.kind = Refusal::Kind::Blank;
    refusal.table = layout->def.fileName;
    for (const OrderColumn& c : pk->keyColumns) {
        const Value& v = buffer[static_cast<std::size_t>(c.field)];
        const bool blank = v.isNull() || (v.kind() == Value::Kind::Text && v.toString().trimmed().isEmpty());
        if (!blank) return;
        refusal.fields << fields[static_cast<std::size_t>(c.field)].name;
        refusal.values << QString();
    }
    const FieldValueError error(refusal, storedNamesText(refusal));
    logRefusal(error);
    throw error;
}

// The row being edited was deleted meanwhile: nothing is written. The clerk
// is told, so the lists over the row no longer count its deletion as untold.
void TableImpl::refuseGoneRow(std::int64_t id) const {
    Refusal refusal;
    refusal.kind = Refusal::Kind::Gone;
    refusal.table = layout->def.fileName;
    db->takeInToldDeletion(layout->counterKey, id);
    const RowGone error(refusal, storedNamesText(refusal));
    logRefusal(error);
    throw error;
}

// A refused duplicate: the fields the engine names ("UNIQUE constraint
// failed: zynItemCode.ItemCode, zynItemCode.ItemCodeCategory") with the
// values that are already used; the primary key when it names none.
KeyViolation TableImpl::usedValues(const KeyViolation& engine) const {
    Refusal refusal;
    refusal.kind = Refusal::Kind::Duplicate;
    refusal.table = layout->def.fileName;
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
        if (const IndexLayout* pk = layout->index(QString()))
            for (const OrderColumn& c : pk->keyColumns) {
                refusal.fields << fields[static_cast<std::size_t>(c.field)].name;
                refusal.values << buffer[static_cast<std::size_t>(c.field)].toString();
            }
    return KeyViolation(refusal, engineText, engine.code());
}

void TableImpl::refuseMissingReferences(bool inserting) {
    const auto valueOf = [this](const QString& field) -> const Value* {
        const int i = layout->def.fieldIndex(field);
        return i < 0 ? nullptr : &buffer[static_cast<std::size_t>(i)];
    };
    // An edit that leaves a reference alone keeps it as stored, even one
    // naming a record an older or damaged data set lacks: the error check
    // tells that and its repair mends it.
    const auto writes = [&](const Reference& r) {
        if (inserting) return true;
        return std::any_of(r.fields.begin(), r.fields.end(), [&](const QString& f) {
            const int i = layout->def.fieldIndex(f);
            return i >= 0 && static_cast<std::size_t>(i) < assigned.size() && assigned[static_cast<std::size_t>(i)];
        });
    };
    detail::refuseMissingReferences(*db, layout->def.fileName, valueOf, writes);
}

// The stored row that `base` stands for, under the write lock: its rowid
// when it still holds `base` but for what this connection wrote there
// (an edit takes that in). Throws the Gone refusal when the row is gone,
// RowChanged when another program changed it.
std::int64_t TableImpl::checkedRow(const Values& base, bool deleting) {
    Values stored;
    std::int64_t id = current;
    if (!readStored(base, current, id, stored)) refuseGoneRow(current);
    if (changedByOthers(base, stored, ownWrites()).empty()) {
        if (state == State::Edit && (id != current || !fieldsChanged(base, stored).empty())) rebaseEdit(stored, id);
        return id;
    }
    RowChanged error = changedMeanwhile(base, stored, id, deleting, ownWrites());
    notifyData(nullptr);
    throw error;
}

}  // namespace ledgrix::db
