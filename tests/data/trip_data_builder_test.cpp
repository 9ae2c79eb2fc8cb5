// The test data builder stores rows as the engine stores them and refuses
// what the engine refuses.

#include "data/tables/table_names.h"
#include "module_fixture.h"
#include "platform/db/errors.h"
#include "support/trip_data_builder.h"

namespace ledgrix::data::test {
namespace {

using ledgrix::test::TripDataBuilder;

// Each test starts from openDB(), writes through the builder and reads back through a plain
// select, so what is compared is what the database holds and not what the builder was given.
class TripDataBuilderTest : public ModuleTest {
protected:
    void SetUp() override { openDB(); }

    // One row's columns, as SQL reads them back.
    db::Values row(const QString& select) {
        // Steps once and reads that row only, so a select passed here has to produce the row of
        // interest first.
        auto s = database().prepare(select);
        EXPECT_TRUE(s->step());
        db::Values out;
        for (int i = 0; i < s->columnCount(); ++i) out.push_back(s->column(i));
        return out;
    }
};

TEST_F(TripDataBuilderTest, StoresEachKindAsTheEngineDoes) {
    TripDataBuilder rows;
    rows.add(tables::Trip, {{"TripKey", 4},
                            {"TripID", "T-4"},
                            {"StartDate", ledgrix::Date::fromYmd(2024, 2, 29)},
                            {"StartOdometer", 1200},
                            {"EndOdometer", *ledgrix::Fixed::parse("1234.5")},
                            {"TaxCalculatedFlag", true},
                            {"Comment", ""}});

    // typeof() tells how SQLite holds the value: StartOdometer goes in as the integer 1200 and has
    // to be stored as a real, which comparing the number alone would not prove.
    const db::Values stored = row(QStringLiteral(
        "select TripKey, TripID, StartDate, StartOdometer, EndOdometer, TaxCalculatedFlag, Comment, TruckNo, "
        "typeof(StartOdometer) from zynTrip"));
    // The empty Comment comes back as an empty Value, just like TruckNo, which was not given at
    // all. Numbers in the odometer columns read back as Fixed, and the flag as a Boolean.
    const db::Values expected{4, "T-4", ledgrix::Date::fromYmd(2024, 2, 29), ledgrix::Fixed::fromInt(1200),
                              *ledgrix::Fixed::parse("1234.5"), true, db::Value(), db::Value(), "real"};
    EXPECT_EQ(stored, expected);
}

TEST_F(TripDataBuilderTest, RefusedRowIsDroppedAndTheNextOneStored) {
    TripDataBuilder rows;
    rows.add(tables::Trip, {{"TripKey", 1}, {"TripID", "A"}});
    // Key 1 is already taken, so this add raises KeyViolation; the next one has a free key but an
    // unknown field. The same builder must stay usable after both.
    EXPECT_THROW(rows.add(tables::Trip, {{"TripKey", 1}, {"TripID", "B"}}), db::KeyViolation);
    EXPECT_THROW(rows.add(tables::Trip, {{"TripKey", 2}, {"NoSuchField", 1}}), db::DbError);
    rows.add(tables::Trip, {{"TripKey", 3}, {"TripID", "C"}});

    // The inner select sorts by TripKey to give the joined text a fixed order. Only keys 1 and 3
    // may remain, hence a count of 2 and "A,C".
    EXPECT_EQ(row(QStringLiteral("select count(*), group_concat(TripID, ',') from (select TripID from zynTrip "
                                 "order by TripKey)")),
              (db::Values{2, "A,C"}));
}

}  // namespace
}  // namespace ledgrix::data::test
