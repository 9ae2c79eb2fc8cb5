/*
 * Keeps one unowned pointer for the process; installing hands back the previous one so a caller
 * can restore it.
 */
#include "reports/report_fields.h"

namespace ledgrix::reports {

namespace {
MainReportFields* g_fields = nullptr;
}  // namespace

MainReportFields* mainReportFields() { return g_fields; }

MainReportFields* installMainReportFields(MainReportFields* fields) {
    MainReportFields* previous = g_fields;
    g_fields = fields;
    return previous;
}

}  // namespace ledgrix::reports
