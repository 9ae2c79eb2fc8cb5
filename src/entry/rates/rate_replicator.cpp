/*
 * Fills the pending rate table with a new set, either by copying each jurisdiction's latest rates
 * or by creating zero rates from the agency rows. run() picks the source and shows the result, and
 * both sources write through writeGuarded(), which compares the tables with the copies taken by
 * start(). A set is written completely or not at all: one failing row ends the run with an error
 * and a count of 0. An empty selection means every jurisdiction.
 */
#include "entry/rates/rate_replicator.h"

#include "data/guarded_save.h"
#include "data/tables/table_names.h"
#include "entry/rates/pending_rate_set.h"
#include "platform/db/errors.h"
#include "platform/ui/message_service.h"

#include <algorithm>
#include <cmath>

namespace ledgrix::entry {

using db::Value;

namespace {

// "StateId IN (?, ?, ...)" for a list of ids; "1" when the list is empty.
QString inList(const QString& column, const QStringList& ids) {
    // The constant 1 is a condition that is always true, so an empty selection lets every row
    // through. It has no placeholders, which matches bindIds() binding nothing for the same list.
    if (ids.isEmpty())
        return QStringLiteral("1");
    QStringList marks;
    for (int i = 0; i < ids.size(); ++i)
        marks << QStringLiteral("?");
    return QStringLiteral("UPPER(%1) IN (%2)").arg(column, marks.join(QStringLiteral(", ")));
}

// The list must be the one given to inList(), and first is the number of its first placeholder.
// For OR and wa the condition has two marks, and OR and WA are bound at first and first + 1; the
// upper case matches the UPPER() around the column.
void bindIds(db::Statement& s, int first, const QStringList& ids) {
    for (int i = 0; i < ids.size(); ++i)
        s.bind(first + i, Value(ids.at(i).toUpper()));
}

// Target columns in the pending table. The statements below select the agency values by position,
// and two source names differ: WDTFlag feeds WeightDistanceTax and WDTDefaultRate feeds
// WeightDistanceTaxRate. A change in this order must be made in each of those SELECT lists too.
const char* const agencyColumns =
    "IFTASortOrder, WeightDistanceTax, WeightDistanceTaxRate, FuelSurchargeTaxFlag, FuelSurchargeRate";

}  // namespace

const QString& RateReplicator::noSelectionText() {
    static const QString t =
        QStringLiteral("You must select at least one record if you choose to process selected records");
    return t;
}
const QString& RateReplicator::fromAgenciesText() {
    static const QString t = QStringLiteral(
        "One tax rate entry will be created for each state / province.  Be sure to set the rates before "
        "calculating taxes!");
    return t;
}
const QString& RateReplicator::notInEffectText() {
    static const QString t = QStringLiteral(
        "Don't forget to edit the rates. At this point these newly replicated rates are NOT in effect");
    return t;
}
const QString& RateReplicator::replicatedText() {
    static const QString t = QStringLiteral("Tax rates replicated");
    return t;
}
const QString& RateReplicator::notReplicatedText() {
    static const QString t = QStringLiteral("No tax rates were replicated.");
    return t;
}

// Percentages are capped here because callers add fixed steps and can pass 100. Without a handler
// set, the call does nothing.
void RateReplicator::progress(int percent) const {
    if (onProgress)
        onProgress(std::min(100, percent));
}

// One above the highest number among the agency rows, so 7 gives 8. Pending rows are not looked
// at: the number moves on only when an update stores it in the agency table.
int RateReplicator::newSetNumber() const {
    auto s = m_db.prepare(QStringLiteral("SELECT MAX(TaxRateSetNo) FROM %1").arg(data::tables::StateTax.sql()));
    return s->step() ? static_cast<int>(s->column(0).toInt()) + 1 : 1;
}

// MAX skips empty ends, so open-ended records have no influence. The value is null when no record
// has an end date.
db::Value RateReplicator::latestEndDate() const {
    auto latest =
        m_db.prepare(QStringLiteral("SELECT MAX(EffectiveDateEnd) FROM %1").arg(data::tables::StateTaxRate.sql()));
    return latest->step() ? latest->column(0) : db::Value();
}

// Starts from the agency table, so a selected id without an agency row is not returned. The ids
// come back as stored, which matters because the later insert matches StateId exactly.
QStringList RateReplicator::statesWithoutRates(const QStringList& selected) const {
    auto s = m_db.prepare(QStringLiteral("SELECT StateId FROM %1 a WHERE %2 AND NOT EXISTS "
                                         "(SELECT 1 FROM %3 r WHERE UPPER(r.StateId) = UPPER(a.StateId)) "
                                         "ORDER BY StateId")
                              .arg(data::tables::StateTax.sql())
                              .arg(inList(QStringLiteral("a.StateId"), selected))
                              .arg(data::tables::StateTaxRate.sql()));
    bindIds(*s, 1, selected);
    QStringList ids;
    while (s->step())
        ids << s->column(0).toString();
    return ids;
}

// The rate table is loaded first because writeGuarded() takes the front entry as its base and adds
// the others to it. After this call there are either three copies or none.
void RateReplicator::start() {
    m_stored.clear();
    try {
        for (const data::tables::TableName* table :
             {&data::tables::StateTaxRate, &data::tables::StateTax, &data::tables::EditTaxRate})
            m_stored.push_back(std::make_unique<db::LoadedRows>(m_db, table->sql()));
    } catch (const db::DbError&) {
        m_stored.clear();  // a table not made yet: nothing to compare with
    }
}

// Runs the write callback under the check for changes by others. The callback reports its own
// failure by setting result.error and returning false; othersChanged is set here, and only for
// outcomes that are neither Written nor Declined.
bool RateReplicator::writeGuarded(Result& result, const std::function<bool()>& write) {
    data::GuardedSave save;
    save.forList(QStringLiteral("the tax rates, the state tax agencies or the pending tax rates"),
                 QStringLiteral("Nothing was replicated: check the rates shown and press Go again."));
    data::SaveOutcome outcome = data::SaveOutcome::Written;
    if (m_stored.empty()) {
        outcome = save.runReplacingNothing(m_db, write);  // nothing was there to read
    } else {
        // Rates by jurisdiction and first day, agencies and pending rows by jurisdiction.
        data::BaseRows base(*m_stored.front(), rateRecordName());
        // Starts at 1 because the front entry is already in the base. The base receives plain
        // pointers, while m_stored keeps owning the copies.
        for (std::size_t i = 1; i < m_stored.size(); ++i)
            base.also(m_stored[i].get(), rateRecordName());
        outcome = save.run(m_db, base, write);
    }
    result.othersChanged = outcome != data::SaveOutcome::Written && outcome != data::SaveOutcome::Declined;
    return outcome == data::SaveOutcome::Written;
}

// The callback fills the same result object that writeGuarded() marks, so the returned flag is not
// needed and the caller reads everything from result.
RateReplicator::Result RateReplicator::fromCurrentRates(const QStringList& selected) {
    Result result;
    // The set number is taken inside the write transaction that stores the
    // set, so that two programs replicating at once cannot both take it.
    writeGuarded(result, [&] { return writeCurrentRates(selected, result); });
    return result;
}

// Collects the rows to copy first and then inserts them, followed by the agencies that have no
// rate yet. Returns false with result.error set when a row cannot be stored.
bool RateReplicator::writeCurrentRates(const QStringList& selected, Result& result) {
    const int setNo = newSetNumber();
    const QStringList missing = statesWithoutRates(selected);
    // The latest record of each jurisdiction; where two share that date the
    // latest tax year and quarter wins, so each jurisdiction gives one row.
    auto latest = m_db.prepare(
        QStringLiteral("SELECT r.StateId, r.TaxRate, r.DefaultRate, r.RefundRate, r.AssessmentRate, "
                       "r.UnloadedHighwayRate, r.LoadedHighwayRate, r.UnloadedOtherRate, r.LoadedOtherRate "
                       "FROM %1 r WHERE %2 AND r.EffectiveDate = (SELECT MAX(x.EffectiveDate) FROM "
                       "%1 x WHERE UPPER(x.StateId) = UPPER(r.StateId)) "
                       "ORDER BY r.StateId, r.TaxYear DESC, r.TaxQuarter DESC")
            .arg(data::tables::StateTaxRate.sql())
            .arg(inList(QStringLiteral("r.StateId"), selected)));
    // The selected ids are the only parameters of this query, so they start at 1.
    bindIds(*latest, 1, selected);
    struct Row {
        QString stateId;
        // The eight rates in the order of the SELECT above, columns 1 to 8. They are held as
        // database values and passed on without being turned into numbers.
        Value rates[8];
    };
    std::vector<Row> rows;
    while (latest->step()) {
        const QString id = latest->column(0).toString();
        // Compares with the last row kept, so it relies on the sort order: the first row of a
        // jurisdiction is the one wanted and the ones after it are dropped.
        if (!rows.empty() && rows.back().stateId.compare(id, Qt::CaseInsensitive) == 0)
            continue;
        Row r;
        r.stateId = id;
        for (int i = 0; i < 8; ++i)
            r.rates[i] = latest->column(1 + i);
        rows.push_back(r);
    }
    progress(10);
    const int total = static_cast<int>(rows.size());
    // Rows per ten percent step, at least 1 so the modulo below never divides by zero. With 25
    // rows it is 3, giving eight steps from 10 to 90; with 4 rows the rounding gives 0, which is
    // raised to 1. With 14 rows it is 1 and the sum reaches 150, which progress() cuts to 100.
    const int every = std::max(1, static_cast<int>(std::lround(total / 10.0)));
    int percent = 10;

    // Agency settings come along; a jurisdiction without agency row leaves them empty.
    auto append = m_db.prepare(QStringLiteral(
        "INSERT INTO %1 (StateId, TaxRate, DefaultRate, RefundRate, AssessmentRate, UnloadedHighwayRate, "
        "LoadedHighwayRate, UnloadedOtherRate, LoadedOtherRate, TaxRateSetNo, %2) "
        "SELECT ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, a.IFTASortOrder, a.WDTFlag, a.WDTDefaultRate, a.FuelSurchargeTaxFlag, "
        "a.FuelSurchargeRate FROM (SELECT 1) LEFT JOIN %3 a ON UPPER(a.StateId) = UPPER(?)")
                                   .arg(data::tables::EditTaxRate.sql())
                                   .arg(QString::fromLatin1(agencyColumns))
                                   .arg(data::tables::StateTax.sql()));
    // Here each agency's own number is raised by one, so 3 becomes 4 and an empty number becomes
    // 1. The rate columns are not named, so the statement supplies no rates for these rows.
    auto appendMissing = m_db.prepare(QStringLiteral(
        "INSERT INTO %1 (StateId, TaxRateSetNo, %2) SELECT StateId, COALESCE(TaxRateSetNo, 0) + 1, "
        "IFTASortOrder, WDTFlag, WDTDefaultRate, FuelSurchargeTaxFlag, FuelSurchargeRate FROM %3 "
        "WHERE StateId = ?")
                                          .arg(data::tables::EditTaxRate.sql())
                                          .arg(QString::fromLatin1(agencyColumns))
                                          .arg(data::tables::StateTax.sql()));
    // Declared outside the try block so that the error message can name the jurisdiction being
    // written when the insert failed.
    QString current;
    try {
        for (int n = 0; n < total; ++n) {
            const Row& r = rows[static_cast<std::size_t>(n)];
            current = r.stateId;
            append->reset();
            append->bind(1, Value(r.stateId));
            for (int i = 0; i < 8; ++i)
                append->bind(2 + i, r.rates[i]);
            append->bind(10, Value(setNo));
            append->bind(11, Value(r.stateId));
            append->step();
            ++result.written;
            if ((n + 1) % every == 0)
                progress(percent += 10);
        }
        for (const QString& id : missing) {
            current = id;
            progress(percent += 10);
            appendMissing->reset();
            appendMissing->bind(1, Value(id));
            appendMissing->step();
            ++result.written;
        }
    } catch (const db::KeyViolation&) {
        // The rows counted so far are not kept once false is returned, so the count goes back to
        // 0.
        result.written = 0;
        result.error = QStringLiteral("Unable to replicate record for state : ") + current +
                       QStringLiteral(". There is already a pending tax rate for that state");
        return false;
    } catch (const db::DbError& e) {
        // If the surrounding transaction is gone there is nothing left to decline, so the
        // exception goes on to the caller. run() does not catch it either.
        if (!m_db.inTransaction())
            throw;  // a failure that undid the whole run
        result.written = 0;
        result.error = e.message();
        return false;
    }
    return true;
}

// Settles the list of ids before the guarded write begins. A selected id without an agency row
// only adds a warning and the others go ahead; if none is found, the list is empty and no row is
// written.
RateReplicator::Result RateReplicator::fromAgencies(const QStringList& selected) {
    Result result;
    QStringList ids;
    if (selected.isEmpty()) {
        auto all =
            m_db.prepare(QStringLiteral("SELECT StateId FROM %1 ORDER BY StateId").arg(data::tables::StateTax.sql()));
        while (all->step())
            ids << all->column(0).toString();
    } else {
        auto find = m_db.prepare(
            QStringLiteral("SELECT StateId FROM %1 WHERE UPPER(StateId) = UPPER(?)").arg(data::tables::StateTax.sql()));
        for (const QString& id : selected) {
            find->reset();
            find->bind(1, Value(id));
            // Takes the spelling from the table, not from the selection, since writeZeroRates()
            // looks the agency up by exact StateId.
            if (find->step())
                ids << find->column(0).toString();
            else
                result.warnings << QStringLiteral("Unable to locate state tax record for state ") + id +
                                       QStringLiteral(". A tax rate record will not be created for this state.");
        }
    }
    writeGuarded(result, [&] { return writeZeroRates(ids, result); });
    return result;
}

// Inserts one row per id with all eight rates at 0, leaving the real rates to be entered by
// editing. Set numbers follow each agency's own, as for the missing states above: 3 gives 4 and
// empty gives 1.
bool RateReplicator::writeZeroRates(const QStringList& ids, Result& result) {
    auto append = m_db.prepare(QStringLiteral(
        "INSERT INTO %1 (StateId, TaxRate, DefaultRate, RefundRate, AssessmentRate, UnloadedHighwayRate, "
        "LoadedHighwayRate, UnloadedOtherRate, LoadedOtherRate, TaxRateSetNo, %2) SELECT StateId, 0, 0, 0, 0, 0, "
        "0, 0, 0, COALESCE(TaxRateSetNo, 0) + 1, IFTASortOrder, WDTFlag, WDTDefaultRate, FuelSurchargeTaxFlag, "
        "FuelSurchargeRate FROM %3 WHERE StateId = ?")
                                   .arg(data::tables::EditTaxRate.sql())
                                   .arg(QString::fromLatin1(agencyColumns))
                                   .arg(data::tables::StateTax.sql()));
    for (const QString& id : ids) {
        try {
            append->reset();
            append->bind(1, Value(id));
            append->step();
        } catch (const db::KeyViolation&) {
            result.written = 0;
            result.error = QStringLiteral("Unable to replicate record for state : ") + id +
                           QStringLiteral(". There may already be a pending tax rate for that state");
            return false;
        } catch (const db::DbError& e) {
            // Same distinction as in writeCurrentRates(): with the transaction still open the
            // failure becomes a message, otherwise it is passed on.
            if (!m_db.inTransaction())
                throw;  // a failure that undid the whole run
            result.written = 0;
            result.error = e.message();
            return false;
        }
        ++result.written;
    }
    return true;
}

// haveRates selects copying current rates over building from agencies. With a change by others,
// the copying branch returns at once so that no success box follows the message already shown.
RateReplicator::Result RateReplicator::run(bool haveRates, const QStringList& selected) {
    Result result;
    if (haveRates) {
        result = fromCurrentRates(selected);
        if (result.othersChanged)
            return result;  // told
        if (!result.error.isEmpty()) {
            ui::showError(result.error);
            ui::showInformation(notReplicatedText());
        } else {
            ui::showInformation(replicatedText());
        }
        return result;
    }
    // Shown before anything is written, as these rows start at zero. Warnings come before a
    // possible error, and success adds no further box on this path.
    ui::showInformation(fromAgenciesText());
    result = fromAgencies(selected);
    for (const QString& w : result.warnings)
        ui::showWarning(w);
    if (!result.error.isEmpty()) {
        ui::showError(result.error);
        ui::showInformation(notReplicatedText());
    }
    return result;
}

}  // namespace ledgrix::entry
