#pragma once
// The layout the four mileage totals report forms share (by tractor or by
// trailer; one continuous list or a page group per unit or jurisdiction), on
// the work table rpTemp.db as the mileage totals gathering fills it and in the
// order the run put it on.
//
// Each line: jurisdiction, unit id, taxable and non-taxable miles (loaded,
// empty, total), the running mileage total, gallons, the running gallon total
// and the fuel cost. The running totals restart at every change of the group
// key (the unit id, or the jurisdiction in the "state first" order), in the
// list form too. A work row without miles and fuel prints no line.
//
// The list form ends with one totals line for the whole report; the page-group
// form closes each group with the group's totals (no grand total).

#include "reports/report_form.h"

#include "platform/report/dataset_cursor.h"

#include <QString>

namespace ledgrix::reports::trips {

struct MileageTotalsLayout {
    QString componentName;  // "qrTripDetailByTruck", ...
    QString unitHeading;    // "Tractor ID" or "Trailer ID"
    bool pagePerGroup = false;
};

// What the options of one run put into the page header and the grouping.
struct MileageTotalsHeading {
    QString sortLine;           // "Sorted by Tractor then State", ...
    QString rangeLine;          // "From Date 01/01/2026 to 03/31/2026" or "From Trip 1 to 9"
    bool stateFirst = false;    // the group key is the jurisdiction, not the unit
};

// "From Date <start> to <end>" (dates "mm/dd/yyyy") and "From Trip <first> to <last>".
QString mileageDateRangeLine(ledgrix::Date start, ledgrix::Date end);
QString mileageTripRangeLine(const QString& firstTripId, const QString& lastTripId);

extern const QString MileageTotalsTitle;  // "Trip Mileage Report - Detail by Truck"
extern const QString ReeferFuelNote;      // "Note: The gallon totals in the report do not reflect any reefer fuel."

class MileageTotalsForm : public ReportForm {
public:
    MileageTotalsForm(MileageTotalsLayout layout, QObject* owner = nullptr);
    ~MileageTotalsForm() override;

    void setHeading(const MileageTotalsHeading& heading) { m_heading = heading; }
    const MileageTotalsHeading& heading() const { return m_heading; }
    const MileageTotalsLayout& layout() const { return m_layout; }

    report::ReportDefinition definition() override;

private:
    MileageTotalsLayout m_layout;
    MileageTotalsHeading m_heading;
    report::DatasetCursor m_rows;
};

}  // namespace ledgrix::reports::trips
