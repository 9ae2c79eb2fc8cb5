/*
 * Drives Table, an editable cursor over one stored table, through moves, index orders, ranges,
 * bookmarks, edits, events and writes made elsewhere. The trips are stored as 5, 3, 1, 4, 2, so a
 * walk that comes out sorted must have followed an index. Trips 1, 2 and 5 have the same driver
 * but for case; by driver the order is therefore 4, 3, 1, 2, 5, with ties settled by key. The
 * tests choose an order or filter, move or edit, then check the current row, the count and the
 * state.
 */
#include "platform/db/dataset.h"
#include "platform/db/errors.h"
#include "support/db_fixture.h"
#include "db_test_util.h"

#include <gtest/gtest.h>

using namespace ledgrix;
using namespace ledgrix::db;
using namespace ledgrix::test;

namespace {

// Five trips stored out of key order, their drivers alike but for case.
class TableTest : public TripTableTest {
protected:
    // Trip k: id "Tk", started on 2024-01-k, revenue k * 100, and its driver.
    std::vector<Values> trips() const override {
        const std::pair<int, const char*> drivers[] = {
            {5, "smith"}, {3, "Jones"}, {1, "Smith"}, {4, "adams"}, {2, "SMITH"}};
        std::vector<Values> rows;
        for (const auto& [k, driver] : drivers)
            rows.push_back(
                {k, QStringLiteral("T%1").arg(k), Date::fromYmd(2024, 1, k), Fixed::fromInt(k * 100), driver});
        return rows;
    }
};

}  // namespace

TEST_F(TableTest, PrimaryOrderForwardAndBack) {
    // Table and field names are matched without regard to case, here and in the backward walk.
    Table t(QStringLiteral("TripTable"), QStringLiteral("zyntrip.DB"), dataSetAlias());
    t.open();
    EXPECT_EQ((Keys{1, 2, 3, 4, 5}), walkInts(t, "TripKey"));
    EXPECT_EQ((Keys{5, 4, 3, 2, 1}), walkIntsBack(t, "tripkey"));
    EXPECT_EQ(5, t.recordCount());
}

TEST_F(TableTest, CaseInsensitiveIndexBreaksTiesByPrimaryKey) {
    Table t(QStringLiteral("TripTable"), QStringLiteral(":zyn:zynTrip.db"), dataSetAlias());
    t.open();
    // An order by character code would give 3, 2, 1, 4, 5, with "SMITH" ahead of "Smith" and
    // "adams" after both.
    t.setIndexName(QStringLiteral("idxDriver"));
    EXPECT_EQ((Keys{4, 3, 1, 2, 5}), walkInts(t, "TripKey"));
    t.setIndexName(QStringLiteral("IDXDATEDESCENDING"));
    EXPECT_EQ((Keys{5, 4, 3, 2, 1}), walkInts(t, "TripKey"));
}

TEST_F(TableTest, FindKeyTakesTheFirstMatchInIndexOrder) {
    Table t(QStringLiteral("TripTable"), QStringLiteral("zynTrip.db"), dataSetAlias());
    t.open();
    EXPECT_TRUE(t.findKey({3}));
    EXPECT_EQ(3, t.field("TripKey").asInt());
    EXPECT_FALSE(t.findKey({9}));
    EXPECT_EQ(3, t.field("TripKey").asInt());  // a miss leaves the cursor
    t.setIndexName(QStringLiteral("idxDriver"));
    EXPECT_EQ(3, t.field("TripKey").asInt());  // an index switch keeps the row
    // The key is spelled as in trip 2, but case is ignored, so the first of the three equal
    // drivers is taken: trip 1. The next row is then trip 2.
    EXPECT_TRUE(t.findKey({"SMITH"}));
    EXPECT_EQ(1, t.field("TripKey").asInt());
    EXPECT_FALSE(t.eof());
    t.next();
    EXPECT_EQ(2, t.field("TripKey").asInt());
    EXPECT_TRUE(t.findKey({QStringLiteral("jones")}));
    EXPECT_EQ(3, t.field("TripKey").asInt());
    EXPECT_THROW(t.findKey({"a", "b"}), DbError);  // more values than index fields
}

