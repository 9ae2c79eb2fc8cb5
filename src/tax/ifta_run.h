#pragma once
// One IFTA calculation run: it checks the period against the data, loads the
// rates of the period, creates the set header in taxid.db (and a tractor set
// in truckcalcid.db for the scope "States and Tractors"), runs the totals
// passes by jurisdiction and by tractor, and for quarterly sets the tax
// computation.
//
// The whole run is one transaction. A failure anywhere (a totals pass, the
// computation, a weight-distance routine, a database write) rolls back the
// set, its tractor set, the rate-set rows, the state sets and the TaxCalc and
// TruckCalc marks; the user is told why and that the set is being removed.
// "Tax calculation complete." follows only a run that was committed.

#include "tax/ifta_common.h"

#include "platform/core/date.h"

#include <QChar>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>

namespace ledgrix::tax {

class TaxRateArrays;

// The start of the box of a run that failed before it wrote anything (the
// rates of the period cannot be read, the data set stays locked); the reason
// follows.
extern const QString RunNotStartedText;

// Thrown out of a progress step when the user stopped the run. The run rolls
// back all it wrote, as after a failure, and ends without a box.
class IftaRunStopped : public std::runtime_error {
public:
    IftaRunStopped() : std::runtime_error("Tax calculation stopped") {}
};

enum class CalcScope { StatesOnly, StatesAndTractors };

// The first and last mileage item date and fuel log date of the data set
// (empty dates when a table has no row).
struct EntryDates {
    ledgrix::Date mileageMin, mileageMax, fuelMin, fuelMax;
    ledgrix::Date earliest() const;  // the earlier of the two minima (ignoring empty ones)
    ledgrix::Date latest() const;    // the later of the two maxima
    static EntryDates read(db::Database& db);
};

struct IftaRunRequest {
    QChar PeriodType = QLatin1Char('Q');  // "M" month, "Q" quarter
    int PeriodNumber = 1;                 // month 1..12 or quarter 1..4
    int TaxYear = 0;
    // The period; nullopt stands for a date field whose text does not convert.
    std::optional<ledgrix::Date> StartDate, EndDate;
    CalcScope Scope = CalcScope::StatesAndTractors;
    GroupChoice Group;
    bool UseTemporaryRates = false;
    EntryDates Entries;  // as the dialog read them when it was activated
};

struct IftaRunResult {
    enum class Outcome {
        EndedEarly,  // nothing written (a check refused the period); the dialog closes with Cancel
        Completed,   // the set was written; the dialog closes with OK
        Removed,     // the run failed and wrote nothing; the dialog closes with OK
        Stopped,     // the user stopped the run and nothing is left of it; the dialog stays open
    };
    Outcome outcome = Outcome::EndedEarly;
    std::int32_t TaxCalculationID = 0;
    std::int32_t TruckCalculationID = 0;
};

class IftaRun {
public:
    IftaRun(db::Database& db, TaxRateArrays& rates, ProgressStep progress = {});
    IftaRunResult run(const IftaRunRequest& request);

    // Called once the run can no longer be stopped, before its closing message.
    std::function<void()> passesEnded;

private:
    bool openTables();
    void closeTables();

    db::Database& m_db;
    TaxRateArrays& m_rates;
    ProgressStep m_progress;
};

}  // namespace ledgrix::tax
