#include "reports/trips/qr_driver_stat.h"

#include "data/data_module.h"
#include "data/sortable_query.h"

namespace ledgrix::reports::trips {

TqrDriverStat::TqrDriverStat(QObject* owner) : ReportForm(QStringLiteral("qrDriverStat"), owner) {}

TqrDriverStat::~TqrDriverStat() = default;

void TqrDriverStat::setRows(db::Dataset* rows) {
    m_rows = rows ? std::make_unique<report::DatasetCursor>(*rows) : nullptr;
}

report::ReportDefinition TqrDriverStat::definition() {
    if (!m_rows)
        setRows(&data::zynDataModule().qsort());
    return statisticsDefinition(componentName(), true, m_settings, *m_rows);
}

}  // namespace ledgrix::reports::trips
