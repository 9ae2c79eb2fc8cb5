#pragma once
// The column layout the master-file lists share: heads over one or two lines
// and a detail band printing each column's field at its place.

#include "platform/core/date.h"
#include "platform/report/report_definition.h"
#include "reports/report_form.h"

#include <QString>
#include <functional>
#include <span>

namespace ledgrix::reports::trips {

// One column: its head, the field it prints (none for a head only), the line
// of the entry it stands on (0 or 1, 10 points apart), x and width in points.
struct ListColumn {
    const char* head;
    const char* item;
    int line;
    int x;
    int width;
};

// A list's definition over `rows`: named after the form, captioned and headed
// `title`, with the standard page header and footer on pages of `orientation`.
report::ReportDefinition listDefinition(const ReportForm& form, const QString& title, report::Cursor& rows,
                                        report::Orientation orientation = report::Orientation::Portrait);

// The heads in `head` type, `textHeight` points high, over `lines` lines, and
// a rule across `width` under them.
report::Band listColumnHeader(std::span<const ListColumn> columns, int lines, int width, const report::Font& head,
                              int textHeight);

using ListText = std::function<QString(report::BandPrint&)>;

// Each column's field in 7-point type, its item named after the field: fuel
// and acquisition types in words, DateAcquired and the ...Expire dates
// "mm/dd/yy" (blank before `earliest` when it is set), the others as stored
// unless `special` gives a text for the field.
report::Band listDetail(std::span<const ListColumn> columns, int height, ledgrix::Date earliest,
                        const std::function<ListText(const QString& field)>& special = {});

}  // namespace ledgrix::reports::trips
