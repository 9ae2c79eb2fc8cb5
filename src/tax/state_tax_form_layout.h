#pragma once
// Layout helpers of the one-page state return forms (internal to src/tax).

#include "platform/report/report_definition.h"
#include "platform/report/run_context.h"
#include "tax/state_tax_return_data.h"

#include <QString>
#include <QStringList>
#include <functional>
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

// The walk of a return's lines, one a detail band. `Walk` is the run's state:
// `next` (int) is the index of the line to come, `line` (const Line*) the one
// on the band.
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

}  // namespace ledgrix::tax::form
