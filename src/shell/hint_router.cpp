#include "shell/hint_router.h"

#include "data/utility_proc.h"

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
            data::UtilityProcForm().HintHandlerProc(static_cast<QStatusTipEvent*>(event)->tip());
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