TEST_F(TableTest, FindNearestPastTheEndLandsOnTheLastRow) {
    Table t(QStringLiteral("TripTable"), QStringLiteral("zynTrip.db"), dataSetAlias());
    t.open();
    t.setIndexName(QStringLiteral("idxDriver"));
    struct Case {
        const char* key;
        std::int64_t trip;
    };
    for (const Case& c : {Case{"A", 4}, Case{"k", 1}, Case{"Jones", 3}, Case{"smith", 1}, Case{"zzz", 5}}) {
        // Lands on the first row at or after the key in index order. "k" falls between Jones and
        // the Smiths and gives trip 1; nothing follows "zzz", so the last row is taken.
        t.findNearest({c.key});
        EXPECT_EQ(c.trip, t.field("TripKey").asInt()) << c.key;
    }
    t.setIndexName(QStringLiteral("idxDateDescending"));
    struct DateCase {
        Date key;
        std::int64_t trip;
    };
    // In a descending index "after" means an earlier date. January 10 comes before all rows and
    // gives the first, trip 5; the last day of 2023 comes after them all and gives the last, trip
    // 1.
    for (const DateCase& c : {DateCase{Date::fromYmd(2024, 1, 3), 3}, DateCase{Date::fromYmd(2024, 1, 10), 5},
                              DateCase{Date::fromYmd(2023, 12, 31), 1}}) {
        t.findNearest({c.key});
        EXPECT_EQ(c.trip, t.field("TripKey").asInt()) << c.key.toIso();
    }
}

TEST_F(TableTest, RangesOverLeadingIndexFields) {
    Table t(QStringLiteral("TripTable"), QStringLiteral("zynTrip.db"), dataSetAlias());
    t.open();
    // Both ends belong to the range, so keys 2, 3 and 4 are in it.
    t.setRange({2}, {4});
    EXPECT_EQ((Keys{2, 3, 4}), walkInts(t, "TripKey"));
    EXPECT_EQ(3, t.recordCount());
    // Trip 5 exists but lies outside the range, and a search stays inside it.
    EXPECT_FALSE(t.findKey({5}));
    t.setIndexName(QStringLiteral("idxDriver"));  // an index switch drops the range
    EXPECT_FALSE(t.hasRange());
    // The two bounds are equal without case, so the range holds all three Smiths.
    t.setRange({"smith"}, {"SMITH"});
    EXPECT_EQ((Keys{1, 2, 5}), walkInts(t, "TripKey"));
    t.findKey({"smith"});
    t.next();
    t.cancelRange();
    EXPECT_EQ(2, t.field("TripKey").asInt());  // cancelling keeps the row
    EXPECT_EQ(5, t.recordCount());
    t.setIndexName(QStringLiteral("idxDateDescending"));
    // Bounds are given in index order, so with a descending index the later date comes first.
    t.setRange({Date::fromYmd(2024, 1, 4)}, {Date::fromYmd(2024, 1, 2)});
    EXPECT_EQ((Keys{4, 3, 2}), walkInts(t, "TripKey"));
}

TEST_F(TableTest, BookmarksSurviveAnIndexSwitch) {
    Table t(QStringLiteral("TripTable"), QStringLiteral("zynTrip.db"), dataSetAlias());
    t.open();
    t.findKey({3});
    // The bookmark names a row and not a position, so it holds when the order changes.
    const Bookmark b = t.bookmark();
    t.setIndexName(QStringLiteral("idxDriver"));
    t.first();
    EXPECT_EQ(4, t.field("TripKey").asInt());
    t.gotoBookmark(b);
    EXPECT_EQ(3, t.field("TripKey").asInt());
    // The move follows the driver index: from Jones to trip 1, the third row of 4, 3, 1, 2, 5.
    t.next();
    EXPECT_EQ(1, t.field("TripKey").asInt());
    EXPECT_EQ(3, t.recNo());

    Table other(QStringLiteral("Other"), QStringLiteral("zynTrip.db"), dataSetAlias());
    other.open();
    ASSERT_TRUE(other.findKey({3}));
    other.deleteRecord();
    // The row was deleted through another table object, and the bookmark must notice it.
    EXPECT_FALSE(t.bookmarkValid(b));
    EXPECT_THROW(t.gotoBookmark(b), DbError);
}

