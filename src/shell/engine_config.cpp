#include "shell/engine_config.h"

#include "platform/db/session.h"
#include "platform/ui/app_services.h"
#include "platform/ui/message_service.h"

#include <QDir>
#include <exception>

namespace ledgrix::shell {

QString unreadableConfigurationText(const QString& file) {
    return QStringLiteral("The configuration file ") + QDir::toNativeSeparators(file) +
           QStringLiteral(" cannot be read.\r\nMake sure it is a file that you may read, or move it away so that "
                          "the program starts with a new configuration, then start the program again.");
}

bool loadEngineConfiguration(db::Session& session) {
    try {
        session.load();
        return true;
    } catch (const std::exception&) {
        ui::showError(unreadableConfigurationText(session.configFile()));
        return false;
    }
}

}  // namespace ledgrix::shell
