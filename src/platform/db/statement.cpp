// Statement: one prepared SQL statement of the program on a database.
#include "platform/db/db_int.h"

namespace ledgrix::db {

using namespace detail;

// Ends in one of two orders. When the Statement goes first, the destructor unregisters the handle
// and finalizes. After databaseClosing() both pointers are null, so the later destructor does
// nothing.
struct Statement::Impl : Handle {
    Database::Impl* db = nullptr;
    sqlite3_stmt* stmt = nullptr;
    // Filled by prepareRaw() in prepare(), handed to the database each time step() reaches the
    // end.
    Effects effects;
    std::vector<int> types;  // per column: FieldType + 1, or 0 when untyped
    bool typesRead = false;

    ~Impl() override {
        if (db) db->removeHandle(this);
        if (stmt) sqlite3_finalize(stmt);
    }
    void databaseClosing() override {
        // SQLite does not fully close a connection that still has unfinalized statements.
        if (stmt) sqlite3_finalize(stmt);
        stmt = nullptr;
        db = nullptr;
    }
    sqlite3_stmt* live() const {
        if (!stmt) throw DbError(QStringLiteral("The statement's database is closed"));
        return stmt;
    }
};

// Table references are rewritten before SQLite sees the text: FROM trip.db reaches it as FROM
// trip, and '03/15/2024' as '2024-03-15'.
std::unique_ptr<Statement> Database::prepare(const QString& sql) {
    auto impl = std::make_unique<Statement::Impl>();
    impl->db = m_impl.get();
    impl->stmt = m_impl->prepareRaw(resolveTableReferences(sql), &impl->effects);
    m_impl->addHandle(impl.get());
    return std::unique_ptr<Statement>(new Statement(std::move(impl)));
}

Statement::Statement(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
Statement::~Statement() = default;

// Positions count from 1. After a step(), SQLite refuses new bindings until reset(), and
// bindValue() throws that as DbError.
void Statement::bind(int position, const Value& value) { bindValue(m_impl->live(), position, value); }

// "id" and ":id" name the same parameter, since SQLite looks it up with its colon.
void Statement::bind(const QString& name, const Value& value) {
    const std::string n = utf8(name.startsWith(QLatin1Char(':')) ? name : QStringLiteral(":") + name);
    const int pos = sqlite3_bind_parameter_index(m_impl->live(), n.c_str());
    if (pos == 0) throw DbError(QStringLiteral("No parameter named %1").arg(name));
    bindValue(m_impl->stmt, pos, value);
}

// The effects are applied only on reaching the end, so a caller that stops at an earlier row
// leaves them unapplied.
bool Statement::step() {
    sqlite3_stmt* s = m_impl->live();
    const int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) {
        m_impl->db->applyEffects(m_impl->effects);
        return false;
    }
    sqlite3_reset(s);
    m_impl->db->failStep(QString::fromUtf8(sqlite3_sql(s)), rc);
}

// Bound values survive a reset. On a closed database this does nothing, where the other calls go
// through live() and throw.
void Statement::reset() {
    if (m_impl->stmt) sqlite3_reset(m_impl->stmt);
}

int Statement::columnCount() const { return sqlite3_column_count(m_impl->live()); }

QString Statement::columnName(int column) const {
    return QString::fromUtf8(sqlite3_column_name(m_impl->live(), column));
}

// The declared types are read once, on the first call. An expression such as COUNT(*) has none,
// keeps 0 and is read by its storage class.
Value Statement::column(int column) const {
    sqlite3_stmt* s = m_impl->live();
    if (!m_impl->typesRead) {
        m_impl->types.assign(static_cast<std::size_t>(sqlite3_column_count(s)), 0);
        for (int i = 0; i < sqlite3_column_count(s); ++i) {
            FieldType t;
            int size = 0;
            if (fieldTypeFromDeclared(sqlite3_column_decltype(s, i), t, size))
                m_impl->types[static_cast<std::size_t>(i)] = static_cast<int>(t) + 1;
        }
        m_impl->typesRead = true;
    }
    const int t = column >= 0 && column < static_cast<int>(m_impl->types.size()) ? m_impl->types[static_cast<std::size_t>(column)] : 0;
    return t ? readColumn(s, column, static_cast<FieldType>(t - 1)) : readColumnUntyped(s, column);
}

// Ask before reading the column in another form: after SQLite converts a value, its reported type
// is undefined.
Statement::Storage Statement::columnStorage(int column) const {
    switch (sqlite3_column_type(m_impl->live(), column)) {
    case SQLITE_INTEGER: return Storage::Integer;
    case SQLITE_FLOAT: return Storage::Real;
    case SQLITE_TEXT: return Storage::Text;
    case SQLITE_BLOB: return Storage::Blob;
    default: return Storage::Null;
    }
}

std::int64_t Statement::columnInt64(int column) const { return sqlite3_column_int64(m_impl->live(), column); }

double Statement::columnDouble(int column) const { return sqlite3_column_double(m_impl->live(), column); }

// The view points into SQLite's memory and ends with the next step, reset or conversion of this
// column.
std::string_view Statement::columnUtf8(int column) const {
    sqlite3_stmt* s = m_impl->live();
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
    if (!text) return {};
    return {text, static_cast<std::size_t>(sqlite3_column_bytes(s, column))};
}

// Counts for the connection's latest completed INSERT, UPDATE or DELETE, so read it before another
// statement writes.
std::int64_t Statement::changes() const {
    return m_impl->db ? sqlite3_changes64(m_impl->db->db) : 0;
}

}  // namespace ledgrix::db