TEST_F(TableTest, StatesAndTheModifiedFlag) {
    Table t(QStringLiteral("TripTable"), QStringLiteral("zynTrip.db"), dataSetAlias());
    EXPECT_EQ(Dataset::State::Inactive, t.state());
    t.open();
    EXPECT_EQ(Dataset::State::Browse, t.state());
    // A field takes a value only after edit() or insert(); in Browse the assignment is refused.
    EXPECT_THROW(t.field("TripId").setValue("X"), DbError);
    t.edit();
    EXPECT_EQ(Dataset::State::Edit, t.state());
    // Entering Edit is not a change. The flag rises with the first assignment, and it decides
    // whether a move posts or cancels.
    EXPECT_FALSE(t.modified());
    t.field("TripId").setValue("X1");
    EXPECT_TRUE(t.modified());
    t.cancel();
    EXPECT_EQ(Dataset::State::Browse, t.state());
    EXPECT_EQ("T1", t.field("TripId").asString());
    t.edit();
    t.field("TripId").setValue("X1");
    t.next();  // moving posts a modified record
    EXPECT_EQ(Dataset::State::Browse, t.state());
    EXPECT_EQ(2, t.field("TripKey").asInt());
    // Going back to trip 1 shows that the move stored the new id.
    t.prior();
    EXPECT_EQ("X1", t.field("TripId").asString());
    t.edit();
    t.next();  // an unmodified edit is cancelled
    EXPECT_EQ(Dataset::State::Browse, t.state());
    t.insert();
    EXPECT_EQ(Dataset::State::Insert, t.state());
    EXPECT_TRUE(t.field("TripKey").isNull());
    // The key alone is enough for this row to be posted.
    t.field("TripKey").setValue(9);
    t.post();
    EXPECT_EQ(Dataset::State::Browse, t.state());
    EXPECT_FALSE(t.modified());
    t.post();  // nothing to post
    t.close();
    EXPECT_EQ(Dataset::State::Inactive, t.state());
}

TEST_F(TableTest, EditOnAnEmptyTableInserts) {
    Table t(QStringLiteral("TripTable"), QStringLiteral("zynTrip.db"), dataSetAlias());
    t.open();
    t.emptyTable();
    EXPECT_TRUE(t.isEmpty());
    // Without rows the cursor stands at both ends at once.
    EXPECT_TRUE(t.eof() && t.bof());
    t.edit();
    EXPECT_EQ(Dataset::State::Insert, t.state());
    t.deleteRecord();  // in Insert a delete cancels
    EXPECT_EQ(Dataset::State::Browse, t.state());
    EXPECT_THROW(t.deleteRecord(), DbError);  // nothing to delete
}

TEST_F(TableTest, PostLandsOnThePostedRowInIndexOrder) {
    Table t(QStringLiteral("TripTable"), QStringLiteral("zynTrip.db"), dataSetAlias());
    t.open();
    t.setIndexName(QStringLiteral("idxDriver"));
    t.last();
    // Baker sorts between adams and Jones, so trip 6 becomes record 2 although the cursor stood on
    // the last row before.
    addRow(t, {6, "T6", Date::fromYmd(2024, 2, 1), Fixed(), "Baker"});
    EXPECT_EQ(6, t.field("TripKey").asInt());
    EXPECT_EQ(2, t.recNo());
    t.next();
    EXPECT_EQ(3, t.field("TripKey").asInt());
    t.prior();
    // The first step goes back from trip 3 to the new row, the second from there to trip 4.
    t.prior();
    EXPECT_EQ(4, t.field("TripKey").asInt());
    // An edit that changes the order key moves the row in the order.
    t.edit();
    t.field("Driver").setValue("Zeta");
    t.post();
    EXPECT_EQ(4, t.field("TripKey").asInt());
    // Zeta sorts after the Smiths, so the order is now 6, 3, 1, 2, 5, 4 and the cursor has gone
    // along with its row to the end.
    EXPECT_EQ(6, t.recNo());
    t.next();
    EXPECT_TRUE(t.eof());
}

TEST_F(TableTest, CancelledInsertReturnsToThePreviousRow) {
    Table t(QStringLiteral("TripTable"), QStringLiteral("zynTrip.db"), dataSetAlias());
    t.open();
    t.findKey({3});
    t.insert();
    t.field("TripKey").setValue(7);
    t.cancel();
    EXPECT_EQ(3, t.field("TripKey").asInt());
    EXPECT_EQ(5, t.recordCount());
}

TEST_F(TableTest, DeleteMovesToTheNextRowOrTheNewLast) {
    Table t(QStringLiteral("TripTable"), QStringLiteral("zynTrip.db"), dataSetAlias());
    t.open();
    t.findKey({3});
    t.deleteRecord();
    // The row after the deleted one becomes current. Below, the deleted row is the last, so the
    // cursor falls back to the new last row, again trip 4.
    EXPECT_EQ(4, t.field("TripKey").asInt());
    t.last();
    t.deleteRecord();
    EXPECT_EQ(4, t.field("TripKey").asInt());
    EXPECT_EQ((Keys{1, 2, 4}), walkInts(t, "TripKey"));
}

