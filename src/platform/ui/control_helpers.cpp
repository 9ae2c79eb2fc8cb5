/*
 * Builds the labels, buttons and search columns that the dialogs have in common, hands out their
 * access keys, keeps windows on their screen and decides which key events a window acts on. The
 * builders hand their widgets to the given parent and place them in the caller's layout. The key
 * handling rests on pairing: a press is noted first, and a release counts only when its note is
 * found. Event filters do this for a whole window or application, while EditorKeys is called by
 * the dialog and runs the steps set on it. The filter objects belong to the window or application
 * they watch, so nobody has to delete them.
 */
#include "platform/ui/control_helpers.h"

#include "platform/ui/dataset_model.h"
#include "platform/ui/dataset_navigator.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QBoxLayout>
#include <QCoreApplication>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QSet>
#include <QStackedWidget>
#include <QTabBar>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <algorithm>

namespace ledgrix::ui {

void setHint(QWidget* control, const QString& text) {
    control->setStatusTip(text);
    control->setToolTip(text);
}

QLabel* headingLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

QPushButton* plainButton(QWidget* parent, const QString& name, const QString& caption) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    // A push button inside a dialog is auto-default from the start, so this has to be switched off
    // for each button.
    button->setAutoDefault(false);
    return button;
}

QPushButton* plainButton(QWidget* parent, QBoxLayout* row, const QString& name, const QString& caption) {
    QPushButton* button = plainButton(parent, name, caption);
    row->addWidget(button);
    return button;
}

std::tuple<QPushButton*, QPushButton*, QPushButton*, QPushButton*> addEditButtons(QWidget* parent, QBoxLayout* row,
                                                                                  const QString& prefix) {
    QPushButton* add = plainButton(parent, row, prefix + QStringLiteral("AddBtn"), QStringLiteral("Add"));
    QPushButton* edit = plainButton(parent, row, prefix + QStringLiteral("EditBtn"), QStringLiteral("Edit"));
    QPushButton* del = plainButton(parent, row, prefix + QStringLiteral("DelBtn"), QStringLiteral("Del"));
    QPushButton* save = plainButton(parent, row, prefix + QStringLiteral("SaveBtn"), QStringLiteral("Save"));
    return {add, edit, del, save};
}

namespace {

// The letter `text` marks as its access key ("Co&mments" marks M), or none.
QChar accessLetter(const QString& text) {
    // The loop stops one short of the end, so a lone "&" at the end marks nothing. "&&" is a
    // literal ampersand and both characters are skipped: in "R&&D &Log" the pair at 1 and 2 is
    // passed over and the "&" at 5 gives L.
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text.at(i) != u'&')
            continue;
        if (text.at(i + 1) == u'&') {
            ++i;
            continue;
        }
        return text.at(i + 1).toUpper();
    }
    return QChar();
}

// False when `a` and `b` lie on different pages of one stacked panel (a tab
// page or a stacked widget's page), so never show together.
bool shownTogether(const QWidget* a, const QWidget* b) {
    // Climbs from `a` and looks at each stacked widget on the way. The two are apart when that
    // stack holds `b` but the page `a` came up through does not. A tab widget keeps its pages in a
    // stacked widget too, so tabs need no case of their own. isAncestorOf is false for the widget
    // itself, hence the separate test of `page` against `b`.
    for (const QWidget* page = a; page && page->parentWidget(); page = page->parentWidget()) {
        const auto* stack = qobject_cast<const QStackedWidget*>(page->parentWidget());
        if (stack && stack->isAncestorOf(b) && !page->isAncestorOf(b) && page != b)
            return false;
    }
    return true;
}

