/*
 * Checks the editing of state tax agencies through StateAgencyEditor: adding, saving, closing,
 * cancelling, deleting, searching and giving the tables back. The tests store rows, call start,
 * and then write fields straight into the dataset returned by states(), as the form's boxes would.
 * Results are read from the dataset's state and fields, and message boxes are scripted before the
 * call that raises them. The state order and the filtered rate table are shared with the rest of
 * the module, so the editor has to restore them when it finishes.
 */
#include "entry/states_fixture.h"

#include "entry/rates/state_agency_editor.h"
#include "support/trip_data_builder.h"

namespace ledgrix::entry::test {


class StateAgencyEditorTest : public StatesTest {
protected:
    // Not done by the fixture, because tests first store rows or set an index that activate must
    // find.
    StateAgencyEditor& start() {
        editor.activate();
        editor.show();
        return editor;
    }
    // Needs a row in insert or edit state, so it follows add() or edit().
    void setField(const char* name, const QString& value) {
        states().field(QString::fromLatin1(name)).setValue(db::Value(value));
    }

    // Takes the preferences by pointer, so a setting changed in a test body still reaches the
    // editor, although that was built earlier.
    StateAgencyEditor editor{module, tools, &prefs};
};

TEST_F(StateAgencyEditorTest, NewAgencySavedWithTheDefaultSettings) {
    start();
    editor.add();
    setField("StateId", QStringLiteral("OR"));
    setField("TaxAgency", QStringLiteral("Oregon Department Of Transportation"));
    EXPECT_TRUE(editor.save());
    ASSERT_EQ(1, states().recordCount());
    // These settings are filled in by add() alone; the test enters nothing but the id and the
    // name.
    const std::pair<const char*, const char*> expected[] = {
        {"UnitOfMeasure", "G"}, {"FuelType", "D"}, {"Frequency", "Q"}, {"TaxMethod", "M"},     {"PayAtPump", "Y"},
        {"TaxBasis", "F"},      {"WDTFlag", "N"},  {"ReportType", "I"}, {"MileageTaxType", "S"},
    };
    for (const auto& [field, letter] : expected)
        EXPECT_EQ(QString::fromLatin1(letter), text(field)) << field;
    EXPECT_EQ(ledgrix::Fixed(), states().field(QStringLiteral("WDTDefaultRate")).asFixed());
}

TEST_F(StateAgencyEditorTest, SaveWithoutIdOrAgencyNameKeepsTheRowOpen) {
    start();
    for (const char* missing : {"StateId", "TaxAgency"}) {
        editor.add();
        setField("StateId", QStringLiteral("OH"));
        setField("TaxAgency", QStringLiteral("Ohio"));
        // Both fields are filled first and one is cleared, so each pass lacks exactly one of them.
        states().field(QString::fromLatin1(missing)).clear();
        script.expect(MessageKind::Error,
                      "You must enter at least the Agency ID and Agency Name before you can save the record.");
        EXPECT_FALSE(editor.save()) << missing;
        // The refused row stays in insert state, so the clerk can complete it without typing the
        // rest again.
        EXPECT_EQ(db::Dataset::State::Insert, states().state()) << missing;
        // Drops the refused row, so the next pass can add its own and nothing is stored at the
        // end.
        states().cancel();
    }
    EXPECT_EQ(0, states().recordCount());
}

TEST_F(StateAgencyEditorTest, CloseAnswersOnAModifiedRow) {
    storeAgency("OH", "Ohio");
    start();
    // Yes on an incomplete row: the error, then the changes are dropped.
    editor.edit();
    setField("TaxAgency", QString());
    script.expect(MessageKind::Confirmation, QStringLiteral("Save changes?"), Answer::Yes);
    script.expect(MessageKind::Error, StateAgencyEditor::missingIdText());
    // Yes tries to save, and the empty name makes that fail. Closing then drops the changes
    // instead of holding the clerk back, so the row returns to Ohio.
    editor.closeCheck();
    script.verify();
    EXPECT_EQ(db::Dataset::State::Browse, states().state());
    EXPECT_EQ(QStringLiteral("Ohio"), text("TaxAgency"));
    // Yes on a complete row posts it.
    editor.edit();
    setField("City", QStringLiteral("Columbus"));
    script.expect(MessageKind::Confirmation, QStringLiteral("Save changes?"), Answer::Yes);
    editor.closeCheck();
    EXPECT_EQ(db::Dataset::State::Browse, states().state());
    EXPECT_EQ(QStringLiteral("Columbus"), text("City"));
}

TEST_F(StateAgencyEditorTest, CancelEntryAnsweredNoKeepsTheChanges) {
    storeAgency("OH", "Ohio");
    start();
    editor.edit();
    setField("City", QStringLiteral("Columbus"));
    script.expect(MessageKind::Confirmation, QStringLiteral("Cancel entry"), Answer::No);
    editor.cancelEntry();
    // No means the entry is not cancelled: the row stays in edit with its unsaved city.
    EXPECT_EQ(db::Dataset::State::Edit, states().state());
    EXPECT_EQ(QStringLiteral("Columbus"), text("City"));
}

TEST_F(StateAgencyEditorTest, DeleteOfAnAgencyOnAFuelLineOfATripIsRefused) {
    storeAgency("OH", "Ohio");
    // The trip tables are created before the check looks for uses in them.
    for (const db::TableDef& def : {data::tripTableDef(), data::tripFuelTableDef()})
        database().createTable(def, db::Schema::Main, true);
    // The trip itself is needed as well as its fuel line, since a line whose trip does not exist
    // is not counted as a use.
    TripDataBuilder()
        .add(tables::Trip, {{"TripKey", 7}})
        .add(tables::TripFuel, {{"FuelEntryKey", 1}, {"TripKey", 7}, {"StateID", "OH"}});
    start();
    script.expect(MessageKind::Error,
                  "This State/Agency has been used in one or more detail tables. You cannot delete\r\n"
                  "this State/agency.\r\n"
                  "This agency has been used in the following detail tables:\r\n"
                  "TripFuelTable");
    editor.deleteCurrent();
    EXPECT_EQ(1, states().recordCount());
    // The tables the check opened are closed again; the rate table stays open.
    EXPECT_FALSE(module.TripFuelTable.active());
    EXPECT_FALSE(module.TripTable.active());
    EXPECT_TRUE(module.StateTaxRateTable.active());
}

TEST_F(StateAgencyEditorTest, MileageLinesAreListedAsTripMileageTable) {
    storeAgency("OH", "Ohio");
    for (const db::TableDef& def :
         {data::tripTableDef(), data::tripFuelTableDef(), data::tripMileageTableDef()})
        database().createTable(def, db::Schema::Main, true);
    TripDataBuilder()
        .add(tables::Trip, {{"TripKey", 7}})
        .add(tables::TripFuel, {{"FuelEntryKey", 1}, {"TripKey", 7}, {"StateID", "OH"}})
        .add(tables::TripMileage, {{"MileKey", 1}, {"TripKey", 7}, {"StateID", "OH"}});
    start();
    // The names follow the fixed text directly and are joined by a comma without a space. Both
    // lines belong to trip 7, and each table is named once.
    script.expect(MessageKind::Error,
                  StateAgencyEditor::usedAgencyText() + QStringLiteral("TripFuelTable,TripMileageTable"));
    editor.deleteCurrent();
    EXPECT_EQ(1, states().recordCount());
}

TEST_F(StateAgencyEditorTest, UsesAreListedInCheckingOrder) {
    for (const db::TableDef& def : {data::tripTableDef(), data::tripFuelTableDef(), data::stateTruckRateTableDef()})
        database().createTable(def, db::Schema::Main, true);
    storeRate("OR", 2024, 1, "2024-01-01", nullptr, "0.3400");
    exec(QStringLiteral("INSERT INTO StateTruckRate (StateId, TruckKey, TaxYear, TaxQuarter, EffectiveDate) "
                        "VALUES ('OR', 3, 2024, 1, '2024-01-01')"));
    // A fuel line whose trip is gone is no use.
    TripDataBuilder().add(tables::TripFuel, {{"FuelEntryKey", 1}, {"TripKey", 9}, {"StateID", "OR"}});
    // OR has a rate, a truck rate and a fuel line, but trip 9 does not exist, so the fuel table is
    // left out. The editor is not started here; usesOf works from the id alone.
    EXPECT_EQ(QStringLiteral("StateTaxRateTable,TruckRateTable"), editor.usesOf(QStringLiteral("OR")));
    EXPECT_EQ(QString(), editor.usesOf(QStringLiteral("WA")));
}

// Auto-insert opens a new row after the delete command whether the clerk answers No or Yes.
TEST_F(StateAgencyEditorTest, DeleteOfAnUnusedAgencyAsksAndAutoInsertFollows) {
    storeAgency("OH", "Ohio");
    storeAgency("WA", "Washington");
    prefs.DataEntryAutoInsert = true;
    start();
    script.expect(MessageKind::Warning, "Delete the current record - Are you sure?", Answer::No);
    editor.deleteCurrent();
    script.verify();
    EXPECT_EQ(db::Dataset::State::Insert, states().state());
    // Unlike add(), auto-insert leaves the settings empty.
    EXPECT_TRUE(states().field(QStringLiteral("UnitOfMeasure")).isNull());  // no defaults
    // The open blank row is dropped so that the count covers stored agencies: still two after No.
    states().cancel();
    EXPECT_EQ(2, states().recordCount());

    // Cancelling the insert does not settle which row is current, so the test moves to OH, the
    // first by StateId, before deleting.
    states().first();
    script.expect(MessageKind::Warning, StateAgencyEditor::deleteConfirmText(), Answer::Yes);
    editor.deleteCurrent();
    EXPECT_EQ(db::Dataset::State::Insert, states().state());
    states().cancel();
    ASSERT_EQ(1, states().recordCount());
    states().first();
    EXPECT_EQ(QStringLiteral("WA"), text("StateId"));
}

TEST_F(StateAgencyEditorTest, SearchMovesOnShortTextsOnly) {
    for (const char* id : {"AL", "NY", "OH", "OR", "WA"})
        storeAgency(id, "Agency");
    // Rates for two states, so that a count of one shows the filter following the agency found.
    storeRate("OH", 2024, 1, "2024-01-01", nullptr, "0.3850");
    storeRate("OR", 2024, 1, "2024-01-01", nullptr, "0.3400");
    start();
    // A single letter finds the first id that starts with it: OH comes before OR.
    editor.search(QStringLiteral("O"));
    EXPECT_EQ(QStringLiteral("OH"), text("StateId"));
    EXPECT_TRUE(module.StateTaxRateTable.filtered());
    ASSERT_EQ(1, module.StateTaxRateTable.recordCount());
    EXPECT_EQ(QStringLiteral("OH"), module.StateTaxRateTable.field(QStringLiteral("StateId")).asString());
    editor.search(QStringLiteral("OR"));
    EXPECT_EQ(QStringLiteral("OR"), text("StateId"));
    editor.search(QStringLiteral("ORX"));  // three characters: nothing
    EXPECT_EQ(QStringLiteral("OR"), text("StateId"));
}

// The rate is judged after rounding to four decimals: 0.00004 becomes 0.0000 and passes silently,
// while 0.0001 is the smallest rate that brings up the message.
TEST_F(StateAgencyEditorTest, WdtRateOfNoneIsReportedAboveZeroAtFourDecimals) {
    storeAgency("OH", "Ohio");
    start();
    editor.edit();
    editor.wdtRateLeft(QStringLiteral("0.00004"));  // 0 at four decimals
    editor.wdtRateLeft(QStringLiteral("abc"));      // no number: 0
    script.verify();
    script.expect(MessageKind::Information, "WDT Rate is ignored when WDT is set to None");
    editor.wdtRateLeft(QStringLiteral("0.0001"));
    script.verify();
    // The same rate as before, now with the flag set, must raise no message: what counts is the
    // flag together with the rate.
    setField("WDTFlag", QStringLiteral("F"));
    editor.wdtRateLeft(QStringLiteral("0.0001"));  // a fleet rate is meant
}

TEST_F(StateAgencyEditorTest, FinishGivesTheRateTableAndOrderBack) {
    // Set before start, so the editor finds a foreign order to remember. It switches to idxStateId
    // while open and must put this one back.
    states().setIndexName(QStringLiteral("idxIFTASortOrder"));
    storeAgency("OH", "Ohio");
    start();
    EXPECT_EQ(QStringLiteral("idxStateId"), states().indexName());
    EXPECT_TRUE(module.StateTaxRateTable.filtered());
    editor.finish();
    EXPECT_EQ(QStringLiteral("idxIFTASortOrder"), states().indexName());
    // The filter has to be switched off and its text emptied, or later users of the rate table
    // could still see one state's rates.
    EXPECT_FALSE(module.StateTaxRateTable.filtered());
    EXPECT_EQ(QString(), module.StateTaxRateTable.filterText());
}

// The agency editor's boxes, word for word as the clerk reads them.
TEST(StateAgencyBoxTexts, EachBoxSaysItsWords) {
    // Other tests take their expected text from these same functions and would not notice a
    // changed word, so the words are written out here.
    EXPECT_EQ(StateAgencyEditor::missingIdText(),
              QStringLiteral("You must enter at least the Agency ID and Agency Name before you can save the record."));
    // Ends with a line break because the table names are appended straight after it.
    EXPECT_EQ(StateAgencyEditor::usedAgencyText(),
              QStringLiteral("This State/Agency has been used in one or more detail tables. You cannot delete\r\n"
                             "this State/agency.\r\n"
                             "This agency has been used in the following detail tables:\r\n"));
    EXPECT_EQ(StateAgencyEditor::deleteConfirmText(), QStringLiteral("Delete the current record - Are you sure?"));
    EXPECT_EQ(StateAgencyEditor::wdtIgnoredText(), QStringLiteral("WDT Rate is ignored when WDT is set to None"));
}

}  // namespace ledgrix::entry::test
