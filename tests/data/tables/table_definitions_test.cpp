// The table layouts as data: counts, exact layouts, seed rows and the
// creation table.

#include "data/tables/table_definitions.h"

#include <gtest/gtest.h>

#include <QSet>
#include <ostream>

namespace ledgrix::db {
// Readable failures for the definition types.
void PrintTo(const FieldDef& f, std::ostream* os)
{
    *os << f.name.toStdString() << ':' << static_cast<int>(f.type) << ':' << f.size;
}
// Googletest finds PrintTo by argument-dependent lookup, so it has to stay in the namespace of
// Value. The kind goes before the text because two values of different kinds can print the same
// text, and a failed comparison would then show two equal sides.
void PrintTo(const Value& v, std::ostream* os)
{
    *os << static_cast<int>(v.kind()) << ':' << v.toString().toStdString();
}
}  // namespace ledgrix::db

namespace ledgrix::data {
namespace {

using db::FieldType;

// The expected shape of one layout. It holds a pointer to the definition function, so a layout is
// built when a test calls it.
struct LayoutCount {
    db::TableDef (*definition)();
    const char* fileName;
    int fields;
    // Counts the primary index along with the others, so 1 means that the table has its primary
    // index alone.
    int indexes;
};

// Both tests that walk all layouts read this list, so a new layout is checked by them only once it
// has a row here. The last four rows name the same file, rpTemp.db: a file name alone doesn't
// identify a layout.
const LayoutCount kCounts[] = {
    {&companyTableDef, "zynCompany.db", 30, 1},
    {&driverTableDef, "ZYNDRIVER.DB", 23, 2},
    {&truckTableDef, "zynTruck.db", 19, 3},
    {&trailerTableDef, "zynTrailer.db", 14, 2},
    {&itemCodeTableDef, "zynItemCode.db", 5, 2},
    {&routeTableDef, "zynRoute.db", 4, 1},
    {&routeSegTableDef, "zynRouteSeg.db", 8, 1},
    {&tsCityTableDef, "tscity.db", 4, 5},
    {&ticklerTableDef, "zynTickler.db", 7, 3},
    {&keyTableDef, "Key.DB", 2, 1},
    {&tripTableDef, "zynTrip.db", 12, 7},
    {&tripDriverTableDef, "zynTripDriver.db", 7, 4},
    {&tripTrailerTableDef, "zynTripTrailer.db", 3, 4},
    {&tripMileageTableDef, "zynTripMileage.db", 16, 5},
    {&tripFuelTableDef, "zynTripFuel.db", 16, 4},
    {&tripExpenseTableDef, "zynTripExpense.db", 11, 1},
    {&tripRevenueTableDef, "zynTripRevenue.db", 12, 1},
    {&stateTaxTableDef, "zynState.db", 36, 4},
    {&stateLookupTableDef, "States.db", 3, 2},
    {&stateTaxRateTableDef, "StateTaxRate.db", 19, 5},
    {&editTaxRateTableDef, "EditTaxRate.db", 20, 2},
    {&stateTruckRateTableDef, "StateTruckRate.db", 12, 3},
    {&exceptionTableDef, "zynException.db", 7, 4},
    {&taxIdTableDef, "taxid.db", 12, 2},
    {&taxCalculationTableDef, "taxcalculation.db", 20, 3},
    {&taxIdTaxRateSetTableDef, "taxidtaxrateset.DB", 4, 3},
    {&taxIdGroupTableDef, "taxidgroup.db", 5, 1},
    {&truckCalcIdTableDef, "truckcalcid.db", 11, 5},
    {&truckCalculationTableDef, "truckcalculation.db", 23, 3},
    {&truckMPGTableDef, "TruckMPG.db", 4, 1},
    {&stateCalcIdTableDef, "statecalcid.db", 7, 3},
    {&stateCalculationTableDef, "statecalculation.db", 18, 1},
    {&taxHistoryTableDef, "taxHistory.db", 13, 1},
    {&taxHistoryDetailTableDef, "taxHistoryDetail.db", 22, 2},
    {&stateCalcHistoryTableDef, "statecalchistory.db", 8, 1},
    {&stateCalcHistoryDetailTableDef, "statecalchistorydetail.db", 20, 2},
    {&truckHistoryTableDef, "truckhistory.db", 12, 1},
    {&truckHistoryDetailTableDef, "truckhistorydetail.db", 24, 2},
    {&stateTaxRateHistoryTableDef, "StateTaxRateHistory.db", 18, 1},
    {&repTempStatisticsDef, "rpTemp.db", 12, 4},
    {&repMileDef, "rpTemp.db", 14, 5},
    {&tripSheetWorkDef, "rpTemp.db", 20, 3},
    {&tripSummaryWorkDef, "rpTemp.db", 14, 2},
};

// Position of a field in the layout, counted from 0, or -1 when no field has that name. Letter
// case is ignored because index lists may spell a field differently: "TruckId" in the tractor's
// primary index finds the field "TruckID" at position 1.
int fieldNumber(const db::TableDef& t, const QString& name)
{
    for (std::size_t i = 0; i < t.fields.size(); ++i) {
        if (t.fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

TEST(TableDefinitions, FileNamesAndCounts)
{
    for (const LayoutCount& c : kCounts) {
        const db::TableDef t = c.definition();
        SCOPED_TRACE(c.fileName);
        // Compares with letter case, so "ZYNDRIVER.DB" and "zynTruck.db" must stay spelled as
        // listed.
        EXPECT_EQ(QString::fromLatin1(c.fileName), t.fileName);
        EXPECT_EQ(c.fields, static_cast<int>(t.fields.size()));
        EXPECT_EQ(c.indexes, static_cast<int>(t.indexes.size()));
    }
}

// Every layout: unique field names, sizes only on alpha and memo, the primary
// index first over the leading fields, every index field a field of the table.
TEST(TableDefinitions, LayoutsAreWellFormed)
{
    for (const LayoutCount& c : kCounts) {
        const db::TableDef t = c.definition();
        SCOPED_TRACE(c.fileName);
        QSet<QString> names;
        for (const db::FieldDef& f : t.fields) {
            // The check comes before the insert; the other way round, every name would find
            // itself. Names are lowered first, so two fields that differ only in case count as
            // duplicates.
            EXPECT_FALSE(names.contains(f.name.toLower())) << f.name.toStdString();
            names.insert(f.name.toLower());
            const bool sized = f.type == FieldType::Alpha || f.type == FieldType::Memo;
            // Works in both directions: an alpha or memo field needs a size above 0, and a field
            // of another type must not have one.
            EXPECT_EQ(sized, f.size > 0) << f.name.toStdString();
        }
        // Stops the test here, since front() on an empty list is undefined.
        ASSERT_FALSE(t.indexes.empty());
        const db::IndexDef& primary = t.indexes.front();
        EXPECT_TRUE(primary.primary);
        EXPECT_TRUE(primary.unique);
        EXPECT_TRUE(primary.name.isEmpty());
        // Key field i must be field i of the table, in the same order. For the trip sheet,
        // "primaryKey" and "tripKey" must be at positions 0 and 1; the same two fields swapped
        // would fail.
        for (int i = 0; i < primary.fields.size(); ++i)
            EXPECT_EQ(i, fieldNumber(t, primary.fields[i])) << primary.fields[i].toStdString();
        QSet<QString> indexNames;
        // Starts at 1 because entry 0 is the primary index, the one index without a name.
        for (std::size_t i = 1; i < t.indexes.size(); ++i) {
            const db::IndexDef& idx = t.indexes[i];
            EXPECT_FALSE(idx.primary);
            EXPECT_FALSE(idx.name.isEmpty());
            EXPECT_FALSE(indexNames.contains(idx.name.toLower())) << idx.name.toStdString();
            indexNames.insert(idx.name.toLower());
            // Unlike the primary key, these indexes may take their fields from anywhere in the
            // table and in any order, so it is enough that each one is found.
            for (const QString& f : idx.fields)
                EXPECT_NE(-1, fieldNumber(t, f)) << idx.name.toStdString() << ": " << f.toStdString();
        }
    }
}

TEST(TableDefinitions, KeyTableLayout)
{
    const db::TableDef t = keyTableDef();
    const std::vector<db::FieldDef> expected = {
        {"TableName", FieldType::Alpha, 200},
        {"NextKeyVal", FieldType::LongInt, 0},
    };
    // Compares whole lists, so the order of the fields counts as well as their names, types and
    // sizes.
    EXPECT_EQ(expected, t.fields);
    ASSERT_EQ(1u, t.indexes.size());
    EXPECT_EQ(QStringList{"TableName"}, t.indexes[0].fields);
    EXPECT_TRUE(t.seedRows.empty());
}

TEST(TableDefinitions, TripTableLayout)
{
    const db::TableDef t = tripTableDef();
    const std::vector<db::FieldDef> expected = {
        {"TripKey", FieldType::LongInt, 0},    {"TripID", FieldType::Alpha, 10},
        {"StartDate", FieldType::Date, 0},     {"StartOdometer", FieldType::Number, 0},
        {"EndDate", FieldType::Date, 0},       {"EndOdometer", FieldType::Number, 0},
        {"TruckNo", FieldType::LongInt, 0},    {"ItemCommodity", FieldType::Alpha, 30},
        {"ItemGroup", FieldType::Alpha, 10},   {"Comment", FieldType::Memo, 60},
        {"TaxCalculatedFlag", FieldType::Logical, 0}, {"DateTaxCalculated", FieldType::Date, 0},
    };
    EXPECT_EQ(expected, t.fields);
    // Taken by position, so an index added after this one makes the test look at the wrong entry;
    // the name check below shows that first.
    const db::IndexDef descending = t.indexes.back();
    EXPECT_EQ(QString("idxDateDescending"), descending.name);
    // The order differs from the table's own, where these fields stand at positions 2, 0 and 6.
    // StartDate leads, so the index sorts by date first.
    EXPECT_EQ((QStringList{"StartDate", "TripKey", "TruckNo"}), descending.fields);
    EXPECT_TRUE(descending.descending);
    EXPECT_TRUE(descending.caseInsensitive);
    EXPECT_FALSE(descending.unique);
}

TEST(TableDefinitions, IndexOptionsAsMarked)
{
    // Each case names its table as well as the index, since index names repeat between tables:
    // "idxDateDescending" ignores letter case in the trip table but not in the tax rate table.
    struct Case {
        db::TableDef (*definition)();
        const char* index;
        bool unique, caseInsensitive, descending;
    };
    const Case cases[] = {
        {&itemCodeTableDef, "ItemCodeIdx", true, true, false},
        {&taxIdTableDef, "idxTaxCalcId", true, false, false},
        {&taxCalculationTableDef, "idxTaxCalc", true, false, false},
        {&stateTaxRateTableDef, "idxTaxRateSetNo", false, false, false},
        {&stateTaxRateTableDef, "idxDateDescending", false, false, true},
        {&taxIdTaxRateSetTableDef, "idxStateIdCalcIdSetNo", true, true, false},
        {&driverTableDef, "LastNameIdx", false, true, false},
        {&tripSheetWorkDef, "reportKey", false, true, false},
    };
    for (const Case& c : cases) {
        const db::TableDef t = c.definition();
        SCOPED_TRACE(c.index);
        // Points into t.indexes, so it is valid only while this pass's t lives. It stays null when
        // no index has exactly this name, and the assertion below then ends the whole test, later
        // cases included.
        const db::IndexDef* idx = nullptr;
        for (const db::IndexDef& i : t.indexes) {
            if (i.name == QLatin1String(c.index))
                idx = &i;
        }
        ASSERT_NE(nullptr, idx);
        EXPECT_EQ(c.unique, idx->unique);
        EXPECT_EQ(c.caseInsensitive, idx->caseInsensitive);
        EXPECT_EQ(c.descending, idx->descending);
    }
}

// Index field lists keep their own letter case where it differs from the field's.
TEST(TableDefinitions, IndexSpellingKept)
{
    EXPECT_EQ((QStringList{"TruckKey", "TruckId"}), truckTableDef().indexes[0].fields);
    EXPECT_EQ(QString("TruckID"), truckTableDef().fields[1].name);
    // One layout spells the same field two ways: "tripKey" in its primary index and field list,
    // "TripKey" in the next index. Code that matches index fields to table fields therefore has to
    // ignore letter case.
    EXPECT_EQ((QStringList{"primaryKey", "tripKey"}), tripSheetWorkDef().indexes[0].fields);
    EXPECT_EQ((QStringList{"TripKey", "SortField"}), tripSheetWorkDef().indexes[1].fields);
    EXPECT_EQ(QString("tripKey"), tripSheetWorkDef().fields[1].name);
}

TEST(TableDefinitions, WorkTableFieldTypes)
{
    // Fields are picked by position here, so a field inserted ahead of one of these shifts the
    // checks onto its neighbours.
    const db::TableDef sheet = tripSheetWorkDef();
    EXPECT_EQ(FieldType::AutoInc, sheet.fields[0].type);
    EXPECT_EQ(FieldType::Timestamp, sheet.fields[4].type);
    EXPECT_EQ(FieldType::Logical, sheet.fields[18].type);
    const db::TableDef mile = repMileDef();
    EXPECT_EQ(FieldType::LongInt, mile.fields[0].type);
    EXPECT_EQ(FieldType::Date, mile.fields[3].type);
    EXPECT_EQ(FieldType::Number, mile.fields[4].type);
}

TEST(TableDefinitions, JurisdictionSeed)
{
    const db::TableDef t = stateLookupTableDef();
    ASSERT_EQ(62u, t.seedRows.size());
    EXPECT_EQ((db::Values{"AB", "Alberta"}), t.seedRows.front());
    EXPECT_EQ((db::Values{"MX", "Mexico"}), t.seedRows.back());
    // With 62 rows, position 61 is Mexico and 60 is the last of the alphabetical run.
    EXPECT_EQ((db::Values{"YT", "Yukon"}), t.seedRows[60]);
    EXPECT_EQ((db::Values{"NF", "New Foundland"}), t.seedRows[33]);
    EXPECT_EQ((db::Values{"PQ", "Quebec"}), t.seedRows[46]);
    QSet<QString> codes;
    for (const db::Values& row : t.seedRows) {
        // The table has three fields but a seed row gives two values. The size is asserted first
        // because the next lines read row[0].
        ASSERT_EQ(2u, row.size());  // Country stays blank
        EXPECT_EQ(2, row[0].toString().size());
        codes.insert(row[0].toString());
    }
    // As many distinct codes as rows, so no code is stored twice.
    EXPECT_EQ(62, codes.size());
    EXPECT_FALSE(codes.contains("HI"));
    // The first 61 run in alphabetical order; Mexico follows them.
    for (std::size_t i = 1; i + 1 < t.seedRows.size(); ++i)
        EXPECT_LT(t.seedRows[i - 1][0].toString(), t.seedRows[i][0].toString());
    EXPECT_EQ(QString("D.C."), QString::fromLatin1(jurisdictions()[9].name));
}

TEST(TableDefinitions, TripCodeSeed)
{
    const db::TableDef t = itemCodeTableDef();
    ASSERT_EQ(2u, t.seedRows.size());
    // Five values for the table's five fields; the two flags at the end are what sets the two fuel
    // codes apart besides code and name.
    EXPECT_EQ((db::Values{"TF", "Tractor Fuel", "F", true, true}), t.seedRows[0]);
    EXPECT_EQ((db::Values{"RF", "Reefer Fuel", "F", false, false}), t.seedRows[1]);
}

TEST(TableDefinitions, OnlyTwoTablesSeeded)
{
    int seeded = 0;
    for (const db::TableDef& t : storedTableDefs()) {
        // Counts tables, not rows: the 62 jurisdictions add one, just as the two trip codes do.
        if (!t.seedRows.empty())
            ++seeded;
    }
    EXPECT_EQ(2, seeded);
}

TEST(CreationTable, FortyEntriesWithUniqueNames)
{
    const auto& entries = creationTable();
    // Asserted before the fixed position 31 is read further down.
    ASSERT_EQ(40u, entries.size());
    QSet<QString> names;
    for (const CreationEntry& e : entries) {
        // Lowered because entries are looked up without regard to case; of two names differing
        // only in case, a lookup could return just one.
        names.insert(QString::fromLatin1(e.datasetName).toLower());
        // The entry keeps the file name as text beside the definition function, so the two can
        // drift apart; this ties them together, letter case included.
        EXPECT_EQ(QString::fromLatin1(e.fileCreated), e.definition().fileName) << e.datasetName;
    }
    EXPECT_EQ(40, names.size());
    EXPECT_EQ(QString("KeyTable"), QString::fromLatin1(entries.front().datasetName));
    EXPECT_EQ(QString("TaxidTaxRateSetTable"), QString::fromLatin1(entries.back().datasetName));
    EXPECT_EQ(QString("repTempTable"), QString::fromLatin1(entries[31].datasetName));
}

TEST(CreationTable, FindWithoutRegardToCase)
{
    const CreationEntry* key = findCreationEntry("keytable");
    ASSERT_NE(nullptr, key);
    EXPECT_EQ(QString("MakeKeyTable"), QString::fromLatin1(key->definitionName));
    const CreationEntry* mileage = findCreationEntry("TRIPMILEAGETABLE");
    ASSERT_NE(nullptr, mileage);
    EXPECT_EQ(QString("zynTripMileage.DB"), QString::fromLatin1(mileage->moduleTableName));
    const CreationEntry* group = findCreationEntry("TaxIdGroupTable");
    ASSERT_NE(nullptr, group);
    // Holds for a null pointer as well as for empty text, since fromLatin1 turns both into an
    // empty QString. The entry still has a file to create, as the next check shows.
    EXPECT_EQ(QString(), QString::fromLatin1(group->moduleTableName));
    EXPECT_EQ(QString("taxidgroup.db"), QString::fromLatin1(group->fileCreated));
    // An unknown or empty name gives null, so a caller has to test the result before using it.
    EXPECT_EQ(nullptr, findCreationEntry("adhoc"));
    EXPECT_EQ(nullptr, findCreationEntry(""));
}

TEST(CreationTable, StoredTablesLeaveOutTheWorkTable)
{
    const std::vector<db::TableDef> defs = storedTableDefs();
    ASSERT_EQ(39u, defs.size());
    EXPECT_EQ(QString("Key.DB"), defs.front().fileName);
    // Positions 30 and 31 lie on either side of the place where the work table is left out. It is
    // entry 31 of the creation table, so from there on each stored table stands one position
    // earlier than its entry: 40 entries give 39 tables.
    EXPECT_EQ(QString("TruckMPG.db"), defs[30].fileName);
    EXPECT_EQ(QString("statecalculation.db"), defs[31].fileName);
    EXPECT_EQ(QString("taxidtaxrateset.DB"), defs.back().fileName);
    for (const db::TableDef& t : defs)
        EXPECT_NE(QString("rpTemp.db"), t.fileName);
}

}  // namespace
}  // namespace ledgrix::data
