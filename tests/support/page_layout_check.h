#pragma once
// Reads a generated page model as a clerk reads the printed page and lists
// what would not read cleanly:
//   - a text that runs past its own box, the page margins, or into another
//     text (closer than a blank sideways, touching up or down);
//   - a text crossed by a rule or a box edge;
//   - a column whose figures print in two formats (with and without "$", a
//     different number of decimals, with and without thousands separators),
//     among the rows of one item and between a total and the rows above it;
//     a zero may print in a form of its own, but in one form a column ("0"
//     beside "0.00" is two).
//
// Text widths are those of report::printedTextWidth. Each finding is one line, "p<page> ...".

#include "platform/report/document.h"
#include "platform/report/page_painter.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <algorithm>
#include <map>
#include <optional>
#include <vector>

namespace ledgrix::test {

namespace layout_detail {

struct Ink {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
};

struct Figure {
    bool currency = false;
    int decimals = 0;
    std::optional<bool> grouped;  // known only from 1 000 up
    bool zero = false;
};

inline std::optional<Figure> figureOf(const QString& raw) {
    static const QRegularExpression number(
        QStringLiteral("^\\(?-?\\(?(\\$?)-?([0-9][0-9,]*)(?:\\.([0-9]+))?\\)?%?$"));
    const auto m = number.match(raw.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    Figure f;
    f.currency = !m.captured(1).isEmpty();
    f.decimals = static_cast<int>(m.captured(3).size());
    const QString whole = m.captured(2);
    const QString digits = QString(whole).remove(QLatin1Char(','));
    if (digits.size() >= 4)
        f.grouped = whole.contains(QLatin1Char(','));
    f.zero = digits.toLongLong() == 0 && !m.captured(3).contains(QRegularExpression(QStringLiteral("[1-9]")));
    return f;
}

// Empty when the two read as one format, else why not. A zero may print in a
// form of its own ("0.00" in a "$" column, "0.0", a blank).
inline QString formatClash(const Figure& a, const Figure& b) {
    if (a.zero || b.zero)
        return {};
    if (a.currency != b.currency)
        return QStringLiteral("with and without $");
    if (a.decimals != b.decimals)
        return QStringLiteral("%1 and %2 decimals").arg(a.decimals).arg(b.decimals);
    if (a.grouped && b.grouped && *a.grouped != *b.grouped)
        return QStringLiteral("with and without thousands separators");
    return {};
}

}  // namespace layout_detail

// Width in points of one line of text as the painter prints it (page_painter.h).
inline double textWidth(const QString& line, const report::Font& font) {
    return report::printedTextWidth(line, font);
}

// The lines a text prints in its box: its own line breaks, and word wrap at
// the box width when the element wraps.
inline QStringList printedLines(const report::Element& e) {
    QStringList out;
    for (const QString& line : e.text.split(QLatin1Char('\n'))) {
        if (!e.wordWrap) {
            out << line;
            continue;
        }
        QString current;
        for (const QString& word : line.split(QLatin1Char(' '))) {
            const QString tried = current.isEmpty() ? word : current + QLatin1Char(' ') + word;
            if (!current.isEmpty() && textWidth(tried, e.font) > e.rect.width) {
                out << current;
                current = word;
            } else {
                current = tried;
            }
        }
        out << current;
    }
    return out;
}

// Where the glyphs of a text element fall: horizontally by its alignment in
// its box, vertically from the cap height of the first line to the descenders
// of the last.
inline layout_detail::Ink inkOf(const report::Element& e) {
    QStringList lines = printedLines(e);
    while (!lines.isEmpty() && lines.back().trimmed().isEmpty())
        lines.removeLast();
    double left = 1e9;
    double right = -1e9;
    for (const QString& line : lines) {
        // Blanks at either end print nothing.
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty())
            continue;
        const double full = textWidth(line, e.font);
        double start = e.rect.x;
        if (e.align == report::Align::Right)
            start = e.rect.right() - full;
        else if (e.align == report::Align::Center)
            start = e.rect.x + (e.rect.width - full) / 2.0;
        const qsizetype lead = line.size() - QString(line).remove(QRegularExpression(QStringLiteral("^\\s+"))).size();
        const double inkLeft = start + textWidth(line.left(lead), e.font);
        left = std::min(left, inkLeft);
        right = std::max(right, inkLeft + textWidth(trimmed, e.font));
    }
    const double lineStep = e.font.lineHeight();
    const double top = e.rect.y + 0.19 * e.font.size;
    const double bottom = e.rect.y + (lines.size() - 1) * lineStep + 1.117 * e.font.size;
    return {left, top, right, bottom};
}

// Every finding on the document's pages; empty when every page reads cleanly.
// `mixedFormatItems` names items whose figures keep a format of their own by
// design (a rate column where surcharge rates keep a third decimal, labelled
// summary figures under a column of amounts).
inline QStringList layoutFaults(const report::Document& doc, const QStringList& mixedFormatItems = {}) {
    using layout_detail::Ink;
    QStringList faults;
    const report::PageSetup& setup = doc.setup();
    const double minX = setup.margins.left - 0.5;
    const double maxX = setup.paperWidth() - setup.margins.right + 0.5;
    const double minY = setup.margins.top - 0.5;
    const double maxY = setup.paperHeight() - setup.margins.bottom + 0.5;

    struct Placed {
        const report::Element* element;
        Ink ink;
        QString band;
        report::BandKind kind;
    };
    const auto isHeader = [](report::BandKind k) {
        return k == report::BandKind::ColumnHeader || k == report::BandKind::GroupHeader ||
               k == report::BandKind::SubDetailHeader;
    };
    const auto isRow = [](report::BandKind k) {
        return k == report::BandKind::Detail || k == report::BandKind::SubDetail || k == report::BandKind::Child;
    };
    const auto isTotal = [](report::BandKind k) {
        return k == report::BandKind::GroupFooter || k == report::BandKind::SubDetailFooter ||
               k == report::BandKind::Summary;
    };
    const auto describe = [](const Placed& p) {
        return QStringLiteral("\"%1\" (%2%3)")
            .arg(QString(p.element->text).replace(QLatin1Char('\n'), QLatin1Char('/')), p.band,
                 p.element->item.isEmpty() ? QString() : QLatin1Char('.') + p.element->item);
    };

    // Figures of one item over the document: the first one seen sets the format.
    std::map<QString, std::pair<layout_detail::Figure, QString>> itemFormats;
    // Items of row bands that print a zero ("0", "0.00"), and the items each
    // printed row shows: a row without such an item leaves it blank, a second
    // form of nothing in that column. Judged once every row is known.
    std::map<QString, QString> zeroItems;  // band.item -> the zero as printed
    struct PrintedRow {
        QString page;
        QString band;
        QSet<QString> items;  // band.item
    };
    std::vector<PrintedRow> printedRows;

    for (int pageIndex = 0; pageIndex < doc.pageCount(); ++pageIndex) {
        const QString page = QStringLiteral("p%1 ").arg(pageIndex + 1);
        std::vector<Placed> texts;
        std::vector<const report::Element*> rules;
        // Figures of the rows printed since the last header, by column anchor.
        std::map<std::pair<int, int>, std::vector<std::pair<layout_detail::Figure, QString>>> rowFormats;
        // The zero each column printed first since the last header.
        std::map<std::pair<int, int>, QString> zeroForms;

        for (const report::PlacedBand& band : doc.page(pageIndex).bands) {
            const bool rows = isRow(band.kind);
            const bool totals = isTotal(band.kind);
            if (isHeader(band.kind)) {
                rowFormats.clear();
                zeroForms.clear();
            }
            QSet<QString> printedItems;
            for (const report::Element& e : band.elements) {
                if (e.kind != report::Element::Kind::Text) {
                    rules.push_back(&e);
                    continue;
                }
                if (e.text.trimmed().isEmpty())
                    continue;
                if (rows && !e.item.isEmpty())
                    printedItems.insert(band.name + QLatin1Char('.') + e.item);
                const Placed placed{&e, inkOf(e), band.name.isEmpty() ? report::kindName(band.kind) : band.name,
                                    band.kind};
                texts.push_back(placed);
                const Ink& ink = placed.ink;
                if (ink.left < e.rect.x - 0.5 || ink.right > e.rect.right() + 0.5)
                    faults << page + describe(placed) + QStringLiteral(" runs past its box (%1 pt wide, needs %2)")
                                         .arg(e.rect.width)
                                         .arg(ink.right - ink.left, 0, 'f', 1);
                if (ink.left < minX || ink.right > maxX || ink.top < minY || ink.bottom > maxY)
                    faults << page + describe(placed) + QStringLiteral(" runs past the page margin");

                const auto figure = layout_detail::figureOf(e.text);
                if (rows && figure && figure->zero && !e.item.isEmpty())
                    zeroItems.emplace(band.name + QLatin1Char('.') + e.item, e.text.trimmed());
                if (!figure || e.text.contains(QLatin1Char('\n')) || mixedFormatItems.contains(e.item))
                    continue;
                if (!e.item.isEmpty()) {
                    const QString key = band.name + QLatin1Char('.') + e.item;
                    const auto seen = itemFormats.find(key);
                    if (seen == itemFormats.end())
                        itemFormats.emplace(key, std::make_pair(*figure, e.text));
                    else if (const QString clash = layout_detail::formatClash(seen->second.first, *figure);
                             !clash.isEmpty())
                        faults << page + describe(placed) + QStringLiteral(" and \"%1\" of the same column: %2")
                                             .arg(seen->second.second, clash);
                }
                const int anchor = e.align == report::Align::Right    ? e.rect.right()
                                   : e.align == report::Align::Center ? e.rect.x + e.rect.width / 2
                                                                      : e.rect.x;
                const std::pair<int, int> column{static_cast<int>(e.align), anchor};
                if ((rows || totals) && figure->zero) {
                    const QString zero = e.text.trimmed();
                    const auto first = zeroForms.emplace(column, zero).first;
                    if (first->second != zero)
                        faults << page + describe(placed) +
                                      QStringLiteral(" prints zero unlike \"%1\" in the same column").arg(first->second);
                }
                if (rows) {
                    rowFormats[column].push_back({*figure, e.text});
                } else if (totals) {
                    // A total reads like at least one kind of row above it (a
                    // column may carry miles on one line and miles a gallon under them).
                    const auto above = rowFormats.find(column);
                    if (above != rowFormats.end()) {
                        QString clash;
                        for (const auto& [rowFigure, rowText] : above->second) {
                            clash = layout_detail::formatClash(rowFigure, *figure);
                            if (clash.isEmpty())
                                break;
                        }
                        if (!clash.isEmpty())
                            faults << page + describe(placed) +
                                          QStringLiteral(" totals rows printed like \"%1\": %2")
                                              .arg(above->second.back().second, clash);
                    }
                }
            }
            if (rows)
                printedRows.push_back({page, band.name, std::move(printedItems)});
        }

        // Texts into texts: closer than a blank sideways while sharing lines,
        // or touching up or down while sharing columns.
        for (std::size_t i = 0; i < texts.size(); ++i)
            for (std::size_t j = i + 1; j < texts.size(); ++j) {
                const Ink& a = texts[i].ink;
                const Ink& b = texts[j].ink;
                const double blank = 0.25 * std::min(texts[i].element->font.size, texts[j].element->font.size);
                const bool sideways = a.left < b.right + blank && b.left < a.right + blank;
                // Heads stand clear of the rows under them, and totals of the
                // rows above them, by more than the rows' own line spacing.
                const report::BandKind upper = a.top <= b.top ? texts[i].kind : texts[j].kind;
                const report::BandKind lower = a.top <= b.top ? texts[j].kind : texts[i].kind;
                const double clear = ((isHeader(upper) && isRow(lower)) || (isRow(upper) && isTotal(lower))) ? 3.0 : 0.5;
                const bool upDown = a.top < b.bottom + clear && b.top < a.bottom + clear;
                if (sideways && upDown) {
                    faults << page + describe(texts[i]) + QStringLiteral(" runs into ") + describe(texts[j]);
                    continue;
                }
                // A column that ends at its box's right edge (figures, heads
                // over them) reads as one phrase with the text after it on the
                // line unless three blanks stand between them.
                const bool sameLine = a.top < b.bottom && b.top < a.bottom;
                const Placed& left = a.left <= b.left ? texts[i] : texts[j];
                const Placed& right = a.left <= b.left ? texts[j] : texts[i];
                const double columnGap = 3 * blank;
                if (sameLine && left.element->align == report::Align::Right && right.ink.left >= left.ink.right &&
                    right.ink.left < left.ink.right + columnGap)
                    faults << page + describe(left) + QStringLiteral(" stands %1 pt from ")
                                         .arg(right.ink.left - left.ink.right, 0, 'f', 1) +
                                  describe(right) + QStringLiteral(", closer than three blanks");
            }
        // A blank line inside a block of lines (an address with a gap).
        for (const report::PlacedBand& band : doc.page(pageIndex).bands)
            for (const report::Element& gap : band.elements) {
                if (gap.kind != report::Element::Kind::Text || !gap.text.trimmed().isEmpty())
                    continue;
                bool above = false;
                bool below = false;
                for (const report::Element& e : band.elements) {
                    if (e.kind != report::Element::Kind::Text || e.text.trimmed().isEmpty() || e.rect.x != gap.rect.x ||
                        e.rect.width != gap.rect.width || e.align != gap.align)
                        continue;
                    above = above || e.rect.bottom() == gap.rect.y;
                    below = below || e.rect.y == gap.rect.bottom();
                }
                if (above && below)
                    faults << page + QStringLiteral("blank line (%1.%2) inside a block of lines")
                                         .arg(band.name.isEmpty() ? report::kindName(band.kind) : band.name, gap.item);
            }
        // Rules and box edges through texts.
        for (const Placed& t : texts)
            for (const report::Element* r : rules) {
                const report::Rect& g = r->rect;
                std::vector<report::Rect> edges;
                if (r->kind == report::Element::Kind::Box)
                    edges = {{g.x, g.y, g.width, 0}, {g.x, g.bottom(), g.width, 0},
                             {g.x, g.y, 0, g.height}, {g.right(), g.y, 0, g.height}};
                else
                    edges = {g};
                for (const report::Rect& edge : edges) {
                    const double half = r->penWidth / 2.0;
                    const bool crosses = edge.x - half < t.ink.right && edge.right() + half > t.ink.left &&
                                         edge.y - half < t.ink.bottom && edge.bottom() + half > t.ink.top;
                    if (crosses) {
                        faults << page + describe(t) + QStringLiteral(" is crossed by a rule at (%1, %2)")
                                             .arg(edge.x)
                                             .arg(edge.y);
                        break;
                    }
                }
            }
    }
    for (const PrintedRow& row : printedRows)
        for (const auto& [item, zero] : zeroItems)
            if (item.startsWith(row.band + QLatin1Char('.')) && !row.items.contains(item))
                faults << row.page + QStringLiteral("%1 is left blank in a row, printed \"%2\" in another").arg(item, zero);
    return faults;
}

}  // namespace ledgrix::test
