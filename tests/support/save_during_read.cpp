#include "support/save_during_read.h"

#include <QRegularExpression>

namespace ledgrix::test {

namespace {
// A save that a snapshot keeps waiting is given this long before the read goes on.
constexpr int HeldSaveMs = 1000;
// Longer than the other program's busy timeout: it has saved or given up by then.
constexpr int OtherProgramMs = 10000;
}  // namespace

SaveDuringRead::SaveDuringRead(const QString& dataDir, db::JournalMode mode, const QString& table, const QString& sql)
    : m_dataDir(dataDir), m_mode(mode), m_table(table), m_sql(sql) {
    // The table's name as a word: "taxcalculation" is not in "TaxCalculationID".
    const QRegularExpression named(QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(table)),
                                   QRegularExpression::CaseInsensitiveOption);
    db::setStatementStartHook([this, named](const QString& statement) {
        if (!m_started && named.match(statement).hasMatch())
            start();
    });
}

SaveDuringRead::~SaveDuringRead() {
    db::setStatementStartHook(nullptr);
    saved();
}

void SaveDuringRead::start() {
    m_started = true;
    m_process = std::make_unique<QProcess>();
    // A rollback journal is what a data set on a network drive keeps: the other
    // program opens it as such a drive too, as a program on the share would.
    QStringList arguments{m_dataDir, m_sql};
    if (m_mode == db::JournalMode::RollbackJournal)
        arguments.prepend(QStringLiteral("--network"));
    m_process->start(QStringLiteral(LEDGRIX_OTHER_PROGRAM), arguments);
    m_process->waitForStarted();
    m_process->waitForFinished(m_mode == db::JournalMode::RollbackJournal ? HeldSaveMs : OtherProgramMs);
}

bool SaveDuringRead::saved() {
    if (!m_process || m_finished)
        return m_saved;
    m_finished = true;
    if (m_process->state() != QProcess::NotRunning)
        m_process->waitForFinished(OtherProgramMs);
    m_saved = m_process->state() == QProcess::NotRunning && m_process->exitStatus() == QProcess::NormalExit &&
              m_process->exitCode() == 0;
    m_failure = QString::fromUtf8(m_process->readAllStandardError()).trimmed();
    return m_saved;
}

}  // namespace ledgrix::test
