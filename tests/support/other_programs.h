#pragma once
// Other programs on a data set, each a process of its own
// (ledgrix_other_program), for the tests of several programs at once: one
// that opens the data set, runs statements and closes it again, or one that
// keeps it open until told to close it.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

namespace ledgrix::test {

struct OtherProgramResult {
    bool ok = false;  // ended by itself with exit code 0
    QString output;   // what it printed, trimmed
    QString error;    // the engine's message of a failure
};

class OtherProgram {
public:
    // Starts ledgrix_other_program with `arguments` (its options, the data
    // directory and the statements).
    explicit OtherProgram(const QStringList& arguments);
    ~OtherProgram();  // ends a program still running
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;

    // For a program run with --hold: waits until it holds the data set
    // open; false when it ended or failed first.
    bool waitUntilHolding() { return waitForLine(QStringLiteral("holding")); }
    // Waits until the program printed `line` (with --mode, "wal" or
    // "rollback" once it opened the data set); false when it ended or
    // failed first.
    bool waitForLine(const QString& line);
    // Lets a holding program close the data set, and waits for its end.
    OtherProgramResult finish();

private:
    QProcess m_process;
    QString m_output;
};

// Runs one to its end.
OtherProgramResult runOtherProgram(const QStringList& arguments);

// A moment a little ahead (milliseconds since the epoch) for --at: programs
// started now all open the data set then.
std::int64_t momentAhead(int milliseconds);

}  // namespace ledgrix::test
