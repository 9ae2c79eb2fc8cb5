/*
 * Drives a child process through its pipes: output gathers in m_output while a test waits for
 * lines, and finish() closes its input, collects the rest and judges the exit.
 */
#include "support/other_programs.h"

#include <QDateTime>

namespace ledgrix::test {

namespace {

constexpr int WaitMs = 60000;

}  // namespace

OtherProgram::OtherProgram(const QStringList& arguments) {
    m_process.start(QStringLiteral(LEDGRIX_OTHER_PROGRAM), arguments);
}

OtherProgram::~OtherProgram() {
    if (m_process.state() == QProcess::NotRunning)
        return;
    // Waits after the kill so that m_process is not destroyed while its program still runs.
    m_process.kill();
    m_process.waitForFinished(WaitMs);
}

bool OtherProgram::waitForLine(const QString& line) {
    const QDateTime until = QDateTime::currentDateTime().addMSecs(WaitMs);
    // Newlines on both sides match whole lines only: after "wal\nholding\n", "holding" is found
    // but "hold" is not.
    while (!(u'\n' + m_output).contains(u'\n' + line + u'\n')) {
        if (m_process.state() == QProcess::NotRunning || QDateTime::currentDateTime() > until)
            return false;
        m_process.waitForReadyRead(100);
        m_output += QString::fromUtf8(m_process.readAllStandardOutput());
    }
    return true;
}

OtherProgramResult OtherProgram::finish() {
    // End of input is what releases a program started with --hold.
    m_process.closeWriteChannel();
    OtherProgramResult result;
    if (!m_process.waitForFinished(WaitMs)) {
        // On a timeout ok stays false, and the program runs on until the destructor kills it.
        result.error = QStringLiteral("did not end");
        return result;
    }
    m_output += QString::fromUtf8(m_process.readAllStandardOutput());
    result.ok = m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
    result.output = m_output.remove(QStringLiteral("holding\n")).trimmed();
    result.error = QString::fromUtf8(m_process.readAllStandardError()).trimmed();
    return result;
}

OtherProgramResult runOtherProgram(const QStringList& arguments) { return OtherProgram(arguments).finish(); }

std::int64_t momentAhead(int milliseconds) { return QDateTime::currentMSecsSinceEpoch() + milliseconds; }

}  // namespace ledgrix::test
