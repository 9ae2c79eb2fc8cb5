#pragma once
// The column furniture the trip mileage reports (the totals by unit and the
// trip detail) build alike: columns at fixed x, eight-point captions over
// them and right-aligned figures under them.

#include "reports/layout_names.h"

#include <QString>
#include <functional>
#include <utility>

namespace ledgrix::reports::trips::mileage_columns {

struct Column {
    int x;
    int width;
};

inline report::Font small(bool bold = false) { return report::Font::sans(8, bold); }

// A bold caption in `c` at `y`.
inline void addHeading(report::Band& band, Column c, int y, const QString& text,
                       report::Align align = report::Align::Right) {
    band.add(report::label({c.x, y, c.width, 11}, text, small(true), align));
}

// A bold caption centred over the columns from `first` to `last`, on the top line.
inline void addSpanHeading(report::Band& band, Column first, Column last, const QString& text) {
    band.add(report::label({first.x, 0, last.x + last.width - first.x, 11}, text, small(true), report::Align::Center));
}

// A field of the printed row in `c` at `y`, named as the field.
inline void addDataField(report::Band& band, Column c, int y, const QString& field, const QString& mask,
                         report::Align align = report::Align::Right) {
    band.add(report::dataField({c.x, y, c.width, 11}, field, mask, small(), align), field);
}

// A right-aligned text in `c` at `y` named `name`: what `figure` gives as the band prints.
inline void addFigure(report::Band& band, Column c, int y, const QString& name,
                      std::function<QString(report::BandPrint&)> figure, bool bold = false) {
    band.add(report::computedText({c.x, y, c.width, 11}, std::move(figure), small(bold), report::Align::Right), name);
}

}  // namespace ledgrix::reports::trips::mileage_columns
