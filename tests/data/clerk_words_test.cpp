// What the clerk reads when the engine refuses a row or a value: the caption
// of the field and what the table holds, never a file or field name; the
// engine's own text is kept for the log.

#include "data/clerk_words.h"
#include "data/zyn_alias.h"
#include "module_fixture.h"
#include "platform/db/dataset.h"

#include <functional>

namespace ledgrix::data::test {
namespace {

using db::Value;

// Opens the database for each test and offers two helpers: insert() writes a row the way an edit
// would, and refusal() catches what the engine says about it.
class ClerkWords : public ModuleTest {
protected:
    void SetUp() override { openDB(); }

    // The refusal `write` meets, as the clerk and as the log read it.
    static std::pair<QString, QString> refusal(const std::function<void()>& write)
    {
        // Only DbError is caught, so an exception of another type escapes and fails the test
        // instead of passing for a refusal.
        try {
            write();
        } catch (const db::DbError& e) {
            return {e.message(), e.engineText()};
        }
        // A write that goes through yields two empty texts, which match none of the expected
        // messages, so a missing refusal shows up as a failure.
        return {};
    }

    // Goes through the fields and post(), so a value can be refused either when it is set or when
    // the row is posted. A refusal leaves the table in the middle of its insert; the caller has to
    // cancel it.
    static void insert(db::Table& table, std::initializer_list<std::pair<const char*, Value>> values)
    {
        table.insert();
        for (const auto& [field, value] : values)
            table.field(QString::fromLatin1(field)).setValue(value);
        table.post();
    }
};

TEST_F(ClerkWords, TablesAndFieldsInWords)
{
    // The same table may be named with an alias prefix, with an extension or in another case, and
    // the words must still be found.
    EXPECT_EQ(QStringLiteral("trip codes"), tableWords(QStringLiteral(":zyn:zynItemCode.DB")).many);
    EXPECT_EQ(QStringLiteral("trip"), tableWords(QStringLiteral("zyntrip")).one);
    // The caption depends on the table as well as the field: TruckId in the truck table is the
    // Tractor ID, while TruckNo in a trip is just the Tractor.
    EXPECT_EQ(QStringLiteral("Tractor ID"), fieldCaption(QStringLiteral("zynTruck.db"), QStringLiteral("TruckId")));
    EXPECT_EQ(QStringLiteral("Tractor"), fieldCaption(QStringLiteral("zynTrip.db"), QStringLiteral("TruckNo")));
    EXPECT_EQ(QStringLiteral("License Expire Date"),
              fieldCaption(QStringLiteral("ZYNDRIVER.DB"), QStringLiteral("LicenseExpireDate")));
}

TEST_F(ClerkWords, EveryRefusalNamesCaptionsAndWhatTheTableHolds)
{
    db::Table& codes = module.ItemCodeTable;
    db::Table& trips = module.TripTable;
    db::Table& trucks = module.TruckTable;
    db::Table& fuel = module.TripFuelTable;
    // The cases write straight into these four tables, so the test stops here if one of them
    // cannot be opened.
    for (db::Table* t : {&codes, &trips, &trucks, &fuel})
        ASSERT_TRUE(tools.CreateOrOpen(*t));
    // The duplicate, changed and deleted cases below all rely on this TOLL row.
    insert(codes, {{"ItemCode", Value("TOLL")}, {"ItemCodeCategory", Value("V")}, {"ItemCodeDesc", Value("Tolls")}});
    // One date serves as both start and end, so the dates cannot be what gets a trip refused.
    const Value day(ledgrix::Date::fromYmd(2026, 3, 2));
    insert(trips, {{"TripKey", Value(12)}, {"TripID", Value("A12")}, {"StartDate", day}, {"EndDate", day}});

    // A case pairs a write that must fail with the clerk's full sentence and a fragment of the
    // engine's text.
    struct Case {
        const char* what;
        std::function<void()> write;
        QString clerk;
        const char* engine;  // a piece of the engine's own text
    };
    // The cases share the tables and run in this order. The one that deletes TOLL has to stay
    // last, since the case before it needs the row. The over-long tractor ID is T plus twenty
    // digits, one more than the field holds, and 5000000000 is beyond the 32-bit range.
    const Case cases[] = {
        {"duplicate code",
         [&] { insert(codes, {{"ItemCode", Value("TOLL")}, {"ItemCodeCategory", Value("V")}}); },
         QStringLiteral("The trip code TOLL (code category V) already exists. Enter another code."),
         "UNIQUE constraint failed"},
        {"duplicate trip number", [&] {
             // TripID differs from the stored trip, so the clash can come only from TripKey 12.
             insert(trips, {{"TripKey", Value(12)}, {"TripID", Value("B12")}, {"StartDate", day}, {"EndDate", day}});
         },
         QStringLiteral("The trip 12 already exists. Enter another trip number."), "zynTrip.TripKey"},
        {"blank key", [&] { insert(codes, {{"ItemCodeDesc", Value("Nothing")}}); },
         QStringLiteral("The trip code cannot be saved without its code. Enter it first."), "zynItemCode.db"},
        {"too long", [&] { insert(trucks, {{"TruckID", Value("T12345678901234567890")}}); },
         QStringLiteral("The tractor ID can hold no more than 20 characters; \"T12345678901234567890\" has 21."),
         "Value too long for field TruckID"},
        {"not a number", [&] { insert(fuel, {{"FuelQuantity", Value("abc")}}); },
         QStringLiteral("\"abc\" is not a number. Enter a number for the quantity."), "for field FuelQuantity"},
        {"out of range", [&] { insert(trips, {{"TripKey", Value(std::int64_t{5000000000})}}); },
         QStringLiteral("The trip number cannot hold 5000000000. Enter a smaller number."), "out of range"},
        // A filter on a date field against a day count past 31/12/9999, on a
        // table and on a query alike.
        {"day count past the last date in a table filter",
         [&] {
             trips.setFiltered(true);
             trips.setFilterText(QStringLiteral("StartDate < 66666666"));
         },
         QStringLiteral("\"66666666\" is not a date. Enter a date for the start date."),
         "Filter value '66666666' does not suit field StartDate"},
        {"day count past the last date in a query filter", [&] {
             // The query selects from the same trip table, so the same filter text has to lead to
             // the same sentence as above.
             db::Query q(QStringLiteral("adhoc"), zynAlias());
             q.setSql(QStringLiteral("select * from \":zyn:zynTrip.db\""));
             q.open();
             q.setFiltered(true);
             q.setFilterText(QStringLiteral("StartDate < 66666666"));
         },
         QStringLiteral("\"66666666\" is not a date. Enter a date for the start date."),
         "Filter value '66666666' does not suit field StartDate"},
        {"row changed by another program while edited", [&] {
             // Should the row be missing, the assertion leaves only this lambda; refusal() then
             // returns empty texts and the comparisons below fail as well.
             ASSERT_TRUE(codes.locate({QStringLiteral("ItemCode")}, {Value("TOLL")}));
             codes.edit();
             codes.field(QStringLiteral("ItemCodeDesc")).setValue(Value("Road tolls"));
             // The other write changes two columns while the edit is open. Description was typed
             // over here too, so the message shows both values; ItemTaxable was not touched here,
             // so only its new value is named.
             ledgrix::test::commitAsAnotherProgram(codes.database().directory(),
                                          QStringLiteral("update zynItemCode set ItemCodeDesc = 'Tolls paid', "
                                                         "ItemTaxable = 1 where ItemCode = 'TOLL'"));
             codes.post();
         },
         QStringLiteral("Another user changed this trip code while you were editing it: Description is now Tolls "
                        "paid (you typed Road tolls) and Taxed at pump is now Yes. Your changes were not saved. The "
                        "trip code now shows what is stored, with your changes on top: press Save again to keep "
                        "them, or Cancel to drop them."),
         "changed by another program"},
        {"row deleted by another user while edited", [&] {
             // TOLL is still stored at this point, because the previous case's post was refused.
             ASSERT_TRUE(codes.locate({QStringLiteral("ItemCode")}, {Value("TOLL")}));
             codes.edit();
             codes.field(QStringLiteral("ItemCodeDesc")).setValue(Value("Road tolls"));
             // The delete is a statement of its own and bypasses the codes table object, which
             // therefore still has its edit open when post() finds the row gone.
             auto other = codes.database().prepare(QStringLiteral("delete from zynItemCode where ItemCode = 'TOLL'"));
             ledgrix::test::fixtureWrite([&] { other->step(); });  // another user's delete
             other.reset();
             codes.post();
         },
         QStringLiteral("The trip code being edited is no longer in the data set; another user may have deleted "
                        "it. The change was not saved."),
         "no longer exists"},
    };
    for (const Case& c : cases) {
        const auto [clerk, engine] = refusal(c.write);
        // The clerk's sentence has to match in full, while the engine's text needs only to contain
        // the given piece.
        EXPECT_EQ(c.clerk, clerk) << c.what;
        EXPECT_TRUE(engine.contains(QLatin1String(c.engine))) << c.what << ": " << engine.toStdString();
        // A refused write can leave a table in insert or edit state. Cancelling brings it back to
        // browsing, so that one case's pending row does not disturb the next.
        for (db::Table* t : {&codes, &trips, &trucks, &fuel})
            if (t->state() != db::Dataset::State::Browse)
                t->cancel();
    }
}

}  // namespace
}  // namespace ledgrix::data::test
