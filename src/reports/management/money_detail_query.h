#pragma once
// The query behind the revenue and expense detail reports: the kind's money
// lines joined to their item codes, trips, tractors and drivers, narrowed and
// sorted as the options say, with `breakItem` the field the first sort item
// groups by.

#include "reports/management/money_detail_report.h"

#include <QString>

namespace ledgrix::db {
class Query;
}

namespace ledgrix::reports::management {

// The kind's amount field in its line table: "RevenueAmount" or "ItemAmount".
QString moneyAmountField(MoneyKind kind);
// The item code category of the kind's codes: "R" or "V".
QString moneyCodeCategory(MoneyKind kind);
// Sets the report's SQL and bound values (not prepared or opened).
void setMoneyDetailQuery(db::Query& query, const MoneyDetailOptions& options);

}  // namespace ledgrix::reports::management
