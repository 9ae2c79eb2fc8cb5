#pragma once
// What the master-data editors (drivers, tractors, trailers, trip codes) do
// apart from their widgets. MasterEditor holds the Add / Edit / Save / Del /
// Close steps that all four share over one table of the data module; each
// editor's class adds its own identifier test, row defaults and delete check.
//
// Boxes go through the message service. Where a step moves the focus the
// editor calls `focusKeyBox` (the first name box, the identifier box, the
// code box); the dialog connects it.

#include "data/utility_proc.h"
#include "platform/db/dataset.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace ledgrix::entry {

// Texts the master-data editors share.
QString alreadyAddingMessage();  // "You are already adding (or editing) a record. ..."
QString deleteConfirmMessage();  // "Delete the current record - Are you sure?"

// Trip IDs as the "assigned to trips" errors list them: separated by ",",
// the separator after every ninth ID followed by a line break.
QString joinTripIds(const QStringList& ids);

// The identifiers (name keys) of the active rows, read when an editor is
// shown and kept up to date by Save. Reading stops at `Capacity` entries;
// rows saved later still join the list.
// The TripIDs of the trips that the rows of `detail` (on an index led by
// `keyField`) with `key` belong to, in index order, each trip found by its
// TripKey in `trips` (on its primary index). `trips` is left on the last
// trip listed.
QStringList collectTripIds(db::Table& detail, const QString& keyField, const db::Value& key, db::Table& trips);

class ActiveIdList {
public:
    static constexpr int Capacity = 999;

    void clear() { m_entries.clear(); }
    // Reads the key of every row of `rows` (already open), in its order.
    // True when reading stopped at Capacity entries.
    bool read(db::Dataset& rows, const std::function<QString(db::Dataset&)>& keyOf);
    void append(const QString& key) { m_entries.append(key); }
    // How many entries equal `key`, ignoring letter case when `caseless`.
    int countEqual(const QString& key, bool caseless) const;
    // Replaces the first entry equal to `previous`; false when there is none.
    bool replace(const QString& previous, const QString& now, bool caseless);
    int count() const { return static_cast<int>(m_entries.size()); }
    const QStringList& entries() const { return m_entries; }

private:
    QStringList m_entries;
};

class MasterEditor {
public:
    MasterEditor(db::Table& table, const data::GlobalPreferences* preferences);
    virtual ~MasterEditor();
    MasterEditor(const MasterEditor&) = delete;
    MasterEditor& operator=(const MasterEditor&) = delete;

    db::Table& table() const { return m_table; }
    bool autoInsert() const { return m_preferences && m_preferences->DataEntryAutoInsert; }
    std::uint8_t groupCodeFrom() const { return m_preferences ? m_preferences->GroupCodeFrom : 0; }

    bool editing() const;     // Edit or Insert
    bool inserting() const;
    // Editing and modified, not counting a new row that still holds only the
    // defaults the editor gave it (the automatic insert's row, say).
    bool holdsChange() const;
    // A row the editor started (Add, automatic insert) that the user has not
    // touched. Such a row is dropped without a word on close, on a row
    // change and on Ctrl+X.
    bool newRowUntouched() const;

    // The editor is shown: the table takes the editor's index (the previous
    // one is kept), then the editor's own preparation runs.
    void show();
    // The editor closes: a change still pending is posted (a refused one is
    // dropped), an unchanged pending row dropped, the previous index put back.
    void closing();

    // Add: refused with its error while a row is being added. True when a
    // new row was started.
    bool add();
    // Edit: the current row goes to edit state.
    virtual void edit();
    // Save: true when the row was posted (or held no change).
    virtual bool save() = 0;
    // Del.
    virtual void del() = 0;
    // Close: true when the dialog may close.
    virtual bool close();
    // Ctrl+X: a changed row is cancelled after "Cancel entry", an unchanged
    // pending row at once.
    void cancelEntry();
    // The search box changed: the nearest row at or after the text.
    void search(const QString& text);

    std::function<void()> focusKeyBox;

protected:
    virtual QString indexWhileOpen() const = 0;
    // What showing does after the index switch.
    virtual void prepare() = 0;
    // The defaults of a new row (the buffer is in insert state).
    virtual void setNewRowDefaults() {}

    // Appends a new row with the defaults.
    void startNewRow();
    // Posts the row through the table's rules. False after a refusal or a
    // failure (whose message is shown); the row then stays in its state.
    bool postRow();
    // Yes/No warning "Delete the current record - Are you sure?"; Yes deletes.
    void confirmAndDelete();
    void focus();
    QString text(const QString& field) const;

private:
    db::Table& m_table;
    const data::GlobalPreferences* m_preferences;
    QString m_previousIndex;
    bool m_shown = false;
    // The values of the row startNewRow began, while it is being inserted;
    // a post of it unchanged (a move to another row) cancels it instead.
    db::DataSource m_rowWatch;
    db::Values m_newRowValues;
};

// A master editor whose Save refuses a second active row with the same
// identifier (drivers: the name key; tractors and trailers: the ID).
class IdentifiedEditor : public MasterEditor {
public:
    using MasterEditor::MasterEditor;

    const ActiveIdList& idList() const { return m_ids; }
    // The identifier when editing began: set by Edit and whenever the row
    // goes to edit state (typing into a browsed row starts an edit).
    const QString& originalId() const { return m_original; }
    void setOriginalId(const QString& id) { m_original = id; }

    void edit() override;
    bool save() override;

    // The identifier of the row as its boxes show it.
    virtual QString currentId() const = 0;

protected:
    void prepare() override;
    // Reads the active rows' identifiers through the shared query.
    virtual QString listSql() const = 0;
    virtual QString listKey(db::Dataset& row) const = 0;
    virtual QString listFullMessage() const = 0;
    virtual QString duplicateMessage() const = 0;
    virtual bool caseless() const { return true; }
    // Empties the identifier boxes after a refused Save.
    virtual void clearId() = 0;
    // The duplicate error focuses the key box for new rows only (tractors and
    // trailers), or always (drivers).
    virtual bool focusOnDuplicateWhenEditing() const { return false; }
    // Del of a row that lines of `detail` tie to trips by `keyField`: while any
    // trip holds it, `refusal` is shown with the trips' IDs; otherwise the row
    // goes after the confirmation. Under auto-insert a new row follows unless
    // a change is still held.
    void deleteUnlessOnTrips(db::Table& detail, const QString& keyField, const QString& refusal);

private:
    void watchState();
    ActiveIdList m_ids;
    QString m_original;
    db::DataSource m_watch;
};

}  // namespace ledgrix::entry
