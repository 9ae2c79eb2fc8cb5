#pragma once
// Keys as a clerk presses them, delivered to a widget the way the window
// system does (press and release through the application, so event filters,
// shortcuts and Tab handling see them), and a dialog shown as the active
// window so focus moves as on screen.

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QKeyEvent>
#include <QString>
#include <QStringList>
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

// The letter a caption marks as its access key ("A&dd" marks D), or none.
inline QChar accessLetter(const QString& caption) {
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption.at(i) != u'&')
            continue;
        if (caption.at(i + 1) != u'&')
            return caption.at(i + 1).toUpper();
        ++i;
    }
    return QChar();
}

// What is wrong with `button`'s access key in its window, "" when nothing:
// a letter that another caption shown there marks too, or no letter though
// one of its caption's letters is marked by no caption shown there.
inline QString accessKeyFault(QAbstractButton* button) {
    QString marked;  // the letters the other captions shown mark
    for (QWidget* control : button->window()->findChildren<QWidget*>()) {
        if (control == button || !control->isVisible())
            continue;
        QString caption;
        if (auto* label = qobject_cast<QLabel*>(control))
            caption = label->text();
        else if (auto* other = qobject_cast<QAbstractButton*>(control))
            caption = other->text();
        else if (auto* group = qobject_cast<QGroupBox*>(control))
            caption = group->title();
        if (const QChar letter = accessLetter(caption); !letter.isNull())
            marked += letter;
    }
    const QChar own = accessLetter(button->text());
    if (!own.isNull())
        return marked.contains(own) ? button->text() + QStringLiteral(": its key is another caption's") : QString();
    for (const QChar c : button->text())
        if (c.isLetter() && !marked.contains(c.toUpper()))
            return button->text() + QStringLiteral(": no key, though ") + c + QStringLiteral(" is free");
    return QString();
}

// The letters marked twice among the captions shown in `window` (buttons,
// labels of a control, group boxes), each as "A and B share X"; "" when none.
inline QString lettersMarkedTwice(QWidget& window) {
    QStringList clashes;
    QList<QPair<QChar, QString>> marked;
    for (QWidget* control : window.findChildren<QWidget*>()) {
        if (!control->isVisible())
            continue;
        QString caption;
        if (auto* label = qobject_cast<QLabel*>(control); label && label->buddy())
            caption = label->text();
        else if (auto* button = qobject_cast<QAbstractButton*>(control))
            caption = button->text();
        else if (auto* group = qobject_cast<QGroupBox*>(control))
            caption = group->title();
        const QChar letter = accessLetter(caption);
        if (letter.isNull())
            continue;
        for (const auto& [other, otherCaption] : marked)
            if (other == letter)
                clashes << otherCaption + QStringLiteral(" and ") + caption + QStringLiteral(" share ") + letter;
        marked.append({letter, caption});
    }
    return clashes.join(u'\n');
}

}  // namespace ledgrix::test
