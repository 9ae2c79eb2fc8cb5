// A table cursor's read-ahead (ReadAhead): rows of a walk fetched in blocks.
#include "platform/db/table_int.h"

#include <algorithm>

namespace ledgrix::db::detail {

// The statement has a fixed number of marks, so blocks of any length share one text.
void ReadAhead::open(const TableLayout& layout) {
    m_types.clear();
    for (const FieldDef& f : layout.def.fields) m_types.push_back(f.type);
    m_byIds = selectRowsFrom(layout) + " WHERE rowid IN (";
    for (int i = 0; i < BlockSize; ++i) m_byIds += i ? ",?" : "?";
    m_byIds += ")";
    m_block.entries.clear();
}

// A new Block gives its memory back, while begin() keeps the buffers for the next block.
void ReadAhead::close() {
    m_block = Block();
    m_run = 0;
}

void ReadAhead::begin() {
    m_block.entries.clear();
    m_block.text.clear();
}

// Appends the rows of a "SELECT rowid, fields ..." statement to the block.
void ReadAhead::readRows(CachedStmt& s) {
    // Cells and spans lie row after row in flat arrays: with 4 fields, the third row starts at 8.
    // The arrays only grow, and entries say which parts are in use.
    const std::size_t nf = m_types.size();
    Block& block = m_block;
    while (s.step()) {
        Entry e;
        e.id = sqlite3_column_int64(s, 0);
        e.first = block.entries.size() * nf;
        e.textBegin = block.text.size();
        if (block.cells.size() < e.first + nf) {
            block.cells.resize(e.first + nf);
            block.spans.resize(e.first + nf);
        }
        for (std::size_t i = 0; i < nf; ++i) {
            const int col = static_cast<int>(i) + 1;
            // Other kinds are decoded now; text is only copied as bytes, to be decoded when asked
            // for.
            if (!isText(m_types[i])) {
                block.cells[e.first + i] = readColumn(s, col, m_types[i]);
                continue;
            }
            PendingTexts::Span& span = block.spans[e.first + i];
            // The span may still describe a row of an earlier block. NULL and empty text both
            // leave it cleared, which take() passes on as a blank value.
            span = PendingTexts::Span();
            if (sqlite3_column_type(s, col) == SQLITE_NULL) continue;
            // The text is asked for before its size, so that the size is that of the UTF-8 form.
            // SQLite's pointer does not outlast the step, hence the copy.
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, col));
            const int size = sqlite3_column_bytes(s, col);
            if (!text || size <= 0) continue;
            // Offsets count from the row's own text: a row starting at 100 with a field at 107
            // stores 7. They stay right when take() copies out that part alone.
            span.offset = static_cast<std::uint32_t>(block.text.size() - e.textBegin);
            span.size = static_cast<std::uint32_t>(size);
            span.pending = true;
            block.text.append(text, static_cast<std::size_t>(size));
        }
        e.textEnd = block.text.size();
        block.entries.push_back(e);
    }
}

void ReadAhead::end(std::uint64_t version) {
    // take() searches by rowid, while the rows arrive in whatever order the statement gave.
    std::sort(m_block.entries.begin(), m_block.entries.end(),
              [](const Entry& a, const Entry& b) { return a.id < b.id; });
    m_version = version;
}

void ReadAhead::readIds(Database::Impl& db, const std::vector<std::int64_t>& ids, int from, int to,
                        std::uint64_t version) {
    begin();
    {
        CachedStmt s(db, m_byIds);
        // Marks past `to` get 0, the number that stands for no row. At most BlockSize ids are
        // read.
        for (int i = 0; i < BlockSize; ++i)
            sqlite3_bind_int64(s, i + 1, from + i < to ? ids[static_cast<std::size_t>(from + i)] : 0);
        readRows(s);
    }
    end(version);
}

void ReadAhead::readAfter(Database::Impl& db, const std::string& sql, const Values& where, const Values& key,
                          int count, std::uint64_t version) {
    begin();
    {
        CachedStmt s(db, sql);
        const int next = bindAll(s, where);
        sqlite3_bind_int(s, bindAll(s, key, next), count);
        readRows(s);
    }
    end(version);
}

bool ReadAhead::take(std::int64_t id, std::uint64_t version, Values& row, PendingTexts& pending) {
    // Any change of version makes the whole block unusable, and the caller reads the row itself.
    if (version != m_version) return false;
    auto it = std::lower_bound(m_block.entries.begin(), m_block.entries.end(), id,
                               [](const Entry& e, std::int64_t v) { return e.id < v; });
    // A row is handed out once, since its cells are moved out below; a second request is refused
    // and read afresh.
    if (it == m_block.entries.end() || it->id != id || it->taken) return false;
    it->taken = true;
    const std::size_t nf = m_types.size();
    pending.spans.resize(nf);
    pending.count = 0;
    pending.bytes.assign(m_block.text, it->textBegin, it->textEnd - it->textBegin);
    for (std::size_t i = 0; i < nf; ++i) {
        if (!isText(m_types[i])) {
            row[i] = std::move(m_block.cells[it->first + i]);
            continue;
        }
        row[i] = Value();
        pending.spans[i] = m_block.spans[it->first + i];
        if (pending.spans[i].pending) ++pending.count;
    }
    return true;
}

}  // namespace ledgrix::db::detail
