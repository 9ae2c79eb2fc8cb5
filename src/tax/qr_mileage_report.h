#pragma once
// The state mileage tax report: every tractor line of the chosen state
// calculation sets with its miles, rate and tax, one state a page (the lines of
// all its chosen sets together, by tractor), each closed by a check of the
// printed tax against the state's total miles times its rate. The form created at start-up is never printed; each
// print makes its own with the lines read for it.

#include "platform/core/date.h"
#include "platform/core/fixed.h"
#include "platform/report/cursor.h"
#include "reports/report_form.h"
#include "tax/listed_set_check.h"
#include "tax/tax_rounding.h"

#include <QString>
#include <cstdint>
#include <utility>
#include <vector>

namespace ledgrix::tax {

// One line of statecalculation.db with its tractor, state and set header.
struct MileageReportLine {
    std::int32_t ItemKey = 0;
    QString StateId, StateName, TruckId;
    ledgrix::Fixed tml, tme, ntml, ntme;
    ExactAmount TaxPaid, OtherTax;     // TaxDue and OtherTax as stored (Kentucky's five decimals)
    Rate LadenRate;
    bool allMiles = false;             // the state's TaxWhichMiles is "A"
    std::int32_t TaxCalculationID = 0;
    ledgrix::Date CalculationDate;
    int TaxPeriodNumber = 0, TaxYear = 0;
    QString IntervalType;
};

// The lines of the sets named by (StateId, TaxCalculationID), ordered by
// state and tractor id (then tractor key and set). A line whose tractor is gone is kept with a
// blank tractor id.
std::vector<MileageReportLine> readMileageReportLines(const std::vector<std::pair<QString, std::int32_t>>& sets);

// What Print reads, in one read transaction so that the check of the chosen
// sets and the printed figures come from one moment: each set as it is now,
// in the order asked, and (only while every set is still stored) the lines.
struct MileageReportRead {
    std::vector<SetNow> now;
    std::vector<MileageReportLine> lines;
};
MileageReportRead readMileageReport(const std::vector<std::pair<QString, std::int32_t>>& sets);

// "For Mar of 2024", "For Quarter 2 of 2024", "For Year 2024", or "Unknown calculation Period".
QString mileagePeriodText(const QString& intervalType, int periodNumber, int taxYear);
// A line's Tax Due: TaxPaid and OtherTax, each rounded once to cents.
ledgrix::Fixed mileageLineTax(const MileageReportLine& line);
// The check of a state: the rate of its last line times its taxable miles (all
// miles when the state taxes all miles), rounded once to cents as it prints,
// so that the printed difference is the difference of the printed figures.
ledgrix::Fixed mileageCalculatedTax(Rate rate, ledgrix::Fixed taxableMiles, ledgrix::Fixed nonTaxableMiles,
                                    bool allMiles);

class TqrMileageReport final : public reports::ReportForm {
public:
    explicit TqrMileageReport(QObject* owner = nullptr);
    TqrMileageReport(std::vector<MileageReportLine> lines, QObject* owner);
    ~TqrMileageReport() override;
    report::ReportDefinition definition() override;

private:
    report::MemoryCursor m_rows;
};

// The instance created at start-up; nullptr before and after the run.
inline TqrMileageReport* qrMileageReport = nullptr;

}  // namespace ledgrix::tax
