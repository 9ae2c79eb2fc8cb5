#include "platform/ui/control_helpers.h"

#include "platform/ui/dataset_model.h"
#include "platform/ui/dataset_navigator.h"

#include <QBoxLayout>
#include <QFont>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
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

bool isCtrlKey(const QKeyEvent& key, std::initializer_list<int> keys) {
    return key.modifiers() == Qt::ControlModifier && std::find(keys.begin(), keys.end(), key.key()) != keys.end();
}

void KeyPresses::pressed(const QKeyEvent& key) {
    if (!isPressed(key.key()))
        m_pressed.emplace_back(key.key(), key.modifiers());
}

std::optional<Qt::KeyboardModifiers> KeyPresses::released(const QKeyEvent& key) {
    if (key.isAutoRepeat())
        return std::nullopt;
    const auto note = std::find_if(m_pressed.begin(), m_pressed.end(),
                                   [&key](const auto& pressed) { return pressed.first == key.key(); });
    if (note == m_pressed.end())
        return std::nullopt;
    const Qt::KeyboardModifiers modifiers = note->second;
    m_pressed.erase(note);
    return modifiers;
}

bool KeyPresses::isPressed(int key) const {
    return std::any_of(m_pressed.begin(), m_pressed.end(), [key](const auto& pressed) { return pressed.first == key; });
}

namespace {

class OwnKeyReleases final : public QObject {
public:
    explicit OwnKeyReleases(QWidget& window) : QObject(&window), m_window(window) { window.installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != &m_window)
            return false;
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            m_presses.pressed(*key);
            return key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier;
        }
        if (event->type() == QEvent::KeyRelease) {
            auto* key = static_cast<QKeyEvent*>(event);
            const std::optional<Qt::KeyboardModifiers> pressedWith = m_presses.released(*key);
            if (!pressedWith)
                return true;
            key->setModifiers(*pressedWith);
        }
        return false;
    }

private:
    QWidget& m_window;
    KeyPresses m_presses;
};

}  // namespace

void actOnOwnKeyReleases(QWidget& window) { new OwnKeyReleases(window); }

int roomBeside(const QWidget& window, int otherWidth) {
    constexpr int LeastScreenWidth = 1280;
    constexpr int Edges = 32;  // the window's frame, margins and the spacing between the halves
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    const int screenWidth = std::max(LeastScreenWidth, screen ? screen->availableGeometry().width() : 0);
    return std::max(0, screenWidth - otherWidth - Edges);
}

void keepOnScreen(QWidget& window) {
    if (window.layout())
        window.layout()->activate();
    const QScreen* screen = window.screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    QRect frame = window.frameGeometry();
    if (area.contains(frame))
        return;
    frame.moveCenter(area.center());
    window.move(std::max(area.left(), frame.left()), std::max(area.top(), frame.top()));
}

bool EscapeWatch::pressed(const QKeyEvent& key) {
    if (key.key() != Qt::Key_Escape || key.modifiers() != Qt::NoModifier)
        return false;
    m_pressed = true;
    return true;
}

bool EscapeWatch::released(const QKeyEvent& key) {
    if (key.key() != Qt::Key_Escape || key.isAutoRepeat() || !m_pressed)
        return false;
    m_pressed = false;
    return true;
}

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
    if (key.key() == Qt::Key_W)
        return true;
    const std::function<void()>* step = stepOf(key.key());
    return step && *step;
}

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

bool EditorKeys::filter(const QEvent& event) {
    if (event.type() == QEvent::KeyPress) {
        const auto& key = static_cast<const QKeyEvent&>(event);
        if (key.key() == Qt::Key_Escape)
            return close && m_escape.pressed(key);
        return takes(key) && run(key.key());
    }
    if (event.type() == QEvent::KeyRelease) {
        const auto& key = static_cast<const QKeyEvent&>(event);
        return close && m_escape.released(key) && run(Qt::Key_Escape);
    }
    return false;
}

}  // namespace ledgrix::ui