TEST_F(TableTest, KeyViolationOnPostKeepsTheInsert) {
    Table t(QStringLiteral("TripTable"), QStringLiteral("zynTrip.db"), dataSetAlias());
    t.open();
    t.insert();
    t.field("TripKey").setValue(3);
    try {
        t.post();
        FAIL() << "no key violation";
    } catch (const KeyViolation& e) {
        // The value already used, in the user's words rather than the engine's.
        EXPECT_EQ(e.message().toStdString(),
                  "TripKey '3' is already used by another row of zynTrip.db. Enter a value not in use.");
    }
    // The failed post loses nothing: the row is still being inserted, so the key can be corrected
    // and posted again.
    EXPECT_EQ(Dataset::State::Insert, t.state());
    t.field("TripKey").setValue(8);
    // With the key now free, the clash is on the id alone, and the message must name that field
    // and not the key.
    t.field("TripId").setValue("T1");  // unique secondary index
    try {
        t.post();
        FAIL() << "no key violation";
    } catch (const KeyViolation& e) {
        EXPECT_EQ(e.message().toStdString(),
                  "TripId 'T1' is already used by another row of zynTrip.db. Enter a value not in use.");
    }
    t.field("TripId").setValue("T8");
    t.post();
    EXPECT_EQ(6, t.recordCount());
}

TEST_F(TableTest, AlphaLengthIsEnforcedOnWrite) {
    Table t(QStringLiteral("TripTable"), QStringLiteral("zynTrip.db"), dataSetAlias());
    t.open();
    t.edit();
    try {
        // Eleven characters against a limit of ten. The check is made at the assignment, so a
        // value that is too long never waits for the post to be refused.
        t.field("TripId").setValue("12345678901");
        FAIL() << "no error";
    } catch (const FieldValueError& e) {
        EXPECT_EQ(QStringLiteral("Value too long for field TripId (max 10)"), e.message());
    }
    t.field("TripId").setValue("1234567890");
    EXPECT_EQ("1234567890", t.field("TripId").asString());
    EXPECT_THROW(t.field("Revenue").setValue("lots"), FieldValueError);
    // Two to the power of 40 does not fit in a 32-bit integer.
    EXPECT_THROW(t.field("TripKey").setValue(std::int64_t{1} << 40), FieldValueError);
}

TEST_F(TableTest, BlankIsDistinctFromZero) {
    Table t(QStringLiteral("TripTable"), QStringLiteral("zynTrip.db"), dataSetAlias());
    t.open();
    addRow(t, {10, "", Date(), Value(), Value(), false, Fixed()});
    // The table is opened anew so that the values below are read from storage and not left over
    // from the insert.
    t.close();
    t.open();
    ASSERT_TRUE(t.findKey({10}));
    EXPECT_TRUE(t.field("TripId").isNull());     // an empty text is stored blank
    EXPECT_TRUE(t.field("StartDate").isNull());  // the empty date is blank
    EXPECT_TRUE(t.field("Revenue").isNull());
    EXPECT_FALSE(t.field("Miles").isNull());
    // Miles was stored as zero and Revenue as blank, yet asFixed() gives zero for both. Only
    // isNull() tells them apart.
    EXPECT_EQ(Fixed(), t.field("Miles").asFixed());
    EXPECT_FALSE(t.field("Done").isNull());
    EXPECT_FALSE(t.field("Done").asBool());
    EXPECT_EQ(Fixed(), t.field("Revenue").asFixed());  // a blank reads as zero when asked
    // The zero comes back as a Fixed, so a value keeps its kind when it is stored.
    EXPECT_EQ(Value::Kind::Fixed, t.field("Miles").value().kind());
    EXPECT_EQ(Value::Kind::Date, Value(Date::fromYmd(2024, 1, 1)).kind());
    t.first();
    EXPECT_EQ(Value::Kind::Date, t.field("StartDate").value().kind());
    EXPECT_EQ(Fixed::fromInt(100), t.field("Revenue").asFixed());
}

TEST_F(TableTest, CursorCatchesUpWithWritesOfOtherDatasets) {
    // Two cursors on one stored table. Nothing is called on the first to tell it of the other's
    // writes; it has to find them when it is next read.
    Table a(QStringLiteral("A"), QStringLiteral("zynTrip.db"), dataSetAlias());
    Table b(QStringLiteral("B"), QStringLiteral("zyntrip"), dataSetAlias());
    a.open();
    b.open();
    a.findKey({3});
    ASSERT_TRUE(b.findKey({3}));
    b.edit();
    b.field("Revenue").setValue(Fixed::fromInt(999));
    b.post();
    EXPECT_EQ(Fixed::fromInt(999), a.field("Revenue").asFixed());
    addRow(b, {6, "T6"});
    EXPECT_EQ(6, a.recordCount());
    // A row added elsewhere raises the count but does not move the cursor.
    EXPECT_EQ(3, a.field("TripKey").asInt());
    b.findKey({3});
    b.deleteRecord();
    EXPECT_EQ(4, a.field("TripKey").asInt());  // the next row in order
    // The cursor really stands on trip 4 now, so moves go on from there to 5 and 6.
    a.next();
    EXPECT_EQ(5, a.field("TripKey").asInt());
    a.next();
    EXPECT_EQ(6, a.field("TripKey").asInt());
    // The first cursor stands on trip 6. Once 6 and 5 are both gone, the rows left are 1, 2 and 4.
    b.findKey({6});
    b.deleteRecord();
    b.findKey({5});
    b.deleteRecord();
    EXPECT_EQ(4, a.field("TripKey").asInt());  // no next row: the last one
    // This write goes through no dataset at all and must still be noticed.
    shellWrite(QStringLiteral("DELETE FROM zynTrip"));
    EXPECT_TRUE(a.isEmpty());
    EXPECT_EQ(0, a.recordCount());
}

