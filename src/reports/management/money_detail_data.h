#pragma once
// What the revenue and expense detail options dialog lists.

#include "reports/management/money_detail_report.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <utility>
#include <vector>

namespace ledgrix::reports::management {

// What the options dialog offers: the drivers by last, then first name
// (ignoring case), then key, as "<last>, <first> (<key>)" with the key; the
// item codes of the kind's category in code order.
std::vector<std::pair<QString, std::int32_t>> moneyDetailDrivers();
QStringList moneyItemCodes(MoneyKind kind);

}  // namespace ledgrix::reports::management
