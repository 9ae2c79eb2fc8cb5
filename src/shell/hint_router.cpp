#include "shell/hint_router.h"

#include "data/utility_proc.h"
#include "platform/ui/status_bar_target.h"

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QStatusBar>
#include <QStatusTipEvent>

namespace ledgrix::shell {

namespace {

class HintRouter final : public QObject {
public:
    using QObject::QObject;

    // A control reached by Tab shows its hint as the mouse pointing at it
    // would; one without a hint takes away the hint the control left shows,
    // so that it does not stay on another page of the window.
    static void showFocusHint(QWidget* old, QWidget* now) {
        if (now && !now->statusTip().isEmpty()) {
            show(now, now->statusTip());
            return;
        }
        // No control with the focus (a window closing, another program's
        // window active): the bar is left as it is.
        if (!now || !old || old->statusTip().isEmpty() || old->window() != now->window())
            return;
        QStatusBar* bar = ui::ownStatusBar(old);
        if (bar && bar->currentMessage() == data::TUtilityProcForm::longHint(old->statusTip()))
            bar->clearMessage();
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
                         [](QWidget* old, QWidget* now) { HintRouter::showFocusHint(old, now); });
}

}  // namespace ledgrix::shell
