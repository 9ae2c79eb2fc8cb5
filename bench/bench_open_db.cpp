// OpenDB on a data set that holds all 39 stored tables: the start-up's layout
// check, key check and the opening of the core and trip tables, with no boxes.
#include "bench.h"

#include "data/data_module.h"
#include "data/db_tools.h"
#include "platform/db/session.h"
#include "platform/ui/message_service.h"

#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace ledgrix::bench {
namespace {

void openDb(const Options&) {
    QTemporaryDir root;
    const QString dataDir = root.filePath(QStringLiteral("data"));
    QDir().mkpath(dataDir);
    db::Session session(root.filePath(QStringLiteral("engine.ini")));
    session.addStandardAlias(QStringLiteral("zyn"), dataDir + QLatin1Char('/'));
    session.setWorkDirectory(root.path());
    db::setDefaultSession(&session);
    {
        ui::ScriptedMessageService boxes;  // any box would show in failures()
        data::TzynDataModule module;
        data::TDBTools tools(module);
        if (!tools.OpenDB()) {
            std::printf("  OpenDB failed: %s\n", qPrintable(tools.lastError()));
            return;
        }
        tools.CloseDB();
        std::vector<double> times;
        for (int i = 0; i < 20; ++i) {
            const double start = nowMs();
            const bool opened = tools.OpenDB();
            times.push_back(nowMs() - start);
            tools.CloseDB();
            if (!opened) return;
        }
        std::sort(times.begin(), times.end());
        std::printf("  OpenDB on the 39-table data set        median %6.1f ms   worst %6.1f ms   (target < 50 ms)\n",
                    times[times.size() / 2], times.back());
        for (const QString& failure : boxes.failures())
            std::printf("  unexpected box: %s\n", qPrintable(failure));
    }
    session.closeDatabases();
    db::setDefaultSession(nullptr);
}

const bool registered = add("OpenDB", openDb);

}  // namespace
}  // namespace ledgrix::bench
