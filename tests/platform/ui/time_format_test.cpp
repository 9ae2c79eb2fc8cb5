#include "platform/ui/time_format.h"

#include <gtest/gtest.h>

#include <utility>

TEST(TimeFormat, FormatsByTheLettersOfTheFormat) {
    const ledgrix::TimeOfDay t{9 * 3600 + 7 * 60 + 3};
    const std::pair<const char*, const char*> cases[] = {
        {"hh:nn:ss", "09:07:03"}, {"h:n:s", "9:7:3"}, {"hhnnss", "090703"}, {"HH.NN", "09.07"}, {"hh:mm", "09:mm"},
    };
    for (const auto& [format, text] : cases)
        EXPECT_EQ(QString(text), ledgrix::ui::formatTime(t, QString(format))) << format;
}
