/*
 * Checks how a time of day is written by a format string and how typed text is read back into
 * seconds since midnight.
 */
#include "platform/ui/time_format.h"

#include <gtest/gtest.h>

#include <utility>

// A doubled letter pads to two digits and a single one does not, in either case. Minutes are n; an
// m is copied as it stands.
TEST(TimeFormat, FormatsByTheLettersOfTheFormat) {
    const ledgrix::TimeOfDay t{9 * 3600 + 7 * 60 + 3};
    const std::pair<const char*, const char*> cases[] = {
        {"hh:nn:ss", "09:07:03"}, {"h:n:s", "9:7:3"}, {"hhnnss", "090703"}, {"HH.NN", "09.07"}, {"hh:mm", "09:mm"},
    };
    for (const auto& [format, text] : cases)
        EXPECT_EQ(QString(text), ledgrix::ui::formatTime(t, QString(format))) << format;
}

// Without colons the last two digits are the minutes, so 136 is 1:36, and six digits carry
// seconds. Five digits, 2400 and 0160 are refused.
TEST(TimeFormat, ReadsATimeTypedWithOrWithoutTheColon) {
    const std::pair<const char*, int> taken[] = {
        {"01:36", 1 * 3600 + 36 * 60}, {"1:36", 1 * 3600 + 36 * 60},   {"0136", 1 * 3600 + 36 * 60},
        {"136", 1 * 3600 + 36 * 60},   {"2359", 23 * 3600 + 59 * 60}, {"013620", 1 * 3600 + 36 * 60 + 20},
        {"01:36:20", 1 * 3600 + 36 * 60 + 20}, {" 0000 ", 0},
    };
    for (const auto& [text, seconds] : taken) {
        const auto t = ledgrix::ui::parseTypedTime(QString(text));
        // Ends the test on refusal, since the next line dereferences the optional.
        ASSERT_TRUE(t.has_value()) << text;
        EXPECT_EQ(seconds, t->seconds) << text;
    }
    for (const char* refused : {"", "1", "13", "01360", "2400", "0160", "1:6", "01:36:2", "1.36", "01:36pm", "0136x"})
        EXPECT_FALSE(ledgrix::ui::parseTypedTime(QString(refused)).has_value()) << refused;
    // Digits of another script are no time (they would read as 00:00).
    EXPECT_FALSE(ledgrix::ui::parseTypedTime(QStringLiteral("\u0661\u0662:\u0663\u0660")).has_value());
}
