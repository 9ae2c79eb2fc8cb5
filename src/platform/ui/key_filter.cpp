#include "platform/ui/key_filter.h"

#include <QApplication>
#include <QEvent>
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

WholeNumberKeys::WholeNumberKeys(QLineEdit* edit, std::function<bool(QChar key, const QString& text)> accept,
                                 std::function<void()> tell)
    : QObject(edit), m_edit(edit), m_accept(std::move(accept)), m_tell(std::move(tell)) {
    edit->installEventFilter(this);
}

bool WholeNumberKeys::refuse() {
    QApplication::beep();
    if (m_tell) m_tell();
    return true;
}

bool WholeNumberKeys::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_edit) return false;
    if (event->type() == QEvent::FocusOut) m_afterSeparator = false;
    if (event->type() != QEvent::KeyPress) return false;
    const auto& key = static_cast<const QKeyEvent&>(*event);
    const QChar typed = typedKey(key);
    if (typed == u'.' || typed == u',') {
        m_afterSeparator = true;
        return refuse();
    }
    if (m_afterSeparator && typed.isDigit()) return refuse();
    if (key.key() == Qt::Key_Shift || key.key() == Qt::Key_Control || key.key() == Qt::Key_Alt ||
        key.key() == Qt::Key_Meta)
        return false;  // a modifier going down leaves things as they are
    m_afterSeparator = false;
    return filteredKeyPress(*m_edit, key, m_accept);
}

}  // namespace ledgrix::ui
