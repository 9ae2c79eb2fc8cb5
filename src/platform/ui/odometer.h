#pragma once
// TOdometer: a row of digit cells like a mechanical counter. A value that steps
// up or down by one rolls the digits that change to their new glyph; any other
// change is drawn at once.
//
// The logic (limit, digit texts, which change is a step, the strip rows every
// frame copies into a cell) is separate from painting: cellFrame() and the
// change record lastChange() can be tested without a screen.
//
// Geometry: the digit strip is one column of 17 cells of equal height (glyphs
// 0-9, A-F, then a blank cell); the control is cellWidth x DigitCount wide and
// one cell high. A frame of an animation with progress p (0..255) shifts each
// rolling cell by H * p / 255 rows; an animation shows H + 1 frames, the last
// one the new value.

#include <QImage>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <vector>

class QTimer;

namespace ledgrix::ui {

enum class TAnimationType { atNone, atSynchronous, atAsynchronous };
enum class TBaseType { btBinary, btDecimal, btHexadecimal };

// `rows` strip rows from strip row `sourceRow` to cell row `targetRow`.
struct StripCopy {
    int sourceRow = 0;
    int targetRow = 0;
    int rows = 0;
    friend bool operator==(const StripCopy&, const StripCopy&) = default;
};

class TOdometer final : public QWidget {
    Q_OBJECT
public:
    static constexpr int StripCells = 17;
    static constexpr int BlankCell = 16;

    explicit TOdometer(QWidget* parent = nullptr);
    ~TOdometer() override;

    // ---- properties
    TAnimationType AnimationType() const { return m_animationType; }
    void setAnimationType(TAnimationType type) { m_animationType = type; }
    std::uint8_t FrameInterval() const;
    void SetFrameInterval(std::uint8_t milliseconds);  // 0 is stored as 1
    TBaseType BaseType() const { return m_baseType; }
    void SetBaseType(TBaseType base);
    std::uint8_t DigitCount() const { return m_digitCount; }
    void SetDigitCount(std::uint8_t count);  // 0 and above 32 are ignored
    std::uint32_t Limit() const { return m_limit; }
    bool IncTopToBottom() const { return m_incTopToBottom; }
    void setIncTopToBottom(bool on) { m_incTopToBottom = on; }
    bool ShowHint() const { return m_showHint; }
    void setShowHint(bool on) { m_showHint = on; }
    std::uint32_t Value() const { return m_value; }
    // Reduces a value above Limit modulo Limit + 1, stops a running animation,
    // rolls one step up or down (value +- 1) or draws any other value at once.
    void SetValue(std::uint32_t value);

    int cellWidth() const { return m_strip.width(); }
    int cellHeight() const { return m_cellHeight; }
    // The digits shown when no animation runs (Value's digit text).
    QString text() const { return digitText(m_value, m_baseType, m_digitCount); }
    bool animating() const;

    // ---- the logic, without painting
    static std::uint32_t limitFor(TBaseType base, int digits);
    // Exactly `digits` characters: binary the lowest bits, decimal and
    // hexadecimal (upper case) padded on the left with "0".
    static QString digitText(std::uint32_t value, TBaseType base, int digits);
    // Cell of a character in the strip: its place in "0123456789ABCDEF", else the blank cell.
    static int glyphIndex(QChar c);
    static int highestDigit(TBaseType base);  // 1, 9 or 15
    // The copies that render one cell of a frame: old glyph f, new glyph g,
    // direction, progress p (0..255), cell height h.
    static std::vector<StripCopy> cellFrame(int f, int g, bool rising, int p, int h, int highest,
                                            bool incTopToBottom);

    // What the last write of Value did: drawn at once, or rolled from one
    // digit text to the next (rising or falling).
    struct Change {
        bool rolled = false;
        bool rising = false;
        QString from;
        QString to;
        int frames = 0;  // frames drawn so far (H + 1 when a roll finished)
    };
    const Change& lastChange() const { return m_change; }

    // The wait between synchronous frames (default: the thread sleeps; empty:
    // no wait, as tests use).
    void setFrameWait(std::function<void(int milliseconds)> wait);

    const QImage& displayImage() const { return m_display; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void computeLimit();
    void step(bool up);
    void drawAll();
    // Draws the frame of the current counter; false when it was the last.
    bool drawFrame();
    void resizeImages();

    TAnimationType m_animationType = TAnimationType::atSynchronous;
    TBaseType m_baseType = TBaseType::btDecimal;
    std::uint8_t m_digitCount = 8;
    std::uint32_t m_limit = 0;
    bool m_incTopToBottom = false;
    bool m_showHint = false;
    std::uint32_t m_value = 0;

    QImage m_strip;    // the digit strip: cellWidth x 17 cells
    int m_cellHeight = 0;
    QImage m_work;     // one cell
    QImage m_display;  // cellWidth * DigitCount x cellHeight
    QTimer* m_timer = nullptr;
    Change m_change;
    int m_frame = 0;   // 0..cellHeight
    std::function<void(int)> m_wait;
};

}  // namespace ledgrix::ui
