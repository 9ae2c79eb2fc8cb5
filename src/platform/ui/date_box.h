#pragma once
// The date box of the report, calculation and check dialogs: a QDateEdit in
// "mm/dd/yyyy" with a calendar pop-up that also takes a date typed in full,
// with or without the slashes ("02032027", "2/3/2027", "2/3/27"). The typed
// text shows as it is typed and replaces the date shown; a date typed with a
// four-digit year becomes the box's date at once, a shorter one when the box
// is left or Enter is pressed. Text that is no full date is refused there with
// "'...' is not a valid date": the box keeps the text for correction and the
// focus, and its date stays what it was. Arrow keys and the calendar work as
// in any date edit; Tab goes to the next control, not the next part of the date.

#include <QDateEdit>
#include <QPointer>
#include <QString>

class QValidator;

namespace ledgrix::ui {

class DateBox : public QDateEdit {
    Q_OBJECT
public:
    explicit DateBox(QWidget* parent = nullptr);

    // Typed text that is not yet (or no) date.
    bool typing() const { return m_typing; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void showTyped();
    // Makes the typed text the date; false (after the error box) when it is none.
    bool commitTyped();
    void stopTyping();

    QString m_typed;
    bool m_typing = false;
    QPointer<const QValidator> m_validator;  // the date edit's own, set aside while typing
};

}  // namespace ledgrix::ui
