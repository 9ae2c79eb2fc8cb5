#pragma once
// The fuel purchase verification detail report: every purchase line of the
// detail query (the shared query `adhoc`, set by setFuelDetailQuery), grouped
// by state or by tractor, with a totals line per group and grand totals, in
// fixed-pitch columns laid out by the chosen sort.

#include "platform/core/date.h"
#include "platform/core/fixed.h"
#include "platform/report/dataset_cursor.h"
#include "reports/management/fuel_verification_data.h"
#include "reports/report_form.h"

namespace ledgrix::reports::management {

// One purchase as the detail line prints it.
struct FuelPurchase {
    QString state;
    ledgrix::Date date;
    QString truckId;
    QString truckStop;
    QString invoice;
    QString city;
    QString code;
    ledgrix::Fixed quantity;
    ledgrix::Fixed pricePerUnit;
    ledgrix::Fixed amountPaid;
    QString tripId;
};

QString fuelPurchaseLine(FuelSort sort, const FuelPurchase& purchase);
QString fuelHeadingLine(FuelSort sort);  // trimmed on the right
QString fuelTotalsLine(ledgrix::Fixed quantity, ledgrix::Fixed amount);
QString fuelGrandTotalsLine(ledgrix::Fixed quantity, ledgrix::Fixed amount);

class TqrFuelPurchVerification final : public ReportForm {
public:
    TqrFuelPurchVerification(const FuelVerificationOptions& options, QObject* owner = nullptr);
    ~TqrFuelPurchVerification() override;

    report::ReportDefinition definition() override;

private:
    FuelVerificationOptions m_options;
    report::DatasetCursor m_rows;
};

}  // namespace ledgrix::reports::management
