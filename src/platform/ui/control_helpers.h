#pragma once
// Small builders the dialogs share for their plain controls.

#include <QString>
#include <initializer_list>

class QBoxLayout;
class QKeyEvent;
class QLabel;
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

// True for Ctrl alone with one of `keys`.
bool isCtrlKey(const QKeyEvent& key, std::initializer_list<int> keys);

}  // namespace ledgrix::ui