namespace {
// Keeps the names of the events a table fires, in order. The handlers point back to this object,
// so it must stay in place for as long as the table can fire them.
struct EventLog {
    std::vector<std::string> events;
    void attach(Table& t) {
        auto rec = [this](const char* name) { return [this, name](Dataset&) { events.emplace_back(name); }; };
        t.beforeOpen = rec("BeforeOpen");
        t.afterOpen = rec("AfterOpen");
        t.beforeClose = rec("BeforeClose");
        t.afterClose = rec("AfterClose");
        t.beforeInsert = rec("BeforeInsert");
        t.afterInsert = rec("AfterInsert");
        t.onNewRecord = rec("OnNewRecord");
        t.beforeEdit = rec("BeforeEdit");
        t.afterEdit = rec("AfterEdit");
        t.beforePost = rec("BeforePost");
        t.afterPost = rec("AfterPost");
        t.beforeCancel = rec("BeforeCancel");
        t.afterCancel = rec("AfterCancel");
        t.beforeDelete = rec("BeforeDelete");
        t.afterDelete = rec("AfterDelete");
        t.beforeScroll = rec("BeforeScroll");
        t.afterScroll = rec("AfterScroll");
    }
    // Hands over the names gathered so far and empties the log, so each check sees only what
    // happened since the last one.
    std::vector<std::string> take() { return std::exchange(events, {}); }
};
using Events = std::vector<std::string>;
}  // namespace

TEST_F(TableTest, EventsFireInOrder) {
    Table t(QStringLiteral("TripTable"), QStringLiteral("zynTrip.db"), dataSetAlias());
    EventLog log;
    log.attach(t);
    DataSource ds(&t);
    std::vector<Dataset::State> states;
    int recordChanges = 0;
    QStringList fieldChanges;
    ds.onStateChange = [&](DataSource& s) { states.push_back(s.dataset()->state()); };
    // A field is passed when a single value was changed; null means that the record as a whole may
    // differ.
    ds.onDataChange = [&](DataSource&, const Field* f) {
        if (f) fieldChanges.append(f->name());
        else ++recordChanges;
    };
    t.open();
    // Opening leaves no row behind, so there is a scroll after it but none before.
    EXPECT_EQ((Events{"BeforeOpen", "AfterOpen", "AfterScroll"}), log.take());
    t.next();
    EXPECT_EQ((Events{"BeforeScroll", "AfterScroll"}), log.take());
    t.insert();
    // OnNewRecord comes before AfterInsert, so a handler of the latter already finds the defaults
    // filled in.
    EXPECT_EQ((Events{"BeforeInsert", "OnNewRecord", "AfterInsert"}), log.take());
    t.field("TripKey").setValue(20);
    t.post();
    EXPECT_EQ((Events{"BeforePost", "AfterPost"}), log.take());
    t.edit();
    EXPECT_EQ((Events{"BeforeEdit", "AfterEdit"}), log.take());
    t.cancel();
    EXPECT_EQ((Events{"BeforeCancel", "AfterCancel"}), log.take());
    t.insert();
    log.take();
    t.cancel();
    // Giving up an insert returns to the earlier row and so counts as a scroll. Giving up an edit,
    // as above, stays on its row and does not.
    EXPECT_EQ((Events{"BeforeCancel", "BeforeScroll", "AfterCancel", "AfterScroll"}), log.take());
    t.findKey({20});
    EXPECT_EQ((Events{"BeforeScroll", "AfterScroll"}), log.take());
    t.findKey({99});
    // BeforeScroll fires before the search knows its result. The miss leaves the cursor where it
    // was, so no AfterScroll follows.
    EXPECT_EQ((Events{"BeforeScroll"}), log.take());
    t.deleteRecord();
    EXPECT_EQ((Events{"BeforeDelete", "BeforeScroll", "AfterDelete", "AfterScroll"}), log.take());
    t.setIndexName(QStringLiteral("idxDriver"));
    EXPECT_EQ((Events{"AfterScroll"}), log.take());
    // Text and switch together fire one event. A change of index, filter or range places the
    // cursor anew without asking first, so BeforeScroll is missing in all three.
    t.setFilterText(QStringLiteral("TripKey > 2"));
    t.setFiltered(true);
    EXPECT_EQ((Events{"AfterScroll"}), log.take());
    t.setRange({"a"}, {"z"});
    EXPECT_EQ((Events{"AfterScroll"}), log.take());
    // Going to the row that is already current still counts as a move.
    t.gotoBookmark(t.bookmark());
    EXPECT_EQ((Events{"BeforeScroll", "AfterScroll"}), log.take());
    t.close();
    EXPECT_EQ((Events{"BeforeClose", "AfterClose"}), log.take());
    using S = Dataset::State;
    // One entry for each change of state: open, insert, post, edit, cancel, insert, cancel, close.
    // Moves and the delete add none.
    EXPECT_EQ((std::vector<S>{S::Browse, S::Insert, S::Browse, S::Edit, S::Browse, S::Insert, S::Browse, S::Inactive}),
              states);
    EXPECT_EQ(QStringList{QStringLiteral("TripKey")}, fieldChanges);
    EXPECT_GT(recordChanges, 5);
}