// The letters marked near `button` in its window, but for those of `skip`.
QSet<QChar> lettersInUse(const QWidget& button, const std::vector<QAbstractButton*>& skip) {
    // Letters are kept in upper case, as accessLetter returns them, so a caller must look them up
    // in upper case too.
    QSet<QChar> used;
    const auto note = [&used](const QString& text) {
        if (const QChar letter = accessLetter(text); !letter.isNull())
            used.insert(letter);
    };
    for (const QWidget* control : button.window()->findChildren<QWidget*>()) {
        if (std::find(skip.begin(), skip.end(), control) != skip.end() || !shownTogether(control, &button))
            continue;
        if (const auto* label = qobject_cast<const QLabel*>(control))
            note(label->text());
        else if (const auto* other = qobject_cast<const QAbstractButton*>(control))
            note(other->text());
        else if (const auto* group = qobject_cast<const QGroupBox*>(control))
            note(group->title());
        else if (const auto* tabs = qobject_cast<const QTabBar*>(control))
            for (int i = 0; i < tabs->count(); ++i)
                note(tabs->tabText(i));
    }
    return used;
}

}  // namespace

// The buttons are served in list order and the letters are gathered anew for each, so a letter
// just given is taken for the next one. With nothing else marked, "Save" becomes "&Save" and
// "Search" then becomes "S&earch". The pointers must not be null.
void giveAccessKeys(std::initializer_list<QAbstractButton*> buttons) {
    std::vector<QAbstractButton*> waiting(buttons.begin(), buttons.end());
    for (QAbstractButton* button : buttons) {
        waiting.erase(std::find(waiting.begin(), waiting.end(), button));
        QString caption = button->text();
        // A caption that already marks a letter keeps it.
        if (!accessLetter(caption).isNull())
            continue;
        const QSet<QChar> used = lettersInUse(*button, waiting);
        for (qsizetype i = 0; i < caption.size(); ++i)
            if (caption.at(i).isLetter() && !used.contains(caption.at(i).toUpper())) {
                caption.insert(i, u'&');
                button->setText(caption);
                break;
            }
    }
}

// The label is created under the field's parent, and the pair fills two columns: with `column` 2
// the label stands in 2 and the field in 3. A second pair in the same row must therefore start at
// least two columns further on.
QLabel* addLabelledField(QGridLayout* grid, int row, const QString& caption, QWidget* field, int column) {
    auto* label = new QLabel(caption, field->parentWidget());
    label->setBuddy(field);
    grid->addWidget(label, row, column);
    grid->addWidget(field, row, column + 1);
    return label;
}

QLineEdit* addSearchLine(QBoxLayout* column, QWidget* parent, const QString& caption, const QString& name) {
    auto* line = new QHBoxLayout;
    auto* label = new QLabel(caption, parent);
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    label->setBuddy(edit);
    line->addWidget(label);
    line->addWidget(edit, 1);
    column->addLayout(line);
    return edit;
}

// The search line and the navigator are added without a stretch and the grid with 1, which is why
// spare height goes to the grid alone.
std::tuple<QLineEdit*, DatasetNavigator*, DatasetGrid*> addBrowseColumn(QBoxLayout* halves, QWidget* parent,
                                                                        const QString& searchCaption,
                                                                        const QString& searchName,
                                                                        const QString& navigatorName,
                                                                        const QString& gridName) {
    auto* column = new QVBoxLayout;
    halves->addLayout(column, 1);
    QLineEdit* search = addSearchLine(column, parent, searchCaption, searchName);
    auto* navigator = new DatasetNavigator(parent);
    navigator->setObjectName(navigatorName);
    column->addWidget(navigator);
    auto* grid = new DatasetGrid(parent);
    grid->setObjectName(gridName);
    column->addWidget(grid, 1);
    return {search, navigator, grid};
}

// The modifiers are compared as a whole, so Ctrl+Shift with the key does not count, nor does a
// keypad key, which carries a modifier of its own.
bool isCtrlKey(const QKeyEvent& key, std::initializer_list<int> keys) {
    return key.modifiers() == Qt::ControlModifier && std::find(keys.begin(), keys.end(), key.key()) != keys.end();
}

