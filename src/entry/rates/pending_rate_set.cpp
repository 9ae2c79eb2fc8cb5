/*
 * Prepares a set of pending tax rates and moves it into the live rate table, together with the
 * message boxes shown around those actions. Dates are set first, because the update refuses the
 * whole set when a row has no effective date. The run functions ask, report and catch database
 * errors, while the functions they call do the table work. Update and clear both check the stored
 * rows against m_storedRows, the copy read by start() or on first use, and refuse if another
 * program changed them. The update walks the pending rows in order, giving each its own
 * transaction inside the guarded one.
 */
#include "entry/rates/pending_rate_set.h"

#include "platform/ui/app_services.h"

#include "data/date_utils.h"
#include "data/others_changes.h"
#include "data/tables/table_names.h"
#include "platform/db/errors.h"
#include "platform/ui/date_texts.h"
#include "platform/ui/message_service.h"

#include <memory>

namespace ledgrix::entry {

using db::Value;

namespace {

// Fields a pending row hands to the rate record it becomes.
const char* const copiedFields =
    "StateId, TaxYear, TaxQuarter, EffectiveDate, EffectiveDateEnd, TaxRate, DefaultRate, RefundRate, "
    "AssessmentRate, UnloadedHighwayRate, LoadedHighwayRate, UnloadedOtherRate, LoadedOtherRate, IFTASortOrder, "
    "WeightDistanceTax, WeightDistanceTaxRate, TaxRateSetNo, FuelSurchargeTaxFlag, FuelSurchargeRate";

// The part of a pending row that dating and updating need. The set number is split into a value
// and a null flag, because an empty number and a 0 are written differently to the agency row
// later.
struct PendingRow {
    QString stateId;
    ledgrix::Date effective;
    std::int64_t setNo = 0;
    bool setNoNull = true;
    bool temporary = false;
};

// Reads the whole table into memory before returning, so callers can update or delete pending rows
// while looping over the result. The sort order decides which row counts as the first one and in
// which order refusals are listed.
std::vector<PendingRow> pendingRows(db::Database& db) {
    std::vector<PendingRow> rows;
    auto s = db.prepare(QStringLiteral("SELECT StateId, EffectiveDate, TaxRateSetNo, Temporary FROM %1 "
                                       "ORDER BY IFTASortOrder, UPPER(StateId)")
                            .arg(data::tables::EditTaxRate.sql()));
    while (s->step()) {
        PendingRow r;
        r.stateId = s->column(0).toString();
        r.effective = s->column(1).toDate();
        r.setNoNull = s->column(2).isNull();
        r.setNo = s->column(2).toInt();
        r.temporary = s->column(3).toBool();
        rows.push_back(r);
    }
    return rows;
}

}  // namespace

// The returned function captures nothing, so it can be kept and used after this call. It looks
// columns up by name, and a row without an effective date is named by its StateId alone.
data::RowName rateRecordName() {
    return [](const db::LoadedRows& rows, const db::LoadedRow& row) {
        const Value from = data::loadedValue(rows, row, QStringLiteral("EffectiveDate"));
        const QString id = data::loadedValue(rows, row, QStringLiteral("StateId")).toString();
        return from.isNull() ? id : id + QStringLiteral(" from ") + data::clerkValueText(from);
    };
}

// Like the text functions below, this builds its string on the first call and returns a reference
// that stays valid while the program runs.
const QString& PendingRateSet::noDateText() {
    static const QString t = QStringLiteral("You must set the effective date before you can update these rates");
    return t;
}
const QString& PendingRateSet::updateConfirmText() {
    static const QString t =
        QStringLiteral("This will update the state tax rate table with these new rates. Are you sure?");
    return t;
}
const QString& PendingRateSet::notUpdatedText() {
    static const QString t =
        QStringLiteral("The state tax table was not updated.  You can still do this at a later date.");
    return t;
}
const QString& PendingRateSet::temporaryConfirmText() {
    static const QString t = QStringLiteral(
        "Temporary rates cannot be updated - they are for special-purpose tax calculations only. \r\n"
        "If you answer \"Yes\" to this question these rates cannot be updated and must be cleared before any "
        "other rates can be replicated. \r\nAre you sure?");
    return t;
}
const QString& PendingRateSet::clearConfirmText() {
    static const QString t = QStringLiteral("Remove all pending tax rate records - are you sure?");
    return t;
}
const QString& PendingRateSet::notRemovedText() {
    static const QString t = QStringLiteral("Data was NOT removed");
    return t;
}
const QString& PendingRateSet::removedText() {
    static const QString t = QStringLiteral("Pending Rate Data was removed");
    return t;
}
// Shown after the fifth warning, also when there were exactly five. The count in the wording must
// match the limit in runSetDates().
const QString& PendingRateSet::fiveWarningsText() {
    static const QString t = QStringLiteral(
        "Five warnings have occurred - no more warnings will be shown, although it is likely that all the tax "
        "records will have the same dates.");
    return t;
}
const QString& PendingRateSet::terminatedText() {
    static const QString t = QStringLiteral("Update terminated by errors.");
    return t;
}
// The wording says five, so it has to change together with MaxRefusals.
const QString& PendingRateSet::fiveErrorsText() {
    static const QString t = QStringLiteral("Five errors have occurred - no more processing will be done");
    return t;
}
const QString& PendingRateSet::temporaryRefusedText() {
    static const QString t =
        QStringLiteral("Temporary rates cannot be updated - they are for special-purpose tax calculations only.");
    return t;
}

// A quarter is turned into its first month by quarter * 3 - 2: quarter 1 gives 1, quarter 3 gives
// 7 and quarter 4 gives 10.
ledgrix::Date PendingRateSet::quarterStart(TaxQuarter q) {
    return data::TdateUtils::FirstDayOfQuarter(q.quarter * 3 - 2, q.year);
}

ledgrix::Date PendingRateSet::quarterEnd(TaxQuarter q) {
    return data::TdateUtils::LastDayOfQuarter(q.quarter * 3 - 2, q.year);
}

// The inner SELECT limits the rows to the latest year before the highest quarter is taken, so an
// old fourth quarter cannot win over a newer year. With 2007/4 and 2008/2 stored, the result is
// 2008/3.
TaxQuarter PendingRateSet::targetQuarter(ledgrix::Date today) const {
    auto s = m_db.prepare(
        QStringLiteral("SELECT TaxYear, MAX(TaxQuarter) FROM %1 WHERE TaxYear = (SELECT MAX(TaxYear) FROM %1)")
            .arg(data::tables::StateTaxRate.sql()));
    // An aggregate query returns one row even for an empty table, so the null check on TaxYear is
    // what detects that no rate is stored.
    if (s->step() && !s->column(0).isNull()) {
        TaxQuarter latest{static_cast<int>(s->column(0).toInt()), static_cast<int>(s->column(1).toInt())};
        // The fourth quarter rolls over into the next year: 2008/4 gives 2009/1.
        if (latest.quarter >= 4)
            return {latest.year + 1, 1};
        // The lower bound of 1 keeps a stored quarter below zero from giving a quarter that does
        // not exist.
        return {latest.year, std::max(1, latest.quarter + 1)};
    }
    return {today.year(), 1};
}

// Both ends are included: currentYear 2008 and targetYear 2009 give 2003 to 2014, twelve entries.
// The list is empty when targetYear lies more than ten years before currentYear.
std::vector<int> PendingRateSet::yearList(int currentYear, int targetYear) {
    std::vector<int> years;
    for (int y = currentYear - 5; y <= targetYear + 5; ++y)
        years.push_back(y);
    return years;
}

int PendingRateSet::rowCount() const {
    return static_cast<int>(m_db.rowCount(data::tables::EditTaxRate.sql()));
}

// Looks at the first row only, which stands for the set because setDates() writes the same flag to
// every pending row.
bool PendingRateSet::temporaryFlag() const {
    const std::vector<PendingRow> rows = pendingRows(m_db);
    return !rows.empty() && rows.front().temporary;
}

// The later records are looked up and the pending rows written in one transaction, so a failure
// part way leaves no mix of old and new dates. Warnings are only collected here; runSetDates()
// shows them once the transaction is over.
std::vector<PendingRateSet::DateWarning> PendingRateSet::setDates(TaxQuarter q, ledgrix::Date effective,
                                                                  bool temporary) {
    std::vector<DateWarning> warnings;
    db::Transaction tx(m_db, db::Transaction::Mode::Immediate);
    // The end follows the quarter that contains the effective date, not q. The two can differ,
    // since q only fills TaxYear and TaxQuarter.
    const ledgrix::Date quarterLast = data::TdateUtils::LastDayOfQuarter(effective.month(), effective.year());
    // The comparison is strictly greater, so a stored record starting on the effective date itself
    // does not shorten the period. That case is left to writeRows(), which refuses the row.
    auto next = m_db.prepare(
        QStringLiteral("SELECT MIN(EffectiveDate) FROM %1 WHERE UPPER(StateId) = UPPER(?) AND EffectiveDate > ?")
            .arg(data::tables::StateTaxRate.sql()));
    auto write = m_db.prepare(
        QStringLiteral("UPDATE %1 SET TaxYear = ?, TaxQuarter = ?, EffectiveDate = ?, EffectiveDateEnd = ?, "
                       "Temporary = ? WHERE StateId = ?")
            .arg(data::tables::EditTaxRate.sql()));
    for (const PendingRow& row : pendingRows(m_db)) {
        ledgrix::Date end = quarterLast;
        // Temporary rates skip the lookup and keep the full quarter, as they never enter the rate
        // table and so cannot overlap a stored record.
        if (!temporary) {
            next->reset();
            next->bind(1, Value(row.stateId));
            next->bind(2, Value(effective));
            if (next->step() && !next->column(0).isNull()) {
                const ledgrix::Date later = next->column(0).toDate();
                // With an effective date of 10/01/2008 the end starts as 12/31/2008. A stored
                // record from 11/15/2008 moves it to 11/14/2008 and adds a warning; one from
                // 01/01/2009 changes nothing. Since later is after effective, the end never falls
                // before the start.
                if (later <= end) {
                    end = later.addDays(-1);
                    warnings.push_back({row.stateId, effective, end});
                }
            }
        }
        write->reset();
        write->bind(1, Value(q.year));
        write->bind(2, Value(q.quarter));
        write->bind(3, Value(effective));
        write->bind(4, Value(end));
        write->bind(5, Value(temporary));
        write->bind(6, Value(row.stateId));
        write->step();
    }
    tx.commit();
    return warnings;
}

QString PendingRateSet::dateWarningText(const DateWarning& w) {
    return QStringLiteral("The effective date for state ") + w.stateId +
           QStringLiteral(" is prior to the effective date in StateTaxRate.db. The effective dates for this entry "
                          "will be : ") +
           ui::twoDigitYearDate(w.effective) + QStringLiteral(" and ") + ui::twoDigitYearDate(w.end);
}

// On a database error nothing was dated, so the message is shown and the warnings are skipped. The
// dates are already committed when the warnings appear; they inform the clerk and cannot cancel
// anything.
void PendingRateSet::runSetDates(TaxQuarter q, ledgrix::Date effective, bool temporary) {
    std::vector<DateWarning> warnings;
    try {
        warnings = setDates(q, effective, temporary);
    } catch (const db::DbError& e) {
        ui::showError(e.message());
        return;
    }
    for (std::size_t i = 0; i < warnings.size() && i < 5; ++i) {
        ui::showWarning(dateWarningText(warnings[i]));
        if (i == 4)
            ui::confirm(fiveWarningsText(), ui::Buttons::Ok);
    }
}

// Replaces any earlier copy, so calling it again makes the rows stored now the ones later checks
// compare with.
void PendingRateSet::start() {
    m_storedRows = std::make_unique<db::LoadedRows>(m_db, data::tables::EditTaxRate.sql());
}

db::LoadedRows& PendingRateSet::shownRows() {
    if (!m_storedRows)
        start();  // nothing shown before: the rows as stored now
    return *m_storedRows;
}

// The callback captures this object. Before start() there is no copy to refresh, and none is
// needed, because shownRows() reads the rows when they are first asked for.
void PendingRateSet::followShownRows(db::Dataset& pending) {
    m_shown.setDataset(&pending);
    m_shown.onRowsReread = [this](db::DataSource&) {
        if (m_storedRows)
            m_storedRows->reload();
    };
}

// The callback's answer covers the set as a whole: it is false only when writeRows() set an error.
// Refused rows still give true, so the rows written beside them are kept.
PendingRateSet::UpdateResult PendingRateSet::update() {
    UpdateResult result;
    data::GuardedSave save(m_words);
    save.forList(QStringLiteral("the pending tax rates"),
                 QStringLiteral("The grid now shows the pending rates as stored: check them and press Update again."));
    const data::SaveOutcome outcome = save.run(m_db, data::BaseRows(shownRows()), [&] {
        writeRows(result);
        return result.error.isEmpty();
    });
    // Declined is left out because the set's own error, not another program, is the reason for it.
    // The remaining outcomes are reported as a change by others.
    result.othersChanged = outcome != data::SaveOutcome::Written && outcome != data::SaveOutcome::Declined;
    return result;
}

// Must run inside an open transaction, as the failure handling below tests for one. Results go
// into the passed object: an error for the whole set, or a count and a list of refusals for single
// rows.
void PendingRateSet::writeRows(UpdateResult& result) {
    const std::vector<PendingRow> rows = pendingRows(m_db);
    // All rows are checked before any is written, so a missing date in the last row still stops
    // the first from being stored. The first offending row decides the message.
    for (const PendingRow& row : rows) {
        if (row.effective.isEmpty()) {
            result.error = noDateText();
            return;
        }
        if (row.temporary) {
            result.error = temporaryRefusedText();
            return;
        }
    }
    // For a new rate from 10/01/2008, a stored period 07/01/2008 to 12/31/2008 is cut to end on
    // 09/30/2008. One that already ends on 09/30/2008 is left alone, and so is an empty end, which
    // already stops before the next record.
    auto cutBack = m_db.prepare(
        QStringLiteral("UPDATE %1 SET EffectiveDateEnd = ? WHERE UPPER(StateId) = UPPER(?) AND EffectiveDate < ? "
                       "AND EffectiveDateEnd IS NOT NULL AND EffectiveDateEnd >= ?")
            .arg(data::tables::StateTaxRate.sql()));
    auto sameDay =
        m_db.prepare(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE UPPER(StateId) = UPPER(?) AND EffectiveDate = ?")
                         .arg(data::tables::StateTaxRate.sql()));
    // The same field list serves the INSERT and the SELECT, so the columns pair up by name.
    // Temporary is not in the list, since only rows without that flag get this far.
    auto append = m_db.prepare(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3 "
                                              "WHERE StateId = ?")
                                   .arg(data::tables::StateTaxRate.sql())
                                   .arg(QString::fromLatin1(copiedFields))
                                   .arg(data::tables::EditTaxRate.sql()));
    auto agency = m_db.prepare(
        QStringLiteral("UPDATE %1 SET TaxRateSetNo = ? WHERE StateId = ?").arg(data::tables::StateTax.sql()));
    auto drop = m_db.prepare(QStringLiteral("DELETE FROM %1 WHERE StateId = ?").arg(data::tables::EditTaxRate.sql()));
    for (const PendingRow& row : rows) {
        try {
            // A refused row keeps none of its writes.
            db::Transaction rowWrites(m_db, db::Transaction::Mode::Immediate);
            // A second record starting the same day would leave two rates in force.
            sameDay->reset();
            sameDay->bind(1, Value(row.stateId));
            sameDay->bind(2, Value(row.effective));
            // Throwing here sends the row down the same path as a key violation raised by the
            // database, before any of its writes has begun.
            if (sameDay->step() && sameDay->column(0).toInt() > 0)
                throw db::KeyViolation(QStringLiteral("Key violation"));
            cutBack->reset();
            cutBack->bind(1, Value(row.effective.addDays(-1)));
            cutBack->bind(2, Value(row.stateId));
            cutBack->bind(3, Value(row.effective));
            cutBack->bind(4, Value(row.effective));
            cutBack->step();
            // The rates are copied by the database from the pending row itself, so this has to
            // come before that row is deleted.
            append->reset();
            append->bind(1, Value(row.stateId));
            append->step();
            agency->reset();
            // An empty set number is stored as null, not as 0.
            agency->bind(1, row.setNoNull ? Value() : Value(row.setNo));
            agency->bind(2, Value(row.stateId));
            agency->step();
            drop->reset();
            drop->bind(1, Value(row.stateId));
            drop->step();
            rowWrites.commit();
            // Counted only after the commit, so a row whose commit fails is not reported as
            // written.
            ++result.written;
        } catch (const db::KeyViolation&) {
            result.refused << QStringLiteral("This taxrate combination already exist for state ") + row.stateId;
        } catch (const db::DbError& e) {
            // A failure that undid the whole run (a full disk) ends it: the
            // commit below says so.
            if (!m_db.inTransaction()) {
                db::logRefusal(e);
                break;
            }
            result.refused << QStringLiteral("Unknown error attempting to add tax rate for state") + row.stateId +
                                  QStringLiteral(". Error : ") + e.message();
        }
        // Tested after each row, so the fifth refusal ends the loop and the remaining rows stay
        // pending.
        if (result.stopped())
            break;
    }
}

