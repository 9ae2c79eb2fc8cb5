/*
 * Moves a rate set between StateTaxRate and the pending table EditTaxRate, and keeps a snapshot of
 * the set's stored records in m_copiedSet. copySet() fills the pending table and takes the
 * snapshot; start() rebuilds it when the dialog opens on rows that are already pending.
 * writeBack() hands the shown pending rows and the snapshot to a guarded save, whose write step is
 * one joined UPDATE. When that save is refused, takeInStored() merges the stored values into the
 * pending rows and renews the snapshot, so that a second attempt starts from current data. A
 * successful clear() drops the snapshot together with the rows.
 */
#include "entry/rates/stored_rate_sets.h"

#include "data/others_changes.h"
#include "data/tables/table_names.h"
#include "platform/db/errors.h"
#include "platform/ui/date_texts.h"

#include <QStringList>

namespace ledgrix::entry {

using db::Value;

namespace {

// Serves as the column list of both halves of the INSERT in copySet(), and takeIntoPending()
// splits it at a comma plus one blank. Keep exactly that separator, also where two literals join,
// or field names would no longer match.
const char* const setFields =
    "StateId, TaxYear, TaxQuarter, EffectiveDate, TaxRate, DefaultRate, RefundRate, AssessmentRate, "
    "WeightDistanceTax, UnloadedHighwayRate, LoadedHighwayRate, UnloadedOtherRate, LoadedOtherRate, "
    "WeightDistanceTaxRate, TaxRateSetNo, IFTASortOrder, EffectiveDateEnd, FuelSurchargeTaxFlag, FuelSurchargeRate";

// The set's stored records.
std::unique_ptr<db::LoadedRows> setRecords(db::Database& db, const Value& setNo) {
    return std::make_unique<db::LoadedRows>(db, data::tables::StateTaxRate.sql(), QStringLiteral("TaxRateSetNo = ?"),
                                            db::Values{setNo});
}

// "MM/DD/YY"; the empty date shows as the zero date of the original calendar.
QString listDate(ledgrix::Date d) {
    if (d.isEmpty())
        return QStringLiteral("12/30/99");
    return ui::twoDigitYearDate(d);
}

}  // namespace

const QString& StoredRateSets::pendingExistsText() {
    static const QString t =
        QStringLiteral("You already have a pending set - you must first clear or update the current set.");
    return t;
}
const QString& StoredRateSets::noChoiceText() {
    static const QString t = QStringLiteral("You must first select a tax rate set to edit.");
    return t;
}
const QString& StoredRateSets::nothingToClearText() {
    static const QString t = QStringLiteral("There is nothing to clear.");
    return t;
}
const QString& StoredRateSets::clearWarningText() {
    static const QString t = QStringLiteral(
        "Warning! This data has been modified but not saved. If you clear it now you will lose any changes you "
        "have made. Are you certain you want to clear this data?");
    return t;
}

QString StoredRateSets::entryText(int setNo, ledgrix::Date from, ledgrix::Date to) {
    return QStringLiteral("Set: ") + QString::number(setNo) + QStringLiteral(" From: ") + listDate(from) +
           QStringLiteral(" To: ") + listDate(to);
}

// DISTINCT covers the number and both dates, so a set whose records carry two date pairs gives two
// entries with the same setNo. Choosing either one copies the whole set, because copySet() selects
// by number alone.
std::vector<StoredRateSets::Entry> StoredRateSets::entries() const {
    std::vector<Entry> list;
    auto s = m_db.prepare(QStringLiteral("SELECT DISTINCT TaxRateSetNo, EffectiveDate, EffectiveDateEnd FROM "
                                         "%1 ORDER BY TaxRateSetNo DESC, EffectiveDate, EffectiveDateEnd")
                              .arg(data::tables::StateTaxRate.sql()));
    while (s->step()) {
        Entry e;
        e.setNo = static_cast<int>(s->column(0).toInt());
        e.from = s->column(1).toDate();
        e.to = s->column(2).toDate();
        e.text = entryText(e.setNo, e.from, e.to);
        list.push_back(e);
    }
    return list;
}

int StoredRateSets::pendingCount() const {
    return static_cast<int>(m_db.rowCount(data::tables::EditTaxRate.sql()));
}

// The mark may stand anywhere in ItemValue and in any letter case, so a value ending in
// ":Modified" counts. No such row makes step() false, which also reads as unmodified.
bool StoredRateSets::statusModified() const {
    try {
        if (!m_db.tableExists(QStringLiteral("SysStatus")))
            return false;
        auto s = m_db.prepare(QStringLiteral("SELECT ItemValue FROM SysStatus WHERE ItemName = ? LIMIT 1"));
        s->bind(1, Value(QStringLiteral("editTaxRateTable")));
        return s->step() && s->column(0).toString().toLower().contains(QStringLiteral(":modified"));
    } catch (const db::DbError&) {
        return false;
    }
}

void StoredRateSets::start() {
    // The pending rows get their baseline first; the old snapshot is then dropped, so an empty
    // pending table or one without set numbers leaves none behind.
    m_pending.start();
    m_copiedSet.reset();
    // The first numbered row in list order decides which set the snapshot is read for; rows of
    // another set are not looked at.
    auto s = m_db.prepare(QStringLiteral("SELECT TaxRateSetNo FROM %1 WHERE TaxRateSetNo IS NOT NULL "
                                         "ORDER BY IFTASortOrder, UPPER(StateId) LIMIT 1")
                              .arg(data::tables::EditTaxRate.sql()));
    if (s->step())
        m_copiedSet = setRecords(m_db, s->column(0));
}

int StoredRateSets::copySet(int setNo) {
    // The immediate transaction takes the write lock before the INSERT, so no other program can
    // change the records between the copy and the reading of the snapshot.
    db::Transaction tx(m_db, db::Transaction::Mode::Immediate);
    auto s = m_db.prepare(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3 "
                                         "WHERE TaxRateSetNo = ? ORDER BY StateId, EffectiveDate")
                              .arg(data::tables::EditTaxRate.sql())
                              .arg(QString::fromLatin1(setFields))
                              .arg(data::tables::StateTaxRate.sql()));
    s->bind(1, Value(setNo));
    s->step();
    const int copied = static_cast<int>(s->changes());
    std::unique_ptr<db::LoadedRows> records = setRecords(m_db, Value(setNo));  // read under the lock: as copied
    tx.commit();
    // The member changes only after the commit. If the INSERT or the commit throws, the earlier
    // snapshot stays in place and still belongs to the rows that are pending.
    m_copiedSet = std::move(records);
    return copied;
}

