// What the check and repair of the data files needs from the engine: the
// check of one table, the rebuild of its indexes, the rows it still tells of,
// and the removal of storage too damaged to drop.

#include "platform/db/db_int.h"

namespace ledgrix::db {

using namespace detail;

namespace {

constexpr const char* LayoutRecord = "_ledgrix_layout";

QString storedOrThrow(Database::Impl& d, const QString& reference) {
    const QString stored = d.storedName(Schema::Main, reference);
    if (stored.isEmpty()) throw DbError(QStringLiteral("Table %1 does not exist").arg(reference));
    return stored;
}

}  // namespace

bool isDamaged(const std::exception& error) {
    const auto* db = dynamic_cast<const DbError*>(&error);
    return db && isDamageCode(db->code());
}

QStringList Database::tableProblems(const QString& reference) const {
    Impl& d = *m_impl;
    const QString stored = storedOrThrow(d, reference);
    QStringList problems;
    sqlite3_stmt* s = d.prepareRaw("SELECT * FROM pragma_integrity_check(?1)", nullptr);
    const std::string name = utf8(stored);
    sqlite3_bind_text(s, 1, name.c_str(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        const auto* line = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        const QString text = line ? QString::fromUtf8(line) : QString();
        if (text.compare(QLatin1String("ok"), Qt::CaseInsensitive) != 0) problems << text;
    }
    const int code = sqlite3_extended_errcode(d.db);
    const QString message = QString::fromUtf8(sqlite3_errmsg(d.db));
    sqlite3_finalize(s);
    if (rc != SQLITE_DONE) {
        // Damage that stops the check is what it found; anything else is a
        // failure of the check itself.
        if (!isDamageCode(code)) throw DbError(QStringLiteral("Cannot check %1: %2").arg(reference, message), code);
        problems << message;
    }
    return problems;
}

void Database::rebuildIndexes(const QString& reference) {
    Impl& d = *m_impl;
    Transaction write(*this, Transaction::Mode::Immediate);
    d.exec("REINDEX main." + quoteIdent(storedOrThrow(d, reference)));
    write.commit();
    d.bumpAll();
}

std::optional<std::int64_t> Database::rowsOnRecord(const QString& reference) const {
    Impl& d = *m_impl;
    const QString stored = storedOrThrow(d, reference);
    std::vector<std::string> counts{"SELECT count(*) FROM main." + quoteIdent(stored) + " NOT INDEXED"};
    for (const QString& index : indexNames(stored))
        counts.push_back("SELECT count(*) FROM main." + quoteIdent(stored) + " INDEXED BY " + quoteIdent(index));
    std::optional<std::int64_t> most;
    for (const std::string& sql : counts) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(d.db, sql.c_str(), -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
            most = std::max(most.value_or(0), static_cast<std::int64_t>(sqlite3_column_int64(s, 0)));
        sqlite3_finalize(s);
    }
    return most;
}

void Database::discardTable(const QString& reference) {
    Impl& d = *m_impl;
    if (!sqlite3_get_autocommit(d.db)) throw DbError(QStringLiteral("Cannot discard a table inside a transaction"));
    const QString stored = storedOrThrow(d, reference);
    d.finalizeCache();
    d.exec("PRAGMA writable_schema = ON");
    try {
        Transaction tx(*this, Transaction::Mode::Immediate);
        for (const char* table : {"sqlite_master", LayoutRecord}) {
            const std::string column = std::string(table) == LayoutRecord ? "table_name" : "tbl_name";
            if (std::string(table) == LayoutRecord && d.storedName(Schema::Main, QString::fromLatin1(table)).isEmpty())
                continue;
            CachedStmt s(d, "DELETE FROM main." + std::string(table) + " WHERE " + column + " = ?1 COLLATE NOCASE");
            s.bind(1, Value(stored));
            s.step();
        }
        tx.commit();
    } catch (...) {
        d.exec("PRAGMA writable_schema = RESET");
        throw;
    }
    // Reads the catalogue afresh, without the entries taken out.
    d.exec("PRAGMA writable_schema = RESET");
    d.layouts.clear();
    d.bumpAll();
    // The pages the entries held belong to nothing now: the file is written
    // anew without them, so that the whole data set checks sound.
    // VACUUM runs only outside a transaction; it writes the file anew whole or not at all.
    d.execOnItsOwn("VACUUM");
    d.bumpAll();
}

}  // namespace ledgrix::db
