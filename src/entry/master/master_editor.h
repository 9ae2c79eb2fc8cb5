#pragma once
// What the master-data editors (drivers, tractors, trailers, trip codes) do
// apart from their widgets. MasterEditor holds the Add / Edit / Save / Del /
// Close steps that all four share over one table of the data module; each
// editor's class adds its own identifier test, row defaults and delete check.
//
// Boxes go through the message service. Where a step moves the focus the
// editor calls `focusKeyBox` (the first name box, the identifier box, the
// code box); the dialog connects it.

#include "data/guarded_save.h"
#include "data/tables/table_names.h"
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
    // The search box changed: the nearest row at or after the text. A change
    // the row holds is saved first, as Save saves it; a refusal (told) keeps
    // the row.
    void search(const QString& text);

    std::function<void()> focusKeyBox;

    // Saves and deletes go through this guarded save; the dialog gives it
    // the words of its form (data::formWords).
    void setConflictWords(data::FieldWords words) { m_save = data::GuardedSave(std::move(words)); }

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
    // With `usedNow`, the delete's write transaction asks it first whether a
    // stored row names the record now (another clerk may have saved one since
    // the clerk's Del looked): its refusal text is shown and nothing is
    // deleted; "" lets the delete go on.
    void confirmAndDelete(const std::function<QString()>& usedNow = {});
    void focus();
    QString text(const QString& field) const;

private:
    db::Table& m_table;
    const data::GlobalPreferences* m_preferences;
    QString m_previousIndex;
    bool m_shown = false;
    data::GuardedSave m_save;
    // The values of the row startNewRow began, while it is being inserted;
    // a post of it unchanged (a move to another row) cancels it instead.
    db::DataSource m_rowWatch;
    db::Values m_newRowValues;
};

// A master editor whose Save refuses a second active row with the same
// identifier (drivers: the name key; tractors and trailers: the ID).
class IdentifiedEditor : public MasterEditor {
public:
    // What tells the editor's rows apart and what it says about them. The
    // list is read from the active rows of `rows` in the order of the first
    // field; identifiers are compared without regard to letter case.
    struct Identity {
        data::tables::TableName rows;  // the stored table
        QStringList fields;     // the identifier's fields, in the order its text joins them with ","
        bool capitals = false;  // the identifier's text in capitals
        QString index;          // the table's index while the editor is shown
        QString listFull;       // told when the list of identifiers is full
        QString duplicate;      // told for a second active row with the same identifier
    };
    IdentifiedEditor(db::Table& table, const data::GlobalPreferences* preferences, Identity identity);

    const ActiveIdList& idList() const { return m_ids; }
    // The identifier when editing began: set by Edit and whenever the row
    // goes to edit state (typing into a browsed row starts an edit).
    const QString& originalId() const { return m_original; }
    void setOriginalId(const QString& id) { m_original = id; }

    void edit() override;
    bool save() override;

    // The identifier of the row as its boxes show it.
    QString currentId() const;

protected:
    QString indexWhileOpen() const override { return m_identity.index; }
    void prepare() override;
    // With auto-insert, showing the editor starts a new row with the defaults.
    virtual void startOnShow();
    // The duplicate error focuses the key box for new rows only (tractors and
    // trailers), or always (drivers).
    virtual bool focusOnDuplicateWhenEditing() const { return false; }
    // The key field's value of the current row; null when there is none.
    db::Value currentKey(const QString& field) const;
    // Del of a row that lines of `detail` tie to trips by `keyField`: while any
    // trip holds it, `refusal` is shown with the trips' IDs; otherwise the row
    // goes after the confirmation. Under auto-insert a new row follows unless
    // a change is still held.
    // The check runs again inside the delete's write transaction, over the
    // stored table `rows` of `detail`.
    void deleteUnlessOnTrips(db::Table& detail, const data::tables::TableName& rows, const QString& keyField,
                             const QString& refusal);
    // The same with the trips found beforehand: `used` refuses the delete
    // with `refusal` and the IDs `listed`. Inside the delete's write the
    // stored table `rows` is asked again for the trips whose `rowsField`
    // holds `key`.
    void deleteUnlessUsed(bool used, const QStringList& listed, const db::Value& key,
                          const data::tables::TableName& rows, const QString& rowsField, const QString& refusal);

private:
    QString joined(const std::function<QString(int)>& part) const;
    void watchState();
    Identity m_identity;
    ActiveIdList m_ids;
    QString m_original;
    db::DataSource m_watch;
};

}  // namespace ledgrix::entry
