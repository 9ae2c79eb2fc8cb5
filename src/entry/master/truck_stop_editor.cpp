/*
 * Runs the steps of the truck-stop editor over one shared table, whose state (browse, edit or
 * insert) decides what each step may do. activate() keeps the table's index and takes its own, and
 * close() puts the kept one back. A saved entry is posted first and then merged with equal rows.
 * The merge and the build from fuel purchases both read through the data module's shared query and
 * write in a transaction.
 */
#include "entry/master/truck_stop_editor.h"

#include "data/data_module.h"
#include "data/tables/table_names.h"
#include "entry/master/master_editor.h"
#include "platform/db/database.h"
#include "platform/db/errors.h"
#include "platform/ui/message_service.h"

#include <vector>

namespace ledgrix::entry {

namespace {

const QString CityField = QStringLiteral("City");
const QString StateField = QStringLiteral("State");
const QString NameField = QStringLiteral("TruckStop");

// Each call closes the result left open by the last one, as there is a single shared query. Copy
// out what is needed from a result before calling this again.
db::Query& scratch() {
    db::Query& adhoc = data::zynDataModule().adhoc;
    if (adhoc.active())
        adhoc.close();
    return adhoc;
}

// The table must already be in insert or edit state; posting is left to the caller.
void setRow(db::Table& t, const QString& city, const QString& state, const QString& name) {
    t.field(CityField).setValue(db::Value(city));
    t.field(StateField).setValue(db::Value(state));
    t.field(NameField).setValue(db::Value(name));
}

}  // namespace

// Only the pointer is kept, so the preferences must outlive the editor. With null, autoInsert() is
// false.
TruckStopEditor::TruckStopEditor(const data::GlobalPreferences* preferences) : m_preferences(preferences) {}

db::Table& TruckStopEditor::table() const { return data::zynDataModule().tsCityTable; }

bool TruckStopEditor::editing() const {
    const db::Dataset::State s = table().state();
    return s == db::Dataset::State::Edit || s == db::Dataset::State::Insert;
}

bool TruckStopEditor::inserting() const { return table().state() == db::Dataset::State::Insert; }

// An untouched entry is dropped and begun again, while one with changes is left as it is, since
// neither condition then holds.
void TruckStopEditor::startNewEntry() {
    if (editing() && !table().modified())
        table().cancel();
    if (!editing())
        table().append();
}

void TruckStopEditor::activate() {
    db::Table& t = table();
    if (!t.active())
        t.open();
    // Read before the index is switched, or close() would have nothing to go back to.
    m_savedIndexName = t.indexName();
    t.setIndexName(QStringLiteral("tsCityStateIdx"));
    // Until this is set, close() returns true at once and leaves the table alone.
    m_active = true;
    focus();
    if (autoInsert())
        startNewEntry();
}

bool TruckStopEditor::add() {
    if (inserting()) {
        ui::showError(alreadyAddingMessage());
        focus();
        return false;
    }
    if (holdsChange() && !save())
        return false;
    // With auto insert, save() has already begun an empty row. It is cancelled here, as is an edit
    // without changes, so that the append starts from browse state.
    if (editing())
        table().cancel();
    table().append();
    focus();
    return true;
}

void TruckStopEditor::edit() {
    db::Table& t = table();
    if (!editing() && !t.isEmpty()) {
        try {
            t.edit();
        } catch (const db::DbError& e) {
            ui::showError(e.message());
        }
    }
    focus();
}

void TruckStopEditor::del() {
    db::Table& t = table();
    if (holdsChange()) {
        try {
            // Posts directly instead of through save(), so the three-field check, the merge and
            // the automatic new row do not come in before the delete question.
            t.post();
        } catch (const db::DbError& e) {
            ui::showError(e.message());
            focus();
            return;  // the change could not be stored: nothing is deleted
        }
        // A post can be refused without an exception; the table still being in edit or insert
        // state is the sign of it.
        if (editing())
            return;  // refused by a post rule
    }
    // A changed entry was posted above, so an insert still open at this point is an untouched one.
    const bool pendingNew = inserting();
    if ((pendingNew || !t.isEmpty())
        && ui::showWarning(deleteConfirmMessage(), ui::Buttons::YesNo) == ui::Answer::Yes) {
        try {
            if (pendingNew)
                t.cancel();  // the entry on screen is a new, empty one: nothing stored goes
            else {
                if (editing())
                    t.cancel();
                t.deleteRecord();
            }
        } catch (const db::RowChanged& e) {
            // Another program changed the truck stop since it was shown: the
            // form stays on it as stored, for Del again.
            ui::showError(e.message());
            focus();
            return;
        } catch (const db::DbError& e) {
            ui::showError(e.message());
        }
    }
    // Reached after a delete, after the answer No and after a general database error alike,
    // whatever autoInsert() says.
    startNewEntry();
    focus();
}

// False also when there was no change to store, so callers test holdsChange() first.
bool TruckStopEditor::save() {
    bool stored = false;
    if (holdsChange()) {
        db::Table& t = table();
        // Trimming makes a field of blanks count as missing.
        const QString city = t.field(CityField).asString().trimmed();
        const QString state = t.field(StateField).asString().trimmed();
        const QString name = t.field(NameField).asString().trimmed();
        if (city.isEmpty() || state.isEmpty() || name.isEmpty()) {
            ui::showError(QStringLiteral("You must enter all three fields before you can save the entry."));
            // The first field missing, in the form's order, takes the focus.
            if (focusField) {
                // The order is name, city, state: with the name filled in and the other two blank,
                // the focus goes to the city. Without a focusField callback the general focus()
                // below is used.
                focusField(name.isEmpty() ? NameField : city.isEmpty() ? CityField : StateField);
                return false;
            }
        } else {
            try {
                t.post();
                stored = !editing();
            } catch (const db::DbError& e) {
                ui::showError(e.message());
            }
            if (stored) {
                // Runs after the post, so the new row is itself among those counted: one older
                // equal row gives a count of 2 and a merge.
                mergeDuplicates(city, state, name);
                if (autoInsert())
                    t.append();
            }
        }
    }
    focus();
    return stored;
}

// False only when the clerk chose to save and save() did not store the entry. A second call finds
// m_active false and returns true.
bool TruckStopEditor::close() {
    db::Table& t = table();
    if (!m_active || !t.active())
        return true;
    // Yes stores the entry as Save does, or keeps the editor open with Save's refusal shown.
    if (holdsChange() && ui::confirm(QStringLiteral("Save changes?"), ui::Buttons::YesNo) == ui::Answer::Yes &&
        !save())
        return false;
    m_active = false;
    if (editing())
        t.cancel();  // No, a refused post, or an entry without changes
    try {
        t.setIndexName(m_savedIndexName);
    } catch (const db::DbError&) {
        // The kept index could not be selected: an empty index name is set instead, and the editor
        // still closes.
        t.setIndexName(QString());
    }
    return true;
}

// Asks only when something was changed; an untouched entry is dropped without a question.
void TruckStopEditor::cancelEntry() {
    if (!editing())
        return;
    if (table().modified() && ui::confirm(QStringLiteral("Cancel entry"), ui::Buttons::YesNo) != ui::Answer::Yes)
        return;
    table().cancel();
}

void TruckStopEditor::search(const QString& text) {
    db::Table& t = table();
    // Ignored while an entry is open, so that typing in the search box cannot move the table off
    // it.
    if (!t.active() || editing())
        return;
    // The list runs by city first: the typed text is looked up as a city.
    try {
        t.findNearest({db::Value(text)});
    } catch (const db::DbError& e) {
        ui::showError(e.message());
    }
}

bool TruckStopEditor::refuseTruckStopKey(QChar key) {
    if (key != QLatin1Char('\''))
        return false;
    ui::showWarning(QStringLiteral("Apostrophe not allowed."));
    return true;
}

bool TruckStopEditor::mergeDuplicates(const QString& city, const QString& state, const QString& truckStop) {
    // One condition serves both the count and the delete, so the rows deleted are chosen as the
    // counted ones were. The state is compared exactly: "Dallas, TX" matches "DALLAS, TX" but not
    // "Dallas, tx".
    const QString where = QStringLiteral(
                              " from \"%1\" where upper(City) = upper(:city) and "
                              "State = :state and upper(TruckStop) = upper(:name)")
                              .arg(data::tables::TsCity.aliased());
    // Applied after each setSql, for the count and again for the delete.
    auto bind = [&](db::Query& q) {
        q.setParam(QStringLiteral("city"), db::Value(city));
        q.setParam(QStringLiteral("state"), db::Value(state));
        q.setParam(QStringLiteral("name"), db::Value(truckStop));
    };
    db::Query& adhoc = scratch();
    adhoc.setSql(QStringLiteral("select count(*)") + where);
    bind(adhoc);
    adhoc.open();
    const std::int64_t count = adhoc.field(0).asInt();
    adhoc.close();
    if (count < 2)
        return false;
    ui::showError(QStringLiteral("The entry :\r\n") + truckStop + QStringLiteral("\r\n") + city
                  + QStringLiteral(", ") + state + QStringLiteral("\r\n already exists."));
    db::Table& t = data::zynDataModule().tsCityTable;
    // The duplicates go and their one replacement comes in the same
    // transaction: a failing append leaves the rows as they were.
    db::Transaction transaction(t.database(), db::Transaction::Mode::Immediate);
    try {
        // The same query object as `adhoc` above; the count was read and the result closed before
        // this point.
        db::Query& del = scratch();
        del.setSql(QStringLiteral("delete") + where);
        bind(del);
        del.execSql();
        t.append();
        setRow(t, city, state, truckStop);
        t.post();
        transaction.commit();
    } catch (const db::DbError& e) {
        // The open insert is cancelled before the rollback. save() does not look at the false
        // returned here: the entry was posted before the merge began and still counts as stored.
        if (t.state() == db::Dataset::State::Insert)
            t.cancel();
        transaction.rollback();
        t.first();
        ui::showError(e.message());
        return false;
    }
    return true;
}

TruckStopEditor::BuildResult TruckStopEditor::addFromFuel() {
    struct Stop {
        QString state, name, city;
    };
    // The purchases are read in full and the query closed before the table is written, so the
    // shared query is not held open during the inserts.
    std::vector<Stop> stops;
    db::Query& adhoc = scratch();
    adhoc.setSql(QStringLiteral("select distinct StateId as State, TruckStop, City from \"%1\" "
                                "order by State, TruckStop, City")
                     .arg(data::tables::TripFuel.aliased()));
    adhoc.open();
    for (adhoc.first(); !adhoc.eof(); adhoc.next())
        stops.push_back({adhoc.field(0).asString().trimmed(), adhoc.field(1).asString().trimmed(),
                         adhoc.field(2).asString().trimmed()});
    adhoc.close();

    db::Table& t = data::zynDataModule().tsCityTable;
    if (!t.active())
        t.open();
    if (t.state() != db::Dataset::State::Browse)
        t.cancel();
    // findKey looks in the current index, so the key values below are given in the order city,
    // state, name.
    t.setIndexName(QStringLiteral("tsCSTSIdx"));
    BuildResult result;
    db::Transaction transaction(t.database(), db::Transaction::Mode::Immediate);
    try {
        for (const Stop& s : stops) {
            if (s.state.isEmpty() || s.name.isEmpty() || s.city.isEmpty())
                continue;
            // Also catches repeats within the purchases: "distinct" keeps "Main St" and "Main St "
            // apart, but after trimming the second finds the row just added for the first.
            if (t.findKey({db::Value(s.city), db::Value(s.state), db::Value(s.name)}))
                continue;
            try {
                t.append();
                setRow(t, s.city, s.state, s.name);
                t.post();
            } catch (const db::DbError&) {
                // This one is passed over; only stored entries are counted.
            }
            // A post that threw or was refused leaves the insert open. It is cancelled so the next
            // stop can be appended, and the row is not counted.
            if (t.state() == db::Dataset::State::Insert)
                t.cancel();
            else
                ++result.added;
        }
        transaction.commit();
    } catch (...) {
        // For errors outside the inner try, such as one from findKey or the commit: all rows added
        // so far are taken back and the caller gets the exception.
        if (t.state() == db::Dataset::State::Insert)
            t.cancel();
        transaction.rollback();
        throw;
    }
    // The size of the whole list, not only of the rows added.
    result.total = t.recordCount();
    return result;
}

void TruckStopEditor::rebuild() {
    if (ui::confirm(QStringLiteral("This process will update the Truckstop table with new entries from the Fuel "
                                   "purchase table. Continue?"),
                    ui::Buttons::YesCancel)
        != ui::Answer::Yes)
        return;
    BuildResult result;
    try {
        // On an error the message is shown and no counts are, as the transaction was rolled back.
        result = addFromFuel();
    } catch (const db::DbError& e) {
        ui::showError(e.message());
        return;
    }
    ui::showInformation(QString::number(result.added)
                        + QStringLiteral(" entries added to Truckstop database for a total of ")
                        + QString::number(result.total) + QStringLiteral(" entries"));
}

bool TruckStopEditor::empty() {
    if (ui::confirm(QStringLiteral("This process will remove all entries from the Truckstop table. Continue?"),
                    ui::Buttons::YesCancel)
        != ui::Answer::Yes)
        return false;
    db::Table& t = table();
    try {
        if (!t.active())
            t.open();
        if (editing())
            t.cancel();
        t.emptyTable();
    } catch (const db::DbError& e) {
        // An error whose text speaks of an empty dataset is passed over without a message; the
        // result is false all the same.
        if (!e.message().contains(QStringLiteral("empty dataset"), Qt::CaseInsensitive))
            ui::showError(e.message());
        return false;
    }
    ui::showInformation(QStringLiteral("Truckstop Data was removed"));
    return true;
}

}  // namespace ledgrix::entry
