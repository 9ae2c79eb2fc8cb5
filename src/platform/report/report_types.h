#pragma once
// Vocabulary shared by report definitions, the page model and the painter.
//
// Unit: every position and size is in points (1/72 inch), integers, measured
// from the paper's top-left corner in the page model and from the band's
// top-left corner (inside the left margin) in a definition. Letter paper is
// 612 x 792 points portrait, 792 x 612 landscape.

#include "platform/core/date.h"
#include "platform/core/fixed.h"

#include <QString>
#include <cstdint>
#include <variant>

namespace ledgrix::report {

struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int right() const { return x + width; }
    int bottom() const { return y + height; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

enum class Align { Left, Center, Right };

struct Font {
    QString family = QStringLiteral("Arial");
    double size = 10.0;  // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool fixedPitch = false;  // every character one width (column layouts)

    // The monospaced face of the column-layout reports (Courier New).
    static Font fixed(double size = 9.0);
    static Font sans(double size, bool bold = false);
    // Height of one text line: 1.2 times the size, rounded up. Band stretching
    // uses this, never the font metrics of a device, so layouts do not depend on
    // which fonts are installed.
    int lineHeight() const;
    friend bool operator==(const Font&, const Font&) = default;
};

// Colour of a text, rule or box: 8-bit red, green and blue; black unless set.
struct Color {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;

    static constexpr Color black() { return {}; }
    static constexpr Color redInk() { return {255, 0, 0}; }
    bool isBlack() const { return red == 0 && green == 0 && blue == 0; }
    friend bool operator==(const Color&, const Color&) = default;
};

enum class Orientation { Portrait, Landscape };

struct Margins {
    int left = 36;
    int top = 36;
    int right = 36;
    int bottom = 36;
    friend bool operator==(const Margins&, const Margins&) = default;
};

// The paper is always Letter.
struct PageSetup {
    Orientation orientation = Orientation::Portrait;
    Margins margins;

    int paperWidth() const { return orientation == Orientation::Portrait ? 612 : 792; }
    int paperHeight() const { return orientation == Orientation::Portrait ? 792 : 612; }
    // Width between the left and right margins: what a band may use.
    int contentWidth() const { return paperWidth() - margins.left - margins.right; }
    friend bool operator==(const PageSetup&, const PageSetup&) = default;
};

// Band kinds in the order a page carries them.
enum class BandKind {
    Title,
    PageHeader,
    ColumnHeader,
    GroupHeader,
    Detail,
    Child,
    SubDetailHeader,
    SubDetail,
    SubDetailFooter,
    GroupFooter,
    Summary,
    PageFooter,
};

QString kindName(BandKind kind);

// One value of a cursor's field. Blank (monostate) is distinct from 0 and "".
using FieldValue = std::variant<std::monostate, std::int64_t, ledgrix::Fixed, double, QString,
                                ledgrix::Date, ledgrix::DateTime, bool>;

inline bool isBlank(const FieldValue& v) { return std::holds_alternative<std::monostate>(v); }

// Text of a value without a mask: integers as digits, amounts without trailing
// decimal zeros ("12.5"), dates by `dateFormat` ("mm/dd/yy" style letters:
// d dd m mm yy yyyy), date-times as the date and "hh:mm:ss", booleans as
// "True"/"False", blank as "".
QString plainText(const FieldValue& value, const QString& dateFormat = QStringLiteral("mm/dd/yy"));

// Date through a date mask of the letters d, dd, m, mm, yy, yyyy in either
// case ("MM/DD/YYYY"), as the date-format service writes it; other characters
// print as they stand. "" for the empty date.
QString formatDate(ledgrix::Date date, const QString& mask);

}  // namespace ledgrix::report
