#pragma once
// The trailer list: one line per trailer of the trailer table in its current
// order and filter: id, VIN, fuel type, make, model, acquisition, group and type.

#include "platform/report/dataset_cursor.h"
#include "reports/report_form.h"

namespace ledgrix::reports::trips {

// "R" "Reefer", "V" "Van", ... "T" "Tanker"; "** Unknown **" for any other value.
QString trailerTypeText(const QString& code);

class TqrTrailerList final : public ReportForm {
public:
    explicit TqrTrailerList(QObject* owner = nullptr);
    ~TqrTrailerList() override;
    report::ReportDefinition definition() override;

private:
    report::DatasetCursor m_rows;
};

}  // namespace ledgrix::reports::trips
