// The program entry: creates the long-lived objects and runs the message loop
// until the main window closes. No command-line argument is read.

#include "platform/db/session.h"
#include "platform/ui/widget_message_service.h"
#include "shell/engine_config.h"
#include "shell/program_objects.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("ledgrix"));
    ledgrix::ui::installWidgetServices(QStringLiteral("Ledgrix"));

    ledgrix::db::Session session(ledgrix::db::Session::defaultConfigFile());
    if (!ledgrix::shell::loadEngineConfiguration(session))
        return 1;
    // Report work tables live in a scratch database of this run.
    QTemporaryDir work(QDir::tempPath() + QStringLiteral("/ledgrix-work-XXXXXX"));
    if (work.isValid())
        session.setWorkDirectory(work.path());
    ledgrix::db::setDefaultSession(&session);

    int result = 0;
    {
        ledgrix::shell::ProgramObjects objects(ledgrix::shell::StartupSettings::defaults());
        objects.mainWindow().show();
        result = app.exec();
    }
    ledgrix::db::setDefaultSession(nullptr);
    session.closeDatabases();
    return result;
}
