#pragma once
// Small builders the dialogs share for their plain controls.

#include <QString>
#include <Qt>
#include <functional>
#include <initializer_list>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

class QAbstractButton;
class QAbstractItemView;

class QBoxLayout;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QEvent;
class QGridLayout;
class QStatusBar;
class QWidget;

namespace ledgrix::ui {

class DatasetGrid;
class DatasetNavigator;

// Sets a control's hint: its status-bar text and its tool tip.
void setHint(QWidget* control, const QString& text);

// A bold caption over a panel of controls.
QLabel* headingLabel(const QString& text, QWidget* parent);

// A push button named `name` (its object name) that Enter in the dialog does
// not click unless it is the default button.
QPushButton* plainButton(QWidget* parent, const QString& name, const QString& caption);
// The same, added at the end of `row`.
QPushButton* plainButton(QWidget* parent, QBoxLayout* row, const QString& name, const QString& caption);

// An editor's Add, Edit, Del and Save buttons (plain buttons) side by side at
// the end of `row`, named `prefix` followed by "AddBtn", "EditBtn", "DelBtn"
// and "SaveBtn".
std::tuple<QPushButton*, QPushButton*, QPushButton*, QPushButton*> addEditButtons(QWidget* parent, QBoxLayout* row,
                                                                                  const QString& prefix);

// Gives each of `buttons`, in turn, the access key of the first letter of its
// caption that no other control of its window marks (a label, button, check
// box, group box or tab) where both can be seen at once: controls on another
// page of a stacked or tabbed panel do not count. A caption without a free
// letter gets none. Call it once every control of the window exists.
void giveAccessKeys(std::initializer_list<QAbstractButton*> buttons);

// A label captioned `caption` at (row, column) of `grid` and `field` right of it:
// the label is the field's buddy, so its "&" letter moves the focus there.
QLabel* addLabelledField(QGridLayout* grid, int row, const QString& caption, QWidget* field, int column = 0);

// A search line at the end of `column`: the caption, buddy of the edit
// named `name` that takes the rest of the line. Returns the edit.
QLineEdit* addSearchLine(QBoxLayout* column, QWidget* parent, const QString& caption, const QString& name);

// The browse column of an editor dialog, added to `halves` with a stretch of
// 1: the search line (as addSearchLine builds it), below it the navigator and
// the grid, which takes the rest of the height. Each control has its name.
std::tuple<QLineEdit*, DatasetNavigator*, DatasetGrid*> addBrowseColumn(QBoxLayout* halves, QWidget* parent,
                                                                        const QString& searchCaption,
                                                                        const QString& searchName,
                                                                        const QString& navigatorName,
                                                                        const QString& gridName);

// True for Ctrl alone with one of `keys`.
bool isCtrlKey(const QKeyEvent& key, std::initializer_list<int> keys);

// The presses a window received, each with the modifiers held as it went
// down. A window that acts on a key's release asks here first: the release of
// the Esc that closed a menu or a message box reaches the window below, which
// never saw its press, and must do nothing there; and Ctrl let go before S
// still makes the release that of Ctrl+S.
class KeyPresses {
public:
    // Notes the press of `key`; an auto-repeat keeps the first press's note.
    void pressed(const QKeyEvent& key);
    // The modifiers of the press that `key` releases, whose note goes; nothing
    // for an auto-repeat release or one whose press this window did not get.
    std::optional<Qt::KeyboardModifiers> released(const QKeyEvent& key);
    bool isPressed(int key) const;
    void clear() { m_pressed.clear(); }

private:
    std::vector<std::pair<int, Qt::KeyboardModifiers>> m_pressed;
};

// For a window whose keyReleaseEvent acts on keys (Esc closes it): the
// releases it meets are only those of keys pressed in it, each carrying the
// modifiers of its press; the others go no further. Esc's press is kept from
// the window (a dialog would close on it), so Esc acts once, on its release.
// An Esc pressed in one of the window's own controls is the window's too (an
// edit or a list that would keep it, the menu bar that keeps the focus after
// a menu), except where the control acts on Esc itself: an item view's editor,
// the menu bar while one of its items is highlighted. An Esc that went to a
// menu, a box or another window is not the window's.
void actOnOwnKeyReleases(QWidget& window);

// From now on an Alt chord that marks no access key of its window types
// nothing, where a text box would type its letter (Alt+U, P typed "up"); the
// program's own Alt keys still reach their controls. Access keys and
// shortcuts are matched before a key press is delivered, so a chord that
// reaches a control has none. For the whole application; once.
void ignoreUnmarkedAltChords();

// The width a grid beside controls `otherWidth` pixels wide may take in
// `window`: the screen's width (at least 1280 pixels, the screens the dialogs
// are laid out for), less those controls and the window's edges and spacing.
int roomBeside(const QWidget& window, int otherWidth);
// A one-column list at least as wide as its longest line beside a scroll bar,
// so that no line is cut; call it after filling the list.
void showLinesWhole(QAbstractItemView& list);
// A window that grew after it was placed (its grid widened to its columns)
// is laid out again and, when it now runs off its screen, centred on it; and
// so again each time it grows while shown.
void keepOnScreen(QWidget& window);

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

// The keys of an editor dialog: Esc runs `close` when it is released (as
// EscapeWatch tells), Ctrl+A `add`, Ctrl+D `del`, Ctrl+E `edit`, Ctrl+S
// `save` and Ctrl+X `cancel` when pressed; Ctrl+W shows the dialog's object
// name in `statusBar`. A Ctrl key whose step is empty is left to the control.
class EditorKeys {
public:
    explicit EditorKeys(const QWidget* dialog) : m_dialog(dialog) {}

    std::function<void()> add, del, edit, save, cancel, close;
    QStatusBar* statusBar = nullptr;

    // True for Esc without modifiers and for Ctrl with a key that has a step.
    bool takes(const QKeyEvent& key) const;
    // Runs the step of Esc or of the Ctrl key `key`; false when it has none.
    bool run(int key) const;
    // A key event met in the dialog: true when it goes no further.
    bool filter(const QEvent& event);

private:
    const std::function<void()>* stepOf(int key) const;

    const QWidget* m_dialog;
    EscapeWatch m_escape;
};

}  // namespace ledgrix::ui
