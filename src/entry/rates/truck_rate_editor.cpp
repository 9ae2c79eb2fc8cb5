/*
 * Checks typed rates and weights, turns them into rows of the tractor rate table and writes them
 * under a guard against other programs' changes. For one tractor, startEdit keeps the record as
 * read, update or save parses the boxes, and write deletes the old row and inserts the new one
 * together. For all tractors, startAllTractors keeps the tractors and rates as read, allTractors
 * asks and parses, and writeForAllTractors inserts a row per tractor. The kept rows are what a
 * later write compares with storage, so the start calls belong at the opening of the dialog.
 */
#include "entry/rates/truck_rate_editor.h"

#include "data/clerk_words.h"
#include "data/guarded_save.h"
#include "data/others_changes.h"
#include "data/tables/table_names.h"
#include "entry/rates/pending_rate_set.h"
#include "platform/db/errors.h"
#include "platform/ui/message_service.h"

#include <algorithm>

namespace ledgrix::entry {

using db::Value;

namespace {

// One row of the tractor rate table.
std::unique_ptr<db::Statement> prepareRateInsert(db::Database& database) {
    // The order of the eleven columns is the order of the bind numbers in bindRate, so a column
    // added or moved here has to be added or moved there too.
    return database.prepare(
        QStringLiteral("INSERT INTO %1 (StateId, TruckKey, TruckID, TaxYear, TaxQuarter, EffectiveDate, "
                       "EffectiveDateEnd, TaxRateLaden, TaxRateUnladen, WeightLaden, WeightUnladen) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
            .arg(data::tables::StateTruckRate.sql()));
}

// Binds `rate` for the tractor `truckKey` / `truckId` to the insert; the row
// is dated over the rate's quarter.
void bindRate(db::Statement& insert, const TruckRate& rate, const Value& truckKey, const Value& truckId) {
    insert.bind(1, Value(rate.stateId));
    insert.bind(2, truckKey);
    insert.bind(3, truckId);
    insert.bind(4, Value(rate.taxYear));
    insert.bind(5, Value(rate.taxQuarter));
    // Both dates are derived from year and quarter, not taken from the caller. EffectiveDate is
    // also part of the key in keyWhere, so moving a rate to another quarter changes its key.
    insert.bind(6, Value(TruckRateEditor::quarterStart(rate.taxYear, rate.taxQuarter)));
    insert.bind(7, Value(TruckRateEditor::quarterEnd(rate.taxYear, rate.taxQuarter)));
    // The rates go in as their exact decimal text: the column keeps the
    // number typed, not its nearest four-decimal value.
    insert.bind(8, Value(rate.rateLaden.text()));
    insert.bind(9, Value(rate.rateUnladen.text()));
    insert.bind(10, Value(rate.weightLaden));
    insert.bind(11, Value(rate.weightUnladen));
}

// A stored rate at five decimals.
std::optional<TractorRate> storedRate(const db::Statement& s, int column) {
    // The column can hold a rate in several storage forms, and each is brought to units of 10^-5:
    // an integer 2 becomes 200000, a real 0.02475 becomes 2475, and text goes through the parser
    // that typed rates use. Null stays nullopt, so it is not mistaken for a stored 0.
    switch (s.columnStorage(column)) {
    case db::Statement::Storage::Null: return std::nullopt;
    case db::Statement::Storage::Integer: return TractorRate{s.columnInt64(column) * 100000};
    case db::Statement::Storage::Real: return TractorRate{ledgrix::Fixed::unitsOfDouble(s.columnDouble(column), TractorRate::Decimals)};
    default: return TractorRate::parse(s.column(column).toString());
    }
}

}  // namespace

std::optional<TractorRate> TractorRate::parse(const QString& text) {
    const auto units = ledgrix::Fixed::parseUnits(text.toStdString(), Decimals);
    if (!units)
        return std::nullopt;
    return TractorRate{*units};
}

QString TractorRate::text() const {
    const bool negative = units < 0;
    // Negating in unsigned arithmetic gives the right magnitude even for the smallest 64-bit
    // value, whose positive counterpart does not fit a signed one.
    const std::uint64_t magnitude = negative ? 0ULL - static_cast<std::uint64_t>(units) : static_cast<std::uint64_t>(units);
    QString whole = QString::number(magnitude / 100000);
    // The padding keeps the zeros that follow the point: 2475 units leave a whole part of 0 and a
    // remainder of 2475, padded to 02475, so the text is 0.02475 and not 0.2475.
    QString fraction = QString::number(magnitude % 100000).rightJustified(Decimals, QLatin1Char('0'));
    // 10000 units lose four trailing zeros and read 0.1. 200000 units lose all five, so the
    // fraction is empty, the point is left out and the text is 2.
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    if (!fraction.isEmpty())
        whole += QLatin1Char('.') + fraction;
    return negative ? QLatin1Char('-') + whole : whole;
}

std::vector<int> TruckRateEditor::taxYears(ledgrix::Date today) {
    std::vector<int> years;
    for (int y = today.year() - 1; y <= today.year() + 5; ++y)
        years.push_back(y);
    return years;
}

// The index counts on the order of taxYears: for a day in 2026 that list runs from 2025 to 2031,
// so March picks 2025 at index 0 and April picks 2026 at index 1. Both functions need the same
// date.
int TruckRateEditor::chosenYearIndex(ledgrix::Date today) { return today.month() <= 3 ? 0 : 1; }

ledgrix::Date TruckRateEditor::quarterStart(int year, int quarter) {
    // The bounds come from PendingRateSet, so the rows written here follow that class's quarters.
    return PendingRateSet::quarterStart({year, quarter});
}

ledgrix::Date TruckRateEditor::quarterEnd(int year, int quarter) {
    return PendingRateSet::quarterEnd({year, quarter});
}

std::optional<TractorRate> TruckRateEditor::parseRate(const QString& text) { return TractorRate::parse(text); }

std::optional<std::int32_t> TruckRateEditor::parseWeight(const QString& text) {
    const QString t = text.trimmed();
    // The length is taken after trimming, so spaces around the number do not count. Six digits
    // give 999999 at most, which cannot overflow the conversion below.
    if (t.isEmpty() || t.size() > 6)
        return std::nullopt;
    // Testing each character turns away signs, points and commas, so "80,000" and "-5" both give
    // nullopt. The conversion alone would accept the sign.
    for (QChar c : t)
        if (!c.isDigit())
            return std::nullopt;
    return t.toInt();
}

namespace {

// The where clause of one stored rate record, with its values.
QString keyWhere() {
    // IS also matches null, which = does not, so a record stored without a year, quarter or date
    // can still be found. StateId and TruckKey have to hold a value to match.
    return QStringLiteral("StateId = ? AND TruckKey = ? AND TaxYear IS ? AND TaxQuarter IS ? AND EffectiveDate IS ?");
}

db::Values keyValues(const TruckRateEditor::Key& key) {
    // The values stand in the order of the marks in keyWhere, and the two must change together. A
    // year or quarter of 0 in the key means none and is bound as null.
    return {Value(key.stateId), Value(key.truckKey), key.taxYear ? Value(key.taxYear) : Value(),
            key.taxQuarter ? Value(key.taxQuarter) : Value(), Value(key.effective)};
}

// A rate record as the clerk names it: "of T1 for quarter 1 of 2026".
QString rateName(const db::LoadedRows& rows, const db::LoadedRow& row) {
    const auto value = [&](const char* field) {
        return data::loadedValue(rows, row, QString::fromLatin1(field)).toString();
    };
    // All three values go into one arg call, which substitutes in a single pass, so a TruckID with
    // a percent sign and a digit in it is not taken for a placeholder.
    return QStringLiteral("of %1 for quarter %2 of %3").arg(value("TruckID"), value("TaxQuarter"), value("TaxYear"));
}

bool sameKey(const TruckRateEditor::Key& a, const TruckRateEditor::Key& b) {
    return a.stateId == b.stateId && a.truckKey == b.truckKey && a.taxYear == b.taxYear &&
           a.taxQuarter == b.taxQuarter && a.effective == b.effective;
}

}  // namespace

std::optional<TruckRateBoxes> TruckRateEditor::storedBoxes(const Key& key) const {
    auto s = m_db.prepare(QStringLiteral("SELECT TaxRateLaden, WeightLaden, TaxRateUnladen, WeightUnladen FROM %1 "
                                         "WHERE %2")
                              .arg(data::tables::StateTruckRate.sql(), keyWhere()));
    const db::Values values = keyValues(key);
    // Bind positions count from 1, the value list from 0.
    for (std::size_t i = 0; i < values.size(); ++i)
        s->bind(static_cast<int>(i) + 1, values[i]);
    if (!s->step())
        return std::nullopt;
    // A null column gives an empty box, while a stored 0 shows as "0". The difference lasts only
    // until the record is saved, because an empty box is written as 0.
    const auto rateText = [&s](int column) {
        const std::optional<TractorRate> r = storedRate(*s, column);
        return r ? r->text() : QString();
    };
    const auto weightText = [&s](int column) {
        return s->columnStorage(column) == db::Statement::Storage::Null ? QString()
                                                                        : QString::number(s->columnInt64(column));
    };
    // The select lists its columns in the field order of TruckRateBoxes, which is filled by
    // position here. All four are strings, so a swapped pair would compile unnoticed.
    return TruckRateBoxes{rateText(0), weightText(1), rateText(2), weightText(3)};
}

std::optional<TruckRateBoxes> TruckRateEditor::startEdit(const Key& key) {
    m_othersBoxes.reset();
    // The key is kept beside the rows read for it, because write uses those rows only when it is
    // asked to replace this same key.
    m_editKey = key;
    try {
        // These rows are read before the boxes are. A change that falls between the two reads then
        // differs from the kept rows and is noticed at the write; in the reverse order it could be
        // overwritten unseen.
        m_edited = std::make_unique<db::LoadedRows>(m_db, data::tables::StateTruckRate.sql(), keyWhere(),
                                                    keyValues(key));
    } catch (const db::DbError&) {
        m_edited.reset();  // a table not made yet: nothing to compare with
    }
    return storedBoxes(key);
}

data::SaveOutcome TruckRateEditor::write(const TruckRate& rate, const std::optional<Key>& replacing,
                                         QString* error) {
    // The guarded save runs this inside its own transaction, which is why the one opened below is
    // nested. Returning false reports a refused record, which reaches the caller as Declined.
    const auto writeRate = [&] {
        // The jurisdiction and the tractor the rate names are still stored.
        m_db.refuseMissingReferences(data::tables::StateTruckRate.file(),
                                     {{QStringLiteral("StateId"), Value(rate.stateId)},
                                      {QStringLiteral("TruckKey"), Value(rate.truckKey)},
                                      {QStringLiteral("TruckID"), Value(rate.truckId)}});
        try {
            // A savepoint: a refused insert leaves the delete before it undone.
            db::Transaction rateWrites(m_db, db::Transaction::Mode::Immediate);
            // An edit may move the record to another key, so the old row is deleted under its old
            // key instead of being updated. It goes first, because an edit that keeps the key
            // would otherwise collide with its own row.
            if (replacing) {
                auto del = m_db.prepare(QStringLiteral("DELETE FROM %1 WHERE %2")
                                            .arg(data::tables::StateTruckRate.sql(), keyWhere()));
                const db::Values values = keyValues(*replacing);
                for (std::size_t i = 0; i < values.size(); ++i)
                    del->bind(static_cast<int>(i) + 1, values[i]);
                del->step();
            }
            auto ins = prepareRateInsert(m_db);
            bindRate(*ins, rate, Value(rate.truckKey), Value(rate.truckId));
            ins->step();
            rateWrites.commit();
            return true;
        } catch (const db::DbError& e) {
            // While the outer transaction is still open, only this record was refused, for
            // instance as a duplicate. Once the database has rolled everything back, returning
            // false would pass that off as a plain refusal.
            if (!m_db.inTransaction())
                throw;  // a failure that undid the whole write
            if (error)
                *error = e.message();
            return false;
        }
    };
    const data::RetryWords retry{QStringLiteral("press Update again"), QStringLiteral("Cancel")};
    data::GuardedSave save(m_words, retry);
    save.forList(QStringLiteral("this ") + data::tableWords(data::tables::StateTruckRate.file()).one,
                 QStringLiteral("The dialog now shows the rate as stored, with your changes on top: ") +
                     retry.sentence() + u'.');
    // Over the record the dialog began from (one no dialog read is read
    // now); a new rate replaces nothing (its key is checked by the table's
    // primary index).
    if (!replacing)
        return save.runReplacingNothing(m_db, writeRate);
    // The rows kept by startEdit count only for the key they were read for. Without them the
    // record is read here, so just a change between this read and the write can be noticed.
    if (!m_edited || !m_editKey || !sameKey(*replacing, *m_editKey)) {
        db::LoadedRows now(m_db, data::tables::StateTruckRate.sql(), keyWhere(), keyValues(*replacing));
        return save.run(m_db, data::BaseRows::record(now, rateName), writeRate);
    }
    return save.run(m_db, data::BaseRows::record(*m_edited, rateName), writeRate);
}

bool TruckRateEditor::readWeights(TruckRate& rate, const TruckRateBoxes& boxes) {
    // The laden box comes first, so when both weights are bad the clerk sees the laden message and
    // the unladen box is not looked at.
    const std::pair<const QString*, std::int32_t*> weights[] = {{&boxes.ladenWeight, &rate.weightLaden},
                                                                {&boxes.unladenWeight, &rate.weightUnladen}};
    for (const auto& [text, weight] : weights) {
        // An empty box means 0 and has to be caught here, since parseWeight gives nullopt for it
        // just as for a bad text.
        if (text->trimmed().isEmpty()) {
            *weight = 0;
            continue;
        }
        const auto value = parseWeight(*text);
        if (!value) {
            ui::showError(text == &boxes.ladenWeight ? ladenWeightRefusedText() : unladenWeightRefusedText());
            return false;
        }
        *weight = *value;
    }
    return true;
}

bool TruckRateEditor::update(TruckRate rate, const TruckRateBoxes& boxes, const std::optional<Key>& replacing) {
    const auto laden = parseRate(boxes.ladenRate);
    // A text that is no number gets the same question as a zero rate, because save stores it as 0.
    // The unladen boxes are not asked about.
    if ((!laden || !laden->isPositive()) && ui::confirm(zeroRateText()) != ui::Answer::Yes)
        return false;
    // A filled box that cannot be read is refused before the zero question, as both cases are
    // nullopt further down. So "80,000" brings the message and an empty box the question.
    if (!boxes.ladenWeight.trimmed().isEmpty() && !parseWeight(boxes.ladenWeight)) {
        ui::showError(ladenWeightRefusedText());
        return false;
    }
    const auto weight = parseWeight(boxes.ladenWeight);
    if ((!weight || *weight <= 0) && ui::confirm(zeroWeightText()) != ui::Answer::Yes)
        return false;
    // save reads all four boxes again, so the caller needs to fill in only the state, tractor,
    // year and quarter of the rate.
    return save(std::move(rate), boxes, replacing);
}

bool TruckRateEditor::save(TruckRate rate, const TruckRateBoxes& boxes, const std::optional<Key>& replacing) {
    if (!readWeights(rate, boxes))
        return false;
    rate.rateLaden = parseRate(boxes.ladenRate).value_or(TractorRate());
    rate.rateUnladen = parseRate(boxes.unladenRate).value_or(TractorRate());
    // The boxes of an earlier conflict are dropped before the new attempt, so they cannot pass for
    // its result.
    m_othersBoxes.reset();
    try {
        switch (write(rate, replacing)) {
        case data::SaveOutcome::Declined: ui::showError(duplicateText()); break;
        case data::SaveOutcome::ListChanged:
        case data::SaveOutcome::RowChanged:
            // Nothing was written: the clerk decides again on what is stored.
            // (only a write replacing a record is checked against storage)
            m_othersBoxes = storedBoxes(*replacing);
            return !m_othersBoxes;  // deleted since: nothing left to edit
        case data::SaveOutcome::Gone:  // deleted meanwhile: not written again
        case data::SaveOutcome::ReferenceGone:  // its tractor or state deleted meanwhile: told, not written
        case data::SaveOutcome::Written: break;
        }
    } catch (const db::DbError& e) {
        ui::showError(e.message());
    }
    // Also reached after a duplicate, a deleted record or a database error: true means that the
    // entry is finished with, not that it was stored.
    return true;
}

void TruckRateEditor::startAllTractors(const QString& stateId) {
    try {
        // The empty where clause takes in the whole tractor table, while the rates are limited to
        // one state. A failure drops both sets, since writeForAllTractors tests only the tractors
        // to learn whether there is something to compare with.
        m_storedTractors = std::make_unique<db::LoadedRows>(m_db, data::tables::Truck.sql(), QString(), db::Values{},
                                                            QStringList{QStringLiteral("TruckID")});
        m_storedRates = std::make_unique<db::LoadedRows>(m_db, data::tables::StateTruckRate.sql(),
                                                         QStringLiteral("StateId = ?"), db::Values{Value(stateId)});
    } catch (const db::DbError&) {
        m_storedTractors.reset();  // a table not made yet: nothing to compare with
        m_storedRates.reset();
    }
}

std::optional<int> TruckRateEditor::writeForAllTractors(const TruckRate& rate, QStringList* refused) {
    if (!m_storedTractors)
        startAllTractors(rate.stateId);  // nothing shown before: the tractors and rates as stored now
    if (!m_storedTractors)
        return 0;  // no tractor table
    int written = 0;
    data::GuardedSave save(m_words);
    save.forList(QStringLiteral("the tractors or their rates in ") + rate.stateId,
                 QStringLiteral("The dialog keeps your rates and weights: press All Tractors again to write them "
                                "for the tractors now stored, or Cancel to drop them."));
    // The comparison covers the tractors and the state's rates together, each with its own
    // function for naming a row. A difference in either stops the run before the first insert.
    const data::BaseRows base =
        data::BaseRows(*m_storedTractors,
                       [](const db::LoadedRows& rows, const db::LoadedRow& row) {
                           return data::loadedValue(rows, row, QStringLiteral("TruckID")).toString();
                       })
            .also(m_storedRates.get(), rateName);
    // The work reports success even when single tractors were refused, so the rows that did go in
    // are committed. A run that was stopped gives nullopt, which the caller can tell from a run
    // that wrote 0 rows.
    if (save.run(m_db, base, [&] {
            written = writeRateForEach(rate, refused);
            return true;
        }) != data::SaveOutcome::Written)
        return std::nullopt;
    return written;
}

int TruckRateEditor::writeRateForEach(const TruckRate& rate, QStringList* refused) {
    // The open select reads the tractor table while the inserts go to the rate table, so the rows
    // being added cannot turn up in this loop.
    auto trucks = m_db.prepare(
        QStringLiteral("SELECT TruckKey, TruckID FROM %1 ORDER BY TruckKey").arg(data::tables::Truck.sql()));
    auto ins = prepareRateInsert(m_db);
    int written = 0;
    while (trucks->step()) {
        const Value key = trucks->column(0);
        const Value id = trucks->column(1);
        try {
            // One prepared insert serves all tractors and has to be reset before new values are
            // bound, also after a step that failed.
            ins->reset();
            bindRate(*ins, rate, key, id);
            ins->step();
            // Reached only when the step did not throw, so refused tractors are not counted.
            ++written;
        } catch (const db::DbError& e) {
            // A failure that undid the whole run (a full disk) ends it: the
            // commit below says so.
            if (!m_db.inTransaction()) {
                db::logRefusal(e);
                break;
            }
            // This tractor keeps the record it has; the others still get theirs.
            if (refused)
                *refused << QStringLiteral("Unable to add a record for truck ") + id.toString() +
                                QStringLiteral(" (Key ") + key.toString() + QStringLiteral(")");
        }
    }
    return written;
}

int TruckRateEditor::allTractors(const QString& stateId, int taxYear, int taxQuarter, const QString& ladenRate,
                                 const QString& ladenWeight, const QString& unladenRate,
                                 const QString& unladenWeight) {
    if (ui::confirm(allTrucksConfirmText()) != ui::Answer::Yes)
        return 0;
    TruckRate rate;
    rate.stateId = stateId;
    rate.taxYear = taxYear;
    rate.taxQuarter = taxQuarter;
    // Shared by both readers below: a No or a bad weight sets it, the boxes still to come are then
    // skipped, and nothing is written. The 0 returned in that case is never used.
    bool refused = false;
    // Only an empty box brings the question. A typed 0 is taken as the clerk's answer.
    auto readRate = [&](const QString& text, const char* question) {
        if (text.trimmed().isEmpty()) {
            if (ui::confirm(QString::fromLatin1(question)) != ui::Answer::Yes)
                refused = true;
            return TractorRate();
        }
        const auto value = parseRate(text);
        return value.value_or(TractorRate());
    };
    auto readWeight = [&](const QString& text, const char* question, const QString& error) {
        if (refused)
            return 0;
        if (text.trimmed().isEmpty()) {
            if (ui::confirm(QString::fromLatin1(question)) != ui::Answer::Yes)
                refused = true;
            return 0;
        }
        const auto value = parseWeight(text);
        if (!value) {
            ui::showError(error);
            refused = true;
            return 0;
        }
        return *value;
    };
    rate.rateLaden = readRate(ladenRate, "Ok for laden rate to be 0.0?");
    if (!refused)
        rate.weightLaden = readWeight(ladenWeight, "Ok for laden weight to be 0?", ladenWeightRefusedText());
    if (!refused)
        rate.rateUnladen = readRate(unladenRate, "Ok for unladen rate to be 0.0?");
    if (!refused)
        rate.weightUnladen = readWeight(unladenWeight, "Ok for unladen weight to be 0?", unladenWeightRefusedText());
    if (refused)
        return 0;
    QStringList why;
    int written = 0;
    m_metOthersChanges = false;
    try {
        const std::optional<int> stored = writeForAllTractors(rate, &why);
        // The caller gets 0 here as it does after a No, and metOthersChanges is what tells the two
        // apart.
        if (!stored) {
            m_metOthersChanges = true;  // told; the next press starts from what is stored
            return 0;
        }
        written = *stored;
    } catch (const db::DbError& e) {
        // This replaces the messages gathered per tractor, because they describe a run whose
        // inserts have been undone.
        why = {e.message()};  // nothing was written
        written = 0;
    }
    // The boxes come up after the transaction has ended, so the database is not held while one
    // waits for the clerk.
    for (const QString& message : why)
        ui::showError(message);
    return written;
}

}  // namespace ledgrix::entry
