#pragma once
// The trip analysis report form, created hidden at start-up with the other
// start-up report forms; no command previews it. Its report walks the trip
// table with a sub-report over each trip's mileage lines and adds each printed
// line's four mile kinds, as whole numbers, into four running totals, which
// nothing prints.

#include "platform/report/cursor.h"
#include "platform/report/dataset_cursor.h"
#include "reports/report_form.h"

#include <memory>

namespace ledgrix::reports::trips {

class TqrTripAnalysisForm final : public ReportForm {
public:
    explicit TqrTripAnalysisForm(QObject* owner = nullptr);
    ~TqrTripAnalysisForm() override;

    report::ReportDefinition definition() override;

private:
    report::DatasetCursor m_trips;
    std::unique_ptr<report::MemoryCursor> m_miles;  // the current trip's mileage lines
};

// The instance created at start-up; nullptr before and after the run.
inline TqrTripAnalysisForm* qrTripAnalysisForm = nullptr;

}  // namespace ledgrix::reports::trips
