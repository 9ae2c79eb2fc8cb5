#include "platform/ui/catch_up.h"

#include "platform/db/errors.h"
#include "platform/db/session.h"

#include <QApplication>
#include <QEvent>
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

}  // namespace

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
