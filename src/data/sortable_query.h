#pragma once
// A query that, each time it opens, runs its statement and writes the whole
// result into an answer table, so a report works on a sorted, self-contained
// copy. The answer table lives in the session's work schema (work_schema.h);
// AnswerDirectory must name an existing directory. Closing the query deletes
// the answer table when AnswerDelete is set.
//
// The result rows are those of the statement, in its order; the answer table
// holds the same rows while the query is open. The query binds its own
// afterOpen and afterClose events: its users leave those two alone.

#include "data/zyn_alias.h"
#include "platform/db/dataset.h"

#include <QString>

namespace ledgrix::data {

class TSortableQuery : public db::Query {
public:
    enum class TAnswerTableType { ttDBASE, ttParadox };

    explicit TSortableQuery(const QString& name, const QString& databaseName = zynAlias());
    ~TSortableQuery() override;

    QString AnswerDirectory() const { return m_answerDirectory; }
    void setAnswerDirectory(const QString& dir) { m_answerDirectory = dir; }
    // An extension is dropped when the table is written ("qAnswer.db" -> qAnswer).
    QString AnswerTableName() const { return m_answerTableName; }
    void setAnswerTableName(const QString& name) { m_answerTableName = name; }
    TAnswerTableType AnswerTableType() const { return m_answerTableType; }
    void setAnswerTableType(TAnswerTableType type) { m_answerTableType = type; }
    bool AnswerOverwrite() const { return m_answerOverwrite; }
    void setAnswerOverwrite(bool on) { m_answerOverwrite = on; }
    bool AnswerDelete() const { return m_answerDelete; }
    void setAnswerDelete(bool on) { m_answerDelete = on; }
    // The result can never be edited: opening with RequestLive set fails.
    bool RequestLive() const { return m_requestLive; }
    void setRequestLive(bool on) { m_requestLive = on; }

    // "PARADOX" or "DBASE" by the answer type.
    QString driverName() const;
    // AnswerDirectory, a separator unless it ends in one, and AnswerTableName
    // cut before its first ".". Empty AnswerDirectory: DbError.
    QString answerPath() const;
    // The answer table's name in the work schema (AnswerTableName cut at its first ".").
    QString answerTable() const;

private:
    void createHandle();
    // Unprepares and deletes this open's answer table when AnswerDelete is set
    // (or `dropAnswer`: a failed open leaves none behind).
    void destroyHandle(bool dropAnswer = false);
    QString answerDatabaseName() const;

    QString m_answerDirectory;
    QString m_answerTableName;
    TAnswerTableType m_answerTableType = TAnswerTableType::ttDBASE;
    bool m_answerOverwrite = true;
    bool m_answerDelete = true;
    bool m_requestLive = false;
    QString m_openAnswer;          // table written by the current open ("" when none)
    QString m_openAnswerDatabase;  // database it was written through
};

}  // namespace ledgrix::data
