/*
 * Saves, edits and deletes rows while watching for changes other users stored since the screen
 * read them. The multi-row saves go through guarded(), which opens a transaction, lets BaseRows
 * compare the loaded lists with what is stored, runs the caller's write and commits. Single posts
 * and edits call the table directly. Refusals are turned by met() into an outcome and a message,
 * while most other database errors are thrown on. After a refusal the screen's lists are reloaded
 * or the cursor is moved off a deleted row, so that the next attempt starts from stored data.
 */
#include "data/guarded_save.h"

#include "data/stored_references.h"

#include "platform/db/database.h"
#include "platform/db/dataset_editing.h"
#include "platform/ui/message_service.h"

#include <algorithm>

namespace ledgrix::data {

// ---- BaseRows

BaseRows::BaseRows(db::LoadedRows& rows, RowName name, Writes writes) {
    // Only the address is kept, so the loaded rows must outlive this object.
    m_lists.push_back({&rows, std::move(name), writes});
}

// A null list is skipped, so an optional list can be chained without a test at the call.
BaseRows& BaseRows::also(db::LoadedRows* rows, RowName name, Writes writes) {
    if (rows)
        m_lists.push_back({rows, std::move(name), writes});
    return *this;
}

// Marks the rows as one record: check() then reports an empty or deleted row as gone instead of as
// a list change.
BaseRows BaseRows::record(db::LoadedRows& rows, RowName name) {
    BaseRows base(rows, std::move(name));
    base.m_record = true;
    return base;
}

BaseRows& BaseRows::first(std::function<void()> look) {
    m_first = std::move(look);
    return *this;
}

// Throws if anything differs and returns quietly otherwise. A missing record is thrown at once;
// ordinary changes are gathered over all lists first, so that one message can report them
// together.
void BaseRows::check() const {
    // Runs before any list is compared, so whatever it throws takes precedence over the changes
    // found below.
    if (m_first)
        m_first();
    std::vector<OthersChange> changes;
    for (const List& list : m_lists) {
        const db::LoadedRows& rows = *list.rows;
        const std::vector<db::RowChange> found =
            list.writes == Writes::Anew ? othersListChanges(rows) : rows.othersChanges();
        const auto deleted = [](const db::RowChange& c) { return c.kind == db::RowChange::Kind::Deleted; };
        // A record gone before the screen read it, or since.
        if (m_record && (rows.rows().empty() || std::any_of(found.begin(), found.end(), deleted))) {
            db::Refusal gone;
            gone.kind = db::Refusal::Kind::Gone;
            gone.table = rows.table();
            throw db::RowGone(gone, db::storedNamesText(gone));
        }
        for (OthersChange& c : othersChanges(rows, found, list.name))
            changes.push_back(std::move(c));
    }
    if (!changes.empty())
        throw ChangedByOthers(std::move(changes));
}

void BaseRows::reload() const {
    for (const List& list : m_lists)
        list.rows->reload();
}

// ---- GuardedSave

GuardedSave::GuardedSave(FieldWords words, RetryWords retry) : m_words(std::move(words)), m_retry(std::move(retry)) {}

// These words appear only in the message for changed lists; either one left empty falls back to a
// general phrase in met().
GuardedSave& GuardedSave::forList(QString what, QString next) {
    m_what = std::move(what);
    m_next = std::move(next);
    return *this;
}

// Written doubles as "not a refusal this class knows": `box` is then left untouched, and callers
// take an empty box as the sign to throw the error on.
SaveOutcome GuardedSave::met(const std::exception& error, QString& box) const {
    if (const auto* list = dynamic_cast<const ChangedByOthers*>(&error)) {
        const QString next = m_next.isEmpty() ? QStringLiteral("The screen now shows what is stored, with your "
                                                               "changes on top: ") +
                                                    m_retry.sentence() + u'.'
                                              : m_next;
        box = othersChangedText(m_what.isEmpty() ? QStringLiteral("the rows you were saving") : m_what,
                                changesText(list->changes(), m_words), next);
        return SaveOutcome::ListChanged;
    }
    const auto* row = dynamic_cast<const db::DbError*>(&error);
    if (!row || !row->refusal())
        return SaveOutcome::Written;
    if (dynamic_cast<const db::RowChanged*>(&error)) {
        box = rowChangedText(*row->refusal(), m_words, m_retry);
        return SaveOutcome::RowChanged;
    }
    if (dynamic_cast<const db::RowGone*>(&error)) {
        const db::Refusal& gone = *row->refusal();
        // A record the row names was deleted: the refusal names it, and the
        // row stays in its edit for the clerk to mend.
        if (!gone.referenced.isEmpty()) {
            box = referenceGoneText(recordsAsShown(gone, m_words), gone.onWhat, gone.next);
            return SaveOutcome::ReferenceGone;
        }
        box = rowGoneText(gone.table);
        return SaveOutcome::Gone;
    }
    return SaveOutcome::Written;
}

// A table that is not being edited has nothing to post and counts as Written. If post() returns
// but the table is still in its edit, the row was not stored and the outcome is Declined.
SaveOutcome GuardedSave::postRow(db::Table& table, const std::function<void()>& gone) const {
    if (!db::isEditing(table))
        return SaveOutcome::Written;
    try {
        table.post();
    } catch (const db::DbError& e) {
        QString box;
        const SaveOutcome outcome = met(e, box);
        if (box.isEmpty())
            throw;
        ui::showError(box);
        // Only a deleted row moves the cursor. After RowChanged or ReferenceGone nothing here
        // cancels the edit, so the entries are not discarded.
        if (outcome == SaveOutcome::Gone)
            gone ? gone() : showStoredRows(table);
        return outcome;
    }
    return db::isEditing(table) ? SaveOutcome::Declined : SaveOutcome::Written;
}

bool GuardedSave::post(db::Table& table, const std::function<void()>& gone) const {
    return postRow(table, gone) == SaveOutcome::Written;
}

// `first` may return a text that forbids the deletion. It runs inside the transaction, just before
// the delete, and a text makes the write return false, which rolls back.
bool GuardedSave::remove(db::Table& table, const std::function<QString()>& first) const {
    QString refusal;
    const SaveOutcome outcome = runOnRecord(table, [&] {
        refusal = first ? first() : QString();
        if (!refusal.isEmpty())
            return false;
        table.deleteRecord();
        return true;
    });
    // Shown only now, when the transaction has ended, so it is not held open while the box waits
    // for an answer.
    if (!refusal.isEmpty())
        ui::showError(refusal);
    return outcome == SaveOutcome::Written;
}

// True means the table is in edit on return, including when it already was. Unlike the other
// methods, this one shows every database error instead of throwing some on.
bool GuardedSave::edit(db::Table& table, const std::function<void()>& gone) const {
    if (db::isEditing(table))
        return true;
    try {
        table.edit();
    } catch (const db::DbError& e) {
        QString box;
        if (met(e, box) != SaveOutcome::Gone) {
            ui::showError(e.message());
            return false;
        }
        ui::showError(box);
        gone ? gone() : showStoredRows(table);
        return false;
    }
    return db::isEditing(table);
}

// The transaction begins before the check, so the comparison and the write belong to the same
// unit. An exception leaves the try block first, which destroys the uncommitted transaction; the
// message, `refused` and the reload therefore run after it has ended.
SaveOutcome GuardedSave::guarded(db::Database& db, const BaseRows* base, const std::function<bool()>& write,
                                 const std::function<void(SaveOutcome)>& refused) const {
    try {
        db::Transaction transaction(db, db::Transaction::Mode::Immediate);
        if (base)
            base->check();
        if (!write())
            return SaveOutcome::Declined;  // the transaction rolls back
        transaction.commit();
        return SaveOutcome::Written;
    } catch (const db::DbError& e) {
        QString box;
        const SaveOutcome outcome = met(e, box);
        if (box.isEmpty())
            throw;
        ui::showError(box);
        // Called before the reload, so the handler still finds the base lists as they were loaded.
        if (refused)
            refused(outcome);
        if (base)
            base->reload();  // a second save goes over what is stored now
        return outcome;
    }
}

SaveOutcome GuardedSave::run(db::Database& db, const BaseRows& base, const std::function<bool()>& write,
                             const std::function<void(SaveOutcome)>& refused) const {
    return guarded(db, &base, write, refused);
}

// Checks no loaded lists, so a refusal can only come from the write itself. A given `refused`
// replaces the default handling of a deleted record rather than adding to it.
SaveOutcome GuardedSave::runOnRecord(db::Table& record, const std::function<bool()>& write,
                                     const std::function<void(SaveOutcome)>& refused) const {
    return guarded(record.database(), nullptr, write, [&](SaveOutcome outcome) {
        if (refused)
            refused(outcome);
        else if (outcome == SaveOutcome::Gone)
            showStoredRows(record);
    });
}

SaveOutcome GuardedSave::runReplacingNothing(db::Database& db, const std::function<bool()>& write,
                                             const std::function<void(SaveOutcome)>& refused) const {
    return guarded(db, nullptr, write, refused);
}

// A quiet variant: when others saved first, the message is dropped, the edit is cancelled and
// false is returned. Errors that are no such refusal are still thrown.
bool GuardedSave::postUnlessOthersSaved(db::Table& table) {
    if (!db::isEditing(table))
        return true;
    try {
        table.post();
    } catch (const db::DbError& e) {
        QString box;
        if (GuardedSave().met(e, box) == SaveOutcome::Written)
            throw;
        if (db::isEditing(table))
            table.cancel();
        return false;
    }
    return !db::isEditing(table);
}

void GuardedSave::showStoredRows(db::Table& table) {
    if (!table.active())
        return;
    // The edit is given up before the rows are read again, so the pending entries are lost here.
    if (db::isEditing(table))
        table.cancel();
    try {
        table.database().catchUp();  // the table and the lists over it read their rows again
    } catch (const db::DbError&) {
        // Busy or unreadable this moment: the cursor is moved off the row below all the same.
    }
    // Nothing to do when no rows are left or the current row still exists.
    if (table.isEmpty() || table.bookmarkValid(table.bookmark()))
        return;
    // Caught up before this look: the cursor still stands on the deleted row.
    db::Values near;
    // The cursor still holds the deleted row's index values, which lead to its neighbour: with
    // keys 10, 20 and 30 and 20 deleted, the search for 20 lands on 30. Without index fields the
    // first row is taken.
    for (const QString& field : table.indexFieldNames())
        near.push_back(table.field(field).value());
    if (near.empty())
        table.first();
    else
        table.findNearest(near);
}

// ---- the data-aware widgets' default save

namespace {

GuardedSave widgetSave(const ui::RowSaveWords& words) {
    RetryWords retry{words.keep, words.drop};
    // An empty text must not overwrite the default that RetryWords brings along.
    if (!words.removeAgain.isEmpty())
        retry.removeAgain = words.removeAgain;
    return GuardedSave(FieldWords(words.fields), retry);
}

}  // namespace

// The result is dropped here and in the two methods below, since the save shows its own message
// when refused.
void GuardedRowSaves::post(db::Table& table, const ui::RowSaveWords& words) const { widgetSave(words).post(table); }

void GuardedRowSaves::remove(db::Table& table, const ui::RowSaveWords& words) const {
    widgetSave(words).remove(table);
}

void GuardedRowSaves::edit(db::Table& table, const ui::RowSaveWords& words) const { widgetSave(words).edit(table); }

// Remembers the handler installed before and puts it back on destruction, so nested scopes must
// end in reverse order.
GuardedRowSavesScope::GuardedRowSavesScope() : m_previous(ui::installRowSaves(&m_saves)) {}

GuardedRowSavesScope::~GuardedRowSavesScope() { ui::installRowSaves(m_previous); }

}  // namespace ledgrix::data
