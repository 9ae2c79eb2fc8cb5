// The statement cache: statements prepared once per text and checked out by
// a guard; a text already checked out gets a private statement.
#include "platform/db/db_int.h"

namespace ledgrix::db {

// Finalizes busy entries too, so no guard may be holding one: its destructor would reset a
// finalized statement.
void Database::Impl::finalizeCache() {
    for (auto& [sql, entry] : cache) sqlite3_finalize(entry.stmt);
    cache.clear();
}

namespace detail {

CachedStmt::CachedStmt(Database::Impl& db, const std::string& sql) : m_db(db) {
    auto it = db.cache.find(sql);
    if (it != db.cache.end() && !it->second.busy) {
        m_entry = &it->second;
    } else if (it == db.cache.end()) {
        // At 256 texts the idle statements are all dropped. Busy ones stay because a guard points
        // at them, so the cache can grow past 256.
        if (db.cache.size() >= 256) {
            for (auto i = db.cache.begin(); i != db.cache.end();) {
                if (!i->second.busy) {
                    sqlite3_finalize(i->second.stmt);
                    i = db.cache.erase(i);
                } else {
                    ++i;
                }
            }
        }
        Database::Impl::CacheEntry e;
        e.stmt = db.prepareRaw(sql, &e.effects);
        m_entry = &db.cache.emplace(sql, std::move(e)).first->second;
    }
    if (m_entry) {
        m_entry->busy = true;
        m_stmt = m_entry->stmt;
    } else {
        // The text is cached but busy: a second guard on the same statement would disturb the
        // first one's rows and bindings.
        m_stmt = db.prepareRaw(sql, &m_ownEffects);
    }
}

CachedStmt::~CachedStmt() {
    if (!m_stmt) return;
    sqlite3_reset(m_stmt);
    // sqlite3_reset() keeps the bindings, so without this the next user of the text would inherit
    // them.
    sqlite3_clear_bindings(m_stmt);
    if (m_entry) m_entry->busy = false;
    else sqlite3_finalize(m_stmt);
}

bool CachedStmt::step(const QString& what) {
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) {
        // Effects come from wherever the statement was prepared: the shared entry or this guard.
        m_db.applyEffects(m_entry ? m_entry->effects : m_ownEffects);
        return false;
    }
    sqlite3_reset(m_stmt);
    m_db.failStep(what, rc);
}

}  // namespace detail
}  // namespace ledgrix::db
