#include "platform/ui/date_box.h"

#include "platform/ui/app_services.h"
#include "platform/ui/date_texts.h"
#include "platform/ui/message_service.h"
#include "platform/ui/qt_dates.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <QValidator>

namespace ledgrix::ui {

namespace {

bool dateCharacter(QChar c) { return c.isDigit() || c == u'/' || c == u'-' || c == u'.'; }

// Typed text that can only be a whole date: eight digits, or three parts with a four-digit year.
bool fullyTyped(const QString& text) {
    int digits = 0, separators = 0, lastRun = 0;
    for (QChar c : text) {
        if (c.isDigit()) {
            ++digits;
            ++lastRun;
        } else {
            ++separators;
            lastRun = 0;
        }
    }
    return (separators == 0 && digits == 8) || (separators == 2 && lastRun == 4);
}

}  // namespace

DateBox::DateBox(QWidget* parent) : QDateEdit(parent) {
    setDisplayFormat(longDateQtFormat());
    setCalendarPopup(true);
    setKeyboardTracking(false);
}

void DateBox::showTyped() {
    // The date edit's own validator would rewrite the text ("02/31" to "02/28"): off while typing.
    if (lineEdit()->validator()) {
        m_validator = lineEdit()->validator();
        lineEdit()->setValidator(nullptr);
    }
    lineEdit()->setText(m_typed);
    lineEdit()->setCursorPosition(static_cast<int>(m_typed.size()));
}

void DateBox::stopTyping() {
    m_typing = false;
    m_typed.clear();
    if (m_validator) lineEdit()->setValidator(m_validator);
}

bool DateBox::commitTyped() {
    if (!m_typing) return true;
    if (const std::optional<Date> d = dateFormat().parseFullDate(m_typed)) {
        stopTyping();
        setDate(toQDate(*d));
        lineEdit()->setText(textFromDateTime(dateTime()));  // shown even when the date did not change
        return true;
    }
    showError(QStringLiteral("'%1' is not a valid date").arg(m_typed.trimmed()));
    showTyped();
    return false;
}

void DateBox::keyPressEvent(QKeyEvent* event) {
    const QString text = event->text();
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && text.size() == 1 && dateCharacter(text.at(0)) && !isReadOnly()) {
        if (!m_typing) {
            m_typing = true;  // the first key replaces the date shown
            m_typed.clear();
        }
        const bool fits = m_typed.size() < 10;  // "mm/dd/yyyy" at most
        m_typed += text.at(0);
        showTyped();
        // A key past the longest date is not dropped unseen: the text is refused as it stands.
        if (!fits || (fullyTyped(m_typed) && dateFormat().parseFullDate(m_typed))) commitTyped();
        event->accept();
        return;
    }
    if (m_typing) {
        switch (event->key()) {
        case Qt::Key_Backspace:
            m_typed.chop(1);
            showTyped();
            event->accept();
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (!commitTyped()) {
                event->accept();  // the dialog's default button does not run on a refused date
                return;
            }
            break;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            if (!commitTyped()) {
                event->accept();
                return;
            }
            break;
        default:
            stopTyping();  // arrows and the like work on the date shown
            lineEdit()->setText(textFromDateTime(dateTime()));
            break;
        }
    }
    QDateEdit::keyPressEvent(event);
}

bool DateBox::focusNextPrevChild(bool next) {
    return QWidget::focusNextPrevChild(next);  // Tab leaves the box instead of stepping its sections
}

void DateBox::focusOutEvent(QFocusEvent* event) {
    if (m_typing && !commitTyped()) {
        QDateEdit::focusOutEvent(event);
        showTyped();
        QTimer::singleShot(0, this, [this] { setFocus(); });
        return;
    }
    QDateEdit::focusOutEvent(event);
}

}  // namespace ledgrix::ui
