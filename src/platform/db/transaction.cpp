// Transactions: the write transaction (savepoints when nested) and the read
// transaction that sees one moment of the data set.
#include "platform/db/db_int.h"

#include <QDir>

namespace ledgrix::db {

using namespace detail;

namespace {

// Runs BEGIN IMMEDIATE or COMMIT of a write. While another program holds the
// data set past the busy timeout (its write lock, or with a rollback journal
// its read, which keeps a commit waiting), asks the busy hook whether to
// wait again; without a hook, or when the clerk gives up, throws.
void execWaitingForOthers(Database::Impl& d, const std::string& sql) {
    for (;;) {
        try {
            d.exec(sql);
            return;
        } catch (const DbError& e) {
            if (!isBusy(e)) throw;
            const QString text = inUseText(d.directory);
            const BusyRetryHook hook = busyRetryHook();
            if (!hook) throw DbError(text, e.code());
            if (!hook(text)) throw DbError(QStringLiteral("The change was not saved: ") + text, e.code());
        }
    }
}

// A COMMIT that failed with the engine's own words (an I/O error of the disk
// or the network) may have reached the file before it failed: the clerk is
// not told the change was lost, nor that it was saved.
[[noreturn]] void throwCommitFailure(const Database::Impl& d, const DbError& e) {
    if (isBusy(e) || e.message() != e.engineText()) throw;
    throw DbError(QStringLiteral("The data set in %1 could not be written to the end of this change (the disk or the "
                                 "network failed while it was saved), so it may or may not have been saved. Look at "
                                 "it again before you key it again.")
                      .arg(QDir::toNativeSeparators(d.directory)),
                  e.engineText(), e.code());
}

}  // namespace

void Database::Impl::beginReading() {
    exec("BEGIN DEFERRED");
    readingOnly = true;
    // Reading data_version takes the moment the transaction sees. When other
    // programs committed since the last look, rows the datasets read before
    // are of an earlier moment: they read them again at their next step. The
    // look itself is left to catchUp, which tells the screens.
    if (readDataVersion() != dataVersion) ++epoch;
}

Transaction::Transaction(Database& db, Mode mode) : m_db(db) {
    Database::Impl& d = db.impl();
    if (sqlite3_get_autocommit(d.db)) {
        if (mode == Mode::Deferred) {
            d.beginReading();
            m_reading = true;
        } else {
            // A write takes the lock up front, so that a lock held by another
            // program is waited for (the busy timeout) instead of failing at once
            // when a read-then-write transaction cannot upgrade its snapshot.
            execWaitingForOthers(d, "BEGIN IMMEDIATE");
            d.readingOnly = false;
        }
    } else {
        if (mode == Mode::Immediate && d.readingOnly)
            throw DbError(QStringLiteral("A write of the data set was begun inside a read of it."));
        m_savepoint = QStringLiteral("ledgrix_sp%1").arg(++d.savepointSeq);
        d.exec("SAVEPOINT " + utf8(m_savepoint));
    }
    d.ownWritesBegan();
}

ReadTransaction::ReadTransaction(Database& db) : m_db(db) {
    Database::Impl& d = db.impl();
    if (!sqlite3_get_autocommit(d.db)) return;
    d.beginReading();
    m_began = true;
}

ReadTransaction::~ReadTransaction() {
    Database::Impl& d = m_db.impl();
    if (!m_began) return;
    d.readingOnly = false;
    if (sqlite3_get_autocommit(d.db)) return;
    try {
        d.exec("COMMIT");
    } catch (...) {
        // Ending a read fails only with the connection itself; a destructor never throws.
    }
}

Transaction::~Transaction() {
    if (m_done) return;
    try {
        rollback();
    } catch (...) {
        // A destructor never throws; the connection rolls back on its own
        // when the failure ended the transaction.
    }
}

void Transaction::commit() {
    if (m_done) throw DbError(QStringLiteral("Transaction already finished"));
    Database::Impl& d = m_db.impl();
    // SQLite rolls a transaction back by itself after some failures (a full
    // disk, an I/O error): what it held is not left to commit, nor is any
    // savepoint inside it.
    if (sqlite3_get_autocommit(d.db)) {
        m_done = true;
        if (m_reading) d.readingOnly = false;
        d.ownWritesEnded(false);
        throw DbError(QStringLiteral("The change was not saved whole: a failure while it was written undid it."));
    }
    if (!m_savepoint.isEmpty()) {
        d.exec("RELEASE " + utf8(m_savepoint));
    } else if (m_reading) {
        // A fill writes the work database only; a write of the data set here
        // took its lock past another program's commits and is not kept.
        if (sqlite3_txn_state(d.db, "main") == SQLITE_TXN_WRITE) {
            rollback();
            throw DbError(QStringLiteral("A read of the data set wrote to it; nothing of it was kept."));
        }
        d.exec("COMMIT");
        d.readingOnly = false;
    } else {
        try {
            d.refuseCommitIntoSwitchedSet();
        } catch (...) {
            rollback();
            throw;
        }
        d.committingOwnWrite = true;
        try {
            execWaitingForOthers(d, "COMMIT");
        } catch (const DbError& e) {
            d.committingOwnWrite = false;
            throwCommitFailure(d, e);
        } catch (...) {
            d.committingOwnWrite = false;
            throw;
        }
        d.committingOwnWrite = false;
    }
    m_done = true;
    d.ownWritesEnded(true);
}

void Transaction::rollback() {
    if (m_done) return;
    m_done = true;
    Database::Impl& d = m_db.impl();
    if (m_reading) d.readingOnly = false;
    if (sqlite3_get_autocommit(d.db)) {
        d.bumpAll();  // already rolled back by a failure
        d.ownWritesEnded(false);
        return;
    }
    if (m_savepoint.isEmpty()) {
        d.exec("ROLLBACK");
    } else {
        const std::string sp = utf8(m_savepoint);
        d.exec("ROLLBACK TO " + sp + "; RELEASE " + sp);
    }
    d.bumpAll();
    d.ownWritesEnded(false);
}

}  // namespace ledgrix::db
