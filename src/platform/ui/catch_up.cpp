#include "platform/ui/catch_up.h"

#include "platform/db/errors.h"
#include "platform/db/dataset_editing.h"
#include "platform/db/session.h"
#include "platform/ui/field_binding.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace ledgrix::ui {

namespace {

// Catches up once the activation is over, and only while the window made
// active is still the active one: a box that came up meanwhile (a rule half
// way through its work) keeps the rows as they are until the next look.
class ActivationWatch final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::WindowActivate || !watched->isWidgetType()) return false;
        auto* window = static_cast<QWidget*>(watched);
        if (!window->isWindow()) return false;
        m_activated = window;
        if (!m_queued) {
            m_queued = true;
            QTimer::singleShot(0, this, [this] {
                m_queued = false;
                if (m_activated && QApplication::activeWindow() == m_activated) catchUpWithOthers();
            });
        }
        return false;
    }

private:
    QPointer<QWidget> m_activated;
    bool m_queued = false;
};

// A key that moves in a list, or opens a list of choices.
bool movesInAList(const QKeyEvent& key) {
    switch (key.key()) {
    case Qt::Key_Up: case Qt::Key_Down: case Qt::Key_PageUp: case Qt::Key_PageDown:
    case Qt::Key_Home: case Qt::Key_End: case Qt::Key_F4: return true;
    default: return false;
    }
}

// The clerk steps into a list, opens it or moves in it: it catches up
// first, so that the step acts on the rows stored now.
class StepWatch final : public QObject {
public:
    explicit StepWatch(QObject* parent, std::function<bool()> mayCatchUp = {})
        : QObject(parent), m_mayCatchUp(std::move(mayCatchUp)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (stepsIn(*event) && (!m_mayCatchUp || m_mayCatchUp()) && !editsARow(*watched)) catchUpWithOthers();
        return false;
    }

private:
    // A row of the window is being edited: the other datasets of the form
    // move to the rows stored only once it is saved, so that a line for a
    // trip another program deleted is refused rather than stored for another.
    static bool editsARow(const QObject& watched) {
        const auto* widget = qobject_cast<const QWidget*>(&watched);
        if (!widget) return false;
        for (const FieldBinding* binding : widget->window()->findChildren<FieldBinding*>())
            if (binding->dataset() && db::isEditing(*binding->dataset())) return true;
        return false;
    }
    static bool stepsIn(const QEvent& event) {
        switch (event.type()) {
        case QEvent::MouseButtonPress:
        case QEvent::Wheel: return true;
        case QEvent::FocusIn: {
            const Qt::FocusReason reason = static_cast<const QFocusEvent&>(event).reason();
            return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                   reason == Qt::MouseFocusReason || reason == Qt::ShortcutFocusReason;
        }
        case QEvent::KeyPress: return movesInAList(static_cast<const QKeyEvent&>(event));
        default: return false;
        }
    }

    std::function<bool()> m_mayCatchUp;
};

// `list` catches up at the clerk's steps in it, for as long as `owner` lives.
void watchSteps(QWidget* list, QObject* owner, std::function<bool()> mayCatchUp = {}) {
    auto* watch = new StepWatch(owner, std::move(mayCatchUp));
    list->installEventFilter(watch);
    if (auto* scrolled = qobject_cast<QAbstractScrollArea*>(list)) scrolled->viewport()->installEventFilter(watch);
}

// The item a list of choices shows (a combo box's, a list widget's current).
QString shownChoice(const QWidget& list) {
    if (const auto* box = qobject_cast<const QComboBox*>(&list)) return box->currentText();
    if (const auto* items = qobject_cast<const QListWidget*>(&list))
        return items->currentItem() ? items->currentItem()->text() : QString();
    return {};
}

// Shows `text` again, when the list still offers it.
void showChoice(QWidget& list, const QString& text) {
    const QSignalBlocker quiet(&list);
    if (auto* box = qobject_cast<QComboBox*>(&list)) {
        if (const int index = box->findText(text); index >= 0) box->setCurrentIndex(index);
    } else if (auto* items = qobject_cast<QListWidget*>(&list)) {
        if (const QList<QListWidgetItem*> found = items->findItems(text, Qt::MatchExactly); !found.isEmpty())
            items->setCurrentItem(found.first());
    }
}

// Fills a list of choices again after a catch-up that found others' saves.
class ChoiceWatch final : public QObject {
public:
    ChoiceWatch(QWidget* list, std::function<void()> fill, ShownChoice shown, std::function<bool()> mayCatchUp)
        : QObject(list), m_list(list), m_fill(std::move(fill)), m_shown(shown) {
        list->installEventFilter(this);
        watchSteps(list, this, std::move(mayCatchUp));
        catchUpOnActivation();
        connect(&catchUpNotifier(), &CatchUpNotifier::othersSaved, this, &ChoiceWatch::refill);
        m_fill();
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show && m_stale) refill();
        return false;
    }

private:
    // A list off the screen fills when it is shown again: its form's own
    // show step may narrow the rows it reads from.
    void refill() {
        m_stale = !m_list->isVisible();
        if (m_stale) return;
        const QString shown = shownChoice(*m_list);
        m_fill();
        if (m_shown == ShownChoice::KeptByText && shownChoice(*m_list) != shown) showChoice(*m_list, shown);
    }

    QWidget* m_list;
    std::function<void()> m_fill;
    ShownChoice m_shown;
    bool m_stale = false;  // others saved while the list was off the screen
};

}  // namespace

void catchUpAsTheClerkSteps(QWidget* list, std::function<bool()> mayCatchUp) {
    catchUpOnActivation();
    watchSteps(list, list, std::move(mayCatchUp));
}

QObject* keepChoicesCaughtUp(QWidget* list, std::function<void()> fill, ShownChoice shown,
                             std::function<bool()> mayCatchUp) {
    return new ChoiceWatch(list, std::move(fill), shown, std::move(mayCatchUp));
}

void catchUpWithOthers() {
    bool othersSaved = false;
    try {
        othersSaved = db::defaultSession().catchUp();
    } catch (const db::DbError&) {
        // Busy or unreadable this moment: the clerk's next step reads and tells.
    }
    if (othersSaved) Q_EMIT catchUpNotifier().othersSaved();
}

CatchUpNotifier& catchUpNotifier() {
    static CatchUpNotifier notifier;
    return notifier;
}

void catchUpOnActivation() {
    static bool installed = false;
    if (installed || !qApp) return;
    installed = true;
    qApp->installEventFilter(new ActivationWatch(qApp));
}

}  // namespace ledgrix::ui
