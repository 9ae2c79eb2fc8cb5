/*
 * Draws a number as a row of digit cells and rolls them when the value moves by one. SetValue()
 * reduces the value to the limit and either redraws at once or calls step(), which records the old
 * and new texts and runs frames in a loop or from the timer. For each digit drawFrame() asks
 * cellFrame() which strip rows to copy, composes them in m_work and places the cell in m_display,
 * which paintEvent() copies to the screen. Base and digit count determine the limit, so a change
 * to either stops the animation and sends the value through SetValue() again.
 */
#include "platform/ui/odometer.h"

#include <QFont>
#include <QPaintEvent>
#include <QPainter>
#include <QThread>
#include <QTimer>

namespace ledgrix::ui {

namespace {

constexpr int StripWidth = 15;
constexpr int StripCellHeight = 20;
const QString Glyphs = QStringLiteral("0123456789ABCDEF");

// The digit artwork: light glyphs on dark cells, 0-9, A-F and a blank cell.
QImage makeStrip() {
    // 17 cells of 20 rows make 340 rows. Glyphs fills cells 0 to 15, which leaves cell 16 as the
    // blank one.
    QImage strip(StripWidth, StripCellHeight * TOdometer::StripCells, QImage::Format_RGB32);
    strip.fill(QColor(32, 32, 32));
    QPainter painter(&strip);
    QFont font(QStringLiteral("Monospace"));
    font.setStyleHint(QFont::TypeWriter);
    font.setPixelSize(StripCellHeight - 4);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor(230, 230, 230));
    for (int i = 0; i < Glyphs.size(); ++i)
        painter.drawText(QRect(0, i * StripCellHeight, StripWidth, StripCellHeight), Qt::AlignCenter, Glyphs.mid(i, 1));
    painter.setPen(QColor(96, 96, 96));
    for (int i = 1; i <= TOdometer::StripCells; ++i)
        painter.drawLine(0, i * StripCellHeight - 1, StripWidth - 1, i * StripCellHeight - 1);
    return strip;
}

}  // namespace

TOdometer::TOdometer(QWidget* parent) : QWidget(parent) {
    m_timer = new QTimer(this);
    m_timer->setInterval(30);
    connect(m_timer, &QTimer::timeout, this, [this] {
        if (!drawFrame()) m_timer->stop();
    });
    m_wait = [](int milliseconds) { QThread::msleep(static_cast<unsigned long>(milliseconds)); };
    // The strip comes first because the cell width and height are taken from it, and
    // resizeImages() and drawAll() need both.
    m_strip = makeStrip();
    m_cellHeight = m_strip.height() / StripCells;
    computeLimit();
    resizeImages();
    drawAll();
}

TOdometer::~TOdometer() = default;

// ---- properties

std::uint8_t TOdometer::FrameInterval() const { return static_cast<std::uint8_t>(m_timer->interval()); }

void TOdometer::SetFrameInterval(std::uint8_t milliseconds) {
    const int interval = milliseconds == 0 ? 1 : milliseconds;
    if (m_timer->interval() != interval) m_timer->setInterval(interval);
}

void TOdometer::SetBaseType(TBaseType base) {
    if (base == m_baseType) return;
    m_timer->stop();
    m_baseType = base;
    computeLimit();
    // Fits the old value to the new limit: 255 becomes 55 when two decimal digits remain (255 %
    // 100). A reduced value differs from the old one by at least 2, so this redraws at once and
    // never rolls.
    SetValue(m_value);
}

void TOdometer::SetDigitCount(std::uint8_t count) {
    if (count == m_digitCount || count == 0 || count > 32) return;
    m_timer->stop();
    m_digitCount = count;
    // Must precede SetValue(), which draws into m_display at its new width.
    resizeImages();
    computeLimit();
    SetValue(m_value);
}

bool TOdometer::animating() const { return m_timer->isActive(); }