// The check before the question spares the clerk a confirmation that cannot succeed. It looks at
// the first row only; writeRows() repeats the test for every row.
int PendingRateSet::runUpdate() {
    const std::vector<PendingRow> rows = pendingRows(m_db);
    if (rows.empty() || rows.front().effective.isEmpty()) {
        ui::showError(noDateText());
        return 0;
    }
    if (ui::confirm(updateConfirmText()) != ui::Answer::Yes) {
        ui::showInformation(notUpdatedText());
        return 0;
    }
    UpdateResult result;
    try {
        result = update();
    } catch (const db::DbError& e) {
        // When update() throws, result still has its defaults, so written is 0 and the error
        // branch below reports the failure.
        result.error = e.message();
    }
    if (result.othersChanged)
        return 0;  // told
    if (!result.error.isEmpty()) {
        ui::showError(result.error);
        ui::showInformation(terminatedText());
        return 0;
    }
    for (const QString& refusal : result.refused)
        ui::showError(refusal);
    // Five refusals end the run but do not undo it: if three rows were written before the fifth
    // refusal, 3 is returned.
    if (result.stopped()) {
        ui::showError(fiveErrorsText());
        ui::showInformation(terminatedText());
        return result.written;
    }
    ui::showInformation(QStringLiteral("Update complete: ") + QString::number(result.written) +
                        QStringLiteral(" records updated"));
    return result.written;
}

