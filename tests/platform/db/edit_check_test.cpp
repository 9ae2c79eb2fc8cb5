// Two programs on one record: a post or a delete writes only while the stored
// row still holds what the edit began from (the row found by its key, never
// by its rowid alone), inside the transaction that writes. A write of this
// program's own to the row is taken in; another program's is refused and told.

#include "db_test_util.h"
#include "platform/db/dataset.h"
#include "platform/db/errors.h"
#include "support/db_fixture.h"
#include "support/file_system_type.h"

#include <functional>
#include <string_view>
#include <gtest/gtest.h>

using namespace ledgrix;
using namespace ledgrix::db;

namespace {

class EditCheckTest : public ledgrix::test::WithTripTable<ledgrix::test::BothJournalModesTest> {
public:
    std::vector<Values> trips() const override {
        std::vector<Values> rows;
        for (int key : {1, 2, 3})
            rows.push_back({Value(key), Value(QStringLiteral("A%1").arg(key)), Value(), Value(), Value("SMITH"),
                            Value(false), Value(ledgrix::Fixed::fromInt(100))});
        return rows;
    }

    // Another program on the same data set, with a connection of its own.
    void otherProgram(const QString& sql) {
        ledgrix::test::commitAsAnotherProgram(dataDir(), sql);
    }

    // A change of this program's own connection that it rolls back.
    void changeRolledBack(const QString& sql) {
        Transaction work(database(), Transaction::Mode::Immediate);
        database().execute(sql);
    }

    // Field `field` of trip `key` as stored, read by another connection;
    // "gone" when there is no such trip.
    QString stored(int key, const QString& field) {
        Database other(dataDir());
        auto s = other.prepare(QStringLiteral("SELECT %1 FROM zynTrip WHERE TripKey = ?").arg(field));
        s->bind(1, Value(key));
        return s->step() ? s->column(0).toString() : QStringLiteral("gone");
    }

    // A fresh data set for the next case, with a dataset on trip 3.
    std::unique_ptr<Table> afreshOnTrip3() {
        TearDown();
        SetUp();
        auto trips = openTrips();
        EXPECT_TRUE(trips->findKey({Value(3)}));
        return trips;
    }

