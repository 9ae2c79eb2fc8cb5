#pragma once
// Weight-distance rates per tractor (StateTruckRate.db): the tax years the
// rate dialog offers, a quarter's dates, checking typed rates and weights,
// writing one tractor's rate and the same rate for every tractor at once.
// Writes run in one transaction each: All Tractors writes a record for every
// tractor or, when one is refused, none.

#include "platform/core/date.h"
#include "platform/core/fixed.h"
#include "platform/db/database.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace ledgrix::entry {

// One rate record as the dialogs write it.
struct TruckRate {
    QString stateId;
    std::int32_t truckKey = 0;
    QString truckId;
    int taxYear = 0;
    int taxQuarter = 1;
    ledgrix::Fixed rateLaden, rateUnladen;
    std::int32_t weightLaden = 0, weightUnladen = 0;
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

    explicit TruckRateEditor(db::Database& database) : m_db(database) {}

    // Seven years from last year on; this year is chosen from April on, last
    // year from January to March (index into the list).
    static std::vector<int> taxYears(ledgrix::Date today);
    static int chosenYearIndex(ledgrix::Date today);
    static ledgrix::Date quarterStart(int year, int quarter);
    static ledgrix::Date quarterEnd(int year, int quarter);

    // A typed rate: at most five decimals accepted, stored at four. nullopt
    // for a text that is no number.
    static std::optional<ledgrix::Fixed> parseRate(const QString& text);
    // A typed weight: a whole number of up to six digits; nullopt otherwise.
    static std::optional<std::int32_t> parseWeight(const QString& text);

    // "&Update" of the rate dialog: asks about a zero laden rate and weight;
    // false (nothing written) when an answer is No. Otherwise writes `rate`
    // (replacing the record keyed by `replacing` when editing) and reports a
    // refused write with the duplicate message; true either way.
    struct Key {
        QString stateId;
        std::int32_t truckKey = 0;
        int taxYear = 0, taxQuarter = 0;
        ledgrix::Date effective;
    };
    bool update(const TruckRate& rate, const QString& ladenRateText, const QString& ladenWeightText,
                const std::optional<Key>& replacing);
    // Writes one record; false after a refusal (nothing changed).
    bool write(const TruckRate& rate, const std::optional<Key>& replacing, QString* error = nullptr);

    // "&All Tractors": the confirmation, the checks of the four boxes, then
    // one record per tractor in TruckKey order. Returns the records written
    // (0 when stopped or refused; a refusal names the tractor).
    int allTractors(const QString& stateId, int taxYear, int taxQuarter, const QString& ladenRate,
                    const QString& ladenWeight, const QString& unladenRate, const QString& unladenWeight);
    // The write of All Tractors without boxes; on a refusal nothing stays
    // written and `refused` names the tractor's id and key.
    int writeForAllTractors(const TruckRate& rate, QString* refused = nullptr);

private:
    db::Database& m_db;
};

}  // namespace ledgrix::entry
