// The check of the records a write names (a route segment its route, a trip
// its tractor), run under the write lock before anything is written: a post
// of a table cursor and a write by statement that asks for it alike.
#include "platform/db/db_int.h"

#include <algorithm>

namespace ledgrix::db {

using namespace detail;

namespace {

// Whether the referenced table holds a row whose `keys` are `values`.
bool referencedStored(Database::Impl& d, const Reference& r, const Values& values) {
    const QString stored = d.storedName(Schema::Main, sqlTableName(r.table));
    if (stored.isEmpty()) return false;
    std::string sql = "SELECT 1 FROM main." + quoteIdent(stored) + " WHERE ";
    for (qsizetype i = 0; i < r.keys.size(); ++i) sql += (i ? " AND " : "") + quoteIdent(r.keys[i]) + " = ?";
    CachedStmt s(d, sql + " LIMIT 1");
    for (std::size_t i = 0; i < values.size(); ++i) s.bind(static_cast<int>(i) + 1, values[i]);
    return s.step();
}

}  // namespace

namespace detail {

void refuseMissingReferences(Database::Impl& d, const QString& tableFile, const ReferenceValues& valueOf,
                             const std::function<bool(const Reference&)>& writes) {
    for (const Reference& r : knownReferences(sqlTableName(tableFile))) {
        if (r.fields.size() != r.keys.size() || !writes(r)) continue;
        Values values;
        bool named = true;
        for (const QString& f : r.fields) {
            const Value* v = valueOf(f);
            if (!v || isBlank(*v)) named = false;
            else values.push_back(*v);
        }
        // A blank reference is left to the form's own rules.
        if (!named || referencedStored(d, r, values)) continue;
        QString record = r.record;
        const QStringList& nameFields = r.nameFields.isEmpty() ? r.fields : r.nameFields;
        for (qsizetype i = 0; i < nameFields.size() && record.contains(u'%'); ++i) {
            const Value* v = valueOf(nameFields[i]);
            const auto at = static_cast<std::size_t>(i);
            // A name field left blank: the record goes by its key.
            record = record.arg(v && !isBlank(*v) ? v->toString().trimmed()
                                                : (at < values.size() ? values[at] : values.front()).toString());
        }
        Refusal refusal;
        refusal.kind = Refusal::Kind::Gone;
        refusal.table = tableFile;
        refusal.referenced = r.table;
        refusal.records = QStringList{record};
        refusal.onWhat = r.onWhat;
        refusal.next = r.next;
        if (!r.shownAs.isEmpty()) {
            refusal.fields = r.fields;
            for (const Value& v : values) refusal.values << v.toString();
            refusal.shownRecord = r.shownAs;
        }
        const RowGone error(refusal, storedNamesText(refusal));
        logRefusal(error);
        throw error;
    }
}

}  // namespace detail

void Database::refuseMissingReferences(const QString& table, const std::vector<std::pair<QString, Value>>& written) {
    const auto valueOf = [&written](const QString& field) -> const Value* {
        for (const auto& [name, value] : written)
            if (name.compare(field, Qt::CaseInsensitive) == 0) return &value;
        return nullptr;
    };
    detail::refuseMissingReferences(*m_impl, table, valueOf, [&](const Reference& r) {
        return std::any_of(r.fields.begin(), r.fields.end(), [&](const QString& f) { return valueOf(f) != nullptr; });
    });
}

}  // namespace ledgrix::db
