#pragma once
// The program's application object: an exception that escapes an event
// handler and reaches the event loop does not end the program. It is shown in
// the standard error box with its message, any database of the session still
// inside a transaction is rolled back (the transaction guards on the way out
// have rolled back their own), and the loop goes on with the next event.

#include <QApplication>

#include <exception>
#include <functional>

namespace ledgrix::shell {

class GuardedApplication final : public QApplication {
    Q_OBJECT
public:
    GuardedApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // Runs `deliver` as notify delivers an event: an exception it lets out is
    // reported and rolled back, and false comes back.
    static bool deliverGuarded(const std::function<bool()>& deliver);
};

}  // namespace ledgrix::shell
