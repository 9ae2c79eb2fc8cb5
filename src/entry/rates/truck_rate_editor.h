#pragma once
// Weight-distance rates per tractor (StateTruckRate.db): the tax years the
// rate dialog offers, a quarter's dates, checking typed rates and weights,
// writing one tractor's rate and the same rate for every tractor at once.
// Writes run in one transaction each; All Tractors writes a record for every
// tractor it can and names each tractor that already has one.
//
// Rates keep the five decimals the rate dialog takes (0.02475); the stored
// column holds the plain decimal, which the tax calculation reads at five.

#include "data/guarded_save.h"
#include "platform/core/date.h"
#include "platform/core/fixed.h"
#include "platform/db/database.h"
#include "platform/db/loaded_rows.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace ledgrix::entry {

// A tractor's weight-distance rate in units of 10^-5: 0.02475 is 2475.
struct TractorRate {
    static constexpr int Decimals = 5;
    std::int64_t units = 0;

    // Decimal text; more than five decimals round half to even. nullopt for
    // a text that is no number.
    static std::optional<TractorRate> parse(const QString& text);
    // Shortest exact decimal ("0.02475", "0.1", "0"), as the stored column takes it.
    QString text() const;
    bool isPositive() const { return units > 0; }
    friend auto operator<=>(const TractorRate&, const TractorRate&) = default;
};

// One rate record as the dialogs write it.
struct TruckRate {
    QString stateId;
    std::int32_t truckKey = 0;
    QString truckId;
    int taxYear = 0;
    int taxQuarter = 1;
    TractorRate rateLaden, rateUnladen;
    std::int32_t weightLaden = 0, weightUnladen = 0;
};

// The four boxes of the rate dialog as typed.
struct TruckRateBoxes {
    QString ladenRate, ladenWeight, unladenRate, unladenWeight;
};

class TruckRateEditor {
public:
    static QString noRowToEditText() {
        return QStringLiteral("There are no records to edit - you must add a record first");
    }
    static QString noRowToDeleteText() { return QStringLiteral("There are no rate records to delete"); }
    static QString deleteConfirmText() { return QStringLiteral("Delete the current rate record?"); }
    static QString zeroRateText() { return QStringLiteral("Ok for rate to be 0.0?"); }
    static QString zeroWeightText() { return QStringLiteral("Ok for weight to be 0.0?"); }
    static QString duplicateText() {
        return QStringLiteral("You have entered a duplicate truck for the same time period. "
                              "Click Ok to cancel this entry");
    }
    static QString allTrucksConfirmText() {
        return QStringLiteral("Create an entry for all trucks at this weight and rate?");
    }
    static QString saveEntryText() { return QStringLiteral("Save this entry"); }
    static QString ladenWeightRefusedText() {
        return QStringLiteral("Please enter a number for the laden weight. Do not include periods or commas.");
    }
    // The status bar's word when a weight box refuses a point or comma as it is typed.
    static QString wholeWeightText() {
        return QStringLiteral("A weight is a whole number: a point or comma is not taken, nor are the digits typed "
                              "after it");
    }
    static QString unladenWeightRefusedText() {
        return QStringLiteral("Please enter a number for the unladen weight. Do not include periods or commas.");
    }
    // The box filters: rates take five decimals, weights six digits.
    static constexpr int RateBoxDecimals = TractorRate::Decimals;
    static constexpr int WeightBoxDigits = 6;

    explicit TruckRateEditor(db::Database& database) : m_db(database) {}

    // Seven years from last year on; this year is chosen from April on, last
    // year from January to March (index into the list).
    static std::vector<int> taxYears(ledgrix::Date today);
    static int chosenYearIndex(ledgrix::Date today);
    static ledgrix::Date quarterStart(int year, int quarter);
    static ledgrix::Date quarterEnd(int year, int quarter);

    // A typed rate with its five decimals; nullopt for a text that is no number.
    static std::optional<TractorRate> parseRate(const QString& text);
    // A typed weight: a whole number of up to six digits; nullopt otherwise.
    static std::optional<std::int32_t> parseWeight(const QString& text);

