#include "platform/ui/key_filter.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace ledgrix::ui {

namespace {

// One printable character typed, or null.
QChar typedKey(const QKeyEvent& event) {
    const QString text = event.text();
    if (text.size() != 1) return QChar();
    const QChar key = text.at(0);
    return key.unicode() >= 32 && key.unicode() <= 126 ? key : QChar();
}

void removeSelection(QLineEdit& edit) {
    if (edit.hasSelectedText()) edit.del();  // the binding writes the changed text as typing does
}

}  // namespace

TypedText typedText(const QLineEdit& edit) {
    TypedText t{edit.text(), edit.cursorPosition()};
    if (edit.hasSelectedText()) {
        const int start = edit.selectionStart();
        t.text.remove(start, edit.selectedText().size());
        t.caret = start;
    }
    return t;
}

bool maskedKeyPress(QLineEdit& edit, const QKeyEvent& event, const QString& mask,
                    const std::function<bool(QChar key, int caret)>& accept) {
    const QChar key = typedKey(event);
    if (key.isNull()) return false;
    const TypedText at = typedText(edit);
    QString literals;
    int caret = at.caret;
    // Step over literals only at the end of the text: inside it they are there already.
    if (key.isDigit() && caret == at.text.size())
        while (caret < mask.size() && mask.at(caret) != u'0')
            literals += mask.at(caret++);
    removeSelection(edit);  // a printable key replaces the selection, even one it is refused in
    if (!accept(key, caret)) return true;
    if (!literals.isEmpty()) edit.insert(literals);
    return false;
}

bool filteredKeyPress(QLineEdit& edit, const QKeyEvent& event,
                      const std::function<bool(QChar key, const QString& text)>& accept) {
    const QChar key = typedKey(event);
    if (key.isNull()) return false;
    return !accept(key, typedText(edit).text);  // the edit replaces a selection itself
}

}  // namespace ledgrix::ui
