#pragma once
// Another program saves while the code under test reads the data set: at the
// start of the first statement of this process whose text names `table` (as a
// word), a second program (ledgrix_other_program, a process of its own)
// starts and commits `sql`. On a local disk (write-ahead log) the statement
// goes on once that save is in, or once the other program gave up; with a
// rollback journal it goes on after a moment, since a reader that holds its
// snapshot keeps the save waiting until the read ends. saved() waits for the
// other program and tells whether its save went in (neither refused nor failed).

#include "platform/db/database.h"

#include <QProcess>
#include <QString>
#include <memory>

namespace ledgrix::test {

class SaveDuringRead {
public:
    SaveDuringRead(const QString& dataDir, db::JournalMode mode, const QString& table, const QString& sql);
    ~SaveDuringRead();  // waits for the other program; never throws
    SaveDuringRead(const SaveDuringRead&) = delete;
    SaveDuringRead& operator=(const SaveDuringRead&) = delete;

    // Whether a statement named the table, so that the other program ran.
    bool started() const { return m_started; }
    // Waits for the other program: true when it committed.
    bool saved();
    // What the other program wrote on stderr (its failure).
    QString failure() const { return m_failure; }

private:
    void start();

    QString m_dataDir;
    db::JournalMode m_mode;
    QString m_table;
    QString m_sql;
    std::unique_ptr<QProcess> m_process;
    bool m_started = false;
    bool m_finished = false;
    bool m_saved = false;
    QString m_failure;
};

}  // namespace ledgrix::test
