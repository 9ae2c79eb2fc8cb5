/*
 * Carries an agency row through adding, editing, saving, cancelling, searching and deleting, and
 * keeps the rate list narrowed to the agency in view. The row being worked on lives in the table
 * behind states(), so the methods pass no record around but ask that table for its state.
 * activate() switches the table's index and finish() puts it back; closeCheck() has to come before
 * finish(), which cancels whatever is still being edited. Stored rows change through m_save alone,
 * in post() and deleteCurrent(), and its exceptions become messages to the clerk.
 */
#include "entry/rates/state_agency_editor.h"

#include "data/tables/table_definitions.h"
#include "data/zyn_alias.h"
#include "platform/core/fixed.h"
#include "platform/db/dataset_editing.h"
#include "platform/db/errors.h"
#include "platform/ui/message_service.h"

namespace ledgrix::entry {

namespace {

const QString StateIdField = QStringLiteral("StateId");
const QString StateIdIndex = QStringLiteral("idxStateId");

// True when `sql` (with the parameter :id) returns a row.
bool anyRow(const QString& sql, const QString& stateId) {
    // The id is bound as a parameter, so a quote in it cannot alter the statement. Errors are not
    // caught here; usesOf() handles them.
    db::Query query(QStringLiteral("StateUseQuery"), data::zynAlias());
    query.setSql(sql);
    query.setParam(QStringLiteral("id"), db::Value(stateId));
    query.open();
    const bool found = !query.isEmpty();
    query.close();
    return found;
}

// Alias and name go inside one pair of double quotes: a table named Sample gives ":zyn:Sample",
// quotes included.
QString tableRef(const db::Table& table) {
    // The name is the module's own literal, never typed text.
    return QStringLiteral("\":zyn:") + table.tableName() + QStringLiteral("\"");
}

}  // namespace

// Words and letters are parallel lists: the word at a position is stored as the letter at the same
// position, Quarterly as Q. A new choice has to go into both at the same place. Letters have
// meaning only within their field: S is Semi-Annually in Frequency but Schedules in
// MileageTaxType.
const std::vector<LetterChoice>& StateAgencyEditor::letterChoices() {
    auto list = [](std::initializer_list<const char*> items) {
        QStringList out;
        for (const char* item : items)
            out << QString::fromLatin1(item);
        return out;
    };
    // Built on the first call and kept, so the returned reference stays valid.
    static const std::vector<LetterChoice> choices{
        {"UOMSelect", "UnitOfMeasure", "&Unit of Measure", list({"Gallon", "Liter"}), list({"G", "L"}),
         "Select unit of measure"},
        {"FuelTypeSelect", "FuelType", "Fuel Type", list({"Diesel", "Gasoline", "Propane"}), list({"D", "G", "P"}),
         "Select fuel type"},
        {"FrequencySelect", "Frequency", "Frequency", list({"Monthly", "Quarterly", "Semi-Annually", "Annually"}),
         list({"M", "Q", "S", "A"}), "Select reporting frequency"},
        {"IFTAEntityCombo", "IFTAEntity", "IFTA (Y/N)", list({"Yes", "No"}), list({"Y", "N"}),
         "Indicate whether or not tax is paid at pump"},
        {"selectWhichTaxMiles", "TaxWhichMiles", "Miles to use for Mileage tax calc.", list({"Taxable", "All"}),
         list({"T", "A"}), "Select whether mileage taxes are calculated on taxable or all miles"},
        {"TaxMethodSelect", "TaxMethod", "Fuel &Tax Method", list({"MPG", "Percentage", "None"}),
         list({"M", "P", "N"}), "Select tax method"},
        {"mileageTypeSelect", "MileageTaxType", "Mileage Tax Type", list({"None", "Schedules", "Weight Distance"}),
         list({"N", "S", "W"}), "Select mileage tax type"},
        {"WDTEditCombo", "WDTFlag", "Mileage Tax Basis", list({"None", "Truck", "Fleet"}), list({"N", "T", "F"}),
         ""},
        {"ReportTypeSelect", "ReportType", "Report Type", list({"IFTA", "Fuel (non-IFTA)", "None"}),
         list({"I", "F", "N"}), "Select report type"},
        {"TaxBasisSelect", "TaxBasis", "Tax Basis", list({"Fleet", "Truck"}), list({"F", "T"}), "Select tax basis"},
        {"PayAtPumpSelect", "PayAtPump", "Paid At Pump (Y/N)", list({"Yes", "No"}), list({"Y", "N"}),
         "Indicate whether or not tax is paid at pump"},
        {"fuelSurchargeCombo", "FuelSurchargeTaxFlag", "Fuel Surcharge Tax", list({"Yes", "No"}), list({"Y", "N"}),
         "Indicate whether or not tax is paid at pump"},
        {"selectWhichMilesTaxFuel", "TaxWhichMilesFuel", "Miles to use for Fuel tax calc.", list({"Taxable", "All"}),
         list({"T", "A"}), "Select whether fuel taxes are calculated on taxable or all miles"},
    };
    return choices;
}

const QString& StateAgencyEditor::missingIdText() {
    static const QString text = QStringLiteral(
        "You must enter at least the Agency ID and Agency Name before you can save the record.");
    return text;
}

// Ends in a line break because deleteCurrent() appends the table names from usesOf() to it.
const QString& StateAgencyEditor::usedAgencyText() {
    static const QString text = QStringLiteral(
        "This State/Agency has been used in one or more detail tables. You cannot delete\r\n"
        "this State/agency.\r\n"
        "This agency has been used in the following detail tables:\r\n");
    return text;
}

const QString& StateAgencyEditor::deleteConfirmText() {
    static const QString text = QStringLiteral("Delete the current record - Are you sure?");
    return text;
}

const QString& StateAgencyEditor::wdtIgnoredText() {
    static const QString text = QStringLiteral("WDT Rate is ignored when WDT is set to None");
    return text;
}

// `preferences` may be null; deleteCurrent() then starts no new row by itself.
StateAgencyEditor::StateAgencyEditor(data::TzynDataModule& module, data::TDBTools& tools,
                                     const data::GlobalPreferences* preferences)
    : m_module(module), m_tools(tools), m_preferences(preferences) {}

// ---- state of the row

bool StateAgencyEditor::editing() const { return db::isEditing(states()); }

// A row opened for editing but left as it was is not modified, so closeCheck() and cancelEntry()
// drop it without a question.
bool StateAgencyEditor::modified() const { return editing() && states().modified(); }

QString StateAgencyEditor::fieldText(const char* name) const {
    db::Table& t = states();
    // A new row in an otherwise empty table has fields to read before it is stored, so emptiness
    // counts only when nothing is being edited.
    if (!t.active() || (!editing() && t.isEmpty()))
        return QString();
    return t.field(QString::fromLatin1(name)).asString();
}

// Nothing is trimmed here: a StateId of blanks passes this test and is left to codeKnown(), which
// trims it.
bool StateAgencyEditor::rowComplete() const {
    return !fieldText("StateId").isEmpty() && !fieldText("TaxAgency").isEmpty();
}

QString StateAgencyEditor::unknownCodeText(const QString& code) {
    return QStringLiteral("'%1' is not a state or province code. Enter a code of the jurisdiction list.").arg(code);
}

// Shows the refusal itself, so callers only have to stop. Case does not matter: "tx" passes where
// the list has "TX", and the field keeps what was typed.
bool StateAgencyEditor::codeKnown() const {
    const QString code = fieldText("StateId").trimmed();
    bool known = false;
    // The module's list decides alone once it holds anything; the built-in jurisdictions serve
    // only while it is empty.
    if (!m_module.StateIdList.isEmpty()) {
        known = m_module.StateIdList.contains(code, Qt::CaseInsensitive);
    } else {
        for (const data::Jurisdiction& j : data::jurisdictions())
            known = known || code.compare(QLatin1String(j.code), Qt::CaseInsensitive) == 0;
    }
    if (!known)
        ui::showError(unknownCodeText(code));
    return known;
}

// Callers need only the result: an exception has been shown by the time false comes back. A false
// from m_save.post() itself is passed on with no message added here.
bool StateAgencyEditor::post() {
    try {
        return m_save.post(states());
    } catch (const std::exception& e) {
        ui::showError(db::clerkText(e));
        return false;
    }
}

// Used when a search moves to another agency. Unlike show(), it does not switch the filter on, so
// a clerk viewing all rates goes on seeing them all.
void StateAgencyEditor::narrowRates(const db::Value& stateId) {
    db::Table& r = rates();
    const bool filtered = r.filtered();  // the filter text changes; whether it applies stays
    r.setFilter(db::Filter::equals(QStringLiteral("StateID"), stateId));
    if (r.filtered() != filtered)
        r.setFiltered(filtered);
}

// ---- opening and closing

void StateAgencyEditor::activate() {
    // A second call would store idxStateId as the name to go back to, and finish() could no longer
    // restore the earlier order.
    if (m_activated)
        return;
    m_activated = true;
    m_savedIndexName = states().indexName();
    // search() looks up by StateId alone, which needs an index that starts with that field.
    states().setIndexName(StateIdIndex);
}

void StateAgencyEditor::show() {
    db::Table& t = states();
    t.first();
    // With no agency at all the filter gets a null id, so the rates of an agency viewed earlier do
    // not stay on display.
    const db::Value id = t.isEmpty() ? db::Value() : t.field(StateIdField).value();
    if (rates().active())
        m_module.SetDSFilter(rates(), db::Filter::equals(QStringLiteral("StateID"), id), true);
}

void StateAgencyEditor::finish() {
    if (editing())
        states().cancel();  // closeCheck() has saved what was to be saved
    // The text is cleared as well as the switch, so turning filtering on later does not bring back
    // this agency's filter.
    if (rates().active()) {
        rates().setFiltered(false);
        rates().setFilterText(QString());
    }
    // Without activate() there is no saved name, and an empty one would change the table's order.
    if (m_activated) {
        m_activated = false;
        states().setIndexName(m_savedIndexName);
    }
}

// ---- editing

void StateAgencyEditor::add() {
    db::Table& t = states();
    t.append();
    // The letters have to be ones letterChoices() knows for the field: G is Gallon, D Diesel, Q
    // Quarterly. StateId and TaxAgency get no default, so save() refuses the row until the clerk
    // fills them in.
    const std::pair<const char*, const char*> defaults[] = {
        {"UnitOfMeasure", "G"}, {"FuelType", "D"}, {"Frequency", "Q"}, {"TaxMethod", "M"}, {"PayAtPump", "Y"},
        {"TaxBasis", "F"},      {"WDTFlag", "N"},  {"ReportType", "I"},
    };
    for (const auto& [field, letter] : defaults)
        t.field(QString::fromLatin1(field)).setValue(db::Value(QString::fromLatin1(letter)));
    // A zero rate goes with the WDTFlag of N set above; wdtRateLeft() objects only to a rate above
    // zero.
    t.field(QStringLiteral("WDTDefaultRate")).setValue(db::Value(ledgrix::Fixed()));
}

// True means the row can be typed into, whether it was already open, as a new row is, or has just
// been opened. An empty or closed table gives false without a message.
bool StateAgencyEditor::edit() {
    if (editing())
        return true;
    db::Table& t = states();
    if (!t.active() || t.isEmpty())
        return false;
    try {
        t.edit();
    } catch (const db::DbError& e) {
        ui::showError(e.message());
        return false;
    }
    return editing();
}

// Nothing being edited counts as saved. After a refusal the row stays open with the clerk's
// entries, to be corrected and saved again.
bool StateAgencyEditor::save() {
    if (!editing())
        return true;
    // Tested before the code, so an empty StateId is reported as missing rather than as unknown.
    if (!rowComplete()) {
        ui::showError(missingIdText());
        return false;
    }
    if (!codeKnown())
        return false;
    return post();
}

// Returns nothing, so it cannot keep the dialog open. Each path that does not save therefore
// cancels the row, including those where the clerk said Yes but the row was refused.
void StateAgencyEditor::closeCheck() {
    if (!modified()) {
        if (editing())
            states().cancel();
        return;
    }
    if (ui::confirm(QStringLiteral("Save changes?"), ui::Buttons::YesNo) != ui::Answer::Yes) {
        states().cancel();
        return;
    }
    if (!rowComplete()) {
        ui::showError(missingIdText());
        states().cancel();
        return;
    }
    if (!codeKnown()) {
        states().cancel();
        return;
    }
    // editing() is asked again because a failed post may already have ended the edit, leaving
    // nothing to cancel.
    if (!post() && editing())
        states().cancel();  // the dialog closes: a row that would not post is dropped
}

void StateAgencyEditor::cancelEntry() {
    if (!editing())
        return;
    // Only a changed row is worth a question; an untouched one is dropped at once.
    if (states().modified() && ui::confirm(QStringLiteral("Cancel entry"), ui::Buttons::YesNo) != ui::Answer::Yes)
        return;
    states().cancel();
}

// ---- deleting

QString StateAgencyEditor::usesOf(const QString& stateId) {
    data::TzynDataModule& m = m_module;
    const QString tripRef = tableRef(m.TripTable);
    // A trip line counts when its trip still exists; the line table's
    // idxTripState compares without regard to case.
    auto tripLineUse = [&](db::Table& lines) {
        // A fuel line whose TripKey matches no trip row does not count as a use. LIMIT 1 is
        // enough, since anyRow() asks only whether a row exists.
        return QStringLiteral("SELECT 1 FROM ") + tableRef(lines) + QStringLiteral(" l WHERE l.StateId = :id COLLATE "
                                                                               "NOCASE AND EXISTS (SELECT 1 FROM ")
               + tripRef + QStringLiteral(" t WHERE t.TripKey = l.TripKey) LIMIT 1");
    };
    // Has no COLLATE of its own, so the comparison follows the column's collation.
    auto anyStateRow = [](db::Table& table) {
        return QStringLiteral("SELECT 1 FROM ") + tableRef(table) + QStringLiteral(" WHERE StateId = :id LIMIT 1");
    };
    // `listed` is the name the refusal lists: the dataset's name as the
    // message has always spelled it ("TripMileageTable", capital T).
    struct Check {
        db::Table* table;
        bool needsTrips;
        QString sql;
        const char* listed;
    };
    // The order here is the order of the names in the refusal.
    const Check checks[] = {
        {&m.EditTaxRateTable, false, anyStateRow(m.EditTaxRateTable), "EditTaxRateTable"},
        {&m.RouteSegmentTable, false, anyStateRow(m.RouteSegmentTable), "RouteSegmentTable"},
        {&m.RouteTable, false, anyStateRow(m.RouteTable), "RouteTable"},
        {&m.TripFuelTable, true, tripLineUse(m.TripFuelTable), "TripFuelTable"},
        {&m.tripMileageTable, true, tripLineUse(m.tripMileageTable), "TripMileageTable"},
        {&m.StateCalculationTable, false, anyStateRow(m.StateCalculationTable), "StateCalculationTable"},
        {&m.StateTaxRateTable, false, anyStateRow(m.StateTaxRateTable), "StateTaxRateTable"},
        {&m.TruckRateTable, false, anyStateRow(m.TruckRateTable), "TruckRateTable"},
        {&m.TaxCalculationTable, false, anyStateRow(m.TaxCalculationTable), "TaxCalculationTable"},
    };

    // Opens a table for its test; tables the dialog or the menu opened stay open.
    auto opened = [this](db::Table& table, bool& openedHere) {
        // Noted before opening, because afterwards an active table no longer shows who opened it.
        openedHere = !table.active();
        try {
            return m_tools.CreateOrOpen(table);
        } catch (const std::exception&) {
            return false;  // a table that cannot be opened is skipped
        }
    };
    auto release = [this](db::Table& table, bool openedHere) {
        if (!openedHere)
            return;
        // The answer is already known when a table is closed, so a failure to close does not
        // disturb it.
        try {
            m_tools.CloseTable(table);
        } catch (const std::exception&) {
        }
    };

    QString list;
    for (const Check& check : checks) {
        bool openedHere = false;
        if (!opened(*check.table, openedHere))
            continue;
        bool tripOpenedHere = false;
        bool testable = true;
        // The trip-line statements read TripTable as well, so it has to be open too; if it will
        // not open, that check finds no use.
        if (check.needsTrips)
            testable = opened(m.TripTable, tripOpenedHere);
        bool used = false;
        if (testable) {
            try {
                used = anyRow(check.sql, stateId);
            } catch (const std::exception&) {
                used = false;  // unreadable: as a table that cannot be opened
            }
        }
        // Reached even when TripTable did not open; release() swallows what closing it may throw.
        if (check.needsTrips)
            release(m.TripTable, tripOpenedHere);
        release(*check.table, openedHere);
        if (used)
            list = data::TUtilityProcForm::ListAppend(list, QString::fromLatin1(check.listed), QLatin1Char(','));
    }
    return list;
}

void StateAgencyEditor::deleteCurrent() {
    db::Table& t = states();
    bool proceed = true;
    // Pending changes are stored first, which ends the edit and lets the Browse branch below take
    // the row. The use test then runs on the id as stored, not on one still being typed.
    if (modified())
        proceed = post();  // a row that would not post is not deleted
    if (proceed && !t.isEmpty() && t.state() == db::Dataset::State::Browse) {
        const QString id = t.field(StateIdField).asString();
        const QString uses = usesOf(id);
        if (!uses.isEmpty()) {
            // The clerk is asked only when no use was found; an agency in use is refused outright.
            ui::showError(usedAgencyText() + uses);
        } else if (ui::showWarning(deleteConfirmText(), ui::Buttons::YesNo) == ui::Answer::Yes) {
            try {
                m_save.remove(t);
            } catch (const std::exception& e) {
                ui::showError(db::clerkText(e));
            }
        }
    } else if (proceed && t.state() == db::Dataset::State::Insert) {
        t.cancel();  // an unchanged new row: nothing stored to delete
    }
    // Applies after a refusal or a No as well. After a failed post the row may still be open, and
    // appending would then move away from the clerk's entries.
    if (m_preferences && m_preferences->DataEntryAutoInsert && !editing())
        t.append();
}

// ---- search and field rules

void StateAgencyEditor::search(const QString& text) {
    // Codes searched for have at most two characters, so longer text moves nothing.
    if (text.size() >= 3)
        return;
    db::Table& t = states();
    if (!t.active())
        return;
    // The move saves a change on the way as Save does, told in the form's words.
    if (modified() && !post())
        return;
    t.findNearest({db::Value(text)});
    if (t.isEmpty())
        return;
    const db::Value id = t.field(StateIdField).value();
    // findNearest() may land on an id that does not begin with the text. "T" landing on TN narrows
    // the rates to TN; "ZZ" landing on some other id moves the agency row but leaves the rate
    // filter as it was.
    if (id.toString().startsWith(text, Qt::CaseInsensitive) && rates().active())
        narrowRates(id);
}

// Only informs; the rate stays as typed. With WDTFlag at N, "0.05" brings the message, while "0",
// a negative number or text that is not a number does not.
void StateAgencyEditor::wdtRateLeft(const QString& text) {
    if (fieldText("WDTFlag") != QStringLiteral("N") || text.isEmpty())
        return;
    const std::optional<ledgrix::Fixed> rate = ledgrix::Fixed::parse(text.toStdString());
    if (rate && *rate > ledgrix::Fixed())
        ui::showInformation(wdtIgnoredText());
}

}  // namespace ledgrix::entry