// Holds at most one note for a key code, which lets released() stop at the first match.
void KeyPresses::pressed(const QKeyEvent& key) {
    if (!isPressed(key.key()))
        m_pressed.emplace_back(key.key(), key.modifiers());
}

std::optional<Qt::KeyboardModifiers> KeyPresses::released(const QKeyEvent& key) {
    // While a key is held, auto-repeat can send releases although it is still down; the note has
    // to stay for the real one.
    if (key.isAutoRepeat())
        return std::nullopt;
    const auto note = std::find_if(m_pressed.begin(), m_pressed.end(),
                                   [&key](const auto& pressed) { return pressed.first == key.key(); });
    if (note == m_pressed.end())
        return std::nullopt;
    // Copied before the erase, which makes `note` invalid.
    const Qt::KeyboardModifiers modifiers = note->second;
    m_pressed.erase(note);
    return modifiers;
}

bool KeyPresses::isPressed(int key) const {
    return std::any_of(m_pressed.begin(), m_pressed.end(), [key](const auto& pressed) { return pressed.first == key; });
}

namespace {

// A control of the window that acts on Esc itself: an item view's editor
// (Esc drops the edit) and the menu bar while an item of it is highlighted
// (Esc leaves the menu bar). Its Esc is not the window's.
bool takesEscapeItself(const QWidget& control) {
    if (const auto* bar = qobject_cast<const QMenuBar*>(&control))
        return bar->activeAction() != nullptr;
    // The walk starts at the control itself, so the view counts as well as an editor inside it. It
    // ends at the window, so a view outside that window plays no part.
    for (const QWidget* w = &control; w && !w->isWindow(); w = w->parentWidget())
        if (qobject_cast<const QAbstractItemView*>(w))
            return true;
    return false;
}

// Watches the key events of the whole application, since an Esc pressed in
// a control of the window (an edit, a list, the menu bar left holding the
// focus after a menu) may never reach the window: the control keeps it.
class OwnKeyReleases final : public QObject {
public:
    // The window is the parent, so the filter goes when the window does and is then no longer
    // called.
    explicit OwnKeyReleases(QWidget& window) : QObject(&window), m_window(window) {
        QCoreApplication::instance()->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
            return false;
        // Key events also pass through receivers that are no widgets, such as the native window
        // object; the cast below needs this test.
        if (!watched->isWidgetType())
            return false;
        auto* target = static_cast<QWidget*>(watched);
        auto* key = static_cast<QKeyEvent*>(event);
        if (target == &m_window)
            return windowKey(*key);
        // A menu or message box is a window of its own, so its Esc ends here unnoted. Keys other
        // than Esc stay with the control that has the focus.
        if (target->window() != &m_window || key->key() != Qt::Key_Escape)
            return false;
        if (event->type() == QEvent::KeyPress) {
            if (key->modifiers() != Qt::NoModifier || takesEscapeItself(*target))
                return false;
            // Noted and stopped here, so the control never sees this press; the release below
            // finds the note.
            m_presses.pressed(*key);
            return true;
        }
        // An Esc whose press was left to the control has no note, so its release goes to the
        // control as well.
        if (key->isAutoRepeat() || !m_presses.isPressed(Qt::Key_Escape))
            return false;
        // The release goes to the window, which acts on it; an edit would keep it.
        QKeyEvent toWindow(QEvent::KeyRelease, key->key(), key->modifiers(), key->text());
        // The sent event passes through this same filter with the window as its target. There
        // windowKey takes the note away and lets the release through, which is why the test above
        // only looks at the note and does not remove it.
        QCoreApplication::sendEvent(&m_window, &toWindow);
        return true;
    }

private:
    static bool isPlainEscape(const QKeyEvent& key) {
        return key.key() == Qt::Key_Escape && key.modifiers() == Qt::NoModifier;
    }

