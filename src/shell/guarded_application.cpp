/*
 * Keeps an exception thrown in an event handler from ending the program. notify() sends each event
 * through deliverGuarded(), which catches what escapes and hands its text to reportEscaped() to
 * log, roll back and show.
 */
#include "shell/guarded_application.h"

#include "platform/db/errors.h"
#include "platform/db/session.h"
#include "platform/ui/message_service.h"

#include <QDebug>

namespace ledgrix::shell {

namespace {

// A second fault while the box is up is only logged.
bool g_reporting = false;

void reportEscaped(const QString& message) {
    qWarning().noquote() << "An event handler let an error through:" << message;
    try {
        // Comes before the g_reporting check, so a second fault is rolled back too, though it gets
        // no box.
        db::defaultSession().rollBackOpenTransactions();
    } catch (const std::exception& e) {
        qWarning().noquote() << "Rolling back after it failed:" << e.what();
    }
    if (g_reporting)
        return;
    g_reporting = true;
    try {
        ui::showError(message);
    } catch (...) {
        qWarning() << "The error box itself failed";
    }
    // Reached even when the box throws, since everything is caught above; otherwise later errors
    // would get no box.
    g_reporting = false;
}

}  // namespace

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    return deliverGuarded([&] { return QApplication::notify(receiver, event); });
}

bool GuardedApplication::deliverGuarded(const std::function<bool()>& deliver) {
    try {
        return deliver();
    } catch (const std::exception& e) {
        reportEscaped(db::clerkText(e));
    } catch (...) {
        reportEscaped(QStringLiteral("An unexpected error occurred."));
    }
    // To the caller the event counts as not handled.
    return false;
}

}  // namespace ledgrix::shell
