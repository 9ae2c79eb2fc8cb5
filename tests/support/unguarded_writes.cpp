// Listed among the sources of every test program. A write of the data set
// that commits outside a write transaction is kept when the test's fixture
// marked it as its own (FixtureWrites). Any other such write fails the test
// under way and is refused when program code made it; whose code wrote is
// told by the first caller outside the storage engine, its source file read
// from the test program's line tables (addr2line), once for each call site.
// Fixtures not marked yet are told apart that way.
#include "unguarded_writes.h"

#include "platform/db/database.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QStringList>
#include <dlfcn.h>
#include <execinfo.h>
#include <unordered_map>

namespace ledgrix::test {

namespace {

int& fixtureWriteDepth() {
    static int depth = 0;
    return depth;
}

enum class Writer { Program, Test, Unknown };

struct Site {
    Writer writer = Writer::Unknown;
    QString line;  // "src/...:123" of the program's call
};

// Source lines ("file:line") of the return addresses `offsets`, innermost
// first, with paths relative to the source tree ("src/...", "tests/...").
QStringList sourceFiles(const QString& program, const QStringList& offsets) {
    QProcess lines;
    lines.start(QStringLiteral("addr2line"), QStringList{QStringLiteral("-e"), program} + offsets);
    if (!lines.waitForFinished(10000))
        return {};
    const QString root = QDir::cleanPath(QStringLiteral(LEDGRIX_SOURCE_ROOT)) + u'/';
    QStringList files;
    for (const QString& line : QString::fromLocal8Bit(lines.readAllStandardOutput()).split(u'\n')) {
        const QString file = QDir::cleanPath(line.section(u' ', 0, 0));
        files << (file.startsWith(root) ? file.mid(root.size()) : file);
    }
    return files;
}

// The first caller outside the engine, the standard library and SQLite.
Site writer() {
    void* frames[48];
    const int count = backtrace(frames, 48);
    QStringList offsets;
    QString program;
    for (int i = 1; i < count; ++i) {
        Dl_info info;
        if (!dladdr(frames[i], &info) || !info.dli_fbase)
            continue;
        if (program.isEmpty())
            program = QString::fromLocal8Bit(info.dli_fname);
        if (QString::fromLocal8Bit(info.dli_fname) != program)
            continue;  // a shared library
        // A return address points past its call: one byte back lies in the call's line.
        offsets << QStringLiteral("0x%1").arg(static_cast<quintptr>(static_cast<char*>(frames[i]) -
                                                                    static_cast<char*>(info.dli_fbase) - 1),
                                              0, 16);
    }
    // Each return address is read once: the engine's frames and a fixture's
    // helpers recur in every write, so later writes mostly need no lookup.
    static std::unordered_map<QString, QString> lineOf;
    Site found;
    for (qsizetype i = 0; i < offsets.size(); ++i) {
        if (!lineOf.count(offsets[i])) {
            const QStringList rest = offsets.mid(i);
            const QStringList lines = sourceFiles(program, rest);
            for (qsizetype j = 0; j < rest.size(); ++j) lineOf[rest[j]] = lines.value(j);
        }
        const QString& file = lineOf[offsets[i]];
        // The engine, and the tax code's statement runner, which a fixture calls as well.
        if (file.startsWith(QLatin1String("src/platform/db/")) || file.startsWith(QLatin1String("src/tax/tax_sql.cpp")) ||
            file.contains(QLatin1String("unguarded_writes")))
            continue;
        if (file.startsWith(QLatin1String("src/")))
            return {Writer::Program, file};
        if (file.startsWith(QLatin1String("tests/")) || file.startsWith(QLatin1String("bench/")))
            return {Writer::Test, file};
    }
    return found;
}

bool keepOnlyTheFixturesWrites(const QString& sql) {
    if (fixtureWriteDepth() > 0)
        return true;
    const Site site = writer();
    if (site.writer != Writer::Program)
        return true;
    ADD_FAILURE() << "A write of the data set committed outside a write transaction at " << site.line.toStdString()
                  << ": " << sql.toStdString();
    return false;
}

class UnguardedWritesFail final : public ::testing::Environment {
public:
    void SetUp() override { db::setUnguardedWriteHook(keepOnlyTheFixturesWrites); }
    void TearDown() override { db::setUnguardedWriteHook(nullptr); }
};

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new UnguardedWritesFail);

}  // namespace

FixtureWrites::FixtureWrites() { ++fixtureWriteDepth(); }

FixtureWrites::~FixtureWrites() { --fixtureWriteDepth(); }

ScopedUnguardedWrites::ScopedUnguardedWrites() {
    db::setUnguardedWriteHook([this](const QString& sql) {
        m_refused << sql;
        return false;
    });
}

ScopedUnguardedWrites::~ScopedUnguardedWrites() { db::setUnguardedWriteHook(keepOnlyTheFixturesWrites); }

}  // namespace ledgrix::test
