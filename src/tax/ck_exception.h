#pragma once
// What the data error check (data_error_check.h), its repairs
// (data_error_repairs.h) and their dialog (ck_exception_form.h) share: the trip
// range, the error level, the list of findings with its counts, the stop flag
// and the progress the dialog shows. None of it needs a widget.

#include "platform/core/date.h"

#include <QChar>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <stdexcept>

namespace ledgrix::tax {

// A failure of the check or the repairs.
class eCheckExceptionError : public std::runtime_error {
public:
    explicit eCheckExceptionError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// The user confirmed a stop ("Report creation stopped").
class eUserAbortException : public std::runtime_error {
public:
    eUserAbortException() : std::runtime_error("Report creation stopped") {}
};

// The trips to look at: every trip, or those whose StartDate is on or after
// `start` and whose EndDate is on or before `end`.
struct CheckRange {
    bool allData = true;
    ledgrix::Date start;
    ledgrix::Date end;
};

// rgErrorLevel's items, in order.
enum class ErrorLevel { AllErrors = 0, WarningsAndFatal = 1, FatalOnly = 2 };
inline bool notesOn(ErrorLevel level) { return level == ErrorLevel::AllErrors; }
inline bool warningsOn(ErrorLevel level) { return level != ErrorLevel::FatalOnly; }

// The list of findings (the dialog's ckMemo). Lines go to `onLine` as they come.
class FindingList {
public:
    std::function<void(const QString& line)> onLine;

    // Adds the list line of a finding and raises the counts: level "I" a note
    // (not counted), "W" a warning, "F" an error, "X" a repair (counted as an
    // error, numbered by the error count after counting it).
    void WriteErrorToMemo(const QString& text, const QString& label, int& warnings, int& errors, QChar level);
    void addLine(const QString& line);
    void clear() { m_lines.clear(); }
    const QStringList& lines() const { return m_lines; }

private:
    QStringList m_lines;
};

// Set by the dialog's stop button; the check tests it once per trip and row.
struct StopFlag {
    bool set = false;
};

// What the dialog shows while the check runs.
class CheckProgress {
public:
    virtual ~CheckProgress() = default;
    // The walk begins: progress from 0 to `trips` (the rows of the trip table), stop enabled.
    virtual void started(int trips) { (void)trips; }
    virtual void advanced(int position) { (void)position; }
    // Every tenth trip: the running counts for the counters.
    virtual void counts(int errors, int warnings) { (void)errors; (void)warnings; }
    // The check ended, whatever happened: stop disabled.
    virtual void finished() {}
};

// The heading of a check run: date, time, " Error check results for data " and the data directory.
QString checkHeading();

// Lowest and highest TripKey of the chosen trips; false when no trip qualifies.
bool tripKeyRange(const CheckRange& range, std::int32_t& lowest, std::int32_t& highest);

// The earliest and latest trip StartDate; empty dates without trips or trip table.
struct TripStartDates {
    ledgrix::Date earliest, latest;
};
TripStartDates tripStartDates();

}  // namespace ledgrix::tax
