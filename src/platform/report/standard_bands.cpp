#include "platform/report/standard_bands.h"

#include "platform/report/run_context.h"
#include "platform/ui/date_texts.h"
#include "platform/ui/qt_dates.h"

namespace ledgrix::report {

Band standardPageHeader(const StandardHeader& header, int width, const QString& name) {
    Band band(name);
    int y = 0;
    band.add(label({0, y, width, 16}, header.companyName, Font::sans(12, true), Align::Center), QStringLiteral("companyName"));
    y += 16;
    band.add(label({0, y, width, 15}, header.title, Font::sans(11, true), Align::Center), QStringLiteral("title"));
    y += 15;
    for (int i = 0; i < header.optionLines.size(); ++i) {
        band.add(label({0, y, width, 12}, header.optionLines[i], Font::sans(9), Align::Center),
                 QStringLiteral("option%1").arg(i + 1));
        y += 12;
    }
    y += 3;
    band.add(hRule(0, y, width), QStringLiteral("headerRule"));
    band.height = y + 4;
    return band;
}

QString printDateText(const RunContext& run) { return ui::longDate(ledgrix::fromQDate(run.printedAt().date())); }

QString pageNumberText(PageNumberCaption caption, int pageNumber) {
    return (caption == PageNumberCaption::PageColon ? QStringLiteral("Page : ") : QStringLiteral("Page "))
           + QString::number(pageNumber);
}

Band standardPageFooter(const StandardFooter& footer, int width, const QString& name) {
    Band band(name, 30);
    const Font small = Font::sans(8);
    band.add(hRule(0, 0, width), QStringLiteral("footerRule"));
    band.add(computedText({0, 4, 70, 11}, [](BandPrint& p) { return printDateText(p.run()); }, small),
             QStringLiteral("printDate"));
    if (footer.showTime) {
        const QString format = footer.timeFormat;
        band.add(computedText({72, 4, 80, 11},
                              [format](BandPrint& p) { return p.run().printedAt().time().toString(format); }, small),
                 QStringLiteral("printTime"));
    }
    const PageNumberCaption caption = footer.pageCaption;
    band.add(computedText({width - 100, 4, 100, 11},
                          [caption](BandPrint& p) { return pageNumberText(caption, p.pageNumber()); }, small,
                          Align::Right),
             QStringLiteral("pageNumber"));
    band.add(label({0, 16, width - 150, 11}, footer.dataDirectory, small), QStringLiteral("dataDirectory"));
    band.add(label({width - 150, 18, 150, 8}, footer.componentName, Font::sans(6), Align::Right),
             QStringLiteral("componentName"));
    return band;
}

}  // namespace ledgrix::report
