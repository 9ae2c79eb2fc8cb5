#pragma once
// The one save of every editor, list and grid over rows other clerks may
// change. It is given the rows the edit began from and itself checks them
// under the write lock, writes, and tells a conflict one way: what the other
// user changed, each field by the label the clerk sees on this form with its
// value as the form shows it, and what to do next in this dialog's own
// terms. After a refusal it reads the rows the edit began from again, so
// that saving once more writes the clerk's version over what is stored now.
// No editor catches the engine's conflict types: what happened comes back
// as a SaveOutcome.
//
// A form's save (Save and Cancel; a grid written by leaving its rows says
// so with RetryWords::leaveRowAgain()); the row's own watch is the base:
//   data::GuardedSave save(data::FieldWords(ui::formFields(*this, table)));
//   if (!save.post(table)) return;  // told; a row deleted meanwhile has left the screen
// A list editor (rows a screen replaces, read into a db::LoadedRows before
// the screen was filled, so that nothing another program saves in between
// reads as the clerk's own):
//   data::GuardedSave save(words);
//   save.forList("the mileage lines of trip 12", "The grid now shows the lines stored ...");
//   save.run(db, data::BaseRows(*loaded), [&] { /* writes */ return true; },
//            [&](data::SaveOutcome) { /* the screen shows what is stored, the clerk's changes on top */ });
// The write runs only once the base is found unchanged, so a list editor
// has no check of its own to forget. Other failures roll back and reach
// the caller.

#include "data/clerk_words.h"
#include "data/others_changes.h"
#include "platform/db/dataset.h"
#include "platform/db/loaded_rows.h"
#include "platform/ui/row_saves.h"

#include <QString>
#include <exception>
#include <functional>
#include <vector>

namespace ledgrix::data {

// What a guarded save did. Every outcome but Written and Declined was told.
enum class SaveOutcome {
    Written,      // committed (or there was nothing to write)
    Declined,     // the write returned false, or a post rule refused the row (it stays in its state): rolled back
    ListChanged,  // another program changed, added or deleted rows of the base: nothing written
    RowChanged,   // another program changed the row being saved or deleted: nothing written
    Gone,         // the row being saved, or the record of the base, was deleted meanwhile: nothing written
    ReferenceGone,  // a record the row names was deleted meanwhile: nothing written, the row stays in its edit
};

// The rows a save began from: one or more lists read into db::LoadedRows,
// each with what the clerk calls its rows. The guarded save checks all of
// them together under the write lock and tells every change in one box.
class BaseRows {
public:
    // How the save writes a list: over its rows as they are (a row another
    // program removed and added again with the same values is a change), or
    // anew (its rows deleted and added under new keys: that is no change).
    enum class Writes { InPlace, Anew };

    explicit BaseRows(db::LoadedRows& rows, RowName name = {}, Writes writes = Writes::InPlace);
    // One more list; null for a list whose table was not there to read when
    // the screen was filled (nothing of it is checked).
    BaseRows& also(db::LoadedRows* rows, RowName name = {}, Writes writes = Writes::InPlace);
    // The rows of one record (a dialog's record read into a db::LoadedRows):
    // a deletion of it is told as the record gone, a change as a change.
    static BaseRows record(db::LoadedRows& rows, RowName name = {});

    // A look that runs under the write lock before the lists are compared:
    // the record the lists belong to, whose deletion (its own refusal, which
    // reaches the caller) is told before the lists that went with it.
    BaseRows& first(std::function<void()> look);

    // Inside the write transaction: throws ChangedByOthers naming every
    // change of every list, or db::RowGone for a record deleted meanwhile.
    void check() const;
    // Each list reads its rows again.
    void reload() const;

private:
    BaseRows() = default;
    struct List {
        db::LoadedRows* rows = nullptr;
        RowName name;
        Writes writes = Writes::InPlace;
    };
    std::vector<List> m_lists;
    std::function<void()> m_first;
    bool m_record = false;
};

class GuardedSave {
public:
    explicit GuardedSave(FieldWords words = {}, RetryWords retry = RetryWords::saveAgain());

    // What a list save replaces ("the drivers or trailers of trip 12") and
    // what the screen shows after a refusal and how to go on. Without it a
    // list's refusal tells the screen as showing what is stored with the
    // clerk's changes on top, and the retry words.
    GuardedSave& forList(QString what, QString next);

