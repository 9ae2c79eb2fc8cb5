/*
 * Checks typed tax rates and weights and writes them as rows for one tractor or for all of them.
 * Both paths, update through write and allTractors through writeForAllTractors, share one insert
 * statement and one binding routine, so their rows have the same shape. Each path opens its own
 * transaction, and leaving it before the commit undoes its work. Database failures travel as
 * DbError until one of these methods turns them into a return value or a message.
 */
#include "entry/truck_rate_editor.h"

#include "data/tables/table_names.h"
#include "entry/pending_rate_set.h"
#include "platform/db/errors.h"
#include "platform/ui/message_service.h"

namespace ledgrix::entry {

using db::Value;

namespace {

// One row of the tractor rate table.
std::unique_ptr<db::Statement> prepareRateInsert(db::Database& database) {
    // The column order is tied to the positions 1 to 11 in bindRate; a column added or moved here
    // must be changed there as well.
    return database.prepare(
        QStringLiteral("INSERT INTO %1 (StateId, TruckKey, TruckID, TaxYear, TaxQuarter, EffectiveDate, "
                       "EffectiveDateEnd, TaxRateLaden, TaxRateUnladen, WeightLaden, WeightUnladen) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
            .arg(data::tables::StateTruckRate.sql()));
}

// Binds `rate` for the tractor `truckKey` / `truckId` to the insert; the row
// is dated over the rate's quarter.
void bindRate(db::Statement& insert, const TruckRate& rate, const Value& truckKey, const Value& truckId) {
    // The tractor comes from the arguments and not from `rate`, because the run over all tractors
    // leaves the tractor fields of `rate` unset. Both dates are derived from year and quarter, so
    // they cannot disagree with them.
    insert.bind(1, Value(rate.stateId));
    insert.bind(2, truckKey);
    insert.bind(3, truckId);
    insert.bind(4, Value(rate.taxYear));
    insert.bind(5, Value(rate.taxQuarter));
    insert.bind(6, Value(TruckRateEditor::quarterStart(rate.taxYear, rate.taxQuarter)));
    insert.bind(7, Value(TruckRateEditor::quarterEnd(rate.taxYear, rate.taxQuarter)));
    insert.bind(8, Value(rate.rateLaden));
    insert.bind(9, Value(rate.rateUnladen));
    insert.bind(10, Value(rate.weightLaden));
    insert.bind(11, Value(rate.weightUnladen));
}

}  // namespace

std::vector<int> TruckRateEditor::taxYears(ledgrix::Date today) {
    std::vector<int> years;
    // For a day in 2024 the list runs from 2023 to 2029.
    for (int y = today.year() - 1; y <= today.year() + 5; ++y)
        years.push_back(y);
    return years;
}

// The index relies on taxYears starting with last year: in March 2024 it is 0 and picks 2023, in
// April it is 1 and picks 2024. Changing where that list starts shifts this choice.
int TruckRateEditor::chosenYearIndex(ledgrix::Date today) { return today.month() <= 3 ? 0 : 1; }

ledgrix::Date TruckRateEditor::quarterStart(int year, int quarter) {
    return PendingRateSet::quarterStart({year, quarter});
}

ledgrix::Date TruckRateEditor::quarterEnd(int year, int quarter) {
    return PendingRateSet::quarterEnd({year, quarter});
}

std::optional<ledgrix::Fixed> TruckRateEditor::parseRate(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    return ledgrix::Fixed::parse(t.toStdString());
}

std::optional<std::int32_t> TruckRateEditor::parseWeight(const QString& text) {
    const QString t = text.trimmed();
    // Six digits cap the value at 999999, so the conversion cannot overflow. The digit test below
    // refuses signs, points and commas: "80000" passes, "80,000" does not.
    if (t.isEmpty() || t.size() > 6)
        return std::nullopt;
    for (QChar c : t)
        if (!c.isDigit())
            return std::nullopt;
    return t.toInt();
}

bool TruckRateEditor::write(const TruckRate& rate, const std::optional<Key>& replacing, QString* error) {
    try {
        // Delete and insert share one transaction, so a refused insert also brings back the row
        // that was to be replaced.
        db::Transaction tx(m_db, db::Transaction::Mode::Immediate);
        if (replacing) {
            // In SQL, = never matches a null, so IS is used for the columns that may be empty. The
            // key describes the old row, whose year and quarter may differ from those in `rate`. A
            // delete that finds no row is no error, and the insert still follows.
            auto del =
                m_db.prepare(QStringLiteral("DELETE FROM %1 WHERE StateId = ? AND TruckKey = ? AND TaxYear IS ? AND "
                                            "TaxQuarter IS ? AND EffectiveDate IS ?")
                                 .arg(data::tables::StateTruckRate.sql()));
            del->bind(1, Value(replacing->stateId));
            del->bind(2, Value(replacing->truckKey));
            // In a Key, 0 stands for a year or quarter that is null in the table.
            del->bind(3, replacing->taxYear ? Value(replacing->taxYear) : Value());
            del->bind(4, replacing->taxQuarter ? Value(replacing->taxQuarter) : Value());
            del->bind(5, Value(replacing->effective));
            del->step();
        }
        auto ins = prepareRateInsert(m_db);
        bindRate(*ins, rate, Value(rate.truckKey), Value(rate.truckId));
        ins->step();
        tx.commit();
        return true;
    } catch (const db::DbError& e) {
        if (error)
            *error = e.message();
        return false;
    }
}

bool TruckRateEditor::update(const TruckRate& rate, const QString& ladenRateText, const QString& ladenWeightText,
                             const std::optional<Key>& replacing) {
    const auto minimum = ledgrix::Fixed::fromRaw(0);  // below 0.000001 at four decimals: zero or less
    // The two texts only decide whether to ask; the values written are those the caller has put
    // into `rate`. Text that is no number raises the same question as zero.
    const auto laden = parseRate(ladenRateText);
    if ((!laden || *laden <= minimum) && ui::confirm(zeroRateText()) != ui::Answer::Yes)
        return false;
    const auto weight = parseRate(ladenWeightText);
    if ((!weight || *weight <= minimum) && ui::confirm(zeroWeightText()) != ui::Answer::Yes)
        return false;
    if (!write(rate, replacing))
        ui::showError(duplicateText());
    return true;
}

int TruckRateEditor::writeForAllTractors(const TruckRate& rate, QString* refused) {
    db::Transaction tx(m_db, db::Transaction::Mode::Immediate);
    auto trucks = m_db.prepare(
        QStringLiteral("SELECT TruckKey, TruckID FROM %1 ORDER BY TruckKey").arg(data::tables::Truck.sql()));
    // One prepared insert serves all tractors. Errors raised outside the inner try, such as while
    // reading the trucks or committing, go on to the caller as DbError.
    auto ins = prepareRateInsert(m_db);
    int written = 0;
    while (trucks->step()) {
        const Value key = trucks->column(0);
        const Value id = trucks->column(1);
        try {
            // A statement that has been stepped must be reset before it takes new bindings; on the
            // first pass this changes nothing.
            ins->reset();
            bindRate(*ins, rate, key, id);
            ins->step();
            ++written;
        } catch (const db::DbError&) {
            if (refused)
                *refused = QStringLiteral("Unable to add a record for truck ") + id.toString() +
                           QStringLiteral(" (Key ") + key.toString() + QStringLiteral(")");
            return 0;  // the guard takes back every record of this run
        }
    }
    // Reached only when every insert went through: if the third of three trucks is refused, the
    // first two rows are gone too and the result is 0.
    tx.commit();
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
    // The two readers return plain numbers, so this shared flag is what tells a stop from a
    // legitimate zero.
    bool refused = false;
    auto readRate = [&](const QString& text, const char* question) {
        if (text.trimmed().isEmpty()) {
            // Blank text becomes zero only after a Yes.
            if (ui::confirm(QString::fromLatin1(question)) != ui::Answer::Yes)
                refused = true;
            return ledgrix::Fixed();
        }
        const auto value = parseRate(text);
        return value ? value->rounded(4, ledgrix::Rounding::HalfAwayFromZero) : ledgrix::Fixed();
    };
    auto readWeight = [&](const QString& text, const char* question, const char* error) {
        if (refused)
            return 0;
        if (text.trimmed().isEmpty()) {
            if (ui::confirm(QString::fromLatin1(question)) != ui::Answer::Yes)
                refused = true;
            return 0;
        }
        const auto value = parseWeight(text);
        if (!value) {
            ui::showError(QString::fromLatin1(error));
            refused = true;
            return 0;
        }
        return *value;
    };
    // The boxes are read in a fixed order, and each later one is skipped after a refusal, so a
    // single No or a bad weight brings up no further questions. Nothing has been written at this
    // point.
    rate.rateLaden = readRate(ladenRate, "Ok for laden rate to be 0.0?");
    if (!refused)
        rate.weightLaden = readWeight(ladenWeight, "Ok for laden weight to be 0?",
                                      "Please enter a number for the laden weight. Do not include periods or commas.");
    if (!refused)
        rate.rateUnladen = readRate(unladenRate, "Ok for unladen rate to be 0.0?");
    if (!refused)
        rate.weightUnladen =
            readWeight(unladenWeight, "Ok for unladen weight to be 0?",
                       "Please enter a number for the unladen weight. Do not include periods or commas.");
    if (refused)
        return 0;
    QString why;
    int written = 0;
    try {
        written = writeForAllTractors(rate, &why);
    } catch (const db::DbError& e) {
        // A refused row fills `why` inside the call, any other database error fills it here. In
        // both cases `written` is 0 and one box is shown.
        why = e.message();
    }
    if (!why.isEmpty())
        ui::showError(why);
    return written;
}

}  // namespace ledgrix::entry
