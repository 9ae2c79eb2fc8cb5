// A table cursor's read-ahead: rows of a walk fetched in blocks.
#include "platform/db/table_int.h"

#include <algorithm>
#include <cstdlib>

namespace ledgrix::db {

using namespace detail;

// Appends the rows of a "SELECT rowid, fields ..." statement to the block.
void TableImpl::readBlock(CachedStmt& s) {
    const std::size_t nf = fields.size();
    while (s.step()) {
        ReadAhead::Entry e;
        e.id = sqlite3_column_int64(s, 0);
        e.first = block.entries.size() * nf;
        e.textBegin = block.text.size();
        if (block.cells.size() < e.first + nf) {
            block.cells.resize(e.first + nf);
            block.spans.resize(e.first + nf);
        }
        for (std::size_t i = 0; i < nf; ++i) {
            const int col = static_cast<int>(i) + 1;
            if (!isText(fields[i].type)) {
                block.cells[e.first + i] = readColumn(s, col, fields[i].type);
                continue;
            }
            PendingTexts::Span& span = block.spans[e.first + i];
            span = PendingTexts::Span();
            if (sqlite3_column_type(s, col) == SQLITE_NULL) continue;
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, col));
            const int size = sqlite3_column_bytes(s, col);
            if (!text || size <= 0) continue;
            span.offset = static_cast<std::uint32_t>(block.text.size() - e.textBegin);
            span.size = static_cast<std::uint32_t>(size);
            span.pending = true;
            block.text.append(text, static_cast<std::size_t>(size));
        }
        e.textEnd = block.text.size();
        block.entries.push_back(e);
    }
}

// Makes the block's row `id` current when the block holds it (not handed out yet).
bool TableImpl::takeFromBlock(std::int64_t id) {
    auto it = std::lower_bound(block.entries.begin(), block.entries.end(), id,
                               [](const ReadAhead::Entry& e, std::int64_t v) { return e.id < v; });
    if (it == block.entries.end() || it->id != id || it->taken) return false;
    it->taken = true;
    const std::size_t nf = fields.size();
    pending.spans.resize(nf);
    pending.count = 0;
    pending.bytes.assign(block.text, it->textBegin, it->textEnd - it->textBegin);
    for (std::size_t i = 0; i < nf; ++i) {
        if (!isText(fields[i].type)) {
            row[i] = std::move(block.cells[it->first + i]);
            continue;
        }
        row[i] = Value();
        pending.spans[i] = block.spans[it->first + i];
        if (pending.spans[i].pending) ++pending.count;
    }
    return true;
}

// Makes ids[p] current, reading ahead in the direction of travel.
// `previous` is the row `row` still holds (0: none), the row the cursor moves from.
void TableImpl::fetchAt(int p, int dir, std::int64_t previous) {
    const std::int64_t id = ids[static_cast<std::size_t>(p)];
    run = (dir > 0) == (run > 0) ? run + dir : dir;
    if (blockVersion == version() && takeFromBlock(id)) return;
    const int len = std::min(BlockSize, 1 << std::min(std::abs(run), 7));
    if (len < 4) {
        fetch(id);
        return;
    }
    const int n = static_cast<int>(ids.size());
    const int from = dir > 0 ? p : std::max(0, p - len + 1);
    const int to = dir > 0 ? std::min(n, p + len) : p + 1;
    block.entries.clear();
    block.text.clear();
    if (dir > 0 && previous != 0 && !sqlBlockAfter.empty() && !orderKeyHasNull(decodedRow())) {
        // The rows after the previous one in index order: one seek, then
        // the index in order. What the list does not hold is not used.
        CachedStmt s(*db, sqlBlockAfter);
        const int next = bindAll(s, whereBinds);
        sqlite3_bind_int(s, bindAll(s, orderKey(row, previous), next), to - from);
        readBlock(s);
    } else {
        CachedStmt s(*db, sqlBlock);
        for (int i = 0; i < BlockSize; ++i)
            sqlite3_bind_int64(s, i + 1, from + i < to ? ids[static_cast<std::size_t>(from + i)] : 0);
        readBlock(s);
    }
    std::sort(block.entries.begin(), block.entries.end(),
              [](const ReadAhead::Entry& a, const ReadAhead::Entry& b) { return a.id < b.id; });
    blockVersion = version();
    if (!takeFromBlock(id)) fetch(id);
}

}  // namespace ledgrix::db