void TOdometer::setFrameWait(std::function<void(int)> wait) { m_wait = std::move(wait); }

void TOdometer::SetValue(std::uint32_t value) {
    if (value > m_limit) value %= m_limit + 1;  // Limit never exceeds 2^31 - 1
    m_timer->stop();
    // Wrapping round does not roll: with a limit of 999, going from 999 to 1000 gives 0, which is
    // neither neighbour and is drawn at once. The two guards keep the step within 0 and the limit.
    if (m_value < m_limit && value == m_value + 1) {
        step(true);
    } else if (m_value != 0 && value == m_value - 1) {
        step(false);
    } else {
        m_value = value;
        m_change = Change{false, false, text(), text(), 0};
        drawAll();
    }
}

// ---- logic

std::uint32_t TOdometer::limitFor(TBaseType base, int digits) {
    constexpr std::uint32_t wide = 2147483647u;
    switch (base) {
    case TBaseType::btBinary: return digits < 32 ? (std::uint32_t{1} << digits) - 1 : wide;
    case TBaseType::btDecimal: {
        // Ten nines would not fit in 32 bits, so from ten digits on the cap applies; three digits
        // give 999.
        if (digits >= 10) return wide;
        std::uint32_t power = 1;
        for (int i = 0; i < digits; ++i) power *= 10;
        return power - 1;
    }
    case TBaseType::btHexadecimal: return digits < 8 ? (std::uint32_t{1} << (4 * digits)) - 1 : wide;
    }
    return wide;
}

QString TOdometer::digitText(std::uint32_t value, TBaseType base, int digits) {
    switch (base) {
    case TBaseType::btBinary: {
        QString text;
        // Shifting a 32-bit value by 32 or more is undefined, so higher positions are written as 0
        // without a shift.
        for (int bit = digits - 1; bit >= 0; --bit)
            text += bit < 32 && (value >> bit) & 1u ? QLatin1Char('1') : QLatin1Char('0');
        return text;
    }
    case TBaseType::btDecimal: return QString::number(value).rightJustified(digits, QLatin1Char('0'));
    case TBaseType::btHexadecimal:
        // The strip holds capital letters only; a lower-case digit would come out as the blank
        // cell.
        return QString::number(value, 16).toUpper().rightJustified(digits, QLatin1Char('0'));
    }
    return QString();
}

int TOdometer::glyphIndex(QChar c) {
    const qsizetype at = Glyphs.indexOf(c);
    return at < 0 ? BlankCell : static_cast<int>(at);
}

int TOdometer::highestDigit(TBaseType base) {
    switch (base) {
    case TBaseType::btBinary: return 1;
    case TBaseType::btDecimal: return 9;
    case TBaseType::btHexadecimal: return 15;
    }
    return 9;
}

std::vector<StripCopy> TOdometer::cellFrame(int f, int g, bool rising, int p, int h, int highest,
                                            bool incTopToBottom) {
    // Rows the cell has moved so far: h = 20 and p = 127 give 9, p = 255 gives the full 20.
    const int o = h * p / 255;
    std::vector<StripCopy> copies;
    // Rows [from, from + rows) of cell `cell` to cell rows starting at `to`.
    auto copy = [&](int cell, int from, int to, int rows) {
        if (rows > 0) copies.push_back({cell * h + from, to, rows});
    };
    // The wrap cases are tested before the adjacent one because in binary 0 and 1 are also
    // neighbours, and only the direction tells 0 to 1 rising from 0 to 1 falling.
    if (f == 0 && g == highest && !rising) {
        if (incTopToBottom) {
            copy(f, o, 0, h - o);
            copy(g, 0, h - o, o);
        } else {
            copy(f, 0, o, h - o);
            copy(g, h - o, 0, o);
        }
    } else if (f == highest && g == 0 && rising) {
        if (incTopToBottom) {
            copy(g, h - o, 0, o);
            copy(f, 0, o, h - o);
        } else {
            copy(g, 0, h - o, o);
            copy(f, o, 0, h - o);
        }
    } else if (f - g == 1 || g - f == 1) {
        // Here the higher glyph enters from above although it lies below in the strip, so two
        // slices are needed. In the other direction a single window does: from 3 to 4 with h = 20
        // and a shift of 9 it starts at row 69.
        if (incTopToBottom) {
            if (g > f) {
                copy(g, h - o, 0, o);
                copy(f, 0, o, h - o);
            } else {
                copy(g, 0, h - o, o);
                copy(f, o, 0, h - o);
            }
        } else {
            // The cells are adjacent in the strip: one window of h rows slides over both.
            copies.push_back({g > f ? f * h + o : f * h - o, 0, h});
        }
    } else {
        // An unchanged digit lands here and stands still while its neighbours roll.
        copy(g, 0, 0, h);
    }
    return copies;
}

