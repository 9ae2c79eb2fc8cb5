#pragma once
// The one save of every editor and list over rows other clerks may change.
// It writes only over the rows the edit began from, checked under the write
// lock, and tells a conflict one way: what the other user changed, each field
// by the label the clerk sees on this form with its value as the form shows
// it, and what to do next in this dialog's own terms.
//
// A form's save (Save and Cancel; a grid written by leaving its rows says
// so with RetryWords::leaveRowAgain()):
//   data::GuardedSave save(data::FieldWords(ui::formFields(*this, table)));
//   if (!save.post(table)) return;  // told; the row holds what is stored, the clerk's changes on top
// A list editor (rows a screen replaces, read into a db::LoadedRows before
// the screen was filled, so that nothing another program saves in between
// reads as the clerk's own):
//   data::GuardedSave save(words);
//   save.forList("the mileage lines of trip 12", "The grid now shows the lines stored ...");
//   save.run(db, [&] { data::GuardedSave::check(*loaded); /* writes */ return true; },
//            [&] { loaded->reload(); /* the screen shows what is stored, the clerk's changes on top */ });
// Saving again after a refusal writes the clerk's version over what is
// stored now. Other failures roll back and reach the caller.

#include "data/clerk_words.h"
#include "data/others_changes.h"
#include "platform/db/dataset.h"

#include <QString>
#include <exception>
#include <functional>

namespace ledgrix::data {

class GuardedSave {
public:
    explicit GuardedSave(FieldWords words = {}, RetryWords retry = RetryWords::saveAgain());

    // What a list save replaces ("the drivers or trailers of trip 12") and
    // what the screen shows after a refusal and how to go on. Without it a
    // list's refusal tells the screen as showing what is stored with the
    // clerk's changes on top, and the retry words.
    GuardedSave& forList(QString what, QString next);

    // Posts the row of `table` (the engine checks it under the write lock).
    // False when another program changed or deleted the row meanwhile (told;
    // nothing written; an edit goes on from the stored row with the clerk's
    // changes on top) or a post rule refused it (the row stays in its state).
    // `gone` runs after a deletion is told (a grid drops the row and reads
    // its rows again).
    bool post(db::Table& table, const std::function<void()>& gone = {}) const;
    // Deletes the current row; false when another program changed it since it
    // was shown (told; the row shows as stored).
    bool remove(db::Table& table) const;

    // Runs `write` in one write transaction (the lock taken up front) and
    // commits when it returns true. When a check inside it (check(), a
    // dataset's post) finds another program's change, everything is rolled
    // back, the clerk is told and `refused` runs (a list reads its base
    // again); false then. False as well, rolled back, when `write` returns
    // false. Other failures roll back and reach the caller.
    bool run(db::Database& db, const std::function<bool()>& write,
             const std::function<void()>& refused = {}) const;
    // Inside run(): throws ChangedByOthers when another program changed,
    // added or deleted any of `rows` since they were read. A list written
    // anew on every save (rows deleted and added under new keys) passes
    // `rewritten`: a row removed and one added with the same values are no
    // change.
    static void check(const db::LoadedRows& rows, const RowName& name = {}, bool rewritten = false);

    // The box for a conflict (db::RowChanged, db::RowGone, ChangedByOthers);
    // "" for any other failure.
    QString text(const std::exception& error) const;
    // Shows the box when `error` is a conflict; false (nothing shown) else.
    bool tell(const std::exception& error) const;

private:
    FieldWords m_words;
    RetryWords m_retry;
    QString m_what;
    QString m_next;
};

}  // namespace ledgrix::data
