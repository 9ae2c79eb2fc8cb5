#pragma once
// The prorate report by tractor: for each selected tractor on pages of its
// own, the miles of each jurisdiction and their share of the tractor's miles,
// with the tractor's total. Its rows are those of gatherProrate() in by-tractor
// mode: the tractor's "%%" total row first, then its jurisdictions.

#include "platform/report/cursor.h"
#include "tax/qr_prorate_report.h"

namespace ledgrix::tax {

class TqrtruckProRate final : public ProrateReportBase {
public:
    TqrtruckProRate(ProrateRequest request, ProrateData data, QObject* owner = nullptr);
    ~TqrtruckProRate() override;
    report::ReportDefinition definition() override;
};

}  // namespace ledgrix::tax
