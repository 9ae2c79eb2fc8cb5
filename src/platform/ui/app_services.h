#pragma once
// Small process-wide services the program's logic uses without widgets:
// the clock and date formats, the hint status-bar target and the busy cursor.
// Widget layers plug in their implementations; tests inject a fixed clock.

#include "platform/core/date.h"

#include <QString>
#include <functional>
#include <optional>

namespace ledgrix::ui {

// Short date format and two-digit-year window, as the program sets them
// ("mm/dd/yy" with window 50 at start-up; "mm/dd/yyyy" while trip entry is open).
class DateFormatService {
public:
    using Clock = std::function<ledgrix::DateTime()>;

    QString shortDateFormat() const { return m_shortDateFormat; }
    void setShortDateFormat(const QString& format) { m_shortDateFormat = format; }
    QString longTimeFormat() const { return m_longTimeFormat; }
    void setLongTimeFormat(const QString& format) { m_longTimeFormat = format; }
    QString shortTimeFormat() const { return m_shortTimeFormat; }
    // Two-digit years: yy lands in the century that puts it at or after
    // (clock's year - window); with window 50 in 2026, 75 is 2075 and 80 is 1980.
    // A window of 0 means the current century.
    int twoDigitYearWindow() const { return m_window; }
    void setTwoDigitYearWindow(int window) { m_window = window; }

    ledgrix::Date today() const;
    ledgrix::DateTime now() const;
    void setClock(Clock clock);  // empty: the system clock

    // Formats with the short date format ("" for the empty date). Format letters:
    // d, dd, m, mm, yy, yyyy; other characters print as they stand.
    QString formatDate(ledgrix::Date date) const;
    QString formatDate(ledgrix::Date date, const QString& format) const;
    // Parses month/day/year text by the short date format's order; two-digit
    // years through the window. nullopt when the text is no valid date.
    std::optional<ledgrix::Date> parseDate(const QString& text) const;
    // A date the user typed in full: month, day and a two- or four-digit year
    // apart ("2/3/27", "02/03/2027"), or the digits alone, two for month and
    // day and two or four for the year ("020327", "02032027"). nullopt for a
    // partial date ("02/3", "02/03/2") or a day that does not exist.
    std::optional<ledgrix::Date> parseFullDate(const QString& text) const;
    int expandYear(int twoDigitYear) const;

private:
    QString m_shortDateFormat = QStringLiteral("mm/dd/yyyy");
    QString m_longTimeFormat = QStringLiteral("hh:nn:ss");
    QString m_shortTimeFormat = QStringLiteral("hh:nn");
    int m_window = 50;
    Clock m_clock;
};

DateFormatService& dateFormat();

// A status bar that shows hints (TUtilityProcForm.HintStatusBar points at one).
class StatusTarget {
public:
    virtual ~StatusTarget() = default;
    virtual void showText(const QString& text) = 0;
    virtual QString text() const = 0;
};

// Hourglass cursor while an object of this type lives (nests).
class BusyCursor {
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
    static int depth();
    // The widget layer sets these to push and pop the override cursor.
    static void setHooks(std::function<void()> push, std::function<void()> pop);
};

// Lets the event queue run during a long loop (a no-op until a GUI installs it).
void processEvents();
void setProcessEventsHook(std::function<void()> hook);

}  // namespace ledgrix::ui
