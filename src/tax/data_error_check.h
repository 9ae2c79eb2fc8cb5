#pragma once
// The data error check: walks the trips of a key range with their mileage,
// driver, trailer, revenue, fuel and expense rows, then the trip-driver and
// trip-trailer tables and the working calculation sets, and reports every
// finding twice: as a line of the list and as a row of zynException.db. It
// changes no trip data.
//
// Levels: "I" notes (listed only with the notes switch, or, for a missing trip
// ID, the warnings switch), "W" warnings (warnings switch), "F" errors (always).

#include "tax/ck_exception.h"

#include <QString>
#include <cstdint>

namespace ledgrix::tax {

class DataErrorCheck {
public:
    enum class Outcome {
        Completed,
        Stopped,    // the user confirmed a stop
        Failed,     // a read or write failed; `error` says why
        NotOpened,  // a table did not open (its box was shown)
    };
    struct Result {
        Outcome outcome = Outcome::Completed;
        QString error;
        int errors = 0;
        int warnings = 0;
        int tripsWalked = 0;
    };

    DataErrorCheck(FindingList& list, StopFlag& stop, CheckProgress& progress);

    // The run. A key of -1 is taken from the chosen trips; `clear` deletes the
    // stored findings first. What was found before a stop or a failure stays
    // listed and stored.
    Result DBExceptionCheck(const CheckRange& range, ErrorLevel level, std::int32_t firstKey = -1,
                            std::int32_t lastKey = -1, bool clear = true);

private:
    struct Run;
    FindingList& m_list;
    StopFlag& m_stop;
    CheckProgress& m_progress;
};

}  // namespace ledgrix::tax