// ---- drawing

void TOdometer::computeLimit() { m_limit = limitFor(m_baseType, m_digitCount); }

// Discards the picture, so the caller has to redraw afterwards.
void TOdometer::resizeImages() {
    m_work = QImage(cellWidth(), m_cellHeight, QImage::Format_RGB32);
    m_display = QImage(cellWidth() * m_digitCount, m_cellHeight, QImage::Format_RGB32);
    m_display.fill(Qt::black);
    setFixedSize(m_display.size());
}

void TOdometer::drawAll() {
    const QString digits = text();
    QPainter display(&m_display);
    for (int i = 0; i < digits.size(); ++i) {
        const int cell = glyphIndex(digits[i]);
        display.drawImage(QPoint(i * cellWidth(), 0), m_strip, QRect(0, cell * m_cellHeight, cellWidth(), m_cellHeight));
    }
    display.end();
    update();
}

void TOdometer::step(bool up) {
    m_timer->stop();
    const QString from = text();
    // Value() reports the new value from the first frame on; a roll cut short by another write
    // continues from this value, not from the half-turned digits.
    m_value = up ? m_value + 1 : m_value - 1;
    m_change = Change{true, up, from, text(), 0};
    m_frame = 0;
    switch (m_animationType) {
    case TAnimationType::atNone:
        m_change.rolled = false;
        drawAll();
        break;
    case TAnimationType::atSynchronous:
        // Blocks the caller until the roll ends: 20-row cells at 30 ms take 21 frames and 20
        // waits, about 600 ms.
        while (drawFrame())
            if (m_wait) m_wait(FrameInterval());
        break;
    case TAnimationType::atAsynchronous:
        m_timer->start();
        break;
    }
}

bool TOdometer::drawFrame() {
    const int h = m_cellHeight;
    const int p = m_frame * 255 / h;
    const int highest = highestDigit(m_baseType);
    QPainter display(&m_display);
    // Both texts have one character per digit because the value stays within m_limit, so one index
    // serves both.
    for (int i = 0; i < m_change.to.size(); ++i) {
        const int f = glyphIndex(m_change.from[i]);
        const int g = glyphIndex(m_change.to[i]);
        m_work.fill(Qt::black);
        QPainter work(&m_work);
        for (const StripCopy& c : cellFrame(f, g, m_change.rising, p, h, highest, m_incTopToBottom))
            work.drawImage(QPoint(0, c.targetRow), m_strip, QRect(0, c.sourceRow, cellWidth(), c.rows));
        work.end();
        display.drawImage(QPoint(i * cellWidth(), 0), m_work);
    }
    display.end();
    ++m_change.frames;
    // repaint() paints immediately; update() would wait for the event loop, which the synchronous
    // loop does not return to between frames.
    repaint();
    if (m_frame < h) {
        ++m_frame;
        return true;
    }
    return false;
}

void TOdometer::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    // The widget is fixed to the size of m_display, so the same rectangle serves as target and
    // source.
    painter.drawImage(event->rect(), m_display, event->rect());
}

}  // namespace ledgrix::ui
