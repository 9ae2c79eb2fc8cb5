/*
 * Converts between a time of day, held as seconds since midnight, and text. Formatting replaces
 * the letters h, n and s in either case and copies the rest; parsing splits the text into two or
 * three parts and checks them before it computes the seconds.
 */
#include "platform/ui/time_format.h"

#include <QStringList>

namespace ledgrix::ui {

QString formatTime(ledgrix::TimeOfDay t, const QString& format) {
    const auto twoDigits = [](int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    // 5780 seconds give 1, 36 and 20, so "h:nn" prints 1:36.
    const int parts[3] = {t.seconds / 3600, (t.seconds / 60) % 60, t.seconds % 60};
    QString out;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i].toLower();
        const int which = c == u'h' ? 0 : c == u'n' ? 1 : c == u's' ? 2 : -1;
        if (which < 0) {
            out += format[i];
        } else if (i + 1 < format.size() && format[i + 1].toLower() == c) {
            out += twoDigits(parts[which]);
            // Skips the second letter of the pair; a third in a row counts as a new single letter.
            ++i;
        } else {
            out += QString::number(parts[which]);
        }
    }
    return out;
}

std::optional<ledgrix::TimeOfDay> parseTypedTime(const QString& text) {
    const QString t = text.trimmed();
    QStringList parts;
    if (t.contains(u':')) {
        parts = t.split(u':');
    } else if (t.size() >= 3 && t.size() <= 6 && t.size() != 5) {
        // Digits alone: hours in the one or two digits before the minutes, seconds only of six.
        const qsizetype hourDigits = t.size() == 6 ? 2 : t.size() - 2;
        parts << t.left(hourDigits) << t.mid(hourDigits, 2);
        if (t.size() == 6) parts << t.mid(4, 2);
    } else {
        return std::nullopt;
    }
    // Also keeps the loop below within values: "1:2:3:4" stops here.
    if (parts.size() < 2 || parts.size() > 3) return std::nullopt;
    int values[3] = {0, 0, 0};
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString& part = parts[i];
        const qsizetype longest = 2, shortest = i == 0 ? 1 : 2;
        // Only the hours may have one digit, so "1:5" and ":30" are refused.
        if (part.size() < shortest || part.size() > longest) return std::nullopt;
        for (QChar c : part)
            if (c < u'0' || c > u'9') return std::nullopt;  // ASCII digits only: toInt reads no others
        values[i] = part.toInt();
    }
    if (values[0] > 23 || values[1] > 59 || values[2] > 59) return std::nullopt;
    // "013620" becomes 1 * 3600 + 36 * 60 + 20 = 5780; without seconds, values[2] is still 0.
    return ledgrix::TimeOfDay{values[0] * 3600 + values[1] * 60 + values[2]};
}

}  // namespace ledgrix::ui
