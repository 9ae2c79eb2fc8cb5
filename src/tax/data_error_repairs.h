#pragma once
// The repairs that may run before the data error check: remove empty trips and
// empty or orphaned detail rows, give trips without a driver, trailer or
// tractor a generic one, add tractor records for tractor numbers no tractor
// has, move detail dates into their trip's dates, fill missing trip codes and
// remove unposted calculation-set headers without detail rows.
//
// Each repair (one row's changes, or one generic record with its assignment)
// is one transaction, listed as a fix line once it is stored; a failure rolls
// that repair back, so nothing half-made stays and nothing unstored is listed.
// Repairs made before a failure or an early end stay.

#include "tax/ck_exception.h"

#include <QString>

namespace ledgrix::tax {

class DataErrorRepairs {
public:
    enum class Outcome {
        Completed,
        EndedEarly,  // a trip starts before 1900: the later repairs did not run (its box was shown)
        Failed,      // a repair failed and was rolled back; `error` says why (empty when a
                     // table did not open: its own box was shown)
    };
    struct Result {
        Outcome outcome = Outcome::Completed;
        QString error;
        int errors = 0;  // fixes made
        int warnings = 0;
    };

    explicit DataErrorRepairs(FindingList& list);

    // Runs the passes in order over the chosen trips (and, for the passes that
    // cover whole tables, every row). A failure while making a generic
    // driver, trailer or tractor shows its box and goes on with the next pass.
    Result FixDataErrors(const CheckRange& range);

    // The box of a failed generic record; kind is "driver", "trailer" or "tractor".
    static QString genericFailureText(const QString& kind);
    static QString invalidStartText(std::int64_t tripKey);

private:
    struct Run;
    FindingList& m_list;
};

}  // namespace ledgrix::tax
