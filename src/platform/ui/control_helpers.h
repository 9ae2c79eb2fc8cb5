#pragma once
// Small builders the dialogs share for their plain controls.

#include <QString>
#include <initializer_list>

class QBoxLayout;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace ledgrix::ui {

// Sets a control's hint: its status-bar text and its tool tip.
void setHint(QWidget* control, const QString& text);

// A bold caption over a panel of controls.
QLabel* headingLabel(const QString& text, QWidget* parent);

// A push button named `name` (its object name) that Enter in the dialog does
// not click unless it is the default button.
QPushButton* plainButton(QWidget* parent, const QString& name, const QString& caption);
// The same, added at the end of `row`.
QPushButton* plainButton(QWidget* parent, QBoxLayout* row, const QString& name, const QString& caption);

// A search line at the end of `column`: the caption, buddy of the edit
// named `name` that takes the rest of the line. Returns the edit.
QLineEdit* addSearchLine(QBoxLayout* column, QWidget* parent, const QString& caption, const QString& name);

// True for Ctrl alone with one of `keys`.
bool isCtrlKey(const QKeyEvent& key, std::initializer_list<int> keys);

// Esc closes a dialog when it is released, and only an Esc pressed in the
// dialog itself: the release of one that closed a message box is not its.
class EscapeWatch {
public:
    // True (the key goes no further) for Esc without modifiers, which is noted.
    bool pressed(const QKeyEvent& key);
    // True for the release of a noted Esc; the note goes.
    bool released(const QKeyEvent& key);

private:
    bool m_pressed = false;
};

}  // namespace ledgrix::ui
