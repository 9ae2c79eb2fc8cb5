// The rolling-digit counter: limits and digit texts by base, which writes roll
// and which draw at once, and the strip rows each frame copies.

#include "platform/ui/odometer.h"
#include "support/ensure_application.h"

#include <QApplication>
#include <gtest/gtest.h>
#include <memory>

namespace ledgrix::ui {
namespace {

// Qt allows no widget to be built before the QApplication exists, so the fixture calls this ahead
// of making the counter.
void ensureApplication() { test::ensureApplication("entry_tests"); }

class OdometerTest : public ::testing::Test {
protected:
    OdometerTest() {
        ensureApplication();
        counter = std::make_unique<TOdometer>();
        // Replaces the pause between frames: a synchronous roll adds its milliseconds to waited
        // and the test does not sleep.
        counter->setFrameWait([this](int ms) { waited += ms; });
        counter->SetDigitCount(4);
    }
    std::unique_ptr<TOdometer> counter;
    int waited = 0;
};

// The limit is the base to the power of the digit count, less one, but at most 2147483647. Four
// binary digits give 15; ten decimal, eight hexadecimal or 32 binary digits would pass the cap and
// are held to it. Texts are filled with zeros on the left to the full digit count.
TEST(OdometerLogic, LimitAndDigitTextByBase) {
    struct Case {
        TBaseType base;
        int digits;
        std::uint32_t limit;
        std::uint32_t value;
        const char* text;
    };
    const Case cases[] = {
        {TBaseType::btDecimal, 4, 9999u, 42u, "0042"},
        {TBaseType::btDecimal, 8, 99999999u, 0u, "00000000"},
        {TBaseType::btDecimal, 10, 2147483647u, 7u, "0000000007"},
        {TBaseType::btHexadecimal, 2, 255u, 255u, "FF"},
        {TBaseType::btHexadecimal, 8, 2147483647u, 0xABCu, "00000ABC"},
        {TBaseType::btBinary, 4, 15u, 5u, "0101"},
        {TBaseType::btBinary, 32, 2147483647u, 6u, "00000000000000000000000000000110"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TOdometer::limitFor(c.base, c.digits), c.limit) << c.text;
        EXPECT_EQ(TOdometer::digitText(c.value, c.base, c.digits), QString::fromLatin1(c.text));
    }
    // The index is the glyph's place on the strip: 0 to 15 for the digits 0 to F, then 16 for the
    // blank.
    EXPECT_EQ(TOdometer::glyphIndex(QLatin1Char('7')), 7);
    EXPECT_EQ(TOdometer::glyphIndex(QLatin1Char('F')), 15);
    EXPECT_EQ(TOdometer::glyphIndex(QLatin1Char(' ')), 16);
}

TEST_F(OdometerTest, StartsAtZeroWithTheDocumentedDefaults) {
    TOdometer fresh;
    EXPECT_EQ(fresh.text(), "00000000");
    EXPECT_EQ(fresh.AnimationType(), TAnimationType::atSynchronous);
    EXPECT_EQ(fresh.BaseType(), TBaseType::btDecimal);
    EXPECT_EQ(fresh.FrameInterval(), 30);
    EXPECT_EQ(fresh.cellHeight(), 20);
    EXPECT_EQ(fresh.width(), 15 * 8);
    EXPECT_EQ(fresh.height(), 20);
    // A cell is 15 wide, so the fixture's four digits take 60 where the default eight take 120.
    EXPECT_EQ(counter->width(), 15 * 4);
    EXPECT_EQ(counter->Limit(), 9999u);
}

// The value is taken modulo the limit plus one: 10005 modulo 10000 shows as 0005.
TEST_F(OdometerTest, ValuesAboveTheLimitWrap) {
    counter->SetValue(10000);
    EXPECT_EQ(counter->text(), "0000");
    counter->SetValue(10005);
    EXPECT_EQ(counter->text(), "0005");
}

// Only a change by exactly one rolls. Going from 0 to 9999 or back is drawn at once, although it
// looks like a neighbouring step on the dial, and such a change records the new text as both its
// start and its end.
TEST_F(OdometerTest, OneStepRollsOtherChangesDrawAtOnce) {
    struct Case {
        std::uint32_t from;
        std::uint32_t to;
        bool rolled;
        bool rising;
        const char* shownFrom;
        const char* shown;
    };
    const Case cases[] = {
        {41, 42, true, true, "0041", "0042"},   {41, 50, false, false, "0050", "0050"},
        {9, 10, true, true, "0009", "0010"},    {10, 9, true, false, "0010", "0009"},
        {0, 9999, false, false, "9999", "9999"}, {9999, 0, false, false, "0000", "0000"},
    };
    for (const Case& c : cases) {
        // The start value is set without animation, and waited is cleared afterwards, so the
        // frames and waits counted belong to the change under test alone.
        counter->setAnimationType(TAnimationType::atNone);
        counter->SetValue(c.from);
        counter->setAnimationType(TAnimationType::atSynchronous);
        waited = 0;
        counter->SetValue(c.to);
        const TOdometer::Change& change = counter->lastChange();
        EXPECT_EQ(change.rolled, c.rolled) << c.from << " -> " << c.to;
        EXPECT_EQ(change.rising, c.rising) << c.from << " -> " << c.to;
        EXPECT_EQ(change.from, QString::fromLatin1(c.shownFrom));
        EXPECT_EQ(change.to, QString::fromLatin1(c.shown));
        EXPECT_EQ(change.frames, c.rolled ? 21 : 0);
        EXPECT_EQ(waited, c.rolled ? 20 * 30 : 0);  // a wait between frames, none after the last
        EXPECT_EQ(counter->text(), QString::fromLatin1(c.shown));
    }
}

TEST_F(OdometerTest, OnlyTheChangingDigitsMoveInAFrame) {
    // From 9 to 10 half way through: the first two cells stay whole, the last
    // two roll (0 -> 1 one step, 9 -> 0 a rising wrap).
    const int h = 20, p = 128, o = h * p / 255;  // o = 10
    // Each copy reads as source row, target row, height. Glyph n starts at row n * 20 of the
    // strip, so a cell that does not change copies its 20 rows whole, and 0 to 1 only shifts the
    // source down by o.
    EXPECT_EQ(TOdometer::cellFrame(0, 0, true, p, h, 9, false), (std::vector<StripCopy>{{0, 0, 20}}));
    EXPECT_EQ(TOdometer::cellFrame(0, 1, true, p, h, 9, false), (std::vector<StripCopy>{{o, 0, 20}}));
    // 9 and 0 are not neighbours on the strip, so a wrap takes two copies: the lower rows of 9
    // from row 190 at the top of the cell, and the first rows of 0 below them.
    EXPECT_EQ(TOdometer::cellFrame(9, 0, true, p, h, 9, false),
              (std::vector<StripCopy>{{0, 20 - o, o}, {9 * 20 + o, 0, 20 - o}}));
    // Falling from 10 to 9: 1 -> 0 slides the window up the strip, 0 -> 9 wraps downward.
    EXPECT_EQ(TOdometer::cellFrame(1, 0, false, p, h, 9, false), (std::vector<StripCopy>{{20 - o, 0, 20}}));
    // The falling wrap also needs two copies, but here 9 enters from above with its last o rows
    // and pushes 0 down.
    EXPECT_EQ(TOdometer::cellFrame(0, 9, false, p, h, 9, false),
              (std::vector<StripCopy>{{0, o, 20 - o}, {9 * 20 + 20 - o, 0, o}}));
    // Rolling downward (IncTopToBottom): the new digit comes in from above.
    EXPECT_EQ(TOdometer::cellFrame(3, 4, true, p, h, 9, true),
              (std::vector<StripCopy>{{4 * 20 + 20 - o, 0, o}, {3 * 20, o, 20 - o}}));
}

TEST(OdometerLogic, TheLastFrameShowsTheNewGlyphWhole) {
    const int h = 20;
    for (bool inc : {false, true}) {
        // At position 255 the offset is the full 20 rows, so 4 to 5 reads from 4 * 20 + 20 = 100,
        // where glyph 5 starts. The wraps too must come down to one copy, with no strip of the old
        // digit left.
        EXPECT_EQ(TOdometer::cellFrame(4, 5, true, 255, h, 9, inc), (std::vector<StripCopy>{{100, 0, 20}}));
        EXPECT_EQ(TOdometer::cellFrame(0, 9, false, 255, h, 9, inc), (std::vector<StripCopy>{{180, 0, 20}}));
        EXPECT_EQ(TOdometer::cellFrame(9, 0, true, 255, h, 9, inc), (std::vector<StripCopy>{{0, 0, 20}}));
        EXPECT_EQ(TOdometer::cellFrame(2, 2, true, 0, h, 9, inc), (std::vector<StripCopy>{{40, 0, 20}}));
    }
}

TEST_F(OdometerTest, DigitCountAndFrameIntervalBounds) {
    counter->SetValue(1234);
    // Counts outside the range, 0 and 33, leave the old count in place, while an interval of 0 is
    // raised to 1 further down.
    counter->SetDigitCount(0);
    EXPECT_EQ(counter->DigitCount(), 4);
    counter->SetDigitCount(33);
    EXPECT_EQ(counter->DigitCount(), 4);
    counter->SetDigitCount(2);  // the value is reduced to the two cells
    EXPECT_EQ(counter->text(), "34");
    EXPECT_EQ(counter->width(), 30);
    counter->SetFrameInterval(0);
    EXPECT_EQ(counter->FrameInterval(), 1);
    // The two cells stay when the base changes, so the limit becomes 16 * 16 - 1 = 255.
    counter->SetBaseType(TBaseType::btHexadecimal);
    counter->SetValue(255);
    EXPECT_EQ(counter->text(), "FF");
    EXPECT_EQ(counter->Limit(), 255u);
}

TEST_F(OdometerTest, AsynchronousStepsRunOnTheTimerAndStopOnTheNextWrite) {
    counter->setAnimationType(TAnimationType::atAsynchronous);
    counter->SetValue(1);
    // No event loop runs between the write and this check, so the timer cannot have finished the
    // roll. text() already gives the new value while the cells are still moving.
    EXPECT_TRUE(counter->animating());
    EXPECT_EQ(counter->text(), "0001");
    // From 1 to 7 is no single step, so this write ends the running roll and draws at once.
    counter->SetValue(7);
    EXPECT_FALSE(counter->animating());
    EXPECT_EQ(counter->text(), "0007");
}

}  // namespace
}  // namespace ledgrix::ui
