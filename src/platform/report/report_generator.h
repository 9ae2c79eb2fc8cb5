#pragma once
// Generation: runs a report definition's bands and handlers once over its data
// and returns the finished page model.

#include "platform/report/document.h"
#include "platform/report/generation_monitor.h"
#include "platform/report/report_definition.h"

#include <QDateTime>
#include <memory>
#include <stdexcept>

namespace ledgrix::report {

// Thrown out of generateReport when a stop was requested and confirmed. What
// the generation had made is dropped. Callers map it to their own abort
// (the program's "Report creation stopped").
class ReportStopped : public std::runtime_error {
public:
    ReportStopped() : std::runtime_error("Report creation stopped") {}
};

struct GenerateOptions {
    // Date and time printed in footers; invalid: now.
    QDateTime printedAt;
    GenerationMonitor* monitor = nullptr;
};

// Runs the report: report start, bands, handlers. Exceptions of handlers and
// cursors pass through unchanged (no page model is returned then).
// std::invalid_argument when the definition has both a cursor and need-data.
std::shared_ptr<const Document> generateReport(const ReportDefinition& report,
                                               const GenerateOptions& options = {});

}  // namespace ledgrix::report
