#include "shell/hint_router.h"

#include "data/utility_proc.h"
#include "platform/ui/status_bar_target.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QStatusTipEvent>

namespace ledgrix::shell {

namespace {

class HintRouter final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::StatusTip) {
            const QString tip = static_cast<QStatusTipEvent*>(event)->tip();
            // A control's hint goes to its own window's bar; a window without
            // one (a menu, a bare box) uses the hint status bar.
            QStatusBar* bar = watched->isWidgetType() ? ui::ownStatusBar(static_cast<QWidget*>(watched)) : nullptr;
            if (bar)
                bar->showMessage(data::TUtilityProcForm::longHint(tip));
            else
                data::UtilityProcForm().HintHandlerProc(tip);
            return true;  // shown once, not again by each parent
        }
        return QObject::eventFilter(watched, event);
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
}

}  // namespace ledgrix::shell
