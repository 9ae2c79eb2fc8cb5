// The program entry: creates the long-lived objects and runs the message loop
// until the main window closes. One command-line option:
//   --set-viewer-code  asks at the terminal for a new access code of the raw
//                      table viewer (twice, not echoed), stores it and ends.

#include "platform/core/heap_policy.h"
#include "platform/db/session.h"
#include "platform/ui/file_listing.h"
#include "platform/ui/widget_message_service.h"
#include "shell/engine_config.h"
#include "shell/guarded_application.h"
#include "shell/program_objects.h"
#include "shell/set_access_code.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char* argv[]) {
    ledgrix::keepFreedMemoryForReuse();
    if (argc == 2 && QByteArrayView(argv[1]) == QByteArrayView("--set-viewer-code")) {
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("ledgrix"));
        const ledgrix::db::Session session(ledgrix::db::Session::defaultConfigFile());
        ledgrix::shell::ViewerAccessCode code(ledgrix::shell::ViewerAccessCode::settingsFileFor(session));
        return ledgrix::shell::setAccessCodeFromTerminal(code, ledgrix::shell::terminalSecretReader(),
                                                         [](const QString& text) {
                                                             std::fprintf(stderr, "%s\n", qPrintable(text));
                                                         });
    }
    // Qt's own dialogs only: a platform file dialog lists folders in this
    // process by its own means, opening the files it lists (file_listing.h).
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    ledgrix::shell::GuardedApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("ledgrix"));
    ledgrix::ui::installWidgetServices(QStringLiteral("Ledgrix"));
    ledgrix::ui::listEveryFileDialogByNameOnly(app);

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
        // The clerk starts keying at once: without a window manager to
        // activate it, the window would take no menu key until clicked.
        objects.mainWindow().activateWindow();
        result = app.exec();
    }
    ledgrix::db::setDefaultSession(nullptr);
    session.closeDatabases();
    return result;
}
