#pragma once
// The fleet totals profitability report: the work table rpTemp.db in its
// fleet totals layout (repTempTable on idxItemTypeCode), one group per item
// type (revenue, fuel, expense) with a line per trip code, its amount per
// fleet mile and its share of the revenue or of the cost, then the total cost,
// the net profit and the fleet summary from the dialog's fleet figures.
//
// Quotients are rounded once to the decimals their mask prints; a zero divisor
// prints the mask's zero section.

#include "platform/report/dataset_cursor.h"
#include "reports/management/profitability_work_table.h"
#include "reports/report_form.h"

#include <QString>
#include <map>

namespace ledgrix::reports::management {

extern const QString ItemCodeErrorText;  // "** Error **"

// ItemCodeDesc of trip codes, read once per code; "** Error **" for a code
// missing from zynItemCode.db.
class ItemCodeDescriptions {
public:
    QString describe(const QString& code);
    static bool isError(const QString& text) { return text == ItemCodeErrorText; }
    // Prints the description of `code` in the item `itemName` of this band turn,
    // "** Error **" in red.
    void print(report::BandPrint& band, const QString& itemName, const QString& code);

private:
    std::map<QString, QString> m_cache;
};

// "Revenue:", "Fuel:", "Expense:" for 1REV, 2FUEL, 3EXP ("" for any other
// type); with `total`, "Total " before it.
QString itemTypeCaption(const QString& type, bool total = false);

// The quotient as `mask` prints it, or `zeroText` when the divisor is 0.
// `percent` multiplies the quotient by 100 first.
QString quotientText(const QString& mask, ledgrix::Fixed a, ledgrix::Fixed b, const QString& zeroText,
                     bool percent = false);

class TqrProfitabilityReport final : public ReportForm {
public:
    TqrProfitabilityReport(const FleetFigures& fleet, QObject* owner = nullptr);
    ~TqrProfitabilityReport() override;

    report::ReportDefinition definition() override;

private:
    FleetFigures m_fleet;
    report::DatasetCursor m_rows;
};

}  // namespace ledgrix::reports::management