TEST_F(TableTest, AbortFromABeforeEventCancelsSilently) {
    Table t(QStringLiteral("TripTable"), QStringLiteral("zynTrip.db"), dataSetAlias());
    t.open();
    // An Abort thrown by a handler ends the call without reaching the caller. Each part below
    // checks that the table is then as it was before the call.
    t.beforePost = [](Dataset&) { throw Abort(); };
    t.edit();
    t.field("TripId").setValue("X");
    t.post();
    // The row is not written and stays in edit, with its new value still pending.
    EXPECT_EQ(Dataset::State::Edit, t.state());
    t.cancel();
    t.beforePost = nullptr;

    t.beforeInsert = [](Dataset&) { throw Abort(); };
    t.insert();
    EXPECT_EQ(Dataset::State::Browse, t.state());
    t.beforeInsert = nullptr;

    t.beforeDelete = [](Dataset&) { throw Abort(); };
    t.deleteRecord();
    EXPECT_EQ(5, t.recordCount());
    t.beforeDelete = nullptr;

    t.beforeScroll = [](Dataset&) { throw Abort(); };
    t.next();
    EXPECT_EQ(1, t.field("TripKey").asInt());
    t.beforeScroll = nullptr;

    // The empty-row rule: BeforePost cancels the insert, then aborts the post.
    t.findKey({2});
    // The handler may itself cancel the row being posted. The Abort that follows is needed because
    // post() would otherwise go on with a row that is no longer there.
    t.beforePost = [](Dataset& ds) {
        if (ds.state() == Dataset::State::Insert && ds.field("TripId").isNull()) {
            static_cast<Table&>(ds).cancel();
            throw Abort();
        }
    };
    t.insert();
    t.field("TripKey").setValue(30);
    t.post();
    // The new row has no id, so it is dropped. The cursor is back on trip 2, and the five trips
    // are unchanged.
    EXPECT_EQ(Dataset::State::Browse, t.state());
    EXPECT_EQ(2, t.field("TripKey").asInt());
    EXPECT_EQ(5, t.recordCount());
}

TEST_F(TableTest, OnNewRecordDefaultsDoNotCountAsChanges) {
    Table t(QStringLiteral("TripTable"), QStringLiteral("zynTrip.db"), dataSetAlias());
    t.onNewRecord = [](Dataset& ds) { ds.field("Done").setValue(false); };
    t.open();
    t.insert();
    // If the default counted as a change, the move below would try to post a row without a key
    // instead of dropping it.
    EXPECT_FALSE(t.modified());
    EXPECT_FALSE(t.field("Done").isNull());
    t.next();  // unmodified: cancelled
    EXPECT_EQ(5, t.recordCount());
}