// The write step reports success even when no stored record matched, so a result of 0 means
// written without a match, while nullopt means that the save did not go through.
std::optional<int> StoredRateSets::writeBack() {
    int changed = 0;
    const auto write = [&] {
        changed = writeOverRecords();
        return true;
    };
    // Two baselines are checked together: the pending rows as shown and the stored records as
    // copied. The second pointer is null when neither start() nor copySet() has set a snapshot.
    const data::BaseRows base = data::BaseRows(m_pending.shownRows()).also(m_copiedSet.get(), rateRecordName());
    if (writeBackSave(m_words).run(m_db, base, write, [this](data::SaveOutcome) { takeInStored(); }) !=
        data::SaveOutcome::Written)
        return std::nullopt;
    return changed;
}

// The four key fields appear only in the WHERE part, which is why no date can move. IS lets two
// null years, quarters or dates match each other, while the plain = on StateId never matches a
// null. TaxRateSetNo is written but not compared, so a match does not depend on the set number.
// The count includes matched records whose values were already equal.
int StoredRateSets::writeOverRecords() {
    auto s = m_db.prepare(
        QStringLiteral("UPDATE %1 SET TaxRate = p.TaxRate, DefaultRate = p.DefaultRate, RefundRate = p.RefundRate, "
                       "AssessmentRate = p.AssessmentRate, WeightDistanceTax = p.WeightDistanceTax, "
                       "UnloadedHighwayRate = p.UnloadedHighwayRate, LoadedHighwayRate = p.LoadedHighwayRate, "
                       "UnloadedOtherRate = p.UnloadedOtherRate, LoadedOtherRate = p.LoadedOtherRate, "
                       "WeightDistanceTaxRate = p.WeightDistanceTaxRate, TaxRateSetNo = p.TaxRateSetNo, "
                       "IFTASortOrder = p.IFTASortOrder, EffectiveDateEnd = p.EffectiveDateEnd, "
                       "FuelSurchargeTaxFlag = p.FuelSurchargeTaxFlag, FuelSurchargeRate = p.FuelSurchargeRate "
                       "FROM %2 p WHERE %1.StateId = p.StateId AND %1.TaxYear IS p.TaxYear "
                       "AND %1.TaxQuarter IS p.TaxQuarter AND %1.EffectiveDate IS p.EffectiveDate")
            .arg(data::tables::StateTaxRate.sql())
            .arg(data::tables::EditTaxRate.sql()));
    s->step();
    return static_cast<int>(s->changes());
}

