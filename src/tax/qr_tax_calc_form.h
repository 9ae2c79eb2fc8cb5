#pragma once
// The tax calculation report: for each chosen IFTA calculation set its header
// values, then its fuel-tax lines ("F") with the miles, the four kinds of tax,
// the rate and the gallons the calculation stored. Surcharge lines do not
// print. The sets are chosen by their ids or by the date of calculation; both
// reach the SQL as bound values. The sets and their lines are read when the
// report starts, in one read transaction, and the pages are built from them.
// One form is created at start-up; each run of the options dialog uses a form
// of its own.

#include "platform/core/date.h"
#include "platform/report/cursor.h"
#include "reports/report_form.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace ledgrix::tax {

struct TaxCalcSelection {
    enum class Mode { DateRange, Selected };
    Mode mode = Mode::DateRange;
    std::vector<std::int32_t> ids;  // Selected: the ticked sets
    ledgrix::Date start;            // DateRange: both days included
    ledgrix::Date end;
};

extern const QString NothingToPrintText;  // "You must either select one or more tax calculations ..."

// The report's selection line ("Printing selected Tax Calculations", ...).
QString taxCalcSelectionLine(const TaxCalcSelection& selection);
// The problem that keeps Print from going on, "" when there is none.
QString taxCalcSelectionProblem(const TaxCalcSelection& selection);

class TqrTaxCalcForm final : public reports::ReportForm {
public:
    explicit TqrTaxCalcForm(QObject* owner = nullptr);
    ~TqrTaxCalcForm() override;
    report::ReportDefinition definition() override;

    // What the next generation prints.
    TaxCalcSelection selection;
    QString paramLabel;

private:
    report::MemoryCursor m_sets;
};

// The instance created at start-up; nullptr before and after the run.
inline TqrTaxCalcForm* qrTaxCalcForm = nullptr;

}  // namespace ledgrix::tax
