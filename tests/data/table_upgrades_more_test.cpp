// Upgrades of old tractor, trailer, stored rate and per-tractor calculation
// tables at the opening of the database: every row arrives with its fields
// mapped, the new fields filled, and a failure leaves the old table as it was.

#include "data/dataset_rules.h"
#include "data/layout_check.h"
#include "data/table_rebuild.h"
#include "data/tables/table_definitions.h"
#include "module_fixture.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace ledgrix::data::test {
namespace {

// Takes the raw value with four implied decimals, so fixed(2500) is 0.25 and fixed(35000) is 3.5.
db::Value fixed(std::int64_t raw) { return db::Value(ledgrix::Fixed::fromRaw(raw)); }
db::Value day(int year, int month, int dayOfMonth)
{
    return db::Value(ledgrix::Date::fromYmd(year, month, dayOfMonth));
}

// Builds an old layout from the current one. The definition is taken by value, so the caller's
// stays whole. The names may mix fields and indexes, and a name that matches neither is passed
// over silently, so a misspelt one would leave the layout current and the test without an upgrade.
db::TableDef without(db::TableDef def, const QStringList& names)
{
    std::erase_if(def.fields, [&names](const db::FieldDef& field) {
        return names.contains(field.name, Qt::CaseInsensitive);
    });
    std::erase_if(def.indexes, [&names](const db::IndexDef& index) {
        return names.contains(index.name, Qt::CaseInsensitive);
    });
    return def;
}

// The rows are stored through the data module's datasets with their post
// rules bound, as at the program's start.
class TableUpgradeTest : public ModuleTest {
protected:
    TableUpgradeTest() { installDatasetRules(module, tools); }
    // Runs before the base class destroys the module, so the rules are taken off while their
    // datasets still exist.
    ~TableUpgradeTest() override { removeDatasetRules(module); }

    // Replaces a current table with one of an old layout and leaves the database closed. Rows
    // inserted after this go into the old table, and the next opening is the one that upgrades it.
    void installOld(const db::TableDef& def)
    {
        tools.CloseDB();
        database().createTable(def, db::Schema::Main, true);
    }

    // The table has to exist, since the result is dereferenced without a check.
    db::TableDef stored(const QString& name) { return *database().readTableDef(name); }

    // Names are lowered and sorted, so the comparisons depend neither on their case nor on the
    // order in which the database lists its tables.
    QStringList savedTables()
    {
        QStringList saved;
        for (const QString& name : database().tableNames()) {
            if (name.contains(QLatin1String(".old.save"), Qt::CaseInsensitive))
                saved << name.toLower();
        }
        saved.sort();
        return saved;
    }