    std::unique_ptr<Table> openTrips(const QString& name = QStringLiteral("Trips")) {
        auto t = std::make_unique<Table>(name, QStringLiteral("zynTrip.db"), ledgrix::test::dataSetAlias());
        t->open();
        return t;
    }
};

enum class Outcome { Saved, Changed, Gone };

struct Case {
    const char* what;
    std::function<void(EditCheckTest&)> meanwhile;
    Outcome outcome;
    QString milesAfter;   // trip 3's miles as stored afterwards
    QString driverAfter;  // and its driver (the post) or trip 4's (the delete)
};

// What happens to trip 3 while this program edits or shows it.
void changedByAnotherProgram(EditCheckTest& t) {
    t.otherProgram(QStringLiteral("UPDATE zynTrip SET Miles = 77 WHERE TripKey = 3"));
}
void deletedAndItsRowidTaken(EditCheckTest& t) {
    t.otherProgram(QStringLiteral("DELETE FROM zynTrip WHERE TripKey = 3"));
    t.otherProgram(QStringLiteral("INSERT INTO zynTrip (TripKey, TripId, Driver, Miles) VALUES (4, 'NEW', 'NEWBIE', 5)"));
}
void changedByThisProgram(EditCheckTest& t) {
    auto mine = t.openTrips(QStringLiteral("Other"));
    ASSERT_TRUE(mine->findKey({Value(3)}));
    mine->edit();
    mine->field(QStringLiteral("Miles")).setValue(Value(ledgrix::Fixed::fromInt(77)));
    mine->post();
}
// Another window of this program saves trip 3's Trip ID; another program then
// (or before it) changes its miles: only the miles are told.
void tripIdSavedByThisProgram(EditCheckTest& t) {
    auto mine = t.openTrips(QStringLiteral("Other"));
    ASSERT_TRUE(mine->findKey({Value(3)}));
    mine->edit();
    mine->field(QStringLiteral("TripId")).setValue(Value("MINE"));
    mine->post();
}
void changedByThisProgramThenByAnother(EditCheckTest& t) {
    tripIdSavedByThisProgram(t);
    changedByAnotherProgram(t);
}
void changedByAnotherProgramThenByThis(EditCheckTest& t) {
    changedByAnotherProgram(t);
    tripIdSavedByThisProgram(t);
}
// This program changed the miles and rolled the change back.
void changedByThisProgramAndRolledBack(EditCheckTest& t) {
    t.changeRolledBack(QStringLiteral("UPDATE zynTrip SET Miles = 77 WHERE TripKey = 3"));
}
// Another program stored the very driver this edit writes (two programs
// filling in the same value): no conflict; with the miles changed too, only
// the miles are told.
void sameDriverStoredByAnotherProgram(EditCheckTest& t) {
    t.otherProgram(QStringLiteral("UPDATE zynTrip SET Driver = 'JONES' WHERE TripKey = 3"));
}
void sameDriverAndOtherMilesStoredByAnotherProgram(EditCheckTest& t) {
    t.otherProgram(QStringLiteral("UPDATE zynTrip SET Driver = 'JONES', Miles = 77 WHERE TripKey = 3"));
}
void unchanged(EditCheckTest&) {}

TEST_P(EditCheckTest, APostWritesOnlyOverTheRowTheEditBeganFrom) {
    const Case cases[] = {
        {"changed by another program", changedByAnotherProgram, Outcome::Changed, QStringLiteral("77"),
         QStringLiteral("SMITH")},
        {"deleted by another program", [](EditCheckTest& t) {
             t.otherProgram(QStringLiteral("DELETE FROM zynTrip WHERE TripKey = 3"));
         }, Outcome::Gone, QStringLiteral("gone"), QStringLiteral("gone")},
        {"deleted and its rowid taken by a new row", deletedAndItsRowidTaken, Outcome::Gone, QStringLiteral("gone"),
         QStringLiteral("gone")},
        {"changed by another dataset of this program", changedByThisProgram, Outcome::Saved, QStringLiteral("77"),
         QStringLiteral("JONES")},
        {"changed by this program, then by another", changedByThisProgramThenByAnother, Outcome::Changed,
         QStringLiteral("77"), QStringLiteral("SMITH")},
        {"changed by another program, then by this one", changedByAnotherProgramThenByThis, Outcome::Changed,
         QStringLiteral("77"), QStringLiteral("SMITH")},
        {"a change of this program rolled back", changedByThisProgramAndRolledBack, Outcome::Saved,
         QStringLiteral("100"), QStringLiteral("JONES")},
        {"the same value stored by another program", sameDriverStoredByAnotherProgram, Outcome::Saved,
         QStringLiteral("100"), QStringLiteral("JONES")},
        {"the same value and another field changed by another program", sameDriverAndOtherMilesStoredByAnotherProgram,
         Outcome::Changed, QStringLiteral("77"), QStringLiteral("JONES")},
        {"unchanged", unchanged, Outcome::Saved, QStringLiteral("100"), QStringLiteral("JONES")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto trips = afreshOnTrip3();
        trips->edit();
        trips->field(QStringLiteral("Driver")).setValue(Value("JONES"));
        c.meanwhile(*this);
        Outcome outcome = Outcome::Saved;
        try {
            trips->post();
        } catch (const RowChanged& e) {
            outcome = Outcome::Changed;
            ASSERT_TRUE(e.refusal());
            ASSERT_EQ(1u, e.refusal()->changes.size());
            EXPECT_EQ(QStringLiteral("Miles"), e.refusal()->changes[0].field);
            EXPECT_EQ(Value(ledgrix::Fixed::fromInt(77)), e.refusal()->changes[0].stored);
        } catch (const RowGone& e) {
            ASSERT_TRUE(e.refusal());
            EXPECT_EQ(Refusal::Kind::Gone, e.refusal()->kind);
            outcome = Outcome::Gone;
        }
        EXPECT_EQ(c.outcome, outcome);
        EXPECT_EQ(c.milesAfter, stored(3, QStringLiteral("Miles")));
        EXPECT_EQ(c.driverAfter, stored(3, QStringLiteral("Driver")));
        if (c.outcome == Outcome::Gone) {
            EXPECT_EQ(Dataset::State::Edit, trips->state());
        }
        if (c.outcome == Outcome::Changed) {
            // The edit now shows the stored row with this edit's change on top;
            // saving again is the clerk's choice and keeps both.
            EXPECT_EQ(Dataset::State::Edit, trips->state());
            EXPECT_EQ(QStringLiteral("77"), trips->field(QStringLiteral("Miles")).asString());
            EXPECT_EQ(QStringLiteral("JONES"), trips->field(QStringLiteral("Driver")).asString());
            trips->post();
            EXPECT_EQ(QStringLiteral("77"), stored(3, QStringLiteral("Miles")));
            EXPECT_EQ(QStringLiteral("JONES"), stored(3, QStringLiteral("Driver")));
        }
        // What another window of this program saved stays saved.
        if (std::string_view(c.what).find("by this") != std::string_view::npos) {
            EXPECT_EQ(QStringLiteral("MINE"), stored(3, QStringLiteral("TripId")));
        }
        // A new row that took the rowid is left alone.
        if (std::string_view(c.what).find("rowid") != std::string_view::npos) {
            EXPECT_EQ(QStringLiteral("NEWBIE"), stored(4, QStringLiteral("Driver")));
        }
        trips.reset();
    }
}

TEST_P(EditCheckTest, ADeleteTakesOnlyTheRowTheClerkSaw) {
    const Case cases[] = {
        {"changed by another program", changedByAnotherProgram, Outcome::Changed, QStringLiteral("77"),
         QStringLiteral("gone")},
        {"deleted and its rowid taken by a new row", deletedAndItsRowidTaken, Outcome::Gone, QStringLiteral("gone"),
         QStringLiteral("NEWBIE")},
        {"changed by another dataset of this program", changedByThisProgram, Outcome::Saved, QStringLiteral("gone"),
         QStringLiteral("gone")},
        {"unchanged", unchanged, Outcome::Saved, QStringLiteral("gone"), QStringLiteral("gone")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto trips = afreshOnTrip3();
        c.meanwhile(*this);
        Outcome outcome = Outcome::Saved;
        try {
            trips->deleteRecord();
        } catch (const RowChanged& e) {
            outcome = Outcome::Changed;
            ASSERT_TRUE(e.refusal());
            EXPECT_TRUE(e.refusal()->deleting);
            // The clerk now sees the row as stored.
            EXPECT_EQ(QStringLiteral("77"), trips->field(QStringLiteral("Miles")).asString());
        }
        EXPECT_EQ(c.outcome == Outcome::Gone ? Outcome::Saved : c.outcome, outcome);
        EXPECT_EQ(c.milesAfter, stored(3, QStringLiteral("Miles")));
        EXPECT_EQ(QStringLiteral("SMITH"), stored(2, QStringLiteral("Driver")));
        EXPECT_EQ(c.driverAfter, stored(4, QStringLiteral("Driver")));
        trips.reset();
    }
}

TEST_P(EditCheckTest, AnEditStartsFromTheRowAsStoredNow) {
    auto trips = openTrips();
    ASSERT_TRUE(trips->findKey({Value(2)}));
    otherProgram(QStringLiteral("UPDATE zynTrip SET Driver = 'GARY' WHERE TripKey = 2"));
    EXPECT_EQ(QStringLiteral("SMITH"), trips->field(QStringLiteral("Driver")).asString());
    trips->edit();
    EXPECT_EQ(QStringLiteral("GARY"), trips->field(QStringLiteral("Driver")).asString());
    trips->field(QStringLiteral("Miles")).setValue(Value(ledgrix::Fixed::fromInt(5)));
    trips->post();
    EXPECT_EQ(QStringLiteral("GARY"), stored(2, QStringLiteral("Driver")));
    EXPECT_EQ(QStringLiteral("5"), stored(2, QStringLiteral("Miles")));
}

INSTANTIATE_TEST_SUITE_P(JournalModes, EditCheckTest,
                         ::testing::Values(JournalMode::WriteAheadLog, JournalMode::RollbackJournal),
                         ledgrix::test::journalModeName);

}  // namespace
