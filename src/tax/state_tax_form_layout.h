#pragma once
// Layout helpers of the one-page state return forms (internal to src/tax).

#include "platform/report/report_definition.h"
#include "platform/report/run_context.h"
#include "tax/state_tax_return_data.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

namespace ledgrix::tax::form {

// A caption and, right of it, a value named `name` (the page model names it).
inline void pair(report::Band& band, int x, int y, int captionWidth, const QString& caption, const QString& value,
                 const QString& name, int valueWidth = 120, report::Align align = report::Align::Left) {
    band.add(report::label({x, y, captionWidth, 12}, caption, report::Font::sans(9, true)));
    band.add(report::label({x + captionWidth, y, valueWidth, 12}, value, report::Font::sans(9), align), name);
}

// Lines of text one under the other, 12 points apart.
inline void lines(report::Band& band, int x, int y, int width, const QStringList& texts,
                  const report::Font& font = report::Font::sans(9), const QString& name = {}) {
    for (qsizetype i = 0; i < texts.size(); ++i)
        band.add(report::label({x, y + static_cast<int>(i) * 12, width, 12}, texts[i], font),
                 name.isEmpty() ? QString() : name + QString::number(i + 1));
}

// Name, both address lines and "City, ST  Zip", items "company1".."company4".
inline void companyBlock(report::Band& band, int x, int y, const ReturnCompany& c) {
    lines(band, x, y, 260, {c.Name, c.Address1, c.Address2, c.cityLine()}, report::Font::sans(9),
          QStringLiteral("company"));
}

// Where a walk of a return's lines stands: `next` is the index of the line to
// come, `line` the one on the band (null before the first). A form's run state
// derives from it and adds its totals.
template <typename Line>
struct LineWalk {
    int next = 0;
    const Line* line = nullptr;
};

// The walk of a return's lines, one a detail band; `Walk` is the run's state,
// a LineWalk.
template <typename Walk, typename Line>
std::function<bool(report::RunContext&)> walkLines(const std::vector<Line>* lines) {
    return [lines](report::RunContext& run) {
        Walk& w = run.state<Walk>();
        if (w.next >= static_cast<int>(lines->size())) return false;
        w.line = &(*lines)[static_cast<std::size_t>(w.next++)];
        return true;
    };
}

// A detail item printing `text` of the walk's current line (blank when there is none).
template <typename Walk>
report::Item lineText(report::Rect rect,
                      std::function<QString(const std::remove_cvref_t<decltype(*std::declval<Walk>().line)>&)> text,
                      const report::Font& font, report::Align align) {
    return report::computedText(
        rect,
        [text = std::move(text)](report::BandPrint& p) {
            const auto* l = p.run().state<Walk>().line;
            return l ? text(*l) : QString();
        },
        font, align);
}

// A writer of detail columns on `band`: column(x, width, name, align, text)
// adds an item 12 points high at the band's top printing `text` of the walk's
// current line.
template <typename Walk>
auto lineColumns(report::Band& band, report::Font font) {
    using Line = std::remove_cvref_t<decltype(*std::declval<Walk>().line)>;
    return [&band, font](int x, int width, const QString& name, report::Align align,
                         std::function<QString(const Line&)> text) {
        band.add(lineText<Walk>({x, 0, width, 12}, std::move(text), font, align), name);
    };
}

// A column head: a mark (letter or number) on one line and a text of
// stacked lines, both centred over the column.
struct ColumnHead {
    int x, width;
    const char* mark;
    const char* text;
};
// Where the marks (one line, 11 points) and the texts stand.
struct HeadRows {
    int markY, textY, textHeight;
};

// The heads on `band`, each head's upper label added first.
inline void columnHeads(report::Band& band, std::span<const ColumnHead> heads, HeadRows rows,
                        const report::Font& font) {
    for (const ColumnHead& h : heads) {
        report::Item mark = report::label({h.x, rows.markY, h.width, 11}, QString::fromLatin1(h.mark), font,
                                          report::Align::Center);
        report::Item text = report::label({h.x, rows.textY, h.width, rows.textHeight}, QString::fromLatin1(h.text),
                                          font, report::Align::Center);
        if (rows.markY > rows.textY) std::swap(mark, text);
        band.add(std::move(mark));
        band.add(std::move(text));
    }
}

}  // namespace ledgrix::tax::form
