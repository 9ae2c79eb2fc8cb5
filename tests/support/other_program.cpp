// A second program on a data set, for the tests of several programs at once:
//   ledgrix_other_program [--network] [--at <ms>] [--hold] [--mode] <data directory> <SQL>...
// opens the data set through the storage engine, runs each statement, prints
// the first column of each row they give (one a line) and closes the data set
// again, as another Ledgrix or the sqlite3 shell would. Exit code 1 on an
// error, with the engine's message on stderr.
//   --network  the data directory counts as a network drive (as on a share)
//   --at <ms>  opens the data set at that moment (milliseconds since the
//              epoch), so that several programs open it at once
//   --hold     prints "holding" after the statements and keeps the data set
//              open until its input ends
//   --mode     prints the journal mode the engine reports ("wal" or
//              "rollback") after the open
//   --saves <n> runs the last statement n times, 20 ms apart, each in a write
//              transaction of its own with %1 replaced by its number (1, 2,
//              ...), as a clerk's saves; prints "saved <k>" or "refused <k>:
//              <the clerk's text>" for each

#include "platform/db/database.h"
#include "platform/db/errors.h"
#include "platform/db/file_system.h"

#include <QDateTime>
#include <QString>
#include <QThread>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>

namespace {

constexpr std::int64_t NfsType = 0x6969;

}  // namespace

int main(int argc, char* argv[]) {
    bool hold = false;
    bool mode = false;
    std::int64_t at = 0;
    int saves = 0;
    int first = 1;
    for (; first < argc && std::strncmp(argv[first], "--", 2) == 0; ++first) {
        if (std::strcmp(argv[first], "--network") == 0)
            ledgrix::db::setFileSystemTypeHook([](const QString&) { return std::optional<std::int64_t>(NfsType); });
        else if (std::strcmp(argv[first], "--hold") == 0)
            hold = true;
        else if (std::strcmp(argv[first], "--mode") == 0)
            mode = true;
        else if (std::strcmp(argv[first], "--at") == 0 && first + 1 < argc)
            at = std::stoll(argv[++first]);
        else if (std::strcmp(argv[first], "--saves") == 0 && first + 1 < argc)
            saves = std::stoi(argv[++first]);
        else
            break;
    }
    if (argc - first < 1) {
        std::fprintf(stderr,
                     "usage: ledgrix_other_program [--network] [--at <ms>] [--hold] [--mode] <data directory> "
                     "<SQL>...\n");
        return 2;
    }
    if (const std::int64_t wait = at - QDateTime::currentMSecsSinceEpoch(); wait > 0)
        QThread::msleep(static_cast<unsigned long>(wait));
    // Writes on their own, outside a write transaction, as the sqlite3 shell does.
    ledgrix::db::setUnguardedWriteHook([](const QString&) { return true; });
    try {
        ledgrix::db::Database db(QString::fromLocal8Bit(argv[first]));
        if (mode)
        {
            std::printf("%s\n", db.journalMode() == ledgrix::db::JournalMode::WriteAheadLog ? "wal" : "rollback");
            std::fflush(stdout);  // the caller may wait for the open
        }
        const int statements = saves > 0 ? argc - 1 : argc;
        for (int i = first + 1; i < statements; ++i) {
            auto statement = db.prepare(QString::fromUtf8(argv[i]));
            while (statement->step())
                std::printf("%s\n", statement->column(0).toString().toUtf8().constData());
        }
        for (int k = 1; k <= saves; ++k) {
            try {
                ledgrix::db::Transaction save(db, ledgrix::db::Transaction::Mode::Immediate);
                db.execute(QString::fromUtf8(argv[argc - 1]).arg(k));
                save.commit();
                std::printf("saved %d\n", k);
            } catch (const ledgrix::db::DbError& e) {
                std::printf("refused %d: %s\n", k, e.message().toUtf8().constData());
            }
            std::fflush(stdout);
            QThread::msleep(20);
        }
        if (hold) {
            std::printf("holding\n");
            std::fflush(stdout);
            std::string line;
            while (std::getline(std::cin, line)) {
            }
        }
    } catch (const ledgrix::db::DbError& e) {
        std::fprintf(stderr, "%s\n", e.message().toUtf8().constData());
        return 1;
    }
    return 0;
}
