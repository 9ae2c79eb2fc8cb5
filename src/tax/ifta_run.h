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
//
// The run shows no box and asks nothing while it works: it returns what the
// clerk is to be told, in order, and its dialog shows it. The questions are
// asked around it: doubtsAbout() before the run begins, and the OK/Cancel
// boxes of the passes (an entry skipped for want of a rate) once it has
// ended, while its set is written but not yet kept (Outcome::Asking); the
// answer keeps the set or removes it (answer()).

#include "tax/ifta_common.h"

#include "platform/core/date.h"
#include "platform/db/database.h"
#include "platform/ui/message_service.h"

#include <QChar>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <vector>

namespace ledgrix::tax {

class IftaTaxComputation;
class IftaTotals;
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
        Asking,      // the set is written, not kept: `told` asks OK/Cancel, and answer() settles it
    };
    Outcome outcome = Outcome::EndedEarly;
    std::int32_t TaxCalculationID = 0;
    std::int32_t TruckCalculationID = 0;
    // What the clerk is to be told, in order, ending with how the run ended
    // ("Tax calculation complete.", the removal of the set, or why it did not
    // begin); a stopped run adds nothing of its own.
    std::vector<ui::MessageBox> told;
};

class IftaRun {
public:
    IftaRun(db::Database& db, TaxRateArrays& rates, ProgressStep progress = {});
    ~IftaRun();  // a run still asking is removed
    IftaRun(const IftaRun&) = delete;
    IftaRun& operator=(const IftaRun&) = delete;

    // The questions to ask, in order, before `request` runs: a period year
    // more than five years from this year ("The start date does not seem
    // reasonable -- are you sure?", then the end date's). An answer other
    // than Yes ends the run before it begins. None for dates the run refuses.
    static QStringList doubtsAbout(const IftaRunRequest& request);

    IftaRunResult run(const IftaRunRequest& request);
    // After a run that ended Asking: `goOn` (OK to every question) keeps the
    // set, else it is removed; the result tells which.
    IftaRunResult answer(bool goOn);

private:
    bool openTables();
    void closeTables();
    IftaRunResult checkedRun(const IftaRunRequest& request);
    IftaRunResult calculate(const IftaRunRequest& request, bool outermost);
    void writeHeaders(const IftaRunRequest& request, IftaRunResult& result);
    void runPasses(const IftaRunRequest& request, bool outermost, IftaRunResult& result, IftaTotals& totals,
                   IftaTaxComputation& computation);
    IftaRunResult keep(IftaRunResult result);
    IftaRunResult remove(IftaRunResult result);
    void rollBack(std::vector<ui::MessageBox>& told);  // a failure of the rollback goes to `told`

    db::Database& m_db;
    TaxRateArrays& m_rates;
    ProgressStep m_progress;
    std::optional<db::Transaction> m_transaction;  // of the run, while it is written and not settled
    IftaRunResult m_asking;                        // the run that awaits its answer
};

}  // namespace ledgrix::tax
