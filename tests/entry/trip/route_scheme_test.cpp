/*
 * Checks how the segments of a route, each given a date, become mileage lines of a trip. The
 * fixture stores route CHI-DSM with two segments and fills the scheme from it; the tests then date
 * the rows, save, and compare the stored lines and the boxes raised. Dating comes before saving,
 * because a row with an empty or unusable date makes the whole save fail.
 */
#include "entry/trip/route_scheme.h"

#include "entry/mileage_fixture.h"

namespace ledgrix::entry::test {
namespace {

using ui::Answer;
using ui::MessageKind;

class RouteSchemeTest : public MileageTest {
protected:
    // The segments are stored before the fill, which takes its rows from them.
    RouteSchemeTest() {
        addSegment("CHI-DSM", 10, "IL", 170, "Chicago to the river");
        addSegment("CHI-DSM", 20, "IA", 130, "River to Des Moines");
        route.fill(QStringLiteral("CHI-DSM"));
    }
    RouteScheme route{state};
};

TEST_F(RouteSchemeTest, FillAndCopyDownTheFirstDate) {
    ASSERT_EQ(route.rowCount(), 2);
    EXPECT_EQ(route.rows()[1].segment, QStringLiteral("20"));
    EXPECT_EQ(route.rows()[1].description, QStringLiteral("River to Des Moines"));
    EXPECT_EQ(route.rows()[1].miles[0], QStringLiteral("130"));
    // The result tells whether the date was copied down: false for a half-typed date, true for the
    // first complete one.
    EXPECT_FALSE(route.setDateText(0, QStringLiteral("03/0_/__")));
    EXPECT_TRUE(route.setDateText(0, QStringLiteral("03/02/24")));
    EXPECT_EQ(route.rows()[1].date, QStringLiteral("03/02/24"));
    EXPECT_FALSE(route.setDateText(0, QStringLiteral("03/03/24")));  // copied once only
    EXPECT_EQ(route.rows()[1].date, QStringLiteral("03/02/24"));
}

TEST_F(RouteSchemeTest, SavedSegmentsBecomeRouteLines) {
    route.setDateText(0, QStringLiteral("03/02/2024"));
    // Row 1 already holds 03/02 copied from row 0; typing over it gives each segment its own date.
    route.setDateText(1, QStringLiteral("03/03/2024"));
    ASSERT_TRUE(route.save(module.CurrentTrip));
    EXPECT_EQ(storedLines(), (std::vector<std::string>{"R IL 2024-03-02 170 0 0 0 - CHI-DSM",
                                                        "R IA 2024-03-03 130 0 0 0 - CHI-DSM"}));
}

// Another clerk deletes the trip while this clerk dates the route's
// segments: Save writes no line for it, and the page is told no trip is left.
TEST_F(RouteSchemeTest, NoRouteLinesAreStoredForATripDeletedMeanwhile) {
    // Starts true, so the false expected below can only come from the callback.
    bool tripLeft = true;
    route.storedTripShown = [&tripLeft](bool left) { tripLeft = left; };
    route.setDateText(0, QStringLiteral("03/02/2024"));
    ledgrix::test::commitAsAnotherProgram(m_data.dataDir(), QStringLiteral("DELETE FROM zyntrip WHERE TripKey = 7"));
    script.expect(MessageKind::Error,
                  QStringLiteral("Trip 7 was deleted by another user while you were working on this trip. Your "
                                 "changes were not saved. The dialog now shows what is stored."));
    EXPECT_FALSE(route.save(module.CurrentTrip));
    script.verify();
    EXPECT_TRUE(storedLines().empty());
    EXPECT_FALSE(tripLeft);
    EXPECT_EQ(route.rows()[1].date, QString());  // the dates typed for the deleted trip are gone
}

TEST_F(RouteSchemeTest, BadDatesWriteNothing) {
    // One date that does not exist, one after the trip's end, an empty one, and a real leap day
    // before the trip's start.
    for (const char* date : {"02/31/2024", "03/06/2024", "", "02/29/2024"}) {
        SCOPED_TRACE(date);
        // Row 0 is made good on each pass, so row 1 alone causes the refusal, and the good row
        // must not be stored either.
        route.setDateText(0, QStringLiteral("03/02/2024"));
        route.setDateText(1, QString::fromLatin1(date));
        script.expect(MessageKind::Error, "One or more of the segment dates is invalid or outside the trip beginning "
                                          "and ending dates - please correct the date and press Save");
        EXPECT_FALSE(route.save(module.CurrentTrip));
        EXPECT_TRUE(storedLines().empty());
        script.verify();
    }
}

TEST_F(RouteSchemeTest, SavingTheRouteAgainAsksFirst) {
    // One date is enough here, since it is copied to row 1.
    route.setDateText(0, QStringLiteral("03/02/2024"));
    ASSERT_TRUE(route.save(module.CurrentTrip));
    const QString question = QStringLiteral(
        "The segments of route CHI-DSM have already been saved for this trip.  Add them again?");
    script.expect(MessageKind::Confirmation, question, Answer::No);
    EXPECT_FALSE(route.save(module.CurrentTrip));
    EXPECT_EQ(storedLines().size(), 2u);
    script.expect(MessageKind::Confirmation, question, Answer::Yes);
    EXPECT_TRUE(route.save(module.CurrentTrip));
    // Yes adds the segments beside the earlier ones instead of replacing them: 2 + 2 = 4.
    EXPECT_EQ(storedLines().size(), 4u);
}

TEST_F(RouteSchemeTest, ARowMatchingNoSegmentIsRefused) {
    route.setDateText(0, QStringLiteral("03/02/2024"));
    // Deleted after the fill, so the scheme still shows a row for segment 20. Segment 10 still
    // matches, yet it is not stored alone.
    exec("delete from zynRouteSeg where RouteSegment = 20");
    script.expect(MessageKind::Error,
                  QStringLiteral("Segment 20 is not a segment of route CHI-DSM - select the route again and press Save"));
    EXPECT_FALSE(route.save(module.CurrentTrip));
    EXPECT_TRUE(storedLines().empty());
}

}  // namespace

// The route scheme's date box, word for word.
TEST(RouteSchemeBoxTexts, InvalidDatesAskForACorrection) {
    EXPECT_EQ(RouteScheme::datesInvalidMessage(),
              QStringLiteral("One or more of the segment dates is invalid or outside the trip beginning and ending "
                             "dates - please correct the date and press Save"));
}

}  // namespace ledgrix::entry::test
