#pragma once
// Typed keys in line edits judged the way the program's keystroke validators
// expect (ValidReal, ValidPhoneNumber): by the box's text and caret as the key
// will meet them. Typing replaces a selection, so the validators see the text
// without it; in a box with a fixed mask a digit typed where the mask holds a
// literal steps over the literal, as masked edits do ("4025550199" in a
// "000-000-0000" box gives "402-555-0199").

#include <QObject>
#include <QString>
#include <functional>

class QKeyEvent;
class QLineEdit;

namespace ledgrix::ui {

// The text a typed key meets: the selection removed, the caret at its start.
struct TypedText {
    QString text;
    int caret = 0;
};
TypedText typedText(const QLineEdit& edit);

// Judges one typed printable key against `mask` (its "0" places take digits,
// every other character is a literal): the literals at the caret are stepped
// over first, then `accept` is asked with the key and the caret that follows.
// The key first removes a selection (as typing over it does, also when the
// key is then refused). A refused key answers true (it goes no further); an
// accepted one inserts the stepped-over literals and answers false, so the
// edit itself then inserts the key.
// Keys that are not one printable character are left to the edit (false).
bool maskedKeyPress(QLineEdit& edit, const QKeyEvent& event, const QString& mask,
                    const std::function<bool(QChar key, int caret)>& accept);

// A printable key judged by `accept` against the text it meets; true when
// refused. Used for number boxes (ValidReal).
bool filteredKeyPress(QLineEdit& edit, const QKeyEvent& event,
                      const std::function<bool(QChar key, const QString& text)>& accept);

// The keys of a whole-number box, as an event filter on its edit: printable
// keys are judged by `accept` (ValidInt) as filteredKeyPress does, but a point
// or a comma is refused with a beep and `tell` given the reason for the
// status bar; so are the digits typed right after it, which would otherwise
// join the whole part ("80000.5" would read 800005). Any other key, or
// leaving the box, ends that.
class WholeNumberKeys final : public QObject {
public:
    WholeNumberKeys(QLineEdit* edit, std::function<bool(QChar key, const QString& text)> accept,
                    std::function<void()> tell);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool refuse();

    QLineEdit* m_edit;
    std::function<bool(QChar, const QString&)> m_accept;
    std::function<void()> m_tell;
    bool m_afterSeparator = false;  // a point or comma was refused and only digits came since
};

}  // namespace ledgrix::ui