TEST_F(TableTest, HandlersMayUseOtherDatasets) {
    Table trips(QStringLiteral("TripTable"), QStringLiteral("zynTrip.db"), dataSetAlias());
    Table detail(QStringLiteral("Detail"), QStringLiteral("zynTrip.db"), dataSetAlias());
    detail.open();
    std::vector<std::int64_t> seen;
    // The handler runs in the middle of a move of one table while it filters, counts and edits
    // another table on the same stored rows.
    trips.afterScroll = [&](Dataset& ds) {
        // Without a current row there is no key to read for the filter.
        if (ds.isEmpty()) return;
        detail.setFilterText(QStringLiteral("TripKey = '%1'").arg(ds.field("TripKey").asInt()));
        detail.setFiltered(true);
        seen.push_back(detail.recordCount());
        if (ds.field("TripKey").asInt() == 2) {
            detail.edit();
            detail.field("TripId").setValue("seen");
            detail.post();
        }
    };
    trips.open();
    EXPECT_EQ((Keys{1, 2, 3, 4, 5}), walkInts(trips, "TripKey"));
    EXPECT_EQ(1, detail.recordCount());
    // Returning to trip 2 shows what the handler wrote through the other table.
    trips.findKey({2});
    EXPECT_EQ("seen", trips.field("TripId").asString());
    // Each filter names one key, so each count taken must be 1, however many scrolls there were.
    EXPECT_EQ(std::vector<std::int64_t>(seen.size(), 1), seen);
}

TEST_F(TableTest, ControlsDisabledHoldsBackDataSourcesOnly) {
    Table t(QStringLiteral("TripTable"), QStringLiteral("zynTrip.db"), dataSetAlias());
    DataSource ds(&t);
    int changes = 0, scrolls = 0;
    ds.onDataChange = [&](DataSource&, const Field*) { ++changes; };
    t.afterScroll = [&](Dataset&) { ++scrolls; };
    t.open();
    // Opening has already fired both, so the counting starts here.
    changes = scrolls = 0;
    {
        Dataset::ControlsDisabled off(t);
        for (t.first(); !t.eof(); t.next()) {}
        EXPECT_EQ(0, changes);
    }
    // The changes held back arrive as a single one when the guard goes out of scope.
    EXPECT_EQ(1, changes);
    // One scroll for first() and five for next(), the last of which runs into the end. The table's
    // own events are not held back.
    EXPECT_EQ(6, scrolls);
}

TEST_F(TableTest, ClosedTableKeepsItsSettings) {
    Table t(QStringLiteral("TripTable"), QStringLiteral("zynTrip.db"), dataSetAlias());
    t.setIndexName(QStringLiteral("idxDriver"));
    t.setFilterText(QStringLiteral("Driver = 'smith'"));
    t.setFiltered(true);
    t.open();
    // The filter text compares with case, so of the three Smiths only trip 5 passes.
    EXPECT_EQ((Keys{5}), walkInts(t, "TripKey"));
    EXPECT_EQ((QStringList{"Driver"}), t.indexFieldNames());
    t.close();
    // While the table is closed the name is only kept and is checked by open(). On an open table,
    // as below, a wrong name is refused at once.
    t.setIndexName(QStringLiteral("noSuchIndex"));
    EXPECT_THROW(t.open(), DbError);
    EXPECT_EQ(Dataset::State::Inactive, t.state());
    t.setIndexName(QString());
    t.open();
    EXPECT_THROW(t.setIndexName(QStringLiteral("noSuchIndex")), DbError);
    EXPECT_THROW(t.setTableName(QStringLiteral("x")), DbError);
}

TEST_F(TableTest, TableNameWithADirectoryOpensThatDataSet) {
    // The directory in the name wins over the alias, which is never looked up, and a backslash may
    // separate the two.
    Table t(QStringLiteral("TripTable"), dataDir() + QStringLiteral("\\zynTrip.db"), QStringLiteral("nowhere"));
    t.open();
    EXPECT_EQ(5, t.recordCount());
}

TEST_F(TableTest, LocateOnAnyFields) {
    Table t(QStringLiteral("TripTable"), QStringLiteral("zynTrip.db"), dataSetAlias());
    t.open();
    t.setIndexName(QStringLiteral("idxDateDescending"));
    EXPECT_TRUE(t.locate({QStringLiteral("driver")}, {"smith"}, true));
    EXPECT_EQ(5, t.field("TripKey").asInt());  // first in the current order
    // Without the last argument the case must match, so only trip 1 will do.
    EXPECT_TRUE(t.locate({QStringLiteral("Driver")}, {"Smith"}));
    EXPECT_EQ(1, t.field("TripKey").asInt());
    // All the fields must match in one row. Trip 2 has "SMITH", so the search fails and the cursor
    // stays on trip 1.
    EXPECT_FALSE(t.locate({QStringLiteral("Driver"), QStringLiteral("TripKey")}, {"Smith", 2}));
    EXPECT_EQ(1, t.field("TripKey").asInt());
}

