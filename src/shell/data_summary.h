#pragma once
// The plain-text overview of the data set that the data summary dialog shows:
// first and last trips, date ranges of the trip detail tables, driver, tractor
// and trailer counts, jurisdictions with mileage and fuel, masters never used
// on a trip, and the stored tax-rate sets; beside the data directory, how the
// data set is kept and so who may share it. Every query runs on the data
// module's scratch query `adhoc`; each step opens the tables it reads and
// closes again those it opened.

#include "platform/core/date.h"
#include "platform/db/file_system.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <stdexcept>

namespace ledgrix::data {
class TDBTools;
class TzynDataModule;
}

namespace ledgrix::shell {

class eDataSummaryError : public std::runtime_error {
public:
    explicit eDataSummaryError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }
private:
    QString m_message;
};

class DataSummary {
public:
    DataSummary(data::TzynDataModule& module, data::TDBTools& tools);

    // Appends the summary to `lines`. A table that cannot be opened stops it
    // with eDataSummaryError; the lines written so far stay in `lines`.
    // `afterTrips` runs once the trip lines are written (the dialog repaints).
    void append(QStringList& lines, ledgrix::Date today, const std::function<void()>& afterTrips = {});

    // "mm/dd/yyyy", or "* no data *" for the empty date.
    static QString dateText(ledgrix::Date date);
    // The line that says how the data set is kept: who may share it.
    static QString sharingText(db::JournalMode mode);

private:
    void tripLines(QStringList& lines);
    void detailDateLines(QStringList& lines);
    void masterCountLines(QStringList& lines);
    void jurisdictionLines(QStringList& lines);
    void unusedTractorLines(QStringList& lines);
    void unusedDriverLines(QStringList& lines);
    void unusedTrailerLines(QStringList& lines);
    void taxRateSetLines(QStringList& lines);

    data::TzynDataModule& m_module;
    data::TDBTools& m_tools;
};

}  // namespace ledgrix::shell
