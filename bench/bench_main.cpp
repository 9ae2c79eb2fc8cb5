/*
 * Keeps a list of named benchmarks and runs them in turn from main, with shared helpers for timing
 * and printing. Benchmarks join the list through add during static initialisation, as
 * bench_open_db.cpp does with a namespace-scope bool, so the list is filled before main walks it.
 * The first argument sets the row count and the second filters by name.
 */
#include "bench.h"
#include "platform/core/heap_policy.h"

#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <vector>

namespace ledgrix::bench {

namespace {
// A function-local static is built on first use, so add works whichever source file's initialisers
// run first.
std::vector<std::pair<const char*, Run>>& runs() {
    static std::vector<std::pair<const char*, Run>> r;
    return r;
}
}  // namespace

bool add(const char* name, Run run) {
    runs().emplace_back(name, std::move(run));
    return true;
}

void report(const char* what, double engineMs, double rawMs) {
    std::printf("  %-46s engine %9.1f ms   raw %9.1f ms   ratio %5.2f\n", what, engineMs, rawMs,
                rawMs > 0 ? engineMs / rawMs : 0.0);
    std::fflush(stdout);
}

void note(const QString& text) {
    std::printf("  %s\n", text.toUtf8().constData());
    std::fflush(stdout);
}

double nowMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace ledgrix::bench

int main(int argc, char** argv) {
    ledgrix::keepFreedMemoryForReuse();
    QCoreApplication app(argc, argv);
    if (argc == 5 && std::strcmp(argv[1], "--saver") == 0)
        return ledgrix::bench::runSaver(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                                        std::atoi(argv[4]));
    ledgrix::bench::Options o;
    // Text that is not a number gives 0 from atoi and is raised to 1 row.
    if (argc > 1) o.rows = std::max(1, std::atoi(argv[1]));
    if (argc > 2) o.only = QString::fromLocal8Bit(argv[2]);
    for (auto& [name, run] : ledgrix::bench::runs()) {
        if (!o.only.isEmpty() && !QString::fromLatin1(name).contains(o.only)) continue;
        std::printf("%s (%d rows)\n", name, o.rows);
        // The first exception ends the whole run with exit code 1; later benchmarks are not
        // started.
        try {
            run(o);
        } catch (const std::exception& e) {
            std::printf("%s failed: %s\n", name, e.what());
            return 1;
        }
    }
    return 0;
}
