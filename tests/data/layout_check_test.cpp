// The layout check at every opening of the database: a fresh data set, old
// layouts recognised and rebuilt with their rows, failures that leave the old
// table as it was, and a second run that finds nothing to do.

#include "data/layout_check.h"
#include "data/table_rebuild.h"
#include "data/tables/table_definitions.h"
#include "module_fixture.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace ledgrix::data::test {
namespace {

// The layout of an older version: the key of `keyField` was numbered by the
// table itself, and the old layout had one field that the current one dropped.
db::TableDef withAutoIncKey(db::TableDef def, const QString& keyField)
{
    // The looked-up position indexes the vector directly, so `keyField` must name a field of
    // `def`. `def` is the function's own copy, so the caller's definition keeps its type.
    def.fields[static_cast<std::size_t>(def.fieldIndex(keyField))].type = db::FieldType::AutoInc;
    // Added at the end so that the other fields keep their positions: the driver test reads the
    // key's type from `fields[0]`.
    def.fields.push_back(db::alpha(QStringLiteral("RetiredField"), 10));
    return def;
}

// Most tests here run in the same order: a first `openDB` makes a current data set, `installOld`
// swaps one table for an older layout, `insertRow` fills it, and a second `openDB` runs the check
// on it. What that second opening left behind is then compared.
class LayoutCheckTest : public ModuleTest {
protected:
    // Replaces a table of the opened data set by `def` (the database closed).
    void installOld(const db::TableDef& def)
    {
        // Closed first so that the next `openDB` is a real opening, with the layout check in it.
        tools.CloseDB();
        database().createTable(def, db::Schema::Main, true);
    }

    // The names come back in lower case, so expected lists must be written that way:
    // `zynDriver.old.save.db` is listed as `zyndriver.old.save.db`. An empty list means that no
    // table was set aside.
    QStringList savedTables()
    {
        QStringList saved;
        for (const QString& name : database().tableNames()) {
            if (name.contains(QLatin1String(".old.save"), Qt::CaseInsensitive))
                saved << name.toLower();
        }
        return saved;
    }

    // The result of the read is dereferenced unchecked, so the table must exist. The fresh data
    // set test asserts `tableExists` before it calls this.
    db::TableDef stored(const QString& name) { return *database().readTableDef(name); }

