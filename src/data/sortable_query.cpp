/*
 * Turns each open of the query into a written copy of its result, driven by the events bound in
 * the constructor. The settings are checked before the statement runs, then createHandle builds a
 * work-schema table from the query's own field definitions and fills it row by row. It records the
 * table's name and database in two members, and destroyHandle takes its target from these, so a
 * name or directory changed while the query is open does not redirect the drop.
 */
#include "data/sortable_query.h"

#include "data/work_schema.h"
#include "platform/db/database.h"
#include "platform/db/errors.h"
#include "platform/db/session.h"

namespace ledgrix::data {

TSortableQuery::TSortableQuery(const QString& name, const QString& databaseName) : db::Query(name, databaseName) {
    beforeOpen = [this](db::Dataset&) {
        if (m_requestLive)
            throw db::DbError(QStringLiteral(
                "Cannot have RequestLive set to True when using a TSortedQuery component.  For an updateable query, "
                "use TUpdateSQL in conjunction with TSortedQuery"));
        answerPath();  // an empty AnswerDirectory fails before anything runs
    };
    afterOpen = [this](db::Dataset&) { createHandle(); };
    afterClose = [this](db::Dataset&) { destroyHandle(); };
}

TSortableQuery::~TSortableQuery() {
    // Closing from the destructor must not throw: the answer table is then
    // only removed when that succeeds.
    afterClose = nullptr;
    // With the event cleared, destroyHandle has to be called directly; it also unprepares a query
    // that was prepared but never opened.
    try {
        if (active())
            close();
        destroyHandle();
    } catch (...) {
    }
}

QString TSortableQuery::driverName() const {
    return m_answerTableType == TAnswerTableType::ttParadox ? QStringLiteral("PARADOX") : QStringLiteral("DBASE");
}

QString TSortableQuery::answerTable() const {
    const qsizetype dot = m_answerTableName.indexOf(QLatin1Char('.'));
    return dot < 0 ? m_answerTableName : m_answerTableName.left(dot);
}

QString TSortableQuery::answerPath() const {
    if (m_answerDirectory.isEmpty())
        throw db::DbError(QStringLiteral("No answer directory is set for ") + name());
    QString path = m_answerDirectory;
    // Either separator counts as an ending: "out\" with "qAnswer.db" gives "out\qAnswer", while
    // "out" gives "out/qAnswer".
    const QChar last = path.back();
    if (last != QLatin1Char('/') && last != QLatin1Char('\\'))
        path += QLatin1Char('/');
    return path + answerTable();
}

QString TSortableQuery::answerDatabaseName() const { return workTableDatabase(m_answerDirectory); }

// Writes the result into the answer table. On any failure the query ends
// closed and unprepared and no answer table of this open remains.
void TSortableQuery::createHandle() {
    try {
        const QString table = answerTable();
        if (table.isEmpty())
            throw db::DbError(QStringLiteral("No answer table name is set for ") + name());
        const QString databaseName = answerDatabaseName();
        db::Database& database = db::defaultSession().database(databaseName);
        if (database.tableExists(table, db::Schema::Work) && !m_answerOverwrite)
            throw db::DbError(QStringLiteral("Table ") + answerPath() + QStringLiteral(" already exists"));

        db::TableDef def;
        def.fileName = table;
        for (int i = 0; i < fieldCount(); ++i) {
            db::FieldDef f = fieldDef(i);
            if (f.type == db::FieldType::AutoInc)
                f.type = db::FieldType::LongInt;  // the copy keeps the values as they are
            def.fields.push_back(f);
        }
        database.createTable(def, db::Schema::Work, true);
        // Recorded only once the table is created: a refusal above, such as an existing table with
        // AnswerOverwrite off, leaves both empty, and the cleanup then drops nothing.
        m_openAnswer = table;
        m_openAnswerDatabase = databaseName;

        db::Table answer(name() + QStringLiteral("Answer"), table, databaseName);
        answer.setSchema(db::Schema::Work);
        db::Transaction transaction(database, db::Transaction::Mode::Deferred);  // writes only the work copy
        answer.open();
        {
            ControlsDisabled quiet(*this);
            for (first(); !eof(); next()) {
                answer.append();
                // Positions match because the answer table was defined from the same fieldDef
                // order.
                for (int i = 0; i < fieldCount(); ++i)
                    answer.field(i).setValue(field(i).value());
                answer.post();
            }
            // The loop ends past the last row, so the cursor is put back for whoever reads the
            // query next.
            first();
        }
        answer.close();
        transaction.commit();
    } catch (...) {
        // With the event still bound, close() would run destroyHandle() without dropAnswer. That
        // clears the recorded names, so with AnswerDelete off the half-written table would stay
        // and destroyHandle(true) would find nothing to drop.
        afterClose = nullptr;
        try {
            close();
            if (prepared())
                unprepare();
            destroyHandle(true);
        } catch (...) {
        }
        afterClose = [this](db::Dataset&) { destroyHandle(); };
        throw;
    }
}

void TSortableQuery::destroyHandle(bool dropAnswer) {
    if (prepared())
        unprepare();
    if (m_openAnswer.isEmpty())
        return;
    const QString table = m_openAnswer;
    const QString databaseName = m_openAnswerDatabase;
    // Cleared before the drop, so that a dropTable that throws is not tried again on the same
    // table by a later call.
    m_openAnswer.clear();
    m_openAnswerDatabase.clear();
    if (m_answerDelete || dropAnswer)
        db::defaultSession().database(databaseName).dropTable(table, db::Schema::Work);
}

}  // namespace ledgrix::data
