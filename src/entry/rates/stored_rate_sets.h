#pragma once
// Stored rate sets (groups of StateTaxRate.db records sharing a TaxRateSetNo):
// the list of sets, copying one into the pending set for correction, and
// writing the corrected rows back over the records they came from (matched
// by StateId, TaxYear, TaxQuarter and EffectiveDate; nothing is appended and
// no date moves). Copying and writing back each run in one transaction.
//
// Two clerks: the set's stored records are kept as they stood when copied;
// writing back checks them, inside its transaction, for another program's
// change and then writes nothing. Clearing checks the pending rows the same
// way (PendingRateSet::clear).

#include "entry/rates/pending_rate_set.h"
#include "platform/core/date.h"
#include "platform/db/database.h"
#include "platform/db/loaded_rows.h"

#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace ledgrix::entry {

class StoredRateSets {
public:
    static const QString& pendingExistsText();
    static const QString& noChoiceText();
    static const QString& nothingToClearText();
    static const QString& clearWarningText();

    explicit StoredRateSets(db::Database& database) : m_db(database), m_pending(database) {}

    struct Entry {
        int setNo = 0;
        ledgrix::Date from, to;
        QString text;  // "Set: n From: mm/dd/yy To: mm/dd/yy"
    };
    // One entry per distinct set number and date pair, highest set first.
    std::vector<Entry> entries() const;
    static QString entryText(int setNo, ledgrix::Date from, ledgrix::Date to);

    int pendingCount() const;
    // The status row "editTaxRateTable" of SysStatus.db marks the pending set
    // as modified; a missing or unreadable table counts as unmodified.
    bool statusModified() const;

    // The dialog shows the pending set: from here on Clear and Update check
    // what another program does to the pending rows and, when they hold a
    // set copied at an earlier show, to that set's records as stored now.
    void start();
    // PendingRateSet::followShownRows.
    void followShownRows(db::Dataset& pending) { m_pending.followShownRows(pending); }
    // Copies every record of the set into the pending set; returns the rows
    // copied. A set that cannot be copied whole (two records of one
    // jurisdiction, a row already pending) copies nothing: db::DbError.
    // The set's records as copied are what writeBack() checks.
    int copySet(int setNo);
    // Writes every pending row over its stored record; returns the records
    // changed. Pending rows without a stored match are skipped. Nothing is
    // written when another program changed the pending rows since start()
    // or the set's records since they were copied: the clerk is told, the
    // pending rows take in what the other program stored in each field they
    // still hold as copied, and nullopt comes back.
    std::optional<int> writeBack();
    // Deletes every pending row; false, deleting nothing, as
    // PendingRateSet::clear() refuses.
    bool clear();
    // The dialog's words for the rates: its grid's columns.
    void setConflictWords(data::FieldWords words);

private:
    // How a refused writeBack() is told, fields in `words`.
    static data::GuardedSave writeBackSave(data::FieldWords words);
    // The update of writeBack(), inside its transaction.
    int writeOverRecords();
    // After a refused writeBack(): the pending rows take in what the other
    // program stored in each field they still hold as copied, and the
    // records as stored become what the next writeBack() checks.
    void takeInStored();
    // Another program's changes to the set's records, put into the pending
    // rows wherever the clerk left the copied value.
    void takeIntoPending(const std::vector<db::RowChange>& changes);

    db::Database& m_db;
    PendingRateSet m_pending;                      // the pending rows as the dialog began from them
    std::unique_ptr<db::LoadedRows> m_copiedSet;  // the set's stored records as copied
    data::FieldWords m_words;
};

}  // namespace ledgrix::entry