    // Posts the row of `table` (the engine checks it against what the edit
    // began from, under the write lock). False when another program changed
    // or deleted the row meanwhile (told; nothing written; a changed row goes
    // on from the stored row with the clerk's changes on top) or a post rule
    // refused it (the row stays in its state). After a deletion `gone` runs;
    // without one the edit is dropped and the table shows the rows as stored,
    // on the row after the deleted one (showStoredRows).
    bool post(db::Table& table, const std::function<void()>& gone = {}) const;
    // The outcome of the same post.
    SaveOutcome postRow(db::Table& table, const std::function<void()>& gone = {}) const;
    // Deletes the current row of `table` in one write transaction. `first`
    // runs inside it ahead of the delete: rows that go with the record, or a
    // look that refuses it by returning the refusal's text (shown; nothing
    // deleted). A row another program changed since it was shown is not
    // deleted (told; it shows as stored); one deleted meanwhile is told and
    // leaves the screen. True when deleted.
    bool remove(db::Table& table, const std::function<QString()>& first = {}) const;
    // Starts an edit of the current row of `table` (the edit reads it as
    // stored). False when it was deleted meanwhile (told; `gone` runs, or the
    // table shows the rows as stored) or cannot be edited (its message shown).
    bool edit(db::Table& table, const std::function<void()>& gone = {}) const;

    // Runs `write` in one write transaction (the lock taken up front) once
    // `base` is found as the screen began from, and commits when it returns
    // true. A post or delete of a dataset inside `write` is checked by the
    // engine as post() checks it. When another program's change is met
    // (ListChanged, RowChanged, Gone), everything is rolled back, the clerk is
    // told, `refused` runs with what was met and then the base reads its rows
    // again. Declined, rolled back and untold, when `write` returns false.
    // Other failures roll back and reach the caller.
    SaveOutcome run(db::Database& db, const BaseRows& base, const std::function<bool()>& write,
                    const std::function<void(SaveOutcome)>& refused = {}) const;
    // The same for a write whose only stored row it replaces is the current
    // row of `record`, posted or deleted through that table inside `write`.
    SaveOutcome runOnRecord(db::Table& record, const std::function<bool()>& write,
                            const std::function<void(SaveOutcome)>& refused = {}) const;
    // The same for a write that replaces no stored row (it only adds rows,
    // each checked as it is posted).
    SaveOutcome runReplacingNothing(db::Database& db, const std::function<bool()>& write,
                                    const std::function<void(SaveOutcome)>& refused = {}) const;

    // A write no clerk typed (the program's own fill of a field): posts the
    // row of `table`; when another program changed or deleted it meanwhile,
    // the edit is dropped without a word and what is stored stands. True
    // when written.
    static bool postUnlessOthersSaved(db::Table& table);

    // After a row of `table` was deleted by another program: its edit is
    // dropped and the table and the lists over it show the rows as stored,
    // the cursor on the row that followed the deleted one.
    static void showStoredRows(db::Table& table);

private:
    SaveOutcome guarded(db::Database& db, const BaseRows* base, const std::function<bool()>& write,
                        const std::function<void(SaveOutcome)>& refused) const;
    // The box for a conflict (db::RowChanged, db::RowGone, ChangedByOthers)
    // and what was met; Written with "" for any other failure.
    SaveOutcome met(const std::exception& error, QString& box) const;

    FieldWords m_words;
    RetryWords m_retry;
    QString m_what;
    QString m_next;
};

// The guarded save as the data-aware widgets' default (ui::RowSaves): a
// grid's or navigator's row is saved in its own words.
class GuardedRowSaves final : public ui::RowSaves {
public:
    void post(db::Table& table, const ui::RowSaveWords& words) const override;
    void remove(db::Table& table, const ui::RowSaveWords& words) const override;
    void edit(db::Table& table, const ui::RowSaveWords& words) const override;
};

// Installs GuardedRowSaves for the widgets while it lives (the data module
// holds one); puts the saves before it back afterwards.
class GuardedRowSavesScope {
public:
    GuardedRowSavesScope();
    ~GuardedRowSavesScope();
    GuardedRowSavesScope(const GuardedRowSavesScope&) = delete;
    GuardedRowSavesScope& operator=(const GuardedRowSavesScope&) = delete;

private:
    GuardedRowSaves m_saves;
    const ui::RowSaves* m_previous;
};

}  // namespace ledgrix::data
