#pragma once
// The all-state tax report for a whole IFTA calculation set: every line of the
// set with its fuel tax (IFTA tax and surcharge) and its mileage tax
// (weight-distance tax) side by side, the rates, and the total due per
// jurisdiction. The lines are read with bound SQL before the pages are built
// (Print reads them with the set, in one read transaction) and every
// generation prints those; the options come from the dialog as an
// AllTaxReportChoice.
//
// Shared with the by-tractor report: the chosen set's header, the page-header
// texts and the column captions.

#include "platform/core/date.h"
#include "platform/core/fixed.h"
#include "reports/report_form.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace ledgrix::tax {

// The taxid.db row of the chosen set.
struct AllTaxSet {
    std::int32_t TaxCalculationID = 0;
    ledgrix::Date CalculationDate;
    QString PeriodType;      // "M" or "Q"
    std::int32_t TaxPeriodNumber = 0;
    std::int32_t TaxYear = 0;
    ledgrix::Date StartDate;
    ledgrix::Date EndDate;
    QString CalculationType; // "F" fleet, "G" group
    ledgrix::Fixed IFTATotalMiles;
    ledgrix::Fixed IFTATotalGallons;
    ledgrix::Fixed FleetMPG;
    bool Posted = false;
};

// The set with that id (and calculation date, when given); nullopt when there is none.
std::optional<AllTaxSet> readAllTaxSet(std::int32_t calcId, std::optional<ledgrix::Date> calcDate = std::nullopt);
// The GroupCode of a group set from taxidgroup.db ("" when none).
QString readSetGroupCode(std::int32_t calcId);

// What both report forms read of the dialog.
struct AllTaxReportChoice {
    AllTaxSet set;
    bool GroupReport = false;
    QString ReportGroupCode;
    bool fullStateName = false;  // "Full State Name on Report"
    bool iftaOrder = false;      // "Print in IFTA Sort order"
};

extern const QString NoTaxCalculationsText;      // "There are no tax calculations to display"
extern const QString TaxCalcRecordMissingText;   // "Unable to locate Tax Calculation record"

// "1st Quarter of 2024" for a quarterly set; "Month 3 of 2024" for a monthly one.
QString allTaxPeriodLine(const AllTaxSet& set);

// One line of the fleet report, worked out for printing.
struct AllTaxLine {
    QString TaxType;
    QString jurisdiction;
    QString fuelRateText;
    QString mileageRateText;
    ledgrix::Fixed totalMiles;
    ledgrix::Fixed taxableMiles;
    ledgrix::Fixed taxableGallons;
    ledgrix::Fixed taxPaidGallons;
    ledgrix::Fixed netTaxableGallons;
    ledgrix::Fixed fuelTax;
    ledgrix::Fixed mileageTax;
    ledgrix::Fixed totalDue;
};

// The set's lines in print order (IFTA sort order or jurisdiction code).
std::vector<AllTaxLine> readAllTaxLines(const AllTaxReportChoice& choice);

// ---- layout shared by both all-state reports
namespace alltax {
extern const QString WholeMask;       // "#,###,###;; ": whole miles and gallons of a line
extern const QString MoneyMask;       // "#,###,##0.00;;0.00": taxes, lines and totals
extern const QString TotalWholeMask;  // "#,###,##0;;0": whole miles and gallons of a total
// The eleven columns: x, width, the two caption lines.
struct Column {
    int x;
    int width;
    const char* top;
    const char* bottom;
};
const std::vector<Column>& columns();
// The two-line column captions as a band.
report::Band captionBand(const QString& name);
// Company name and address lines of a page header band, from y.
void addCompanyLines(report::Band& band, int y, int width);
// The page header both reports open with (130 points): title, company lines,
// report kind and group, `tractorLine` (named "tractorLine"), the period, the
// fleet's miles and gallons and an MPG line ("mpgCaption", "mpg").
report::Band pageHeader(const QString& name, int width, const AllTaxReportChoice& choice, report::Item tractorLine,
                        const QString& mpgCaption, const QString& mpgText);
// The "Total:" caption and the rule over the total columns, at the top of a totals band.
void addTotalCaption(report::Band& band, int width);
// The page footer both reports end with.
report::Band pageFooter(const report::ReportDefinition& def, const QString& componentName);
// "Calculation Details" block of the summary, from y.
void addCalculationDetails(report::Band& band, int y, const AllTaxReportChoice& choice);
// ParenAround of a mask, trimmed on the right for column alignment.
QString amountText(const QString& mask, ledgrix::Fixed value);
}  // namespace alltax

class TqrAllTax final : public reports::ReportForm {
public:
    // Reads the set's lines now.
    explicit TqrAllTax(AllTaxReportChoice choice, QObject* owner = nullptr);
    // Prints `lines`, read for `choice`.
    TqrAllTax(AllTaxReportChoice choice, std::vector<AllTaxLine> lines, QObject* owner = nullptr);
    ~TqrAllTax() override;
    report::ReportDefinition definition() override;

private:
    AllTaxReportChoice m_choice;
    std::vector<AllTaxLine> m_lines;
};

}  // namespace ledgrix::tax
