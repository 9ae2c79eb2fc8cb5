/*
 * Guards the start of the program against a configuration file that cannot be used.
 * configurationUnreadable() judges a file by its bytes alone, without a session;
 * loadEngineConfiguration() lets the session load its file and turns a standard exception into the
 * error box and false.
 */
#include "shell/engine_config.h"

#include "platform/db/session.h"
#include "platform/ui/app_services.h"
#include "platform/ui/message_service.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <algorithm>
#include <exception>

namespace ledgrix::shell {

QString unreadableConfigurationText(const QString& file) {
    return QStringLiteral("The configuration file ") + QDir::toNativeSeparators(file) +
           QStringLiteral(" cannot be read.\r\nMake sure it is a file that you may read, or move it away so that "
                          "the program starts with a new configuration, then start the program again.");
}

bool configurationUnreadable(const QString& file) {
    QFile config(file);
    if (!config.exists())
        return false;
    // The file is there but cannot be opened, for example for want of permission.
    if (!config.open(QIODevice::ReadOnly))
        return true;
    const QByteArray bytes = config.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(bytes);
    // Asked only after `text` is built, because the decoding happens in that conversion.
    if (utf8.hasError())
        return true;
    // Valid UTF-8 may still be binary: a zero byte decodes without error but is a control
    // character. An empty file has none and passes.
    return std::any_of(text.begin(), text.end(), [](QChar c) {
        return c.category() == QChar::Other_Control && c != u'\t' && c != u'\r' && c != u'\n';
    });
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
