#include "platform/ui/time_format.h"

namespace ledgrix::ui {

QString formatTime(ledgrix::TimeOfDay t, const QString& format) {
    const auto twoDigits = [](int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    const int parts[3] = {t.seconds / 3600, (t.seconds / 60) % 60, t.seconds % 60};
    QString out;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i].toLower();
        const int which = c == u'h' ? 0 : c == u'n' ? 1 : c == u's' ? 2 : -1;
        if (which < 0) {
            out += format[i];
        } else if (i + 1 < format.size() && format[i + 1].toLower() == c) {
            out += twoDigits(parts[which]);
            ++i;
        } else {
            out += QString::number(parts[which]);
        }
    }
    return out;
}

}  // namespace ledgrix::ui
