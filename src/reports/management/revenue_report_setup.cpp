/*
 * Sets up the shared money dialog for revenue and points its own member names at the base's
 * widgets before FormCreate runs.
 */
#include "reports/management/revenue_report_setup.h"

namespace ledgrix::reports::management {

TRevenueReportSetup::TRevenueReportSetup(QWidget* owner) : MoneyDetailSetup(MoneyKind::Revenue, owner) {
    setObjectName(QStringLiteral("RevenueReportSetup"));
    revenueReportStatusBar = statusBar;
    rbRevenueBetween = rbBetween;
    rbAllRevenue = rbAllItems;
    FormCreate();
}

TRevenueReportSetup::~TRevenueReportSetup() = default;

}  // namespace ledgrix::reports::management
