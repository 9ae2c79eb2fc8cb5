#pragma once
// The twin revenue and expense detail reports: the money lines of trips
// (zynTripRevenue.db with trip codes of category "R", zynTripExpense.db with
// category "V") for a date range, for tractors or drivers, all or chosen
// ones, every code of the category or one; sorted in one of four orders and
// grouped by the first sort item with quantity and amount totals.
//
// MoneyDetailOptions and its functions are free of widgets; the report form
// reads the shared query `adhoc` as setMoneyDetailQuery (money_detail_query.h)
// left it.

#include "platform/core/date.h"
#include "platform/core/fixed.h"
#include "platform/report/dataset_cursor.h"
#include "reports/report_form.h"
#include "reports/report_options_frame.h"
#include "reports/report_problems.h"

#include <QStringList>
#include <cstdint>
#include <utility>
#include <vector>

namespace ledgrix::reports::management {

enum class MoneyKind { Revenue, Expense };

struct MoneyDetailOptions {
    MoneyKind kind = MoneyKind::Revenue;
    bool forDrivers = false;
    ledgrix::Date start;
    ledgrix::Date end;
    bool oneCode = false;        // "For this ... trip code"
    QString code;                // the chosen list entry; empty when none is selected
    bool selectedOnly = false;   // "Selected Drivers / Tractors"
    std::vector<std::int32_t> checkedKeys;
    int entryCount = 0;          // entries of the report kind's tree
    int sort = 0;                // index into moneySortCaptions(forDrivers)
    bool separatePage = false;
};

extern const QString NoTripCodeChosenText;  // "You must select a Trip Code from the list"
extern const QString PageBreakInfoText;     // the information behind "First sort item will determine page break"

// The four sort captions of the report kind.
QStringList moneySortCaptions(bool forDrivers);
// The week from `day` (7 days) and the calendar month.
DateRange weekRange(ledgrix::Date day);
DateRange monthRange(int year, int month);

// Print's checks, one problem a line.
ReportProblems checkMoneyDetail(const MoneyDetailOptions& options);

// Quantity as the group totals count it: the nearest whole number, halves to the even one.
std::int64_t wholeQuantity(ledgrix::Fixed quantity);

class MoneyDetailReport : public ReportForm {
public:
    // `kind` decides the title, the component name and the line table.
    MoneyDetailReport(MoneyKind kind, MoneyDetailOptions options, QObject* owner);
    ~MoneyDetailReport() override;

    report::ReportDefinition definition() override;

private:
    MoneyDetailOptions m_options;
    report::DatasetCursor m_rows;
};

class TqrRevenueDetail final : public MoneyDetailReport {
public:
    explicit TqrRevenueDetail(const MoneyDetailOptions& options, QObject* owner = nullptr)
        : MoneyDetailReport(MoneyKind::Revenue, options, owner) {}
};

class TqrExpenseDetail final : public MoneyDetailReport {
public:
    explicit TqrExpenseDetail(const MoneyDetailOptions& options, QObject* owner = nullptr)
        : MoneyDetailReport(MoneyKind::Expense, options, owner) {}
};

}  // namespace ledgrix::reports::management
