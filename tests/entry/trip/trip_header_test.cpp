// The trip header's logic: Save's checks, the widening, the group code, Trip
// ID uniqueness, numbering, and Save and Delete each as one transaction.

#include "entry/trip_header_fixture.h"
#include "support/statement_hook.h"

#include <QRegularExpression>

namespace ledgrix::entry::test {
namespace {

using db::Dataset;
using db::Value;
using ui::Answer;
using ui::MessageKind;

// Checks the trip header by driving header, crew and the module's tables over a stored data set,
// then reading the rows back with SQL. A typical test stores its rows, opens an edit or an insert,
// changes fields through set, and calls save, close or deleteTrip. Boxes are queued on script
// before the call that shows them, in the order they appear. prefs steers the numbering and the
// group code, while state carries the changed flags that a save clears and a refusal leaves set.
// SecondClerkTest adds a second connection, so that another user's rows arrive in the middle of an
// entry.
class TripHeaderTest : public TripTablesTest {
protected:
    // The new trip 11 keyed on the Trip page: Add (automatic number), its
    // header fields, driver BAKER and trailer TR2.
    void keyNewTrip(const char* tripId) {
        // Automatic numbering keeps the number dialog out of the way. Trip 10 must already be
        // stored as the highest number, or the check for 11 fails. The ASSERT macros need a void
        // function, and a failure returns from this helper only, not from the calling test.
        prefs.CreateTripNoAutomatically = true;
        ASSERT_EQ(TripHeader::AddResult::Added, header.add());
        ASSERT_EQ(11, module.TripTable.field(QStringLiteral("TripKey")).asInt());
        // A null tripId leaves the field unset, which makes Save use the trip number as the Trip
        // ID. An empty string would be a value that was set, so callers pass nullptr for that
        // case.
        if (tripId)
            set(module.TripTable, "TripID", Value(tripId));
        set(module.TripTable, "TruckNo", Value(2));
        set(module.TripTable, "StartDate", Value(ymd(2026, 3, 6)));
        set(module.TripTable, "EndDate", Value(ymd(2026, 3, 8)));
        // addDriver and addTrailer take the row their selection table stands on, so the table is
        // moved first.
        module.DriverTable.findNearest({Value("BAKER")});
        ASSERT_TRUE(crew.addDriver());
        module.TrailerTable.findNearest({Value("TR2")});
        ASSERT_TRUE(crew.addTrailer());
    }
};

// Ends in a line break because the refusal lines follow it directly. Those lines are joined by
// breaks with none after the last, so a test with a single line appends it without one.
const QString CheckBoxIntro = QStringLiteral("One or more errors must be corrected before the trip can be saved:\r\n");

TEST_F(TripHeaderTest, SaveCheckBoxListsDriverTrailerTractorAndDatesInOrder) {
    storeTrip(1, "X", ymd(2026, 3, 1), ymd(2026, 3, 5));
    // Clearing the truck and start date by SQL, on a trip stored without driver or trailer rows,
    // makes all four checks fail in one save. This is what lets the test fix their order.
    exec("UPDATE zyntrip SET TruckNo = NULL, StartDate = NULL");
    module.TripTable.first();
    crew.load(1);
    header.edit();
    set(module.TripTable, "TripID", Value("Y"));
    script.expect(MessageKind::Error,
                  CheckBoxIntro + "You must assign a driver to this trip before it can be saved.\r\n"
                                  "You must assign a trailer to this trip before it can be saved.\r\n"
                                  "You must assign a tractor to this trip before it can be saved.\r\n"
                                  "Invalid trip date(s).");
    EXPECT_FALSE(header.save());
    // A refusal leaves the record in Edit with the typed values, so the clerk can correct them,
    // while the stored row still reads X.
    EXPECT_EQ(Dataset::State::Edit, module.TripTable.state());
    EXPECT_EQ("X", textOf("SELECT TripID FROM zyntrip WHERE TripKey = 1").toStdString());
}

TEST_F(TripHeaderTest, EarliestTripDateIsTheTwentySixthOfDecember1990) {
    struct Case {
        ledgrix::Date start, end;
        bool refused;
    };
    // The limit itself is allowed: a start of 12/25/1990 is refused and 12/26/1990 passes with the
    // same end date. The third case has a good start but an empty end date, which draws the same
    // line.
    const Case cases[] = {
        {ymd(1990, 12, 25), ymd(1991, 1, 2), true},
        {ymd(1990, 12, 26), ymd(1991, 1, 2), false},
        {ymd(1991, 1, 1), ledgrix::Date(), true},
    };
    for (const Case& c : cases) {
        // The first three arguments are values that draw no driver, trailer or tractor line, so
        // the result depends on the dates alone. An accepted case must give an empty list, not a
        // list with an empty line.
        const QStringList lines = TripHeader::saveCheckLines(1, 1, false, c.start, c.end);
        EXPECT_EQ(c.refused ? QStringList{QStringLiteral("Invalid trip date(s).")} : QStringList{}, lines);
    }
}

TEST_F(TripHeaderTest, SaveWidensTheTripDatesToItsDetailLines) {
    storeFleetAndTrip();
    // The fuel line of 02/27 is the earliest and the mileage line of 03/09 the latest, so they
    // become the new start and end. The revenue line of 03/03 lies between them and moves neither.
    storeFuel(1, 10, ymd(2026, 2, 27));
    storeMileage(1, 10, ymd(2026, 3, 9));
    storeRevenue(1, 10, ymd(2026, 3, 3));
    header.edit();
    set(module.TripTable, "Comment", Value("widen"));
    script.expect(MessageKind::Warning,
                  QStringLiteral("There are detail records (mileage, fuel, expense or revenue) for this trip that "
                                 "have dates outside of the trip dates. This will cause calculations to be incorrect "
                                 "and reports to show incorrect data.  The trip dates are being set to 02/27/2026 and "
                                 "03/09/2026 so that the trip dates are inclusive of all the associated detail "
                                 "records.  You can change the detail records and then change the trip dates back to "
                                 "their original values if this is a problem."));
    // The warning asks nothing: the save goes on with the widened dates and stores them in the
    // same call.
    ASSERT_TRUE(header.save());
    EXPECT_EQ("2026-02-27", textOf("SELECT StartDate FROM zyntrip WHERE TripKey = 10").toStdString());
    EXPECT_EQ("2026-03-09", textOf("SELECT EndDate FROM zyntrip WHERE TripKey = 10").toStdString());
}

TEST_F(TripHeaderTest, WideningOnlyMovesTheDateThatLinesLieOutside) {
    storeFleetAndTrip();
    storeExpense(1, 10, ymd(2026, 2, 27));
    storeMileage(1, 10, ymd(2026, 3, 2));
    // Given 03/01 to 03/05, the expense of 02/27 pulls the start back, while the mileage of 03/02
    // lies inside and leaves the end at 03/05. The dates are passed in, so the result does not
    // depend on what the trip row holds.
    const TripDates dates = header.widenedDates(10, ymd(2026, 3, 1), ymd(2026, 3, 5));
    EXPECT_TRUE(dates.widened);
    EXPECT_EQ(ymd(2026, 2, 27), dates.start);
    EXPECT_EQ(ymd(2026, 3, 5), dates.end);
    // Trip 11 has no detail lines here, so there is nothing to widen to and the same dates come
    // back unflagged.
    EXPECT_FALSE(header.widenedDates(11, ymd(2026, 3, 1), ymd(2026, 3, 5)).widened);
}

TEST_F(TripHeaderTest, GroupCodeComesFromTheTripsOwnListsByGroupCodeFrom) {
    storeFleetAndTrip();
    // The selection lists stand on rows that are not the trip's.
    module.DriverTable.last();
    // With both selection tables on their last rows, a group code read from them instead of from
    // the trip's own driver and trailer would give a different result.
    module.TrailerTable.last();
    struct Case {
        std::uint8_t from;
        const char* group;
    };
    // Each round writes a different Comment, so the record is truly modified and Save has
    // something to post. The group is worked out again on each save from the preference as it
    // stands then, so one trip passes through DGRP, LGRP and TGRP.
    for (const Case c : {Case{0, "DGRP"}, Case{1, "LGRP"}, Case{2, "TGRP"}}) {
        prefs.GroupCodeFrom = c.from;
        header.edit();
        set(module.TripTable, "Comment", Value(QString::number(c.from)));
        ASSERT_TRUE(header.save());
        EXPECT_EQ(c.group, textOf("SELECT ItemGroup FROM zyntrip WHERE TripKey = 10").toStdString());
    }
}

TEST_F(TripHeaderTest, AnEmptySourceGroupCodeEmptiesTheTripsGroup) {
    storeFleetAndTrip();
    // The old group is written first so that a group that was emptied can be told from one that
    // was never filled.
    exec("UPDATE zyntrip SET ItemGroup = 'OLD'");
    exec("UPDATE zyntripdriver SET DriverKey = 2");  // BAKER has no group code
    // The driver row was changed behind the crew's back by SQL. Without this reload the list would
    // still hold the former driver, and the group would come from him.
    crew.load(10);
    prefs.GroupCodeFrom = 0;
    header.edit();
    set(module.TripTable, "Comment", Value("x"));
    ASSERT_TRUE(header.save());
    // ifnull makes a null and an empty string read alike, so the test accepts either as an emptied
    // group.
    EXPECT_EQ("", textOf("SELECT ifnull(ItemGroup, '') FROM zyntrip WHERE TripKey = 10").toStdString());
}

TEST_F(TripHeaderTest, ATripIdOfAnotherTripIsRefusedOnEverySave) {
    storeFleetAndTrip();
    storeTrip(11, "B11", ymd(2026, 3, 1), ymd(2026, 3, 5));
    // Storing trip 11 must not decide which row is edited, so the table is put back on the first
    // trip, 10, before the edit.
    module.TripTable.first();
    header.edit();
    set(module.TripTable, "TripID", Value("B11"));
    script.expect(MessageKind::Error, QStringLiteral("Trip ID B11 is already in use. Please enter a unique Trip ID."));
    EXPECT_FALSE(header.save());
    EXPECT_EQ("A10", textOf("SELECT TripID FROM zyntrip WHERE TripKey = 10").toStdString());
    // Its own Trip ID is no conflict.
    set(module.TripTable, "TripID", Value("A10"));
    set(module.TripTable, "Comment", Value("kept"));
    // The refused save left the record in Edit, so the same entry is corrected and saved without a
    // new edit call. The uniqueness check has to leave out the trip's own row, or no existing trip
    // could be saved under its own ID.
    EXPECT_TRUE(header.save());
}

TEST_F(TripHeaderTest, LeavingTheTripIdOfANewTripRefusesAnIdInUseAndEmptiesIt) {
    storeFleetAndTrip();
    prefs.CreateTripNoAutomatically = true;
    ASSERT_EQ(TripHeader::AddResult::Added, header.add());
    set(module.TripTable, "TripID", Value("A10"));
    script.expect(MessageKind::Error, QStringLiteral("Trip ID A10 is already in use. Please enter a unique Trip ID."));
    // The check that runs on leaving the field empties it to null as well as returning false. The
    // entry itself stays open, so the clerk can type another ID.
    EXPECT_FALSE(header.checkTripId());
    EXPECT_TRUE(module.TripTable.field(QStringLiteral("TripID")).isNull());
}

TEST_F(TripHeaderTest, AutomaticNumberIsTheHighestPlusOne) {
    storeFleetAndTrip();
    prefs.CreateTripNoAutomatically = true;
    ASSERT_EQ(TripHeader::AddResult::Added, header.add());
    EXPECT_EQ(11, module.TripTable.field(QStringLiteral("TripKey")).asInt());
    // tag() is the number of assigned drivers or trailers. Trip 10 had one of each, so a 0 here
    // shows that starting a new trip emptied both lists.
    EXPECT_EQ(0, crew.drivers().tag());
    EXPECT_EQ(0, crew.trailers().tag());
}

TEST_F(TripHeaderTest, TypedNumberComesFromTheNumberDialogAndCancelAddsNothing) {
    storeFleetAndTrip();
    std::optional<std::int32_t> answer;
    // The hook captures answer by reference, so one hook serves both calls: first the empty
    // optional, which stands for Cancel, then 42.
    header.askTripNumber = [&] { return answer; };
    EXPECT_EQ(TripHeader::AddResult::Cancelled, header.add());
    EXPECT_EQ(Dataset::State::Browse, module.TripTable.state());
    // A cancelled number must leave the lists of trip 10 in place, so add may clear them only
    // after a number was given.
    EXPECT_EQ(1, crew.drivers().tag());
    answer = 42;
    bool editable = false;
    header.setNumberEditable = [&](bool on) { editable = on; };
    ASSERT_EQ(TripHeader::AddResult::Added, header.add());
    EXPECT_EQ(42, module.TripTable.field(QStringLiteral("TripKey")).asInt());
    EXPECT_EQ(42, state.NewTripNumber);
    EXPECT_TRUE(editable);
}

TEST_F(TripHeaderTest, AddWhileEditingIsRefused) {
    storeFleetAndTrip();
    header.edit();
    script.expect(MessageKind::Warning, QStringLiteral("You are already adding (or editing) a record.  Save the "
                                                       "record you are adding (editing) first."));
    // The refusal comes before anything is touched: the table still stands on trip 10, with the
    // edit that was under way.
    EXPECT_EQ(TripHeader::AddResult::Refused, header.add());
    EXPECT_EQ(10, module.TripTable.field(QStringLiteral("TripKey")).asInt());
}

TEST_F(TripHeaderTest, ANewTripIsStoredWithItsDriversAndTrailers) {
    storeFleetAndTrip();
    keyNewTrip("N11");
    ASSERT_TRUE(header.save());
    EXPECT_EQ(Dataset::State::Browse, module.TripTable.state());
    // count returns the first column of the first row, and here that column is the DriverKey. The
    // 2 is therefore BAKER's key, not a number of rows; the trailer check below reads TR2's key in
    // the same way.
    EXPECT_EQ(2, count("SELECT DriverKey FROM zyntripdriver WHERE TripKey = 11"));
    EXPECT_EQ(2, count("SELECT TrailerKey FROM zyntriptrailer WHERE TripKey = 11"));
    // A successful save clears both flags. Left set, they would make a later close ask about
    // changes that are already stored.
    EXPECT_FALSE(state.DriversChanged);
    EXPECT_FALSE(state.TrailersChanged);
}

TEST_F(TripHeaderTest, ATypedNumberInUseIsRefusedAtThePostAndNothingIsStored) {
    storeFleetAndTrip();
    header.askTripNumber = [] { return std::optional<std::int32_t>(10); };
    // add accepts the typed number 10 although it is in use; the clash shows up only when the trip
    // is posted.
    ASSERT_EQ(TripHeader::AddResult::Added, header.add());
    script.expect(MessageKind::Error,
                  QStringLiteral("Trip number 10 is already used by another trip. Enter a number not in use."));
    set(module.TripTable, "TripID", Value("DUP"));
    set(module.TripTable, "StartDate", Value(ymd(2026, 3, 6)));
    set(module.TripTable, "EndDate", Value(ymd(2026, 3, 8)));
    set(module.TripTable, "TruckNo", Value(1));
    module.DriverTable.first();
    ASSERT_TRUE(crew.addDriver());
    module.TrailerTable.first();
    ASSERT_TRUE(crew.addTrailer());
    // Starts as false so that an exception out of save leaves it false and the check below fails
    // too. Catching the exception here lets the remaining checks on the stored rows still run.
    bool refused = false;
    try {
        refused = !header.save();
    } catch (...) {
        ADD_FAILURE() << "save let an engine error through";
    }
    EXPECT_TRUE(refused);
    script.verify();
    // The stored trip 10 keeps its one driver row, and its Trip ID.
    EXPECT_EQ(1, count("SELECT count(*) FROM zyntripdriver WHERE TripKey = 10"));
    EXPECT_EQ("A10", textOf("SELECT TripID FROM zyntrip WHERE TripKey = 10").toStdString());
    // The drivers were not stored, so the flag must stay set; otherwise a second try would leave
    // them out.
    EXPECT_TRUE(state.DriversChanged);
}

// A save that finds the disk full is told in the clerk's words, not the
// engine's ("COMMIT" failed: database or disk is full), and stores nothing.
TEST_F(TripHeaderTest, ASaveOnAFullDiskSaysSoInTheClerksWords) {
    storeFleetAndTrip();
    keyNewTrip("N11");
    set(module.TripTable, "Comment", Value(QString(200000, QLatin1Char('x'))));
    // The data set may grow no more: the disk is full.
    m_data.database().execute(
        QStringLiteral("PRAGMA max_page_count = %1").arg(count("SELECT page_count FROM pragma_page_count()")));
    // max_page_count is held at the present page count, so SQLite reports a full database as soon
    // as it needs another page. The Comment of 200,000 characters makes sure that it does; a short
    // row might fit into space left in existing pages and be saved.
    script.expect(MessageKind::Error, QStringLiteral("The disk that holds the data set is full, so this could not be "
                                                     "saved. Make room on the disk and try again."));
    EXPECT_FALSE(header.save());
    script.verify();
    EXPECT_EQ(0, count("SELECT count(*) FROM zyntrip WHERE TripKey = 11"));
}

// Another clerk's program on the same data set: its own connection.
class SecondClerkTest : public TripHeaderTest {
protected:
    // What the other clerk's Save writes for its trip 11 (driver ADAMS, a
    // mileage line of 02/20).
    void storeOtherTrip(db::Database& other) {
        const ledgrix::test::FixtureWrites theirs;
        // The rows take number 11, which this clerk's unsaved trip also holds. The mileage date of
        // 02/20 lies before the start of 03/06 that keyNewTrip sets, so a widening that looked
        // lines up by number 11 would move this clerk's start date.
        for (const char* sql :
             {"INSERT INTO zyntrip (TripKey, TripID, StartDate, EndDate, TruckNo) VALUES (11, 'THEIRS', '2026-02-20', "
              "'2026-02-21', 1)",
              "INSERT INTO zyntripdriver (TripDriverNo, TripKey, DriverKey) VALUES (201, 11, 1)",
              "INSERT INTO zyntriptrailer (TripTrailerNo, TripKey, TrailerKey) VALUES (201, 11, 1)",
              "INSERT INTO zyntripmileage (MileKey, TripKey, ItemDate, StateID) VALUES (201, 11, '2026-02-20', 'IA')"})
            other.execute(QString::fromLatin1(sql));
    }
    void expectBothTrips() {
        // Expects the clerk's trip to have moved from 11 to 12 with its driver and trailer rows,
        // and the other trip to be unchanged. The driver and trailer queries return keys: 1 for
        // the other clerk's rows and 2 for this clerk's BAKER and TR2. It needs a trip keyed with
        // the ID MINE.
        EXPECT_EQ(Dataset::State::Browse, module.TripTable.state());
        EXPECT_EQ(12, module.TripTable.field(QStringLiteral("TripKey")).asInt());
        EXPECT_EQ("THEIRS", textOf("SELECT TripID FROM zyntrip WHERE TripKey = 11").toStdString());
        EXPECT_EQ("MINE", textOf("SELECT TripID FROM zyntrip WHERE TripKey = 12").toStdString());
        EXPECT_EQ("2026-02-20", textOf("SELECT StartDate FROM zyntrip WHERE TripKey = 11").toStdString());
        EXPECT_EQ("2026-03-06", textOf("SELECT StartDate FROM zyntrip WHERE TripKey = 12").toStdString());
        EXPECT_EQ(1, count("SELECT DriverKey FROM zyntripdriver WHERE TripKey = 11"));
        EXPECT_EQ(2, count("SELECT DriverKey FROM zyntripdriver WHERE TripKey = 12"));
        EXPECT_EQ(1, count("SELECT TrailerKey FROM zyntriptrailer WHERE TripKey = 11"));
        EXPECT_EQ(2, count("SELECT TrailerKey FROM zyntriptrailer WHERE TripKey = 12"));
        EXPECT_FALSE(state.DriversChanged);
        EXPECT_FALSE(state.TrailersChanged);
    }
    // Where the number became the Trip ID, the clerk is told it changed.
    void expectTold() {
        script.expect(MessageKind::Information,
                      QStringLiteral("Trip number 11 was given to a trip saved by another user while this trip was "
                                     "being entered.\r\nThis trip was saved as trip number 12."));
    }
};

// A trip with its own Trip ID goes to the next free number without a box.
TEST_F(SecondClerkTest, ANumberTakenBeforeSaveGoesToTheNextFreeOneWithoutTheOtherTripsDates) {
    storeFleetAndTrip();
    // The number 11 is worked out when the entry starts but is not reserved in the data set, so
    // the other connection can still store a trip under it before Save.
    keyNewTrip("MINE");
    db::Database other(m_data.dataDir());
    storeOtherTrip(other);
    // No widening warning: the other trip's mileage line is not this trip's.
    ASSERT_TRUE(header.save());
    expectBothTrips();
}

TEST_F(SecondClerkTest, ATripWhoseNumberBecameItsIdIsToldTheNumberChanged) {
    storeFleetAndTrip();
    keyNewTrip(nullptr);
    db::Database other(m_data.dataDir());
    storeOtherTrip(other);
    script.expect(MessageKind::Warning,
                  QStringLiteral("No Trip ID was entered so the internal trip number was used as the ID"));
    // This box comes second, after the warning that the number became the ID, and it must be
    // queued in that order.
    expectTold();
    ASSERT_TRUE(header.save());
    // The ID has to follow the new number. Had it been filled in from the number before
    // renumbering, it would read 11 on trip 12.
    EXPECT_EQ("12", textOf("SELECT TripID FROM zyntrip WHERE TripKey = 12").toStdString());
    EXPECT_EQ("THEIRS", textOf("SELECT TripID FROM zyntrip WHERE TripKey = 11").toStdString());
}

// Installs a busy hook for one test and removes it again.
struct ScopedBusyHook {
    explicit ScopedBusyHook(db::BusyRetryHook hook) { db::setBusyRetryHook(std::move(hook)); }
    // Puts back no hook at all rather than the one that was set before, so these objects must not
    // be nested.
    ~ScopedBusyHook() { db::setBusyRetryHook(nullptr); }
};

TEST_F(SecondClerkTest, ANumberTakenWhileSaveWaitsForTheLockIsReplacedInsideTheSave) {
    storeFleetAndTrip();
    keyNewTrip("MINE");
    // The other clerk's Save holds the write lock with trip 11 written, not
    // yet committed, while this clerk presses Save: the number looks free
    // until this save's own transaction begins.
    db::Database other(m_data.dataDir());
    // Immediate takes SQLite's write lock at once instead of at the first write. The optional lets
    // the busy hook below commit and destroy the transaction while this clerk's save is still
    // running.
    std::optional<db::Transaction> otherSave(std::in_place, other, db::Transaction::Mode::Immediate);
    storeOtherTrip(other);
    int waited = 0;
    // Runs when the save finds the data set locked. It commits the other trip, frees the lock and
    // returns true to have the save try again. Declared after otherSave and waited, it is
    // destroyed before them, so the installed lambda never outlives what it refers to.
    ScopedBusyHook hook([&](const QString&) {
        ++waited;
        otherSave->commit();
        otherSave.reset();
        return true;
    });
    ASSERT_TRUE(header.save());
    // One wait is enough, since the first call releases the lock. A count of 0 would mean that the
    // save never met the lock and the case was not tested.
    EXPECT_EQ(1, waited);
    expectBothTrips();
}

// Another clerk adds BAKER to trip 10 in the moment between the two reads of
// the trip's drivers as the list loads: the rows the list starts from and the
// list's own rows, in whichever order they run. The clerk adds CHEN and
// saves: BAKER is the other clerk's, told and kept, never removed as if the
// clerk had removed him.
TEST_F(SecondClerkTest, ADriverSavedWhileTheListLoadsIsTheOtherClerksChange) {
    storeFleetAndTrip();
    storeDriver(3, "CHEN", "Cy");
    ledgrix::test::OtherConnection other(m_data.dataDir());
    {
        // The read of the rows the list starts from takes only their keys and DriverKey.
        const ledgrix::test::SaveBetweenReads save(
            QStringLiteral("zynTripDriver"), QStringLiteral("select rowid, \"TripDriverNo\", \"DriverKey\" from "), [&] {
                other.execute(QStringLiteral(
                    "INSERT INTO zyntripdriver (TripDriverNo, TripKey, DriverKey) VALUES (201, 10, 2)"));
            });
        crew.load(10);
        // Confirms that the other clerk's insert really ran between the two reads. Without this, a
        // change in the wording of the query would let the test go on without the case it is meant
        // for.
        ASSERT_TRUE(save.saved());
    }
    // The list already shows ADAMS and BAKER, keys 1 and 2, though BAKER was inserted during the
    // load. What is shown therefore cannot by itself tell Save who added him.
    EXPECT_EQ(crew.drivers().keys(), (std::vector<std::int32_t>{1, 2}));

    module.DriverTable.findNearest({Value("CHEN")});
    ASSERT_TRUE(crew.addDriver());
    header.edit();
    script.expect(MessageKind::Error,
                  QStringLiteral("Another user changed the drivers or trailers of trip 10 while you were working on "
                                 "it: the trip driver BAKER, Bo was added. Your changes were not saved. The lists now "
                                 "show what is stored, with your changes on top: press Save again to keep them, or "
                                 "Cancel to drop them."));
    EXPECT_FALSE(header.save());
    script.verify();
    // The refused save brought the lists up to date and kept CHEN on top, so the same call now
    // succeeds without further keying. ADAMS, BAKER and CHEN make the three rows.
    ASSERT_TRUE(header.save());
    EXPECT_EQ(3, count("SELECT count(*) FROM zyntripdriver WHERE TripKey = 10"));
}

TEST_F(TripHeaderTest, ARefusedPostLeavesTheStoredListsAsTheyWere) {
    storeFleetAndTrip();
    // A rule that refuses every post of the trip table.
    module.TripTable.beforePost = [](Dataset&) { throw db::Abort(); };
    module.DriverTable.findNearest({Value("BAKER")});
    ASSERT_TRUE(crew.addDriver());
    header.edit();
    set(module.TripTable, "Comment", Value("refused"));
    // No box is queued, because db::Abort stops the post silently: save just returns false.
    EXPECT_FALSE(header.save());
    EXPECT_EQ(Dataset::State::Edit, module.TripTable.state());
    EXPECT_EQ(1, count("SELECT count(*) FROM zyntripdriver WHERE TripKey = 10"));
    // This query reads the key rather than a count: 1 is the driver stored before. BAKER, key 2,
    // stays in the list as a pending change, which the flag below shows.
    EXPECT_EQ(1, count("SELECT DriverKey FROM zyntripdriver WHERE TripKey = 10"));
    EXPECT_TRUE(state.DriversChanged);
}

TEST_F(TripHeaderTest, DeleteRemovesTheTripAndEveryRowOfIt) {
    storeFleetAndTrip();
    storeMileage(1, 10, ymd(2026, 3, 2));
    storeFuel(1, 10, ymd(2026, 3, 2));
    storeRevenue(1, 10, ymd(2026, 3, 2));
    storeExpense(1, 10, ymd(2026, 3, 2));
    // A second trip with a mileage line of its own shows that the deletes are limited to trip 10,
    // and gives the table a row to move to afterwards.
    storeTrip(11, "B11", ymd(2026, 3, 6), ymd(2026, 3, 8));
    storeMileage(2, 11, ymd(2026, 3, 7));
    module.TripTable.first();
    script.expect(MessageKind::Warning,
                  QStringLiteral("Warning! This will delete all mileage, revenue, expense and fuel entries associated "
                                 "\r\nwith this trip. It will also remove the applicable entries in the TripDriver "
                                 "table, \r\nas well as the TripTrailer table.\r\nDelete the current trip record (and "
                                 "all associated records) - Are you sure?"),
                  Answer::Yes);
    ASSERT_TRUE(header.deleteTrip());
    EXPECT_EQ((std::vector<std::int64_t>{0, 0, 0, 0, 0, 0}), rowsOf(10));
    EXPECT_EQ(0, count("SELECT count(*) FROM zyntrip WHERE TripKey = 10"));
    EXPECT_EQ(1, count("SELECT count(*) FROM zyntripmileage WHERE TripKey = 11"));
    // After the delete the table stands on the next trip, not on a row that is gone.
    EXPECT_EQ(11, module.TripTable.field(QStringLiteral("TripKey")).asInt());
}

TEST_F(TripHeaderTest, AFailedDeleteIsReportedAndDeletesNothing) {
    storeFleetAndTrip();
    storeMileage(1, 10, ymd(2026, 3, 2));
    storeFuel(1, 10, ymd(2026, 3, 2));
    // The revenue table is gone: its delete fails after the driver, expense,
    // fuel and trailer rows went.
    m_data.database().dropTable(QStringLiteral("zynTripRevenue"));
    script.service().expect(MessageKind::Warning,
                            QStringLiteral("Warning! This will delete all mileage, revenue, expense and fuel entries "
                                           "associated \r\nwith this trip. It will also remove the applicable entries "
                                           "in the TripDriver table, \r\nas well as the TripTrailer table.\r\nDelete "
                                           "the current trip record (and all associated records) - Are you sure?"),
                            Answer::Yes);
    // Starts as true so that an exception, which skips the assignment, also fails the EXPECT_FALSE
    // below.
    bool deleted = true;
    try {
        deleted = header.deleteTrip();
    } catch (...) {
        ADD_FAILURE() << "delete let an engine error through";
    }
    EXPECT_FALSE(deleted);
    // The log holds the question and then the error. Only the question was queued above; the error
    // is read from the log instead.
    ASSERT_EQ(2u, script.log().size());
    // The part that failed in the clerk's words; the engine's text goes to the log only.
    EXPECT_EQ(script.log().back(),
              QStringLiteral("Error: Trip 10 was not deleted: its revenue lines could not be deleted. The trip and "
                             "all its entries are as they were."));
    script.service().clear();
    // The driver, trailer and fuel rows had been deleted before the failure, so finding them again
    // shows that the whole transaction was rolled back.
    EXPECT_EQ(1, count("SELECT count(*) FROM zyntrip WHERE TripKey = 10"));
    EXPECT_EQ(1, count("SELECT count(*) FROM zyntripdriver WHERE TripKey = 10"));
    EXPECT_EQ(1, count("SELECT count(*) FROM zyntriptrailer WHERE TripKey = 10"));
    EXPECT_EQ(1, count("SELECT count(*) FROM zyntripfuel WHERE TripKey = 10"));
    EXPECT_EQ(1, count("SELECT count(*) FROM zyntripmileage WHERE TripKey = 10"));
}

TEST_F(TripHeaderTest, EndDateChecksOnlyInform) {
    storeFleetAndTrip();
    struct Case {
        ledgrix::Date start, end;
        std::vector<QString> boxes;
    };
    // The second case runs from 03/01/2025 to 04/05/2026, which is 400 days, and draws two boxes,
    // the error before the warning. The third has its start four days after its end and draws only
    // the order error.
    const Case cases[] = {
        {ymd(2026, 3, 1), ymd(2026, 3, 5), {}},
        {ymd(2025, 3, 1), ymd(2026, 4, 5),
         {"Error: Trip end date is more than a year after the trip start date",
          "Warning: One or both of the trip dates looks like they might be in error"}},
        {ymd(2026, 3, 5), ymd(2026, 3, 1), {"Error: Trip start date cannot be after trip end date"}},
    };
    for (const Case& c : cases) {
        header.edit();
        set(module.TripTable, "StartDate", Value(c.start));
        set(module.TripTable, "EndDate", Value(c.end));
        // The prefix of each text picks the kind of box, and section drops it by taking all that
        // follows the first colon and space. The boxes are queued in list order, since that is the
        // order they must appear in.
        for (const QString& box : c.boxes)
            script.expect(box.startsWith(QStringLiteral("Error")) ? MessageKind::Error : MessageKind::Warning,
                          box.section(QStringLiteral(": "), 1));
        header.checkEndDate();
        script.verify();
        // The typed end date stays in the field even where an error was shown. The cancel that
        // follows drops the edit, so the next case starts from the stored dates.
        EXPECT_EQ(c.end, module.TripTable.field(QStringLiteral("EndDate")).asDate());
        module.TripTable.cancel();
    }
}

TEST_F(TripHeaderTest, CancelYesSavesAndNoDropsTheChange) {
    storeFleetAndTrip();
    header.edit();
    set(module.TripTable, "Comment", Value("typed"));
    script.expect(MessageKind::Confirmation, QStringLiteral("You are adding or editing a record. Save changes"),
                  Answer::No);
    EXPECT_TRUE(header.cancelEntry());
    EXPECT_EQ(Dataset::State::Browse, module.TripTable.state());
    EXPECT_EQ("<none>", textOf("SELECT Comment FROM zyntrip WHERE TripKey = 10 AND Comment IS NOT NULL").toStdString());

    header.edit();
    set(module.TripTable, "Comment", Value("typed"));
    script.expect(MessageKind::Confirmation, QStringLiteral("You are adding or editing a record. Save changes"),
                  Answer::Yes);
    EXPECT_TRUE(header.cancelEntry());
    EXPECT_EQ("typed", textOf("SELECT Comment FROM zyntrip WHERE TripKey = 10").toStdString());
}

TEST_F(TripHeaderTest, CancelDropsAnUntouchedNewTripWithoutAsking) {
    storeFleetAndTrip();
    prefs.CreateTripNoAutomatically = true;
    ASSERT_EQ(TripHeader::AddResult::Added, header.add());
    EXPECT_TRUE(header.cancelEntry());
    EXPECT_EQ(1, count("SELECT count(*) FROM zyntrip"));
    // Starting the new trip had emptied the lists, so a tag of 1 shows that dropping it loaded
    // trip 10's driver again.
    EXPECT_EQ(1, crew.drivers().tag());
}

TEST_F(TripHeaderTest, CloseWithYesRunsSavesChecksAndStaysWhenRefused) {
    storeFleetAndTrip();
    prefs.CreateTripNoAutomatically = true;
    ASSERT_EQ(TripHeader::AddResult::Added, header.add());
    set(module.TripTable, "TripID", Value("NODRV"));
    set(module.TripTable, "TruckNo", Value(1));
    set(module.TripTable, "StartDate", Value(ymd(2026, 3, 6)));
    set(module.TripTable, "EndDate", Value(ymd(2026, 3, 8)));
    // With a trailer, a tractor and valid dates in place, the missing driver is the one check left
    // to fail, so the box holds a single line.
    module.TrailerTable.first();
    ASSERT_TRUE(crew.addTrailer());
    script.expect(MessageKind::Confirmation, QStringLiteral("You are adding or editing a record. Save changes"),
                  Answer::Yes);
    // Answering Yes runs the same checks as Save, so the refusal follows the question. close then
    // returns false and the entry stays open in Insert, with the trailer still unsaved.
    script.expect(MessageKind::Error,
                  CheckBoxIntro + "You must assign a driver to this trip before it can be saved.");
    EXPECT_FALSE(header.close());
    EXPECT_EQ(Dataset::State::Insert, module.TripTable.state());
    EXPECT_EQ(0, count("SELECT count(*) FROM zyntrip WHERE TripKey = 11"));
    EXPECT_EQ(0, count("SELECT count(*) FROM zyntriptrailer WHERE TripKey = 11"));
}

TEST_F(TripHeaderTest, CloseWithNoDropsTheEntry) {
    storeFleetAndTrip();
    // The trip record is never put into Edit here. A changed driver list alone is enough for close
    // to ask, so both the table state and the changed flags count as an open entry.
    module.DriverTable.findNearest({Value("BAKER")});
    ASSERT_TRUE(crew.addDriver());
    script.expect(MessageKind::Confirmation, QStringLiteral("You are adding or editing a record. Save changes"),
                  Answer::No);
    EXPECT_TRUE(header.close());
    EXPECT_FALSE(state.DriversChanged);
    EXPECT_EQ(1, count("SELECT count(*) FROM zyntripdriver WHERE TripKey = 10"));
}

TEST_F(TripHeaderTest, SaveWithoutChangesSaysSo) {
    storeFleetAndTrip();
    script.expect(MessageKind::Information,
                  QStringLiteral("There are no changes to save.\r\nClick Add to add another trip."));
    // Here false means that nothing was stored; no check failed.
    EXPECT_FALSE(header.save());
}

TEST_F(TripHeaderTest, ARowEditStartedOnAnEmptyTableTakesTheNextNumberOnSave) {
    storeDriver(1, "ADAMS");
    storeTrailer(1, "TR1");
    storeTruck(1, "T1");
    module.TripTable.first();
    // With no trip to edit, edit opens an insert instead, without asking for a number. Save then
    // supplies one, and the test fixes it as 2 for an empty table.
    header.edit();
    ASSERT_EQ(Dataset::State::Insert, module.TripTable.state());
    set(module.TripTable, "TripID", Value("E1"));
    set(module.TripTable, "TruckNo", Value(1));
    set(module.TripTable, "StartDate", Value(ymd(2026, 3, 6)));
    set(module.TripTable, "EndDate", Value(ymd(2026, 3, 8)));
    // The tables hold one driver and one trailer each, so no search is needed before adding.
    ASSERT_TRUE(crew.addDriver());
    ASSERT_TRUE(crew.addTrailer());
    ASSERT_TRUE(header.save());
    EXPECT_EQ(1, count("SELECT count(*) FROM zyntrip WHERE TripKey = 2 AND TripID = 'E1'"));
    EXPECT_EQ(1, count("SELECT count(*) FROM zyntripdriver WHERE TripKey = 2"));
}

// ---------------------------------------------------------------- drivers and trailers

TEST_F(TripHeaderTest, AFourthTrailerAndASecondSameDriverAreRefused) {
    storeFleetAndTrip();
    storeTrailer(3, "TR3");
    storeTrailer(4, "TR4");
    // The trip already has TR1, so these two bring it to the limit of three and TR4 is the one too
    // many.
    for (const char* id : {"TR2", "TR3"}) {
        module.TrailerTable.findNearest({Value(id)});
        ASSERT_TRUE(crew.addTrailer());
    }
    module.TrailerTable.findNearest({Value("TR4")});
    script.expect(MessageKind::Error,
                  QStringLiteral("You can't add another trailer to this trip. The limit is three trailers."));
    EXPECT_FALSE(crew.addTrailer());
    module.DriverTable.findNearest({Value("ADAMS")});
    script.expect(MessageKind::Error, QStringLiteral("That driver has already been added to this trip.  You must "
                                                     "select a different driver."));
    EXPECT_FALSE(crew.addDriver());
    // The refused driver must not be counted: ADAMS was already assigned, so the tag stays at 1.
    EXPECT_EQ(1, crew.drivers().tag());
}

TEST_F(TripHeaderTest, RemovingAMiddleTrailerMovesTheLastUp) {
    storeFleetAndTrip();
    storeTrailer(3, "TR3");
    for (const char* id : {"TR2", "TR3"}) {
        module.TrailerTable.findNearest({Value(id)});
        ASSERT_TRUE(crew.addTrailer());
    }
    script.expect(MessageKind::Warning, QStringLiteral("Delete the current trailer assignment - Are you sure?"),
                  Answer::Yes);
    // Positions count from 0, so 1 is TR2, and keys 1, 2, 3 become 1, 3. cell takes the column
    // before the row: (0, 1) is the first column of the second row, where TR3 now stands.
    ASSERT_TRUE(crew.removeTrailer(1));
    EXPECT_EQ((std::vector<std::int32_t>{1, 3}), crew.trailers().keys());
    EXPECT_EQ(QStringLiteral("TR3"), crew.trailers().cell(0, 1));
}

TEST_F(TripHeaderTest, ADriverOnAStoredFuelLineCannotBeRemoved) {
    storeFleetAndTrip();
    storeFuel(1, 10, ymd(2026, 3, 2), 1);
    script.expect(MessageKind::Warning, QStringLiteral("Delete the current driver assignment - Are you sure?"),
                  Answer::Yes);
    // The check comes after the clerk has confirmed, so a refusal shows two boxes. It looks at the
    // stored fuel lines: once the SQL below gives the line to driver 2, the same call succeeds.
    script.expect(MessageKind::Error,
                  QStringLiteral("That driver is associated with fuel or other road expense entries for this trip.  "
                                 "You cannot remove this driver until you assign a different driver to those "
                                 "expense entries"));
    EXPECT_FALSE(crew.removeDriver(0, 10));
    exec("UPDATE zyntripfuel SET DriverKey = 2");
    script.expect(MessageKind::Warning, QStringLiteral("Delete the current driver assignment - Are you sure?"),
                  Answer::Yes);
    ASSERT_TRUE(crew.removeDriver(0, 10));
    EXPECT_EQ(0, crew.drivers().tag());
    // An emptied list keeps one blank row, so rowCount must not be used as the number of drivers;
    // tag() gives that.
    EXPECT_EQ(1, crew.drivers().rowCount());
}

TEST_F(TripHeaderTest, TypeAheadFindsTheNearestLastName) {
    storeFleetAndTrip();
    storeDriver(3, "SMITH");
    storeDriver(4, "SAND");
    crew.typeAhead(TripCrew::List::Drivers, QLatin1Char('s'));
    crew.typeAhead(TripCrew::List::Drivers, QLatin1Char('m'));
    // Letters are added in upper case whatever was typed, and each one searches again with the
    // whole text so far: SM passes over SAND and lands on SMITH.
    EXPECT_EQ(QStringLiteral("Searching for: SM"), crew.searchLabel(TripCrew::List::Drivers));
    EXPECT_EQ(QStringLiteral("SMITH"), module.DriverTable.field(QStringLiteral("LastName")).asString());
    // Backspace searches again too, rather than staying on the row: S alone lands on SAND, which
    // sorts before SMITH.
    crew.backspace(TripCrew::List::Drivers);
    EXPECT_EQ(QStringLiteral("SAND"), module.DriverTable.field(QStringLiteral("LastName")).asString());
    crew.resetSearch(TripCrew::List::Drivers);
    EXPECT_EQ(QString(), crew.searchLabel(TripCrew::List::Drivers));
}

}  // namespace
}  // namespace ledgrix::entry::test
