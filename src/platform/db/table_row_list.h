#pragma once
// RowList, a table cursor's list of rows (not for use outside
// src/platform/db): the rowids of the restricted rows in order, built when a
// move needs them, the current row's place among them, and the table's
// version the list was read at (table_navigation.cpp).

#include "platform/db/db_int.h"

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace ledgrix::db::detail {

class RowList {
public:
    // ---- freshness: the table's version (counter + epoch) last caught up with
    void see(std::uint64_t version) { m_seen = version; }
    // The table moved since: the list and the place go. True when it had moved.
    bool catchUp(std::uint64_t version) {
        if (version == m_seen) return false;
        m_seen = version;
        invalidate();
        return true;
    }
    bool freshAt(std::uint64_t version) const { return m_valid && m_seen == version; }

    // ---- the list
    bool valid() const { return m_valid; }
    // Drops the list and the place.
    void invalidate() {
        m_valid = false;
        m_known = false;
        m_indexed = false;
        m_between = false;
    }
    // Reads the list: the rowids `sql` gives with `binds`.
    void fill(Database::Impl& db, const std::string& sql, const Values& binds);
    // The cursor closes: the list's memory goes too.
    void release();
    int size() const { return static_cast<int>(m_ids.size()); }
    bool empty() const { return m_ids.empty(); }
    std::int64_t at(int p) const { return m_ids[static_cast<std::size_t>(p)]; }
    const std::vector<std::int64_t>& ids() const { return m_ids; }
    // The row at `p` was deleted.
    void erase(int p) {
        m_ids.erase(m_ids.begin() + p);
        m_indexed = false;
    }

    // ---- the place of the current row
    bool known() const { return m_known; }
    int pos() const { return m_pos; }
    // The current row is not listed (a posted row outside the filter or
    // range): pos() is the first listed row after it.
    bool between() const { return m_between; }
    // The current row is the one at `p` (-1: none).
    void placeAt(int p) {
        m_pos = p;
        m_known = true;
        m_between = false;
    }
    // A move is under way to the row at `p`; placeAt(p) follows once it is read.
    void moveTo(int p) { m_pos = p; }
    // The current row changed without the list: its place is looked up when needed.
    void forget() {
        m_known = false;
        m_between = false;
    }
    // Finds the place of the current row `id` (0: none) unless known: its
    // own, else, when the list does not hold it, the place of the row
    // `nextListed()` gives (the first row after it in order; none: after
    // the last).
    template <class NextListed>
    void place(std::int64_t id, NextListed nextListed) {
        if (m_known) return;
        m_between = false;
        m_known = true;
        if (id == 0) {
            m_pos = -1;
            return;
        }
        if (const std::optional<int> p = indexOf(id)) {
            m_pos = *p;
            return;
        }
        m_pos = size();
        if (const std::optional<std::int64_t> next = nextListed())
            if (const std::optional<int> p = indexOf(*next)) m_pos = *p;
        m_between = true;
    }

private:
    // The place of rowid `id` in the list, by an index built on first use.
    std::optional<int> indexOf(std::int64_t id);

    std::vector<std::int64_t> m_ids;
    bool m_valid = false;
    std::uint64_t m_seen = 0;
    std::unordered_map<std::int64_t, int> m_posOf;
    bool m_indexed = false;
    int m_pos = -1;
    bool m_known = false;
    bool m_between = false;
};

}  // namespace ledgrix::db::detail
