/*
 * Holds the pages of a generated report and describes them as text, with one line per band in
 * outline() and one per element, with its geometry, in dump(). Both walk the pages and their bands
 * in stored order and number the pages from 1, while the vector counts from 0. Line breaks inside
 * a text are written as a backslash and an n, so a text of several lines still takes one line of
 * output.
 */
#include "platform/report/document.h"

namespace ledgrix::report {

// Rules and boxes are skipped, but an empty text keeps its place in the list, so the outline shows
// it as a gap between two bars.
QStringList PlacedBand::texts() const {
    QStringList out;
    for (const Element& element : elements) {
        if (element.kind == Element::Kind::Text)
            out << element.text;
    }
    return out;
}

Document::Document(QString name, QString caption, PageSetup setup, std::vector<Page> pages)
    : m_name(std::move(name)), m_caption(std::move(caption)), m_setup(setup), m_pages(std::move(pages)) {}

namespace {

QString outlineLine(int pageNumber, const PlacedBand& band) {
    QString line = QString::number(pageNumber) + QLatin1Char(' ') + kindName(band.kind);
    if (!band.name.isEmpty())
        line += QLatin1Char(' ') + band.name;
    line += QStringLiteral(" @") + QString::number(band.top);
    const QStringList texts = band.texts();
    if (!texts.isEmpty()) {
        QStringList oneLine;
        // replace() edits the string it is called on, so it works on a copy and the band's texts
        // stay as they are.
        for (const QString& text : texts)
            oneLine << QString(text).replace(QLatin1Char('\n'), QStringLiteral("\\n"));
        line += QStringLiteral(": ") + oneLine.join(QStringLiteral(" | "));
    }
    return line;
}

QString alignName(Align align) {
    switch (align) {
    case Align::Left: return QStringLiteral("left");
    case Align::Center: return QStringLiteral("center");
    case Align::Right: return QStringLiteral("right");
    }
    return QString();
}

// A rectangle at x 36, y 50, 200 wide and 12 high gives "36,50 200x12"; a horizontal rule shows a
// height of 0.
QString rectText(const Rect& r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x).arg(r.y).arg(r.width).arg(r.height);
}

}  // namespace

QStringList Document::outline() const {
    QStringList out;
    for (std::size_t p = 0; p < m_pages.size(); ++p) {
        for (const PlacedBand& band : m_pages[p].bands)
            out << outlineLine(static_cast<int>(p) + 1, band);
    }
    return out;
}

// Page numbers are those of the whole document, not a count of matches: if only pages 1 and 3 have
// such a band, the lines start with 1 and 3.
QStringList Document::outline(BandKind kind) const {
    QStringList out;
    for (std::size_t p = 0; p < m_pages.size(); ++p) {
        for (const PlacedBand& band : m_pages[p].bands) {
            if (band.kind == kind)
                out << outlineLine(static_cast<int>(p) + 1, band);
        }
    }
    return out;
}

QString Document::dump() const {
    QString out;
    for (std::size_t p = 0; p < m_pages.size(); ++p) {
        out += QStringLiteral("page %1 (%2x%3)\n")
                   .arg(p + 1)
                   .arg(m_setup.paperWidth())
                   .arg(m_setup.paperHeight());
        for (const PlacedBand& band : m_pages[p].bands) {
            out += QStringLiteral("  %1 %2 y=%3 h=%4\n")
                       .arg(kindName(band.kind), band.name)
                       .arg(band.top)
                       .arg(band.height);
            for (const Element& e : band.elements) {
                switch (e.kind) {
                case Element::Kind::Text: {
                    QString font = e.font.family + QLatin1Char(' ') + QString::number(e.font.size);
                    if (e.font.bold)
                        font += QStringLiteral(" bold");
                    if (e.font.italic)
                        font += QStringLiteral(" italic");
                    // Black is the unmarked case and adds nothing. Each channel is padded to two
                    // hex digits, so 255, 0, 10 gives #ff000a; without the padding the digits
                    // could not be told apart.
                    if (!e.color.isBlack())
                        font += QStringLiteral(" #%1%2%3")
                                    .arg(e.color.red, 2, 16, QLatin1Char('0'))
                                    .arg(e.color.green, 2, 16, QLatin1Char('0'))
                                    .arg(e.color.blue, 2, 16, QLatin1Char('0'));
                    // One arg() call with all four strings fills the places in a single pass. With
                    // chained calls, a report text holding "%1" or the like could be taken for a
                    // place still to be filled.
                    out += QStringLiteral("    text %1 %2 %3 \"%4\"\n")
                               .arg(rectText(e.rect), font, alignName(e.align),
                                    QString(e.text).replace(QLatin1Char('\n'), QStringLiteral("\\n")));
                    break;
                }
                case Element::Kind::Line:
                    out += QStringLiteral("    line %1 pen %2\n").arg(rectText(e.rect)).arg(e.penWidth);
                    break;
                case Element::Kind::Box:
                    out += QStringLiteral("    box %1 pen %2\n").arg(rectText(e.rect)).arg(e.penWidth);
                    break;
                }
            }
        }
    }
    return out;
}

}  // namespace ledgrix::report
