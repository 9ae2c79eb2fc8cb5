#pragma once
// A read-only note of fixed lines (help text beside a form's controls): each
// line stays as written, and the note asks for the room to show all of them
// instead of wrapping them raggedly at its current width.

#include <QStringList>

class QPlainTextEdit;

namespace ledgrix::ui {

void setNoteLines(QPlainTextEdit& note, const QStringList& lines);

}  // namespace ledgrix::ui
