#pragma once
// Stored rate sets (groups of StateTaxRate.db records sharing a TaxRateSetNo):
// the list of sets, copying one into the pending set for correction, and
// writing the corrected rows back over the records they came from (matched
// by StateId, TaxYear, TaxQuarter and EffectiveDate; nothing is appended and
// no date moves). Copying and writing back each run in one transaction.

#include "platform/core/date.h"
#include "platform/db/database.h"

#include <QString>
#include <vector>

namespace ledgrix::entry {

class StoredRateSets {
public:
    static const QString& pendingExistsText();
    static const QString& noChoiceText();
    static const QString& nothingToClearText();
    static const QString& clearWarningText();

    explicit StoredRateSets(db::Database& database) : m_db(database) {}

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

    // Copies every record of the set into the pending set; returns the rows
    // copied. A set that cannot be copied whole (two records of one
    // jurisdiction, a row already pending) copies nothing: db::DbError.
    int copySet(int setNo);
    // Writes every pending row over its stored record; returns the records
    // changed. Pending rows without a stored match are skipped.
    int writeBack();
    void clear();

private:
    db::Database& m_db;
};

}  // namespace ledgrix::entry
