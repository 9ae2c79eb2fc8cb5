#pragma once
// The IFTA quarterly report of one calculation set: the header with the
// company, the quarter and the set's totals; one line per jurisdiction of
// IFTA (a surcharge line in its own child band); the summary with the
// non-IFTA miles and gallons, the totals, the previous quarter's balance,
// remittance or credit, the signature block and the calculation details.
// Letter, portrait. The texts come worked out (buildIftaReportTexts), so a
// print from the preview shows the same figures.

#include "platform/report/cursor.h"
#include "reports/report_form.h"
#include "tax/ifta_report_data.h"

namespace ledgrix::tax {

class TqrIFTA final : public reports::ReportForm {
public:
    TqrIFTA(IftaReportTexts texts, QObject* owner = nullptr);
    ~TqrIFTA() override;
    report::ReportDefinition definition() override;

    const IftaReportTexts& texts() const { return m_texts; }

private:
    IftaReportTexts m_texts;
    report::MemoryCursor m_rows;  // one row per printed line: its index in m_texts.lines
};

}  // namespace ledgrix::tax