    // A key event the window itself receives (also one its control passed on).
    bool windowKey(QKeyEvent& key) {
        if (key.type() == QEvent::KeyPress) {
            // Every key is noted, not just Esc, because the release of a key without a note is
            // stopped below.
            m_presses.pressed(key);
            return isPlainEscape(key);
        }
        const std::optional<Qt::KeyboardModifiers> pressedWith = m_presses.released(key);
        if (!pressedWith)
            return true;
        // Changed in place before the window gets the event. If Ctrl is let go before S, the
        // release of S arrives without modifiers and leaves here with Ctrl again.
        key.setModifiers(*pressedWith);
        return false;
    }

    QWidget& m_window;
    KeyPresses m_presses;
};

// Alt with a printable key that is delivered: no access key took it. The
// control gets the key without its text, so that nothing types it while the
// program's own Alt keys (Alt+D in the odometer grid) still act. Ctrl+Alt is
// AltGr on some keyboards and types its character.
class UnmarkedAltChords final : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers mods = key->modifiers();
        // The test for empty text also ends the recursion: the copy sent below comes through this
        // filter again and passes because it has no text.
        if (!mods.testFlag(Qt::AltModifier) || mods.testFlag(Qt::ControlModifier) || key->text().isEmpty() ||
            !key->text().at(0).isPrint())
            return false;
        QKeyEvent untyped(QEvent::KeyPress, key->key(), mods, QString(), key->isAutoRepeat(),
                          static_cast<quint16>(key->count()));
        QCoreApplication::sendEvent(watched, &untyped);
        return true;
    }
};

}  // namespace

void ignoreUnmarkedAltChords() {
    // Becomes null when the application object is destroyed, so a later application gets its own
    // filter. A call made before there is an application does nothing and can be repeated.
    static QPointer<UnmarkedAltChords> installed;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || installed)
        return;
    installed = new UnmarkedAltChords(app);
    app->installEventFilter(installed);
}

// Call it once for a window. A second watcher would not see the Esc press that the first one
// stops, would find no note for the release and would stop that too.
void actOnOwnKeyReleases(QWidget& window) { new OwnKeyReleases(window); }

int roomBeside(const QWidget& window, int otherWidth) {
    constexpr int LeastScreenWidth = 1280;
    constexpr int Edges = 32;  // the window's frame, margins and the spacing between the halves
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    // On a screen 1920 pixels wide with controls of 400 the result is 1920 - 400 - 32 = 1488. A
    // screen of 1024, or none at all, counts as 1280 and gives 848.
    const int screenWidth = std::max(LeastScreenWidth, screen ? screen->availableGeometry().width() : 0);
    return std::max(0, screenWidth - otherWidth - Edges);
}

void showLinesWhole(QAbstractItemView& list) {
    // The minimum is only ever raised. The scroll bar's width is counted even while it is hidden,
    // so a line stays whole when the bar appears: 180 for the text, 2 * 1 for the frame and 17 for
    // the bar make 199.
    list.setMinimumWidth(std::max(list.minimumWidth(), list.sizeHintForColumn(0) + 2 * list.frameWidth() +
                                                           list.verticalScrollBar()->sizeHint().width()));
}

namespace {

// Moves `window` back onto its screen when it runs off it: centred, or as
// far up and left as it goes when it is larger than the screen.
void moveOntoScreen(QWidget& window) {
    const QScreen* screen = window.screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // The frame with its title bar is measured, and move() places that same frame, so the two
    // agree.
    QRect frame = window.frameGeometry();
    if (area.contains(frame))
        return;
    frame.moveCenter(area.center());
    // On an area of 1920 by 1040 at 0, 0, a frame of 2000 by 500 is centred at -40, 270 and then
    // held at 0, 270, so its left edge and title bar stay within reach.
    window.move(std::max(area.left(), frame.left()), std::max(area.top(), frame.top()));
}

// A window that grows while it is shown (its grid widened to the rows a save
// brought) is moved back onto its screen each time.
class ScreenKeeper final : public QObject {
public:
    explicit ScreenKeeper(QWidget& window) : QObject(&window), m_window(window) {
        // keepOnScreen finds the keeper by this name. The class has no Q_OBJECT, so the type alone
        // would not tell it from other children.
        setObjectName(QStringLiteral("ScreenKeeper"));
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &m_window && event->type() == QEvent::Resize && m_window.isVisible() && !m_moving) {
            const auto* resize = static_cast<const QResizeEvent*>(event);
            if (resize->size().width() > resize->oldSize().width() ||
                resize->size().height() > resize->oldSize().height()) {
                // Guards against a resize that arrives while the move is still going on, which
                // would start another move from inside this one.
                m_moving = true;
                moveOntoScreen(m_window);
                m_moving = false;
            }
        }
        return false;
    }

private:
    QWidget& m_window;
    bool m_moving = false;
};

}  // namespace