    struct Key {
        QString stateId;
        std::int32_t truckKey = 0;
        int taxYear = 0, taxQuarter = 0;
        ledgrix::Date effective;
    };

    // The rate dialog opens to edit the stored record `key`: its boxes as
    // stored now (nullopt when it is not stored). From here on a write that
    // replaces `key` first checks, inside its transaction, that no other
    // program changed or deleted the record meanwhile.
    std::optional<TruckRateBoxes> startEdit(const Key& key);
    // The last update or save found the record being edited changed by
    // another program: nothing was written, and these are its boxes as stored
    // now (the next write checks against them).
    const std::optional<TruckRateBoxes>& othersBoxes() const { return m_othersBoxes; }

    // "&Update" of the rate dialog: asks about a zero laden rate and weight
    // and refuses a weight that is no whole number; false (nothing written)
    // after a No or a refusal. Otherwise writes `rate` with the boxes' values
    // (replacing the record keyed by `replacing` when editing) and reports a
    // refused write with the duplicate message; true either way, except
    // that a record another program changed since startEdit is not written
    // and gives false after its box (see othersBoxes). One another program
    // deleted is not written again: true after its box.
    bool update(TruckRate rate, const TruckRateBoxes& boxes, const std::optional<Key>& replacing);
    // The save of Cancel's "Save this entry": no questions; false after a
    // weight refused with its message (nothing written), else as update().
    bool save(TruckRate rate, const TruckRateBoxes& boxes, const std::optional<Key>& replacing);
    // Writes one record: Written, or Declined after a refusal (nothing
    // changed; `error` says why). Replacing the record startEdit read, it is
    // written only over that record as read: another program's change or
    // deletion of it meanwhile is told (RowChanged, Gone).
    data::SaveOutcome write(const TruckRate& rate, const std::optional<Key>& replacing, QString* error = nullptr);

    // "&All Tractors": the confirmation, the checks of the four boxes, then
    // one record per tractor in TruckKey order. Returns the records written
    // (0 when stopped); each tractor refused is named in its own box.
    int allTractors(const QString& stateId, int taxYear, int taxQuarter, const QString& ladenRate,
                    const QString& ladenWeight, const QString& unladenRate, const QString& unladenWeight);
    // The write of All Tractors without boxes: every tractor that can get the
    // record gets it; `refused` gets one message per tractor that could not.
    // Returns the records written; nullopt, writing nothing (told), when
    // another program changed, added or deleted a tractor or a rate of the
    // jurisdiction since startAllTractors.
    std::optional<int> writeForAllTractors(const TruckRate& rate, QStringList* refused = nullptr);
    // The rate dialog opens to add: All Tractors will write from the tractors
    // and the jurisdiction's rates as they are stored now.
    void startAllTractors(const QString& stateId);
    // The last All Tractors found them changed by another program: nothing
    // was written, and it now starts from what is stored.
    bool metOthersChanges() const { return m_metOthersChanges; }

    // The dialog's words for the rate's fields (data::FieldWords).
    void setConflictWords(data::FieldWords words) { m_words = std::move(words); }

private:
    // Fills the weights of `rate` from the boxes; false after a weight that
    // is no whole number, refused with its message.
    static bool readWeights(TruckRate& rate, const TruckRateBoxes& boxes);

    // The boxes of the stored record `key`: the rates with their five decimals.
    std::optional<TruckRateBoxes> storedBoxes(const Key& key) const;
    // The inserts of All Tractors, inside its transaction.
    int writeRateForEach(const TruckRate& rate, QStringList* refused);

    db::Database& m_db;
    std::optional<Key> m_editKey;
    std::unique_ptr<db::LoadedRows> m_edited;  // the record being edited, as the dialog began from it
    std::optional<TruckRateBoxes> m_othersBoxes;
    std::unique_ptr<db::LoadedRows> m_storedTractors;
    std::unique_ptr<db::LoadedRows> m_storedRates;  // of the jurisdiction
    bool m_metOthersChanges = false;
    data::FieldWords m_words;
};

}  // namespace ledgrix::entry
