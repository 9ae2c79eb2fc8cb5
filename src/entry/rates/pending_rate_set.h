#pragma once
// The pending rate set (EditTaxRate.db, one row per jurisdiction) and how it
// becomes current: dating it for a quarter, writing it into StateTaxRate.db
// and clearing it. Every step runs in one transaction. Writing the set takes
// each pending row on its own: a row the rate table refuses is reported and
// stays pending, with nothing of it written, while the others are written.
//
// Rate periods as the tax calculation reads them: a record applies from its
// EffectiveDate to its EffectiveDateEnd; an empty end runs to the day before
// the next later record of the jurisdiction. The update keeps that reading
// unambiguous: earlier records whose stored end reaches the new effective
// date are cut back to the day before it.

#include "data/guarded_save.h"
#include "data/others_changes.h"
#include "platform/core/date.h"
#include "platform/db/database.h"
#include "platform/db/dataset.h"
#include "platform/db/loaded_rows.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace ledgrix::entry {

// A rate record or pending row as the clerk reads it in a change told:
// "OR from 10/01/2008"; a row without an effective date by its jurisdiction.
data::RowName rateRecordName();

struct TaxQuarter {
    int year = 0;
    int quarter = 1;  // 1..4
    friend bool operator==(const TaxQuarter&, const TaxQuarter&) = default;
};

class PendingRateSet {
public:
    // Texts of the pending-set dialog.
    static const QString& noDateText();
    static const QString& updateConfirmText();
    static const QString& notUpdatedText();
    static const QString& temporaryConfirmText();
    static const QString& clearConfirmText();
    static const QString& notRemovedText();
    static const QString& removedText();
    static const QString& fiveWarningsText();
    static const QString& terminatedText();
    static const QString& fiveErrorsText();
    static const QString& temporaryRefusedText();

    explicit PendingRateSet(db::Database& database) : m_db(database) {}

    // First and last day of a quarter.
    static ledgrix::Date quarterStart(TaxQuarter q);
    static ledgrix::Date quarterEnd(TaxQuarter q);
    // The quarter after the latest TaxYear/TaxQuarter of the rate table;
    // quarter 1 of `today`'s year when the table holds no rate.
    TaxQuarter targetQuarter(ledgrix::Date today) const;
    // The year list: five years before `currentYear` to five after `targetYear`.
    static std::vector<int> yearList(int currentYear, int targetYear);

    int rowCount() const;
    // The Temporary flag of the first pending row (false when there is none).
    bool temporaryFlag() const;

    // A pending row whose end was moved before a later stored record.
    struct DateWarning {
        QString stateId;
        ledgrix::Date effective;
        ledgrix::Date end;
    };
    // Dates every pending row for `q` from `effective`: the end is the last
    // day of effective's quarter, or the day before the next stored record of
    // the jurisdiction that starts after `effective` (unless `temporary`).
    // Throws db::DbError after rolling back.
    std::vector<DateWarning> setDates(TaxQuarter q, ledgrix::Date effective, bool temporary);
    // The warning box text for one moved end.
    static QString dateWarningText(const DateWarning& w);
    // "Set Dates" with its boxes: the first five warnings, then the notice once.
    void runSetDates(TaxQuarter q, ledgrix::Date effective, bool temporary);

    // The refusals after which writing the set stops.
    static constexpr int MaxRefusals = 5;
    // Outcome of writing the set.
    struct UpdateResult {
        int written = 0;
        QString error;        // why the set could not be written at all; empty otherwise
        QStringList refused;  // one message per refused row, in the pending order
        // Another program changed the pending rows since start(): nothing
        // was written, the clerk was told, and the rows as stored are what
        // the next update checks against.
        bool othersChanged = false;
        bool stopped() const { return refused.size() >= MaxRefusals; }
    };
    // The dialog shows the pending set: Update writes and Clear deletes from
    // the rows as stored now, and refuse them when another program changed,
    // added or deleted one meanwhile (this program's own writes, the grid's
    // and Set Dates', are taken in).
    void start();
    // While the dialog's grid shows `pending` (the pending table's dataset):
    // each time it reads its rows again, for another program's save, Update
    // and Clear check against the rows it shows from then on.
    void followShownRows(db::Dataset& pending);
    // Writes the pending rows into the rate table in the pending order: per
    // row the earlier records are cut back, the record appended, the set
    // number stored in the agency row and the pending row deleted. A refused
    // row keeps nothing of its writes and stays pending; the fifth refusal
    // stops the run, the rows written before it stay written. A row without
    // an effective date or a temporary set writes nothing at all; nor does
    // a set another program changed since start() (told: othersChanged).
    UpdateResult update();
    // "&Update" with its boxes (confirmation, each refusal, result). Returns
    // rows written.
    int runUpdate();

    // Deletes every pending row (one transaction); true when deleted. False,
    // deleting nothing, when another program changed the pending rows since
    // start() (told in the words of clearSave(); the rows as stored are then
    // the ones the next clear() checks against).
    bool clear();
    // "&Clear" with its boxes. True when the rows were removed.
    bool runClear();
    // The dialog's words for the rates: its grid's columns.
    void setConflictWords(data::FieldWords words) { m_words = std::move(words); }
    // The pending rows as the dialog began from them (read now when it has
    // not started).
    db::LoadedRows& shownRows();

private:
    // How a refused clear() is told, fields in `words`.
    static data::GuardedSave clearSave(data::FieldWords words);
    // The writes of update(), inside its transaction.
    void writeRows(UpdateResult& result);

    db::Database& m_db;
    data::FieldWords m_words;
    std::unique_ptr<db::LoadedRows> m_storedRows;  // the pending set as the dialog began from it
    db::DataSource m_shown;                          // the rows the grid shows
};

}  // namespace ledgrix::entry