// The words are handed over as a copy, so m_words is still there for the next attempt. Any outcome
// other than Written gives false.
bool PendingRateSet::clear() {
    // Clearing again after a refusal is the clerk's choice over what is stored now.
    return clearSave(m_words).run(m_db, data::BaseRows(shownRows()), [this] {
        m_db.prepare(QStringLiteral("DELETE FROM %1").arg(data::tables::EditTaxRate.sql()))->step();
        return true;
    }) == data::SaveOutcome::Written;
}

data::GuardedSave PendingRateSet::clearSave(data::FieldWords words) {
    return data::GuardedSave(std::move(words))
        .forList(QStringLiteral("the pending tax rates"),
                 QStringLiteral("Nothing was removed: the grid now shows the pending rates as stored; press Clear "
                                "again to remove them."));
}

// A false from clear() adds no box here, while a database error gets its own message. The return
// value is true only after the rows are gone.
bool PendingRateSet::runClear() {
    if (ui::confirm(clearConfirmText()) != ui::Answer::Yes) {
        ui::showInformation(notRemovedText());
        return false;
    }
    try {
        if (!clear())
            return false;  // told
    } catch (const db::DbError& e) {
        ui::showError(e.message());
        return false;
    }
    ui::showInformation(removedText());
    return true;
}

}  // namespace ledgrix::entry