void StoredRateSets::takeInStored() {
    if (!m_copiedSet)
        return;
    db::Transaction tx(m_db, db::Transaction::Mode::Immediate);
    // The merge needs the old snapshot to tell what the others changed. Reloading before this step
    // would make the snapshot equal to the stored records and leave no difference to take in.
    takeIntoPending(m_copiedSet->othersChanges());
    tx.commit();
    m_copiedSet->reload();
}

// Works field by field, so two people's changes to different rates of one record both survive.
// Example: a rate copied as 0.25 is now stored as 0.27. A pending 0.25 becomes 0.27, but a pending
// 0.30 fails the last condition of the UPDATE and stays.
void StoredRateSets::takeIntoPending(const std::vector<db::RowChange>& changes) {
    const QStringList copied = QString::fromLatin1(setFields).split(QStringLiteral(", "));
    const QStringList& fields = m_copiedSet->fields();
    // A pending row holds the copy of the record with the same key fields.
    QStringList sameKey;
    // IS instead of = keeps records with a null key field reachable.
    for (const QString& key : m_copiedSet->keyFields())
        sameKey << key + QStringLiteral(" IS ?");
    for (const db::RowChange& change : changes) {
        if (change.kind != db::RowChange::Kind::Changed)
            continue;  // a record gone has nothing to write back over; one added was never copied
        for (int i : change.changedFields) {
            const QString& field = fields.at(i);  // the table's own name, never typed
            // Only fields that copySet() carried over are taken in. Letter case is ignored because
            // the name comes from the table and not from setFields.
            if (!copied.contains(field, Qt::CaseInsensitive))
                continue;
            auto s = m_db.prepare(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 AND %2 IS ?")
                                      .arg(data::tables::EditTaxRate.sql(), field, sameKey.join(QStringLiteral(" AND "))));
            const auto at = static_cast<std::size_t>(i);
            // The values are bound in the order of the question marks: the new value, the key
            // fields, then the value as copied.
            int place = 1;
            s->bind(place++, change.stored.values.at(at));
            for (const db::Value& key : change.loaded.key)
                s->bind(place++, key);
            s->bind(place, change.loaded.values.at(at));
            s->step();
        }
    }
}

// A refused clear keeps the snapshot, since the rows it belongs to are still pending.
bool StoredRateSets::clear() {
    if (!m_pending.clear())
        return false;
    m_copiedSet.reset();
    return true;
}

void StoredRateSets::setConflictWords(data::FieldWords words) {
    // The words are copied here before the next line moves them away; in the reverse order
    // m_pending would receive an emptied object.
    m_pending.setConflictWords(words);
    m_words = std::move(words);
}

// The message promises that the grid already shows the other user's rates, which holds only
// because writeBack() passes takeInStored() as the follow-up of a refused save.
data::GuardedSave StoredRateSets::writeBackSave(data::FieldWords words) {
    return data::GuardedSave(std::move(words))
        .forList(QStringLiteral("the rates of this set"),
                 QStringLiteral("Nothing was written: the grid now shows the other user's rates wherever you had "
                                "not changed them; press Update again to write your rates over the stored ones."));
}

}  // namespace ledgrix::entry