    // Each row as its fields joined by "|", an empty field as "-".
    QStringList rows(const QString& table, const QStringList& fields, const QString& order)
    {
        // In SQL a null joined to text makes the whole result null, so without coalesce a single
        // empty field would blank out its entire row.
        QStringList parts;
        for (const QString& field : fields)
            parts << QStringLiteral("coalesce(") + field + QStringLiteral(", '-')");
        // For the fields TruckKey and TruckID this gives: select coalesce(TruckKey, '-') || '|' ||
        // coalesce(TruckID, '-') from zynTruck order by TruckKey. Names are pasted in as text and
        // cannot be bound as parameters.
        auto statement = database().prepare(QStringLiteral("select ") + parts.join(QStringLiteral(" || '|' || "))
                                            + QStringLiteral(" from ") + table + QStringLiteral(" order by ") + order);
        QStringList values;
        while (statement->step())
            values << statement->column(0).toString();
        return values;
    }
};

// Used both for inserting and for reading back, so the expected strings follow this order, and a
// new name here needs a value in both places.
const QStringList TruckFields = {
    "TruckKey", "TruckID", "FuelType", "DateAcquired", "AcquisitionType", "Make", "Model", "Comments",
    "DateUpdate", "License", "LicenseState", "LicenseExpire", "OthLicense", "OthLicenseExpire", "GroupCode",
    "Vin", "LastOdometerReading", "TaxWeight", "ActiveFlag"};

TEST_F(TableUpgradeTest, TractorsWithAnAutoIncrementKeyKeepTheirNumbersAndFields)
{
    openDB();
    db::TableDef old = truckTableDef();
    // The type of the key alone marks the table as old. The current layout holds an ordinary key,
    // which the rules fill from the counter.
    old.fields[0].type = db::FieldType::AutoInc;
    // A field that the current layout does not know. Its value has nowhere to go, and it must not
    // stop the row from being copied.
    old.fields.push_back(db::alpha(QStringLiteral("RetiredField"), 10));
    installOld(old);
    // Key 8 is stored before key 3, with a gap between them. Numbers handed out afresh during the
    // copy would show up as different keys below.
    insertRow(QStringLiteral("zynTruck"), TruckFields,
              {8, "T-8", "D", day(2019, 3, 1), "P", "Volvo", "VNL", "night runs", day(2020, 1, 2), "AB123", "OR",
               day(2021, 6, 30), "X9", day(2021, 7, 31), "WEST", "VIN8", fixed(1234565000), fixed(800000000), "Y"});
    insertRow(QStringLiteral("zynTruck"), {"TruckKey", "TruckID", "ActiveFlag", "RetiredField"}, {3, "T-3", "N", "x"});
    // One above the highest key. The copied rows bring their own keys, so the counter has to stand
    // at 9 afterwards as well.
    setCounter(QStringLiteral("TRUCKTABLE"), 9);
    openDB();

    EXPECT_EQ(truckTableDef().fields, stored(QStringLiteral("zynTruck.db")).fields);
    // Raw 1234565000 reads back as 123456.5 and raw 800000000 as 80000.0. The sparse row for T-3
    // keeps its empty fields empty.
    EXPECT_EQ(QStringList({"3|T-3|-|-|-|-|-|-|-|-|-|-|-|-|-|-|-|-|N",
                           "8|T-8|D|2019-03-01|P|Volvo|VNL|night runs|2020-01-02|AB123|OR|2021-06-30|X9|2021-07-31|"
                           "WEST|VIN8|123456.5|80000.0|Y"}),
              rows(QStringLiteral("zynTruck"), TruckFields, QStringLiteral("TruckKey")));
    EXPECT_EQ(QStringList({"zyntruck.old.save.db"}), savedTables());
    EXPECT_EQ(std::optional<std::int64_t>(9), counter(QStringLiteral("TRUCKTABLE")));
}

TEST_F(TableUpgradeTest, TractorTheNewTableRefusesLeavesTheOldTableWhole)
{
    openDB();
    db::TableDef old = truckTableDef();
    old.fields[0].type = db::FieldType::AutoInc;
    installOld(old);
    insertRow(QStringLiteral("zynTruck"), {"TruckKey", "TruckID"}, {1, "T-1"});
    // The row has no tractor id, which the post rule refuses. Row 1 is valid and is there to show
    // that a partly finished copy is undone as a whole.
    insertRow(QStringLiteral("zynTruck"), {"TruckKey", "Make"}, {2, "no id"});
    setCounter(QStringLiteral("TRUCKTABLE"), 3);
    // The rule's own box comes first; the upgrade then turns the refused post into the exception
    // checked below.
    script.expect(ui::MessageKind::Error, QStringLiteral("You must enter a Tractor ID - enter an ID and then save the "
                                                         "record or press Ctrl-X to cancel the entry"));

    try {
        tools.OpenDB();
        ADD_FAILURE() << "no exception";
    } catch (const eDBUtilError& e) {
        EXPECT_EQ(QStringLiteral("Unable to store a row copied from zyntruck.old.save.db"), e.message());
    }

    // After the failure the table has its old layout and both rows again, and the copy saved under
    // another name is gone, so the next opening can try the upgrade anew.
    EXPECT_EQ(old.fields, stored(QStringLiteral("zynTruck.db")).fields);
    EXPECT_EQ(QStringList({"1|T-1", "2|-"}),
              rows(QStringLiteral("zynTruck"), {"TruckKey", "TruckID"}, QStringLiteral("TruckKey")));
    EXPECT_EQ(QStringList(), savedTables());
}

TEST_F(TableUpgradeTest, TrailersWithoutAvailabilityDatesKeepTheirFieldsAndGetNone)
{
    openDB();
    // Both dates are missing from the old layout. The upgrade cannot know them, so it must leave
    // them empty and not invent a default.
    installOld(without(trailerTableDef(), {"AvailableFromDate", "AvailableToDate"}));
    // The old fields, without the two dates. They are appended again for the reading below, where
    // they show as the last two columns.
    const QStringList oldFields = {"TrailerKey", "TrailerId", "Make", "Model", "DateAcquired", "AcquisitionType",
                                   "Type", "FuelType", "Comments", "GroupCode", "Vin", "ActiveFlag"};
    insertRow(QStringLiteral("zynTrailer"), oldFields,
              {5, "R-5", "Utility", "3000R", day(2018, 5, 6), "L", "Reefer", "D", "door seal", "EAST", "VIN5", "Y"});
    insertRow(QStringLiteral("zynTrailer"), {"TrailerKey", "TrailerId", "ActiveFlag"}, {2, "R-2", "N"});
    setCounter(QStringLiteral("TRAILERTABLE"), 6);
    openDB();

    EXPECT_EQ(trailerTableDef().fields, stored(QStringLiteral("zynTrailer.db")).fields);
    EXPECT_EQ(QStringList({"2|R-2|-|-|-|-|-|-|-|-|-|N|-|-",
                           "5|R-5|Utility|3000R|2018-05-06|L|Reefer|D|door seal|EAST|VIN5|Y|-|-"}),
              rows(QStringLiteral("zynTrailer"), oldFields + QStringList{"AvailableFromDate", "AvailableToDate"},
                   QStringLiteral("TrailerKey")));
    EXPECT_EQ(QStringList({"zyntrailer.old.save.db"}), savedTables());
}

const QStringList RateFields = {
    "StateId", "TaxYear", "TaxQuarter", "EffectiveDate", "TaxRate", "DefaultRate", "RefundRate",
    "AssessmentRate", "UnloadedHighwayRate", "LoadedHighwayRate", "UnloadedOtherRate", "LoadedOtherRate",
    "TaxRateSetNo", "IFTASortOrder", "EffectiveDateEnd"};
// Kept apart from RateFields because these four do not simply carry over: where an agency record
// exists, their values come from it.
const QStringList RateTakenFields = {"WeightDistanceTax", "WeightDistanceTaxRate", "FuelSurchargeTaxFlag",
                                     "FuelSurchargeRate"};

TEST_F(TableUpgradeTest, StoredRatesTakeWeightDistanceAndSurchargeFromTheirAgency)
{
    openDB();
    tools.CloseDB();
    // The agency's values, a weight-distance rate of 0.25 and a surcharge of 0.05, are the ones
    // expected in the upgraded OR row.
    insertRow(QStringLiteral("zynState"),
              {"StateId", "TaxAgency", "WDTFlag", "WDTDefaultRate", "FuelSurchargeTaxFlag", "FuelSurchargeRate"},
              {"OR", "Oregon DOT", "Y", fixed(2500), "Y", fixed(500)});
    installOld(without(stateTaxRateTableDef(), {"FuelSurchargeTaxFlag", "FuelSurchargeRate"}));
    // The row's own weight-distance flag "N" and rate of 0.9 contradict the agency on purpose, so
    // that the result shows which of the two wins. The other rates must arrive unchanged, such as
    // raw 3400 as 0.34.
    insertRow(QStringLiteral("StateTaxRate"), RateFields + QStringList{"WeightDistanceTax", "WeightDistanceTaxRate"},
              {"OR", 2020, 1, day(2020, 1, 1), fixed(3400), fixed(3300), fixed(100), fixed(200), fixed(10),
               fixed(20), fixed(30), fixed(40), 7, 12, day(2020, 3, 31), "N", fixed(9000)});
    // No agency record for these: they keep their own weight-distance fields.
    insertRow(QStringLiteral("StateTaxRate"),
              {"StateId", "TaxYear", "TaxQuarter", "EffectiveDate", "WeightDistanceTax", "WeightDistanceTaxRate"},
              {"QQ", 2020, 1, day(2020, 1, 1), "Y", fixed(1250)});
    insertRow(QStringLiteral("StateTaxRate"), {"StateId", "TaxYear", "TaxQuarter", "EffectiveDate"},
              {"QQ", 2020, 2, day(2020, 4, 1)});
    insertRow(QStringLiteral("StateTaxRate"), {"StateId", "TaxYear", "TaxQuarter", "EffectiveDate"},
              {"KY", 2020, 1, day(2020, 1, 1)});
    // One box covers the three rows without an agency. It opens with KY, though that row was
    // inserted last, and lists the following ones once per row, hence QQ twice.
    script.expect(ui::MessageKind::Information,
                  QStringLiteral("Unable to locate state tax record for state KY. Fuel surcharge cannot be determined "
                                 "for this state following states (if any):\r\nQQ\r\nQQ"));
    openDB();

    EXPECT_EQ(stateTaxRateTableDef().fields, stored(QStringLiteral("StateTaxRate.db")).fields);
    // OR ends in the agency's Y, 0.25, Y and 0.05. The first QQ row keeps its own Y and 0.125, and
    // the surcharge fields stay empty wherever there was no agency to ask.
    EXPECT_EQ(QStringList({"KY|2020|1|2020-01-01|-|-|-|-|-|-|-|-|-|-|-|-|-|-|-",
                           "OR|2020|1|2020-01-01|0.34|0.33|0.01|0.02|0.001|0.002|0.003|0.004|7|12|2020-03-31|"
                           "Y|0.25|Y|0.05",
                           "QQ|2020|1|2020-01-01|-|-|-|-|-|-|-|-|-|-|-|Y|0.125|-|-",
                           "QQ|2020|2|2020-04-01|-|-|-|-|-|-|-|-|-|-|-|-|-|-|-"}),
              rows(QStringLiteral("StateTaxRate"), RateFields + RateTakenFields,
                   QStringLiteral("StateId, TaxQuarter")));
    EXPECT_EQ(QStringList({"statetaxrate.old.save.db"}), savedTables());
}

// The set number TaxCalculationID sits fifth and the three fuel columns seventh to ninth, which is
// where the upgraded rows differ from the old ones.
const QStringList TruckLineFields = {
    "TruckKey", "StateId", "SeqNo", "TruckCalculationID", "TaxCalculationID", "MileageTax", "IFTAFuelTax",
    "FuelSurchargeTax", "TaxableGallons", "NetTaxableGallons", "TotalTaxMiles", "SortOrder", "WDTRate",
    "TaxType"};

TEST_F(TableUpgradeTest, OldTractorLinesAreRebuiltAndGetTheirSetNumberFromTheirSet)
{
    openDB();
    // The old layout has no column for taxable gallons. The upgrade has to decide from the tax
    // type what the value in FuelSurchargeTax means.
    db::TableDef old = without(truckCalculationTableDef(),
                               {"IFTAFuelTax", "SortOrder", "WDTRate", "TaxableGallons", "idxSortOrder"});
    installOld(old);
    const QStringList oldFields = {"TruckKey", "StateId", "SeqNo", "TruckCalculationID", "TaxCalculationID",
                                   "MileageTax", "FuelSurchargeTax", "TaxType"};
    // A surcharge line, type S, that already has set number 77. Its set 10 says 55, but a number
    // already present is kept.
    insertRow(QStringLiteral("truckcalculation"), oldFields, {1, "IN", 1, 10, 77, fixed(35000), fixed(120000), "S"});
    // A fuel line, type F, without a set number, which therefore gets 55 from set 10. The 300.0 in
    // its surcharge field ends up in TaxableGallons.
    insertRow(QStringLiteral("truckcalculation"), oldFields,
              {1, "IN", 2, 10, db::Value(), db::Value(), fixed(3000000), "F"});
    // Set 11 is not stored below, so this line keeps an empty set number and causes the scripted
    // error. The opening still goes through.
    insertRow(QStringLiteral("truckcalculation"), oldFields,
              {2, "OR", 1, 11, db::Value(), db::Value(), db::Value(), "F"});
    insertRow(QStringLiteral("truckcalcid"), {"TruckCalculationID", "CalculationDate", "TaxCalculationID"},
              {10, day(2020, 4, 2), 55});
    setCounter(QStringLiteral("TRUCKCALCIDTABLE"), 11);
    script.expect(ui::MessageKind::Error, QStringLiteral("Unable to locate the TruckCalcID Record # 11 while updating "
                                                         "the Truck Calculation table."));
    openDB();

    EXPECT_EQ(truckCalculationTableDef().fields, stored(QStringLiteral("truckcalculation.db")).fields);
    // The 12.0 of the S line stays in the surcharge column. The 300.0 of the F line has moved to
    // the gallons column, with 0.0 left as its surcharge. An empty value stays empty after the
    // move, and the other new number columns are filled with zero.
    EXPECT_EQ(QStringList({"1|IN|1|10|77|3.5|0.0|12.0|0.0|0.0|0.0|0|0.0|S",
                           "1|IN|2|10|55|-|0.0|0.0|300.0|0.0|0.0|0|0.0|F",
                           "2|OR|1|11|-|-|0.0|0.0|-|0.0|0.0|0|0.0|F"}),
              rows(QStringLiteral("truckcalculation"), TruckLineFields, QStringLiteral("TruckKey, SeqNo")));
    EXPECT_EQ(QStringList({"truckcalculation.old.save.db"}), savedTables());
}

TEST_F(TableUpgradeTest, TractorLinesFromALayoutWithoutSetNumbersGetThemFromTheirSet)
{
    openDB();
    // Here the set number's column itself is missing, so the lines cannot bring one along and it
    // has to be looked up through TruckCalculationID: set 10 gives 55.
    installOld(without(truckCalculationTableDef(), {"TaxCalculationID", "IFTAFuelTax", "SortOrder", "WDTRate",
                                                    "TaxableGallons", "idxSortOrder"}));
    insertRow(QStringLiteral("truckcalculation"),
              {"TruckKey", "StateId", "SeqNo", "TruckCalculationID", "TaxType"}, {4, "ID", 1, 10, "F"});
    insertRow(QStringLiteral("truckcalcid"), {"TruckCalculationID", "CalculationDate", "TaxCalculationID"},
              {10, day(2020, 4, 2), 55});
    setCounter(QStringLiteral("TRUCKCALCIDTABLE"), 11);
    openDB();

    EXPECT_EQ(QStringList({"4|ID|10|55"}), rows(QStringLiteral("truckcalculation"),
                                                 {"TruckKey", "StateId", "TruckCalculationID", "TaxCalculationID"},
                                                 QStringLiteral("TruckKey")));
}

// The table already has the current layout, so this covers the filling of empty set numbers
// without a rebuild. The lookup is tried at the opening all the same.
TEST_F(TableUpgradeTest, MissingTractorSetsShowSixBoxesAtMost)
{
    openDB();
    tools.CloseDB();
    // Seven lines refer to the sets 21 to 27, none of which is stored.
    for (int i = 1; i <= 7; ++i)
        insertRow(QStringLiteral("truckcalculation"), {"TruckKey", "StateId", "SeqNo", "TruckCalculationID"},
                  {1, "IN", i, 20 + i});
    const QString text = QStringLiteral("Unable to locate the TruckCalcID Record # %1 while updating the Truck "
                                        "Calculation table.");
    // Sets 21 to 25 get a plain box, set 26 gets the one announcing the end, and set 27 is passed
    // over in silence.
    for (int i = 1; i <= 5; ++i)
        script.expect(ui::MessageKind::Error, text.arg(20 + i));
    script.expect(ui::MessageKind::Error, text.arg(26) + QStringLiteral(" No more errors will be displayed"));
    openDB();

    // The lines themselves are kept, with their set number still empty, and no saved table appears
    // because nothing was rebuilt.
    EXPECT_EQ(7, database().rowCount(QStringLiteral("truckcalculation.db")));
    EXPECT_EQ(QStringList(7, QStringLiteral("-")),
              rows(QStringLiteral("truckcalculation"), {"TaxCalculationID"}, QStringLiteral("SeqNo")));
    EXPECT_EQ(QStringList(), savedTables());
}

// The four upgrades must not disturb one another when one opening has to do them all.
TEST_F(TableUpgradeTest, AllFourOldLayoutsInOneOpening)
{
    openDB();
    db::TableDef oldTrucks = truckTableDef();
    oldTrucks.fields[0].type = db::FieldType::AutoInc;
    // Closes the database, so the further tables are replaced, and the rows inserted, while it is
    // closed.
    installOld(oldTrucks);
    installOld(without(trailerTableDef(), {"AvailableFromDate"}));
    installOld(without(stateTaxRateTableDef(), {"FuelSurchargeTaxFlag", "FuelSurchargeRate"}));
    installOld(without(truckCalculationTableDef(), {"WDTRate"}));
    insertRow(QStringLiteral("zynTruck"), {"TruckKey", "TruckID"}, {1, "T-1"});
    insertRow(QStringLiteral("zynTrailer"), {"TrailerKey", "TrailerId"}, {1, "R-1"});
    // Gives the stored rate an agency record to find. Without it the upgrade would show its
    // information box, which is not scripted here.
    insertRow(QStringLiteral("zynState"), {"StateId"}, {"OR"});
    insertRow(QStringLiteral("StateTaxRate"), {"StateId", "TaxYear", "TaxQuarter"}, {"OR", 2020, 1});
    // The set number 3 is already present, so no set record is needed and no error box appears.
    insertRow(QStringLiteral("truckcalculation"),
              {"TruckKey", "StateId", "SeqNo", "TruckCalculationID", "TaxCalculationID"}, {1, "OR", 1, 1, 3});
    setCounter(QStringLiteral("TRUCKTABLE"), 2);
    setCounter(QStringLiteral("TRAILERTABLE"), 2);
    openDB();

    EXPECT_EQ(QStringList({"statetaxrate.old.save.db", "truckcalculation.old.save.db", "zyntrailer.old.save.db",
                           "zyntruck.old.save.db"}),
              savedTables());
    for (const QString& table : {QStringLiteral("zynTruck.db"), QStringLiteral("zynTrailer.db"),
                                 QStringLiteral("StateTaxRate.db"), QStringLiteral("truckcalculation.db")})
        EXPECT_EQ(1, database().rowCount(table)) << table.toStdString();

    // A second opening finds them current.
    tools.CloseDB();
    openDB();
    // Still four: the second opening saved no further copy.
    EXPECT_EQ(4, savedTables().size());
    // The saved table keeps the old layout, including the AutoInc key, and does not get the
    // current one.
    EXPECT_EQ(db::FieldType::AutoInc, stored(QStringLiteral("zynTruck.old.save.db")).fields[0].type);
}


// A trip table rebuilt at the opening (a field its layout lacks) copies the
// trips as they are, without the boxes the entry rules show a clerk keying
// a trip: without them, one box per copied trip.
TEST_F(TableUpgradeTest, ARebuiltTripTableShowsNoEntryBoxes)
{
    openDB();
    db::TableDef old = tripTableDef();
    // The field must exist in the current layout, since its index is used unchecked. Dropping it
    // is what makes the opening rebuild the table.
    old.fields.erase(old.fields.begin() + old.fieldIndex(QStringLiteral("ItemGroup")));
    installOld(old);
    // Written with a bare statement and not through the dataset, so the entry rules do not see
    // these rows before the upgrade does.
    auto trip = database().prepare(
        QStringLiteral("insert into zynTrip (TripKey, TripId, StartDate, EndDate) values (?, ?, ?, ?)"));
    // Trip 1 is ordinary. Trips 2 and 3 have no id, trip 3 also ends before it starts, and trip 4
    // runs for seventeen months, all of which must come through without a box.
    const struct {
        int key;
        const char* id;
        ledgrix::Date start, end;
    } trips[] = {
        {1, "A-1", ledgrix::Date::fromYmd(2024, 3, 1), ledgrix::Date::fromYmd(2024, 3, 4)},
        {2, nullptr, ledgrix::Date::fromYmd(2024, 3, 5), ledgrix::Date::fromYmd(2024, 3, 6)},
        {3, nullptr, ledgrix::Date::fromYmd(2024, 3, 10), ledgrix::Date::fromYmd(2024, 3, 1)},
        {4, "A-4", ledgrix::Date::fromYmd(2023, 1, 1), ledgrix::Date::fromYmd(2024, 6, 1)},
    };
    for (const auto& t : trips) {
        // The statement is used again for the next trip, and it has to be reset before new values
        // can be bound. Parameters count from 1.
        trip->reset();
        trip->bind(1, db::Value(t.key));
        trip->bind(2, t.id ? db::Value(QString::fromLatin1(t.id)) : db::Value());
        trip->bind(3, db::Value(t.start));
        trip->bind(4, db::Value(t.end));
        ledgrix::test::fixtureWrite([&] { return trip->step(); });
    }
    // Frees the statement itself, unlike the reset in the loop, so that it no longer holds on to
    // the old table when the opening rebuilds it.
    trip.reset();
    openDB();
    EXPECT_EQ(tripTableDef().fields, stored(QStringLiteral("zynTrip.db")).fields);
    // A trip without an id takes its key as the id, so trip 2 becomes "2" and trip 3 becomes "3".
    EXPECT_EQ((QStringList{"1|A-1", "2|2", "3|3", "4|A-4"}), rows(QStringLiteral("zynTrip"), {"TripKey", "TripId"},
                                                                  QStringLiteral("TripKey")));
}

}  // namespace
}  // namespace ledgrix::data::test
