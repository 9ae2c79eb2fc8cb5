/*
 * Turns the row differences that db::LoadedRows finds into wording for the clerk. othersChanges()
 * names each row and pairs its changed fields with the values now stored, changesText() joins that
 * list into one text, and ChangedByOthers carries both list and text out of a transaction. For
 * lists that are rewritten on each save, othersListChanges() first cancels out rows that merely
 * got new keys; its result can go to othersChanges() like the raw differences.
 */
#include "data/others_changes.h"

#include "data/clerk_words.h"
#include "platform/ui/app_services.h"
#include "platform/ui/date_texts.h"

#include <QStringList>
#include <algorithm>

namespace ledgrix::data {

QString clerkValueText(const db::Value& value) {
    switch (value.kind()) {
    case db::Value::Kind::Null: return QStringLiteral("blank");
    case db::Value::Kind::Date: return ui::shortDate(value.toDate());
    case db::Value::Kind::Bool: return value.toBool() ? QStringLiteral("Yes") : QStringLiteral("No");
    default: return value.toString();
    }
}

namespace {

// A two-part key of 12 and IA reads "12 IA"; a null part reads "blank".
QString keyText(const db::LoadedRow& row) {
    QStringList parts;
    for (const db::Value& v : row.key)
        parts << clerkValueText(v);
    return parts.join(QLatin1Char(' '));
}

}  // namespace

// Relies on values standing in the order of fields(): the position of the matching name, found
// without regard to case, picks the value.
db::Value loadedValue(const db::LoadedRows& rows, const db::LoadedRow& row, const QString& field) {
    for (int i = 0; i < rows.fields().size(); ++i)
        if (rows.fields().at(i).compare(field, Qt::CaseInsensitive) == 0)
            return row.values.at(static_cast<std::size_t>(i));
    return db::Value();
}

std::vector<OthersChange> othersChanges(const db::LoadedRows& rows, const std::vector<db::RowChange>& changes,
                                        const RowName& name) {
    std::vector<OthersChange> told;
    for (const db::RowChange& change : changes) {
        // A deleted row is named from the copy the screen loaded, the others from what is stored
        // now, so a renamed row appears under its new name.
        const db::LoadedRow& row = change.kind == db::RowChange::Kind::Deleted ? change.loaded : change.stored;
        OthersChange c{change.kind, rows.table(), name ? name(rows, row) : keyText(row), {}};
        // One index serves both the field names and the stored values; a row without changed
        // fields gets an empty list.
        for (int i : change.changedFields)
            c.fields.push_back({rows.fields().at(i), change.stored.values.at(static_cast<std::size_t>(i))});
        told.push_back(std::move(c));
    }
    return told;
}

QString changesText(const std::vector<OthersChange>& changes, const FieldWords& words) {
    QStringList clauses;
    for (const OthersChange& change : changes) {
        const QString named = QStringLiteral("the ") + tableWords(change.table).one +
                              (change.row.isEmpty() ? QString() : QLatin1Char(' ') + change.row);
        switch (change.kind) {
        case db::RowChange::Kind::Added: clauses << named + QStringLiteral(" was added"); break;
        case db::RowChange::Kind::Deleted: clauses << named + QStringLiteral(" was removed"); break;
        case db::RowChange::Kind::Changed: {
            QStringList fields;
            for (const OthersChange::Field& f : change.fields)
                fields << words.label(change.table, f.name) + QStringLiteral(" is now ") + words.value(f.name, f.stored);
            clauses << named + QStringLiteral(": ") + fields.join(QStringLiteral(", "));
            break;
        }
        }
    }
    // A whole table replaced by another program is told by its first rows.
    constexpr int MaxClauses = 10;
    // With 12 clauses the first 10 stay and "and 2 more" follows, so the joined text ends in ";
    // and 2 more".
    if (clauses.size() > MaxClauses) {
        const auto more = clauses.size() - MaxClauses;
        clauses = clauses.mid(0, MaxClauses);
        clauses << QStringLiteral("and %1 more").arg(more);
    }
    return clauses.join(QStringLiteral("; "));
}

// The base class is initialized before m_changes, so the text is built while `changes` is still
// whole; only then is the list moved.
ChangedByOthers::ChangedByOthers(std::vector<OthersChange> changes)
    : db::DbError(changesText(changes)), m_changes(std::move(changes)) {}

std::vector<db::RowChange> othersListChanges(const db::LoadedRows& rows) {
    using Kind = db::RowChange::Kind;
    const std::vector<db::RowChange> changes = rows.othersChanges();
    // Points into `changes`, which stays unmodified until the return, so erasing from this list
    // leaves the other pointers valid.
    std::vector<const db::RowChange*> added;
    for (const db::RowChange& c : changes)
        if (c.kind == Kind::Added)
            added.push_back(&c);
    std::vector<db::RowChange> result;
    for (const db::RowChange& c : changes) {
        if (c.kind == Kind::Added)
            continue;
        if (c.kind == Kind::Deleted) {
            const auto same = std::find_if(added.begin(), added.end(), [&c](const db::RowChange* a) {
                return a->stored.values == c.loaded.values;
            });
            if (same != added.end()) {
                // An added row cancels one removal only: if two equal rows were removed and one
                // was added, one removal is still told.
                added.erase(same);
                continue;
            }
        }
        result.push_back(c);
    }
    // Added rows without a partner come last, after the changed and removed ones in their original
    // order.
    for (const db::RowChange* a : added)
        result.push_back(*a);
    return result;
}

QString othersChangedText(const QString& what, const QString& changes, const QString& next) {
    // The period after `changes` is supplied here, so that text should come without one, as
    // changesText() returns it.
    return QStringLiteral("Another user changed ") + what + QStringLiteral(" while you were working on it: ") +
           changes + QStringLiteral(". Your changes were not saved. ") + next;
}

}  // namespace ledgrix::data
