#pragma once
// The page header and footer every report of the program carries, as bands a
// report definition takes over and may extend. The engine knows no table: the
// company name, the titles and the data directory come in as texts.
//
// Item names, for handlers that change a text per page:
//   header: "companyName", "title", "option1", "option2", ...
//   footer: "printDate", "printTime", "pageNumber", "dataDirectory", "componentName"

#include "platform/report/report_definition.h"

#include <QString>
#include <QStringList>

namespace ledgrix::report {

struct StandardHeader {
    QString companyName;
    QString title;
    QStringList optionLines;  // one centred line each, under the title
};

enum class PageNumberCaption {
    Page,       // "Page 3"
    PageColon,  // "Page : 3"
};

struct StandardFooter {
    QString dataDirectory;
    QString componentName;  // printed in small type ("qrTripSheet")
    PageNumberCaption pageCaption = PageNumberCaption::Page;
    bool showTime = true;
    QString timeFormat = QStringLiteral("h:mm:ss AP");  // QTime format of the printing time
};

// Company name (bold, 12 pt), title (bold, 11 pt) and option lines (9 pt),
// centred over `width` points; a rule closes the band.
Band standardPageHeader(const StandardHeader& header, int width,
                        const QString& name = QStringLiteral("pageHeader"));

// A rule, then the print date ("mm/dd/yyyy") and time on the left, the page
// number on the right, and below them the data directory and, in 6-point type,
// the component name.
Band standardPageFooter(const StandardFooter& footer, int width,
                        const QString& name = QStringLiteral("pageFooter"));

// Texts the footer prints, for reports that lay out their own footer.
QString printDateText(const RunContext& run);
QString pageNumberText(PageNumberCaption caption, int pageNumber);

}  // namespace ledgrix::report
