#pragma once
// The printed texts of a report's page model, listed for assertions: one line
// per band of a kind, or per element of an item name, in page order.

#include "platform/report/document.h"

#include <QChar>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <algorithm>

namespace ledgrix::test {

// How each listed line reads: "<page><mark><texts>" or just "<texts>", with
// the element texts as printed or trimmed of their padding.
struct TextListing {
    bool withPage = true;
    QChar pageMark = QLatin1Char('|');
    bool trimmed = false;
};

inline QString listedLine(int pageIndex, const QStringList& texts, const TextListing& how) {
    QStringList shown = texts;
    if (how.trimmed)
        for (QString& text : shown)
            text = text.trimmed();
    const QString line = shown.join(QLatin1Char('|'));
    return how.withPage ? QString::number(pageIndex + 1) + how.pageMark + line : line;
}

// Band texts joined by "|", one line per printed band of `kind`.
inline QStringList bandTexts(const report::Document& doc, report::BandKind kind, const TextListing& how = {}) {
    QStringList out;
    for (int p = 0; p < doc.pageCount(); ++p)
        for (const report::PlacedBand& band : doc.page(p).bands)
            if (band.kind == kind)
                out << listedLine(p, band.texts(), how);
    return out;
}

// One line per printed element of that item name.
inline QStringList itemTexts(const report::Document& doc, const QString& item, const TextListing& how = {}) {
    QStringList out;
    for (int p = 0; p < doc.pageCount(); ++p)
        for (const report::PlacedBand& band : doc.page(p).bands)
            for (const report::Element& e : band.elements)
                if (e.item == item)
                    out << listedLine(p, {e.text}, how);
    return out;
}

// The outline of `doc` ("<Kind> <name>: <texts>" a band) without the bands'
// positions, the bands of the kinds in `leftOut` ("PageHeader", ...) left out.
inline QStringList outlineLines(const report::Document& doc, const QStringList& leftOut) {
    QStringList out;
    static const QRegularExpression position(QStringLiteral(" @\\d+"));
    for (const QString& line : doc.outline()) {
        const bool dropped = std::any_of(leftOut.begin(), leftOut.end(), [&line](const QString& kind) {
            return line.contains(QLatin1Char(' ') + kind + QLatin1Char(' '));
        });
        if (!dropped)
            out << QString(line).remove(position);
    }
    return out;
}

}  // namespace ledgrix::test
