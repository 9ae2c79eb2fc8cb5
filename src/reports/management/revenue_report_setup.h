#pragma once
// Options of the revenue detail report (Report > Management > Revenue): the
// revenue lines (trip codes of category "R") for a week, a month or a range,
// by tractor or driver (MoneyDetailSetup holds what the twins share).

#include "reports/management/money_detail_setup.h"

namespace ledgrix::reports::management {

class TRevenueReportSetup : public MoneyDetailSetup {
    Q_OBJECT
public:
    explicit TRevenueReportSetup(QWidget* owner = nullptr);
    ~TRevenueReportSetup() override;

    // The hint bar while the dialog is shown.
    QStatusBar* revenueReportStatusBar = nullptr;
    QRadioButton* rbRevenueBetween = nullptr;
    QRadioButton* rbAllRevenue = nullptr;
};

// The dialog while a command shows it; nullptr otherwise.
inline TRevenueReportSetup* RevenueReportSetup = nullptr;

}  // namespace ledgrix::reports::management
