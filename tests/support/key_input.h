#pragma once
// Keys as a clerk presses them, delivered to a widget the way the window
// system does (press and release through the application, so event filters,
// shortcuts and Tab handling see them), and a dialog shown as the active
// window so focus moves as on screen.

#include <QApplication>
#include <QKeyEvent>
#include <QString>
#include <QWidget>

namespace ledgrix::test {

// One key: its code, modifiers and the text it types.
inline void clickKey(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                     const QString& text = QString()) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(target, &release);
}

// Each character of `text` typed in turn.
inline void clickKeys(QWidget* target, const QString& text) {
    for (QChar c : text) {
        int key = c.toUpper().unicode();
        if (c == u'/') key = Qt::Key_Slash;
        else if (c == u'-') key = Qt::Key_Minus;
        clickKey(target, key, Qt::NoModifier, QString(c));
    }
}

// Shows `window` and makes it the active window.
inline void showActive(QWidget& window) {
    window.show();
    window.activateWindow();
    for (int i = 0; i < 100 && !window.isActiveWindow(); ++i)
        QApplication::processEvents();
}

// Moves the focus as a click into `target` does, and lets the focus events run.
inline void moveFocus(QWidget* target) {
    target->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
}

// Tab (or Shift+Tab) in `from` as the window system sends it: Tab with its
// text "\t", Shift+Tab as Backtab. Returns where the focus went.
inline QWidget* pressTab(QWidget* from, bool backwards = false) {
    if (backwards)
        clickKey(from, Qt::Key_Backtab, Qt::ShiftModifier);
    else
        clickKey(from, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
    return QApplication::focusWidget();
}

}  // namespace ledgrix::test
