/*
 * Fills a text box with fixed lines and derives its minimum size from the font, so the widest line
 * fits unwrapped.
 */
#include "platform/ui/text_note.h"

#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QScrollBar>

#include <algorithm>

namespace ledgrix::ui {

void setNoteLines(QPlainTextEdit& note, const QStringList& lines)
{
    note.setPlainText(lines.join(QLatin1Char('\n')));
    note.setReadOnly(true);
    note.setLineWrapMode(QPlainTextEdit::NoWrap);
    const QFontMetrics metrics(note.font());
    int widest = 0;
    for (const QString& line : lines)
        widest = std::max(widest, metrics.horizontalAdvance(line));
    // Frame and document margin occur on both sides: a frame of 1 and a margin of 4 make 10
    // pixels.
    const int frame = 2 * note.frameWidth() + 2 * static_cast<int>(note.document()->documentMargin());
    note.setMinimumWidth(widest + frame + note.verticalScrollBar()->sizeHint().width());
    note.setMinimumHeight(metrics.lineSpacing() * static_cast<int>(lines.size()) + frame);
}

}  // namespace ledgrix::ui
