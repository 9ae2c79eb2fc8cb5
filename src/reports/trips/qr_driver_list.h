#pragma once
// The driver list: one line per driver of the driver table in its current
// order and filter (the options dialog puts it on LastNameIdx and, for active
// drivers only, filters it), with address, phone and the two people to notify.

#include "platform/report/dataset_cursor.h"
#include "reports/report_form.h"

namespace ledgrix::reports::trips {

// "Last, First" and, after a blank, the middle name's first letter.
QString driverListName(const QString& lastName, const QString& firstName, const QString& middleName);

class TqrDriverList final : public ReportForm {
public:
    explicit TqrDriverList(QObject* owner = nullptr);
    ~TqrDriverList() override;
    report::ReportDefinition definition() override;

private:
    report::DatasetCursor m_rows;
};

}  // namespace ledgrix::reports::trips
