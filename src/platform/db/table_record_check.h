#pragma once
// RecordCheck, the check of a table cursor's writes against storage (not
// for use outside src/platform/db; table_record_check.cpp): what an edit
// began from, the watch over this connection's own writes to the row, the
// row as stored now read again under the write lock, what another program
// changed, and the refusals (changed, gone, blank key, duplicate, a record
// referred to gone) in the clerk's words. See dataset_int.h.

#include "platform/db/dataset_int.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ledgrix::db::detail {

class RecordCheck {
public:
    using RowWatch = Database::Impl::RowWatch;

    RecordCheck() = default;
    RecordCheck(const RecordCheck&) = delete;  // the connection holds the watch's address
    RecordCheck& operator=(const RecordCheck&) = delete;
    ~RecordCheck() { stopWatch(); }

    // The table just opened on `db`: the statements that find a row as stored.
    void open(Database::Impl& db, const TableLayout& layout);
    // The table closes: the edit's base goes.
    void close();

    // A data set table: other programs write it. Work tables live in the
    // session's own scratch database, where no other program writes.
    bool shared() const { return m_layout->schema == Schema::Main; }
    // A write of the data set outside any transaction of the caller: it
    // takes the write lock itself.
    bool writesAlone() const { return shared() && sqlite3_get_autocommit(m_db->db); }

    // ---- the edit's base: `original`, the row as stored when the edit
    // began or as last checked; a post writes only while storage holds it.
    // The watch tells this connection's writes to it from another program's.
    void begin(const Values& row, std::int64_t id);
    void end();
    const Values& original() const { return m_original; }
    const RowWatch* ownWrites() const { return m_watching ? &m_watch : nullptr; }
    // What the watch saw so far, kept past the edit's end (none without an edit).
    std::optional<RowWatch> ownWritesSeen() const { return m_watching ? std::optional(m_watch) : std::nullopt; }

    // ---- the row as stored
    bool readStored(const Values& base, std::int64_t id, std::int64_t& foundId, Values& stored);
    std::vector<std::size_t> fieldsChanged(const Values& base, const Values& stored) const;
    // `edit`: the buffer of an edit under way (null for none).
    std::vector<std::size_t> changedByOthers(const Values& base, const Values& stored, const RowWatch* own,
                                             const Values* edit) const;
    // The edit goes on from `stored` (at rowid `id`), its own changes on top.
    void rebase(Values& edit, const Values& stored, std::int64_t id);
    // The refusal of a row another program changed since `base`: the edit
    // (if any) is rebased, and the row lists take the change in as told.
    Refusal changedMeanwhile(const Values& base, const Values& stored, std::int64_t id, bool deleting,
                             const RowWatch* own, Values* edit);

    // ---- refusals of the buffer a post writes
    void refuseBlankKey(const Values& buffer) const;
    // The row at rowid `id` the edit began from was deleted meanwhile:
    // nothing is written, and the lists over it take the deletion in as told.
    [[noreturn]] void refuseGoneRow(std::int64_t id) const;
    KeyViolation usedValues(const KeyViolation& engine, const Values& buffer) const;
    // Under the write lock: every record the buffer names by a reference
    // the post writes (all of a new row's, the ones an edit set, `assigned`)
    // is still stored; throws RowGone naming the first one gone.
    void refuseMissingReferences(bool inserting, const Values& buffer, const std::vector<bool>& assigned) const;

private:
    void startWatch(std::int64_t id);
    void stopWatch();

    Database::Impl* m_db = nullptr;
    const TableLayout* m_layout = nullptr;
    // The row as stored now that a row read before stands for: by its
    // primary key (bound field by field), by rowid in a table without one;
    // by the counted key of the primary key, which no other row ever holds,
    // when the table names one (`m_countedField`, -1 for none).
    std::string m_stored, m_storedCounted;
    bool m_keyed = false;
    int m_countedField = -1;
    Values m_original;
    RowWatch m_watch;
    bool m_watching = false;
};

}  // namespace ledgrix::db::detail
