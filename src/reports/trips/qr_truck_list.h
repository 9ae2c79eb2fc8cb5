#pragma once
// The tractor list: one entry (two lines) per tractor of the tractor table in
// its current order and filter: id, VIN, fuel type, tax weight, make, model,
// acquisition, licenses with their expiry dates, and group.

#include "platform/core/date.h"
#include "platform/report/dataset_cursor.h"
#include "reports/report_form.h"

namespace ledgrix::reports::trips {

// "O" "Owner-Operator", "P" "Purchased", "L" "Leased"; "" when empty; "**Unknown**" otherwise.
QString acquisitionTypeText(const QString& code);
// "G" "Gasoline", "P" "Propane", "D" "Diesel"; "" otherwise.
QString listFuelTypeText(const QString& code);
// "mm/dd/yy" of the date; "" when it is empty or before `earliest` (which may be empty: no limit).
QString listDateText(ledgrix::Date date, ledgrix::Date earliest = {});
// The tractor list's limit: dates before 01/01/1950 print blank.
ledgrix::Date truckListEarliestDate();

class TqrTruckList final : public ReportForm {
public:
    explicit TqrTruckList(QObject* owner = nullptr);
    ~TqrTruckList() override;
    report::ReportDefinition definition() override;

private:
    report::DatasetCursor m_rows;
};

}  // namespace ledgrix::reports::trips
