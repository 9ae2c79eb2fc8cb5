#include "shell/hint_router.h"

#include "data/utility_proc.h"
#include "platform/ui/status_bar_target.h"

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QStatusTipEvent>

namespace ledgrix::shell {

namespace {

class HintRouter final : public QObject {
public:
    using QObject::QObject;

    // A control reached by Tab shows its hint as the mouse pointing at it would.
    static void showFocusHint(QWidget* now) {
        if (now && !now->statusTip().isEmpty())
            show(now, now->statusTip());
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::StatusTip) {
            show(watched, static_cast<QStatusTipEvent*>(event)->tip());
            return true;  // shown once, not again by each parent
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // A control's hint goes to its own window's bar; a window without one (a
    // menu, a bare box) uses the hint status bar.
    static void show(QObject* control, const QString& tip) {
        QStatusBar* bar = control->isWidgetType() ? ui::ownStatusBar(static_cast<QWidget*>(control)) : nullptr;
        if (bar)
            bar->showMessage(data::TUtilityProcForm::longHint(tip));
        else
            data::UtilityProcForm().HintHandlerProc(tip);
    }
};

}  // namespace

void installHintRouter() {
    static QPointer<HintRouter> installed;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || installed)
        return;
    installed = new HintRouter(app);  // the application owns it
    app->installEventFilter(installed);
    if (auto* widgets = qobject_cast<QApplication*>(app))
        QObject::connect(widgets, &QApplication::focusChanged, installed,
                         [](QWidget*, QWidget* now) { HintRouter::showFocusHint(now); });
}

}  // namespace ledgrix::shell