    // Gives the first column of each row as text, in the order the statement delivers them. A
    // query that can return several rows needs an `order by` for its list to be comparable.
    QStringList column(const QString& sql)
    {
        QStringList values;
        auto statement = database().prepare(sql);
        while (statement->step())
            values << statement->column(0).toString();
        return values;
    }
};

TEST_F(LayoutCheckTest, FreshDataSetGetsEveryTableAndNothingIsSetAside)
{
    openDB();
    for (const db::TableDef& def : storedTableDefs()) {
        ASSERT_TRUE(database().tableExists(def.fileName)) << def.fileName.toStdString();
        // The whole field list is compared, so a field in another position fails as well as a
        // missing one or one of another type.
        EXPECT_EQ(def.fields, stored(def.fileName).fields) << def.fileName.toStdString();
        EXPECT_EQ(def.indexes, stored(def.fileName).indexes) << def.fileName.toStdString();
    }
    EXPECT_EQ(QStringList(), savedTables());
    EXPECT_EQ(62, database().rowCount(QStringLiteral("States.db")));
}

TEST_F(LayoutCheckTest, AutoIncrementKeyIsRebuiltKeepingRowsAndKeys)
{
    openDB();
    installOld(withAutoIncKey(driverTableDef(), QStringLiteral("DriverKey")));
    // This row also fills the field that the current layout dropped; it must arrive all the same,
    // only without that value.
    insertRow(QStringLiteral("ZYNDRIVER"), {"DriverKey", "FirstName", "LastName", "RetiredField"},
              {7, "Ann", "Baker", "gone"});
    insertRow(QStringLiteral("ZYNDRIVER"), {"DriverKey", "FirstName", "LastName"}, {12, "Carl", "Dunn"});

    openDB();

    EXPECT_EQ(driverTableDef().fields, stored(QStringLiteral("ZYNDRIVER.DB")).fields);
    EXPECT_EQ(QStringList({"7 Baker", "12 Dunn"}),
              column(QStringLiteral("select DriverKey || ' ' || LastName from ZYNDRIVER order by DriverKey")));
    // One past the highest key carried over: keys 7 and 12 give 13. A lower counter could hand out
    // a key that a copied row already has.
    EXPECT_EQ(std::optional<std::int64_t>(13), counter(QStringLiteral("DRIVERTABLE")));
    // The old table stays beside the new one under its saved name, rows and all.
    EXPECT_EQ(QStringList({"zyndriver.old.save.db"}), savedTables());
    EXPECT_EQ(2, database().rowCount(QStringLiteral("zynDriver.old.save.db")));
    EXPECT_EQ(db::FieldType::AutoInc, stored(QStringLiteral("zynDriver.old.save.db")).fields[0].type);
}

TEST_F(LayoutCheckTest, SecondRunFindsNothingToDo)
{
    openDB();
    installOld(withAutoIncKey(trailerTableDef(), QStringLiteral("TrailerKey")));
    insertRow(QStringLiteral("zynTrailer"), {"TrailerKey", "TrailerID"}, {3, "T-3"});
    openDB();
    // Asserted because the marker row below needs the saved table to be there.
    ASSERT_EQ(QStringList({"zyntrailer.old.save.db"}), savedTables());

    // Mark the saved table: a second rebuild would replace it.
    insertRow(QStringLiteral("\"zynTrailer.old.save\""), {"TrailerKey", "TrailerID"}, {4, "marker"});
    tools.CloseDB();
    openDB();

    EXPECT_EQ(QStringList({"zyntrailer.old.save.db"}), savedTables());
    // The two rows are T-3 from the first rebuild and the marker. Another rebuild would have set
    // aside the current table, which holds T-3 alone, and left one row here.
    EXPECT_EQ(2, database().rowCount(QStringLiteral("zynTrailer.old.save.db")));
    EXPECT_EQ(QStringList({"T-3"}), column(QStringLiteral("select TrailerID from zynTrailer")));
}

TEST_F(LayoutCheckTest, RebuildAgainReplacesTheEarlierSavedTable)
{
    openDB();
    const db::TableDef old = withAutoIncKey(trailerTableDef(), QStringLiteral("TrailerKey"));
    installOld(old);
    insertRow(QStringLiteral("zynTrailer"), {"TrailerKey", "TrailerID"}, {3, "T-3"});
    openDB();
    // This replaces the rebuilt table too, so T-3 now exists only in the saved table. The next
    // opening has to rebuild again and needs the same saved name.
    installOld(old);
    insertRow(QStringLiteral("zynTrailer"), {"TrailerKey", "TrailerID"}, {5, "T-5"});
    openDB();

    EXPECT_EQ(QStringList({"zyntrailer.old.save.db"}), savedTables());
    // T-5 alone shows that the saved table is replaced and not added to; T-3 is gone from both
    // tables.
    EXPECT_EQ(QStringList({"T-5"}), column(QStringLiteral("select TrailerID from \"zynTrailer.old.save\"")));
    EXPECT_EQ(QStringList({"T-5"}), column(QStringLiteral("select TrailerID from zynTrailer")));
}

TEST_F(LayoutCheckTest, RowTheNewTableRefusesIsDroppedAndTheOthersArrive)
{
    openDB();
    // Old trailer rows without a primary key to keep them apart: two share key 9.
    db::TableDef old = withAutoIncKey(trailerTableDef(), QStringLiteral("TrailerKey"));
    // With the primary index left in, the second insert of key 9 would already be refused here and
    // never reach the copy.
    old.indexes.clear();
    installOld(old);
    insertRow(QStringLiteral("zynTrailer"), {"TrailerKey", "TrailerID"}, {9, "first"});
    insertRow(QStringLiteral("zynTrailer"), {"TrailerKey", "TrailerID"}, {9, "second"});
    insertRow(QStringLiteral("zynTrailer"), {"TrailerKey", "TrailerID"}, {10, "third"});
    openDB();

    // Of the two rows with key 9 the first one copied stays and the second is refused. The copy
    // goes on after the refusal, so key 10 still arrives.
    EXPECT_EQ(QStringList({"first", "third"}),
              column(QStringLiteral("select TrailerID from zynTrailer order by TrailerKey")));
}

TEST_F(LayoutCheckTest, FloatingPointExpenseAmountIsRebuiltWithoutTouchingItsKeyRow)
{
    openDB();
    db::TableDef old = tripExpenseTableDef();
    old.fields[static_cast<std::size_t>(old.fieldIndex(QStringLiteral("ItemAmount")))].type = db::FieldType::Float;
    installOld(old);
    openDB();
    // The table holds no rows, so a counter worked out from its highest key could not come to 40.
    // Finding 40 after the second rebuild shows that the stored counter was left alone.
    setCounter(QStringLiteral("TRIPEXPENSETABLE"), 40);
    installOld(old);
    openDB();

    // The position is looked up in `old`, which differs from the current definition only in this
    // field's type, so it fits the rebuilt table too.
    EXPECT_EQ(db::FieldType::Money,
              stored(QStringLiteral("zynTripExpense.db")).fields[static_cast<std::size_t>(
                  old.fieldIndex(QStringLiteral("ItemAmount")))].type);
    EXPECT_EQ(std::optional<std::int64_t>(40), counter(QStringLiteral("TRIPEXPENSETABLE")));
    EXPECT_EQ(QStringList({"zyntripexpense.old.save.db"}), savedTables());
}

// The old reminder table kept its number in "Key"; a copy by field name would
// lose it, so the rows are copied field by field.
db::TableDef oldTicklerDef(bool withHint)
{
    db::TableDef def;
    def.fileName = QStringLiteral("zynTickler.db");
    def.fields = {{QStringLiteral("Key"), db::FieldType::AutoInc, 0},
                  db::timestamp(QStringLiteral("ActionDateTime")),
                  db::date(QStringLiteral("AlarmDate")),
                  db::time(QStringLiteral("AlarmTime")),
                  db::memo(QStringLiteral("ActionMessage"), 240),
                  db::logical(QStringLiteral("ActionActive"))};
    // The two forms serve two tests: with `ActionHint` the copy goes through, without it the copy
    // fails on the missing field.
    if (withHint)
        def.fields.push_back(db::alpha(QStringLiteral("ActionHint"), 30));
    def.indexes = {db::primaryIndex({QStringLiteral("Key")})};
    return def;
}

TEST_F(LayoutCheckTest, OldRemindersTakeTheirNumberIntoTicklerKey)
{
    openDB();
    installOld(oldTicklerDef(true));
    insertRow(QStringLiteral("zynTickler"), {"Key", "ActionMessage", "ActionHint"}, {21, "Renew permits", "permits"});
    openDB();

    // In SQL, joining text with a NULL gives NULL, so this one string proves that all three fields
    // were filled. The 21 was stored under `Key` and must come out under `TicklerKey`; the counter
    // then stands at 22.
    EXPECT_EQ(QStringList({"21 Renew permits permits"}),
              column(QStringLiteral("select TicklerKey || ' ' || ActionMessage || ' ' || ActionHint from zynTickler")));
    EXPECT_EQ(std::optional<std::int64_t>(22), counter(QStringLiteral("TICKLERTABLE")));
}

TEST_F(LayoutCheckTest, FailedCopyLeavesTheOldTableAsItWas)
{
    openDB();
    const db::TableDef old = oldTicklerDef(false);  // lacks a field the copy names
    installOld(old);
    insertRow(QStringLiteral("zynTickler"), {"Key", "ActionMessage"}, {5, "Call the agency"});

    EXPECT_THROW(tools.OpenDB(), eDBUtilError);

    // The old table must still be under its own name with its fields and its row, and no saved
    // name may appear. A failure partway through must not leave the data split between two tables.
    EXPECT_EQ(old.fields, stored(QStringLiteral("zynTickler.db")).fields);
    EXPECT_EQ(QStringList({"Call the agency"}), column(QStringLiteral("select ActionMessage from zynTickler")));
    EXPECT_EQ(QStringList(), savedTables());
    // The tables before it were finished; the check stops at the failure again.
    EXPECT_THROW(tools.OpenDB(), eDBUtilError);
}

TEST_F(LayoutCheckTest, RenameThatFailsRaisesTheRenameMessage)
{
    openDB();
    db::TableDef old = withAutoIncKey(trailerTableDef(), QStringLiteral("TrailerKey"));
    installOld(old);
    // A view under the saved name cannot be dropped as a table nor renamed over.
    shellWrite(QStringLiteral("create view \"zynTrailer.old.save\" as select 1 as x"));

    try {
        tools.OpenDB();
        // Reached only if the opening succeeds; without it the test would pass when nothing is
        // thrown.
        FAIL() << "no exception";
    } catch (const eDBUtilError& e) {
        // Only the opening words are compared, which tells a failed rename from other failures of
        // the same exception type.
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Unable to rename "))) << e.message().toStdString();
    }
    EXPECT_EQ(old.fields, stored(QStringLiteral("zynTrailer.db")).fields);
}

TEST_F(LayoutCheckTest, JurisdictionListWithAMissingRowIsSeededAgain)
{
    openDB();
    tools.CloseDB();
    // Fields and indexes stay as they are, so the missing row alone must make the check act. The
    // saved table expected below shows that the list is rebuilt like an old layout and not just
    // topped up.
    shellWrite(QStringLiteral("delete from States where StateId = 'MX'"));
    openDB();
    EXPECT_EQ(62, database().rowCount(QStringLiteral("States.db")));
    EXPECT_EQ(QStringList({"states.old.save.db"}), savedTables());
}

TEST_F(LayoutCheckTest, CalculationSetsWithoutTheirIndexAreRebuiltKeepingRows)
{
    openDB();
    db::TableDef old = taxIdTableDef();
    // The fields stay current; the missing index is the only difference the check can find.
    std::erase_if(old.indexes, [](const db::IndexDef& index) { return index.name == QLatin1String("idxTaxCalcId"); });
    installOld(old);
    insertRow(QStringLiteral("taxid"), {"TaxCalculationID", "PeriodType"}, {4, "Q"});
    // The row above was given its key by hand, so the counter is set to one past it: key 4,
    // counter 5.
    setCounter(QStringLiteral("TAXIDTABLE"), 5);
    openDB();

    StructureList indexes;
    ASSERT_TRUE(BuildIndexList(module.TaxIdTable, indexes));
    // The definition spells the name `idxTaxCalcId`; asking in capitals also checks that the
    // lookup ignores case.
    EXPECT_TRUE(FindIndex(QStringLiteral("IDXTAXCALCID"), indexes));
    EXPECT_EQ(QStringList({"Q"}), column(QStringLiteral("select PeriodType from taxid")));
}

// A table definition without some of its fields.
db::TableDef without(db::TableDef def, const QStringList& names)
{
    // A name that matches no field is passed over silently, so a misspelt one would leave the
    // layout current in that respect. Indexes are not touched: a caller that removes an indexed
    // field erases the index itself, as the tax line test does with `idxSortOrder`.
    std::erase_if(def.fields, [&names](const db::FieldDef& field) {
        return names.contains(field.name, Qt::CaseInsensitive);
    });
    return def;
}

TEST_F(LayoutCheckTest, OldCompanyRecordGetsTheNewPreferencesAndOnlyTheFirstRowComes)
{
    openDB();
    installOld(without(companyTableDef(), {"DataEntryAutoInsert", "ckFuelAgainstMileage", "DefaultDataPath"}));
    insertRow(QStringLiteral("zynCompany"), {"CompanyKey", "Name"}, {1, "Acme Freight"});
    insertRow(QStringLiteral("zynCompany"), {"CompanyKey", "Name"}, {2, "Second row"});
    setCounter(QStringLiteral("COMPANYTABLE"), 3);
    openDB();

    // A list of one entry shows that the row with key 2 was not carried over. The two 1s are the
    // preferences the old table lacked, filled in as switched on.
    EXPECT_EQ(QStringList({"1 Acme Freight 1 1"}),
              column(QStringLiteral("select CompanyKey || ' ' || Name || ' ' || DataEntryAutoInsert || ' ' || "
                                    "ckFuelAgainstMileage from zynCompany")));
    // The expected path is asked from `tools` at run time because it depends on where the test's
    // data set lies.
    EXPECT_EQ(QStringList({tools.GetAliasPath(QStringLiteral("zyn"))}),
              column(QStringLiteral("select DefaultDataPath from zynCompany")));
}

TEST_F(LayoutCheckTest, OldStateAgenciesGetTheDefaultMileageRules)
{
    openDB();
    installOld(without(stateTaxTableDef(),
                       {"MileageTaxType", "TaxWhichMiles", "TaxWhichMilesFuel", "IFTAEntity", "StateIdNumber",
                        "StateAccountNumber"}));
    insertRow(QStringLiteral("zynState"), {"StateId", "TaxAgency"}, {"OR", "Oregon DOT"});
    openDB();

    // S, T, T and Y are the values given to four of the fields taken out above. One left NULL
    // would turn the whole joined text to NULL and fail the comparison.
    EXPECT_EQ(QStringList({"OR Oregon DOT S T T Y"}),
              column(QStringLiteral("select StateId || ' ' || TaxAgency || ' ' || MileageTaxType || ' ' || "
                                    "TaxWhichMiles || ' ' || TaxWhichMilesFuel || ' ' || IFTAEntity from zynState")));
    // The number has no default to take, so it stays blank; `coalesce` lets NULL and empty text
    // both count as that.
    EXPECT_EQ(QStringList({""}), column(QStringLiteral("select coalesce(StateIdNumber, '') from zynState")));
}

TEST_F(LayoutCheckTest, OldStateCalculationTakesWeightAsLadenWeight)
{
    openDB();
    db::TableDef old = without(stateCalculationTableDef(), {"LadenWeight", "UnLadenWeight"});
    // The old layout has this one weight in place of the two current fields, so a copy by field
    // name alone would lose the 80000.
    old.fields.push_back(db::number(QStringLiteral("Weight")));
    installOld(old);
    insertRow(QStringLiteral("statecalculation"), {"TaxCalculationID", "StateId", "ItemKey", "Weight"},
              {1, "OR", 2, db::Value(ledgrix::Fixed::fromInt(80000))});
    setCounter(QStringLiteral("STATECALCULATIONTABLE"), 3);
    openDB();

    // The cast compares the whole number, whatever decimals the stored form carries.
    EXPECT_EQ(QStringList({"80000"}), column(QStringLiteral("select cast(LadenWeight as integer) from statecalculation")));
}

TEST_F(LayoutCheckTest, LinesWithoutADriverGetTheFirstDriverOfTheirTrip)
{
    openDB();
    // No table is swapped for an old layout in this test. The lines go into current tables while
    // the data set is closed, so the next opening must fill in drivers even where nothing needs
    // rebuilding.
    tools.CloseDB();
    // The trips the lines belong to (lines without any trip are damage).
    insertRow(QStringLiteral("zynTrip"), {"TripKey", "TripId"}, {50, QStringLiteral("50")});
    insertRow(QStringLiteral("zynTrip"), {"TripKey", "TripId"}, {51, QStringLiteral("51")});
    insertRow(QStringLiteral("zynTripDriver"), {"TripDriverNo", "TripKey", "DriverKey"}, {1, 50, 8});
    insertRow(QStringLiteral("zynTripDriver"), {"TripDriverNo", "TripKey", "DriverKey"}, {2, 50, 9});
    insertRow(QStringLiteral("zynTripRevenue"), {"RevenueKey", "TripKey"}, {1, 50});
    insertRow(QStringLiteral("zynTripRevenue"), {"RevenueKey", "TripKey"}, {2, 51});
    // A driver key of 0 counts as no driver, just like the revenue lines above that are stored
    // without one.
    insertRow(QStringLiteral("zynTripExpense"), {"ItemEntryKey", "TripKey", "DriverKey"}, {1, 50, 0});
    setCounter(QStringLiteral("TRIPDRIVERTABLE"), 3);
    setCounter(QStringLiteral("TRIPREVENUETABLE"), 3);
    setCounter(QStringLiteral("TRIPEXPENSETABLE"), 2);
    openDB();

    EXPECT_EQ(QStringList({"1 8", "2 -"}),
              column(QStringLiteral("select RevenueKey || ' ' || coalesce(DriverKey, '-') from zynTripRevenue "
                                    "order by RevenueKey")));
    EXPECT_EQ(QStringList({"8"}), column(QStringLiteral("select DriverKey from zynTripExpense")));
}

TEST_F(LayoutCheckTest, OldTripCodesLeaveTheirFuelCodesToTheSeededRows)
{
    openDB();
    db::TableDef old = without(itemCodeTableDef(), {"TractorFuel"});
    // Without seed rows the old definition brings no fuel codes of its own, so the TF row below
    // belongs to the old data.
    old.seedRows.clear();
    installOld(old);
    insertRow(QStringLiteral("zynItemCode"), {"ItemCode", "ItemCodeDesc"}, {"TF", "old tractor fuel"});
    insertRow(QStringLiteral("zynItemCode"), {"ItemCode", "ItemCodeDesc", "ItemCodeCategory"}, {"TOLL", "Tolls", "V"});
    openDB();

    // RF was never inserted by the test, so it can only come from the seeded rows. TOLL is the
    // carried row, and 0 is what it gets for the `TractorFuel` field its old table lacked.
    EXPECT_EQ(QStringList({"RF", "TF", "TOLL 0"}),
              column(QStringLiteral("select ItemCode || case when ItemCode = 'TOLL' then ' ' || TractorFuel "
                                    "else '' end from zynItemCode order by ItemCode")));
    EXPECT_EQ(QStringList({"Tolls"}),
              column(QStringLiteral("select ItemCodeDesc from zynItemCode where ItemCode = 'TOLL'")));
}

TEST_F(LayoutCheckTest, TaxLinesWithoutTaxableGallonsSplitTheOldSurchargeByTaxType)
{
    openDB();
    db::TableDef old = without(taxCalculationTableDef(), {"TaxableGallons", "SortOrder"});
    std::erase_if(old.indexes, [](const db::IndexDef& index) { return index.name == QLatin1String("idxSortOrder"); });
    installOld(old);
    insertRow(QStringLiteral("taxcalculation"), {"StateId", "SeqNo", "TaxCalculationID", "TaxType", "FuelSurchargeTax"},
              {"IN", 1, 1, "S", db::Value(ledgrix::Fixed::fromInt(12))});
    insertRow(QStringLiteral("taxcalculation"), {"StateId", "SeqNo", "TaxCalculationID", "TaxType", "FuelSurchargeTax"},
              {"IN", 2, 1, "F", db::Value(ledgrix::Fixed::fromInt(300))});
    openDB();

    // The old field served two purposes. On the S line the 12 stays as surcharge and the taxable
    // gallons are 0; on the F line the 300 moves to `TaxableGallons` and the surcharge becomes 0.
    // The net gallons are 0 on both.
    EXPECT_EQ(QStringList({"S 12 0 0", "F 0 300 0"}),
              column(QStringLiteral("select TaxType || ' ' || cast(FuelSurchargeTax as integer) || ' ' || "
                                    "cast(TaxableGallons as integer) || ' ' || cast(NetTaxableGallons as integer) "
                                    "from taxcalculation order by SeqNo")));
}

TEST(StructureProbes, ListsHoldAtMost101Names)
{
    db::TableDef def;
    // Names F0 to F100 make exactly 101, which fills the list. F100 is looked up below because it
    // sits in the last place.
    for (int i = 0; i < 101; ++i)
        def.fields.push_back(db::longInt(QStringLiteral("F%1").arg(i)));
    StructureList list;
    EXPECT_TRUE(BuildFieldList(def, list));
    EXPECT_EQ(101, list.count);
    EXPECT_TRUE(FindField(QStringLiteral("f100"), list));
    def.fields.push_back(db::longInt(QStringLiteral("F101")));
    // One name too many is reported by the return value, so callers must test it before they rely
    // on the list.
    EXPECT_FALSE(BuildFieldList(def, list));
}

TEST(SavedNames, BaseNameUpToTheFirstDotThenOldSave)
{
    EXPECT_EQ(QStringLiteral("zynCompany.old.save.db"), savedFileName(QStringLiteral("zynCompany.db")));
    // The base name keeps its case, while the ending is written in lower case even when the file
    // came as `.DB`.
    EXPECT_EQ(QStringLiteral("zyncompany.old.save.db"), savedFileName(QStringLiteral("zyncompany.DB")));
}

}  // namespace
}  // namespace ledgrix::data::test
