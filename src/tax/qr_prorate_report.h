#pragma once
// The prorate report: how the miles driven in a date range divide among the
// jurisdictions, for the selected tractors together (this form) or for each
// selected tractor on its own pages (TqrtruckProRate). The miles are summed
// from the trip mileage lines with bound SQL into prorate rows: one per
// jurisdiction (fleet) or per tractor and jurisdiction, plus one "%%" row per
// tractor holding that tractor's total, which sorts before its jurisdictions.

#include "platform/core/date.h"
#include "platform/core/fixed.h"
#include "platform/report/cursor.h"
#include "reports/report_form.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace ledgrix::tax {

extern const QString ProrateDateOrderText;  // "The beginning date must be earlier than the ending date of the report."
extern const QString ProrateFutureText;     // "The report dates cannot be in the future."

// The checks of Print, in order; empty when the dates may be used.
QStringList prorateProblems(ledgrix::Date beginningDate, ledgrix::Date endingDate, ledgrix::Date today);

// The selected tractor ids joined by ", ", with a line break after the joint
// where the running line length reaches 91.
QString prorateTractorList(const QStringList& truckIds);

struct ProrateRequest {
    ledgrix::Date beginningDate;
    ledgrix::Date endingDate;
    bool byTractor = false;  // "Selected Tractors (separate pages)"
    QStringList truckIds;    // the ticked tractors, in tree order
};

struct ProrateRow {
    QString StateId;  // "%%" on a tractor total row
    ledgrix::Fixed TotalMiles;
    QString TruckId;  // empty on the fleet report's jurisdiction rows
};

struct ProrateData {
    std::vector<ProrateRow> rows;  // in report order (see above)
    ledgrix::Fixed ProrateTotalMiles;
    QString TractorListText;
};

// Gathers the rows; `step` is called once before each tractor (progress and
// the stop check of the run).
ProrateData gatherProrate(const ProrateRequest& request, const std::function<void()>& step = {});

// miles / total x 100 to four decimals; nullopt when the total is 0.
std::optional<ledgrix::Fixed> prorateShare(ledgrix::Fixed miles, ledgrix::Fixed total);
// The fleet report's percent text: "<0.01%" up to 0.0049, else "##0.00%;; ".
QString prorateShareText(ledgrix::Fixed percent);

// Rows of a ProrateData as a report cursor (StateId, TotalMiles, TruckId).
void fillProrateCursor(report::MemoryCursor& cursor, const ProrateData& data);

// What both prorate reports hold: the request, the gathered rows and those
// rows as the report's cursor.
class ProrateReportBase : public reports::ReportForm {
public:
    ~ProrateReportBase() override;

protected:
    ProrateReportBase(const QString& componentName, ProrateRequest request, ProrateData data, QObject* owner);
    // A definition named after the form, captioned `caption`, over the rows.
    report::ReportDefinition prorateDefinition(const QString& caption);

    ProrateRequest m_request;
    ProrateData m_data;
    report::MemoryCursor m_rows;
};

class TqrProrateReport final : public ProrateReportBase {
public:
    TqrProrateReport(ProrateRequest request, ProrateData data, QObject* owner = nullptr);
    ~TqrProrateReport() override;
    report::ReportDefinition definition() override;
};

// "Report from mm/dd/yyyy to mm/dd/yyyy".
QString prorateRangeLine(const ProrateRequest& request);

}  // namespace ledgrix::tax