void keepOnScreen(QWidget& window) {
    // Lays out pending changes first, as the window may grow by it; otherwise the old size would
    // be measured.
    if (window.layout())
        window.layout()->activate();
    moveOntoScreen(window);
    // Repeated calls share one keeper, which the window owns.
    if (!window.findChild<ScreenKeeper*>(QStringLiteral("ScreenKeeper"), Qt::FindDirectChildrenOnly))
        new ScreenKeeper(window);
}

bool EscapeWatch::pressed(const QKeyEvent& key) {
    if (key.key() != Qt::Key_Escape || key.modifiers() != Qt::NoModifier)
        return false;
    m_pressed = true;
    return true;
}

bool EscapeWatch::released(const QKeyEvent& key) {
    // The modifiers are not looked at here: an Esc pressed alone still counts when Shift went down
    // before its release.
    if (key.key() != Qt::Key_Escape || key.isAutoRepeat() || !m_pressed)
        return false;
    m_pressed = false;
    return true;
}

// Gives null for a key without a step, but a pointer to an empty function for a step nobody set,
// so callers test both. The pointer leads into this object and is valid only as long as it.
const std::function<void()>* EditorKeys::stepOf(int key) const {
    switch (key) {
    case Qt::Key_A: return &add;
    case Qt::Key_D: return &del;
    case Qt::Key_E: return &edit;
    case Qt::Key_S: return &save;
    case Qt::Key_X: return &cancel;
    case Qt::Key_Escape: return &close;
    default: return nullptr;
    }
}

bool EditorKeys::takes(const QKeyEvent& key) const {
    if (key.key() == Qt::Key_Escape)
        return key.modifiers() == Qt::NoModifier && close;
    if (key.modifiers() != Qt::ControlModifier)
        return false;
    // Taken even without a status bar; run() then shows nothing but still reports the key as
    // handled.
    if (key.key() == Qt::Key_W)
        return true;
    const std::function<void()>* step = stepOf(key.key());
    return step && *step;
}

// Sees only the key code, so the caller has to check the modifiers first, as filter() does through
// takes() and the Esc watch.
bool EditorKeys::run(int key) const {
    if (key == Qt::Key_W) {
        if (statusBar)
            statusBar->showMessage(m_dialog->objectName());
        return true;
    }
    const std::function<void()>* step = stepOf(key);
    if (!step || !*step)
        return false;
    (*step)();
    return true;
}

// Esc is split over two events: its press is only noted, and `close` runs on the matching release.
// The Ctrl keys run at once on the press, and their releases go on to the control. Without a
// `close` step Esc is left alone altogether.
bool EditorKeys::filter(const QEvent& event) {
    if (event.type() == QEvent::KeyPress) {
        const auto& key = static_cast<const QKeyEvent&>(event);
        if (key.key() == Qt::Key_Escape)
            return close && m_escape.pressed(key);
        return takes(key) && run(key.key());
    }
    if (event.type() == QEvent::KeyRelease) {
        const auto& key = static_cast<const QKeyEvent&>(event);
        // The order matters: released() clears the note before `close` runs, so one press closes
        // once.
        return close && m_escape.released(key) && run(Qt::Key_Escape);
    }
    return false;
}

}  // namespace ledgrix::ui