TEST_F(TableTest, MoveByAndRecNo) {
    Table t(QStringLiteral("TripTable"), QStringLiteral("zynTrip.db"), dataSetAlias());
    t.open();
    EXPECT_EQ(1, t.recNo());
    // The result is the number of rows really moved, negative going back. From trip 4 only one of
    // five steps is possible, and from trip 5 only four of nine.
    EXPECT_EQ(3, t.moveBy(3));
    EXPECT_EQ(4, t.recNo());
    EXPECT_EQ(1, t.moveBy(5));
    EXPECT_TRUE(t.eof());
    EXPECT_EQ(-4, t.moveBy(-9));
    EXPECT_TRUE(t.bof());
    EXPECT_EQ(1, t.field("TripKey").asInt());
}

TEST_F(TableTest, APostedRowOutsideTheFilterStaysCurrentUntilTheNextMove) {
    Table t(QStringLiteral("TripTable"), QStringLiteral("zynTrip.db"), dataSetAlias());
    t.open();
    t.setIndexName(QStringLiteral("idxDriver"));
    // The star matches any ending, but the capital counts: "Smith" and "SMITH" pass and "smith"
    // does not.
    t.setFilterText(QStringLiteral("Driver = 'S*'"));
    t.setFiltered(true);
    EXPECT_EQ((Keys{1, 2}), walkInts(t, "TripKey"));
    t.first();
    addRow(t, {6, "T6", Date(), Fixed(), "Baker"});  // before "SMITH" in order, outside the filter
    EXPECT_EQ(6, t.field("TripKey").asInt());
    // The move starts from the place of Baker in the driver order, passes over Jones and reaches
    // trip 1. The count leaves the new row out.
    t.next();
    EXPECT_EQ(1, t.field("TripKey").asInt());
    EXPECT_EQ(2, t.recordCount());
}

TEST_F(TableTest, OldLayoutTypesStoreAndReadBack) {
    TableDef d;
    d.fileName = QStringLiteral("zynTickler.db");
    d.fields = {{QStringLiteral("Key"), FieldType::AutoInc, 0}, timestamp(QStringLiteral("ActionDateTime")),
                time(QStringLiteral("AlarmTime")), {QStringLiteral("Rate"), FieldType::Float, 0},
                {QStringLiteral("Small"), FieldType::SmallInt, 0}, memo(QStringLiteral("ActionMessage"), 100)};
    d.indexes = {primaryIndex({"Key"})};
    database().createTable(d);
    Table t(QStringLiteral("TicklerTable"), QStringLiteral("zyntickler.DB"), dataSetAlias());
    t.open();
    // The time is held in seconds since midnight: 13 * 3600 + 5 is five seconds past one in the
    // afternoon.
    const DateTime when{Date::fromYmd(2024, 5, 6), TimeOfDay{3600 * 13 + 5}};
    addRow(t, {Value(), when, TimeOfDay{60}, *Fixed::parse("0.27"), 12, QString(500, QLatin1Char('m'))});
    // A row of blanks is accepted, and its key is given by the table like that of the row before.
    addRow(t, {Value(), Value(), Value(), Value(), Value(), Value()});
    EXPECT_EQ(2, t.field("Key").asInt());  // filled by the table
    t.first();
    EXPECT_EQ(1, t.field("Key").asInt());
    EXPECT_EQ(Value(when), t.field("ActionDateTime").value());
    EXPECT_EQ(60, t.field("AlarmTime").value().toTime().seconds);
    // Though the field is a Float, the decimal comes back as exactly 0.27.
    EXPECT_EQ(*Fixed::parse("0.27"), t.field("Rate").asFixed());
    EXPECT_EQ(500, t.field("ActionMessage").asString().size());  // memo size is not a limit
    t.edit();
    // A 16-bit integer ends at 32767, so 40000 is refused.
    EXPECT_THROW(t.field("Small").setValue(40000), FieldValueError);
}

TEST_F(TableTest, ClosingTheDatabasesClosesItsDatasets) {
    Table t(QStringLiteral("TripTable"), QStringLiteral("zynTrip.db"), dataSetAlias());
    Query q(QStringLiteral("adhoc"), dataSetAlias());
    // The literal is read month first, as January 2, which leaves trips 3, 4 and 5. Read day first
    // it would be in February and match none.
    q.setSql(QStringLiteral("select count(*) as n from zynTrip where StartDate > '01/02/2024'"));
    t.open();
    q.open();
    EXPECT_EQ(3, q.field("n").asInt());  // the date literal compares as a date
    session().closeDatabases();
    EXPECT_FALSE(t.active());
    EXPECT_FALSE(q.active());
    EXPECT_FALSE(q.prepared());
    // Both objects outlive their database and keep their names and text, so opening them again is
    // enough.
    t.open();
    q.open();
    EXPECT_EQ(5, t.recordCount());
    EXPECT_EQ(3, q.field("n").asInt());
}
