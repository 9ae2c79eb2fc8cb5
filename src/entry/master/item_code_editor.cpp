/*
 * Carries out the trip code steps on the current row of ItemCodeTable. edit and del first ask
 * useCount how many trip lines name the code, and the answer decides between full editing,
 * description only, or a refused delete. Two flags follow the work: m_editingAllowed marks an add
 * or edit begun by a button, and m_lockSetEnabled is passed on through lockSetChanged. Saving goes
 * through post, which fills ItemTaxable before the shared postRow.
 */
#include "entry/master/item_code_editor.h"

#include "data/data_module.h"
#include "platform/ui/message_service.h"

namespace ledgrix::entry {

namespace {

const QString MissingValues = QStringLiteral(
    "You must enter values for Code, Code Description and Code Category before you can save a record");

}  // namespace

ItemCodeEditor::ItemCodeEditor(const data::GlobalPreferences* preferences)
    : MasterEditor(data::zynDataModule().ItemCodeTable, preferences) {}

// Adds up the lines of the three tables: 2 expense, 0 revenue and 5 fuel lines give 7. The code is
// bound as a parameter, so a quote inside it does not end the SQL text.
std::int64_t ItemCodeEditor::useCount(const QString& code) {
    data::TzynDataModule& m = data::zynDataModule();
    db::Query& adhoc = m.adhoc;
    std::int64_t count = 0;
    for (db::Table* lines : {&m.TripExpenseTable, &m.TripRevenueTable, &m.TripFuelTable}) {
        if (!lines->exists())
            continue;  // a table never created holds no lines
        // The query is shared across the data module and may still be open from earlier use. It is
        // closed before its text changes and again after each count.
        if (adhoc.active())
            adhoc.close();
        adhoc.setSql(QStringLiteral("select count(*) from \":zyn:") + lines->tableName()
                     + QStringLiteral("\" where ItemCode = :code"));
        adhoc.setParam(QStringLiteral("code"), db::Value(code));
        adhoc.open();
        count += adhoc.field(0).asInt();
        adhoc.close();
    }
    return count;
}

// The flag is set before the callback, so a listener that reads lockSetEnabled gets the new value.
// The callback also runs when the value stays the same, so it must bear repeats.
void ItemCodeEditor::setLockSet(bool enabled) {
    m_lockSetEnabled = enabled;
    if (lockSetChanged)
        lockSetChanged(enabled);
}

void ItemCodeEditor::prepare() {
    if (autoInsert()) {
        startNewRow();
        focus();
    }
    // The row started here came from the auto-insert preference and not from a button, so the flag
    // stays off.
    m_editingAllowed = false;
}

bool ItemCodeEditor::addCode() {
    if (inserting()) {
        ui::showError(alreadyAddingMessage());
        focus();
        return false;
    }
    m_editingAllowed = true;
    setLockSet(true);
    // A changed row is stored before the new one begins; if that fails, the focus returns to it
    // and no row is added. This goes through post and not MasterEditor::add, so ItemTaxable is
    // filled.
    if (holdsChange() && !post()) {
        focus();
        return false;
    }
    startNewRow();
    focus();
    return true;
}

// An unused code is unlocked and goes through the usual edit. A code in use gets the warning and
// the lock, and a row already in an edit state is left in it.
void ItemCodeEditor::edit() {
    m_editingAllowed = true;
    if (useCount(text(QStringLiteral("ItemCode"))) == 0) {
        setLockSet(true);
        MasterEditor::edit();
        return;
    }
    ui::showWarning(QStringLiteral("Note: This Trip Code is used by expense and/or revenue entries.  You can "
                                   "modify the description, but you cannot change any other fields."));
    setLockSet(false);
    if (!editing()) {
        try {
            table().edit();
        } catch (const db::DbError& e) {
            ui::showError(e.message());
        }
    }
}

bool ItemCodeEditor::complete() const {
    return !text(QStringLiteral("ItemCode")).isEmpty() && !text(QStringLiteral("ItemCodeDesc")).isEmpty()
           && !text(QStringLiteral("ItemCodeCategory")).isEmpty();
}

// Turns a null ItemTaxable into false before the row is stored. It writes to the row, so the row
// must be in an edit or insert state; the callers check holdsChange first.
bool ItemCodeEditor::post() {
    db::Field taxable = table().field(QStringLiteral("ItemTaxable"));
    if (taxable.isNull() || !taxable.asBool())
        taxable.setValue(db::Value(false));
    return postRow();
}

// Returns true without posting when nothing has changed. With auto-insert on, a stored row is
// followed by a fresh one, so codes can be entered one after another.
bool ItemCodeEditor::save() {
    setLockSet(true);
    bool saved = true;
    if (holdsChange()) {
        if (!complete()) {
            ui::showError(MissingValues);
            saved = false;
        } else {
            saved = post();
            if (saved && autoInsert()) {
                startNewRow();
                focus();
            }
        }
    }
    m_editingAllowed = false;
    return saved;
}

void ItemCodeEditor::del() {
    if (useCount(text(QStringLiteral("ItemCode"))) > 0) {
        ui::showError(QStringLiteral("Note: This Trip Code is used by expense and/or revenue entries and cannot be "
                                     "deleted."));
        return;
    }
    if (holdsChange())
        post();
    confirmAndDelete();
    // A row that still holds a change is kept on screen and no new one is started over it.
    if (autoInsert() && !holdsChange()) {
        startNewRow();
        focus();
    }
}

// True lets the dialog close. Any answer but Yes drops the change; Yes with a missing value, or a
// refused post, returns false.
bool ItemCodeEditor::close() {
    if (!holdsChange())
        return true;
    if (ui::confirm(QStringLiteral("Save changes?"), ui::Buttons::YesNo) != ui::Answer::Yes) {
        table().cancel();
        return true;
    }
    if (!complete()) {
        ui::showError(MissingValues);
        return false;
    }
    return post();  // a failed post (a code already in use) keeps the dialog open
}

// The navigator's own commands end the button-started edit, so the boxes are unlocked and the flag
// goes off.
void ItemCodeEditor::navigatorClicked() {
    setLockSet(true);
    m_editingAllowed = false;
}

}  // namespace ledgrix::entry
