#pragma once
// The lists several tax report option dialogs offer.

#include <QStringList>
#include <utility>
#include <vector>

namespace ledgrix::db {
class Query;
}

namespace ledgrix::tax {

// The TruckID of every tractor that has one, by ID regardless of case.
QStringList reportTruckIds();

// Which stored IFTA calculations a list offers.
enum class UnpostedTaxCalcs {
    All,       // every calculation not posted (Posted blank or 0)
    Quarters,  // quarterly calculations with Posted 0
};
// Opens `list` on those calculations of taxid.db, newest first (CalcDate,
// Period, ID, StartDate, EndDate, TaxPeriodNumber, TaxYear, Type, FleetMPG,
// Miles, Gallons).
void openUnpostedTaxCalcs(db::Query& list, UnpostedTaxCalcs which);
// Those columns in their order, each with the title the clerk reads over it
// ("Calculation Date" over CalcDate).
const std::vector<std::pair<QString, QString>>& unpostedTaxCalcTitles();

}  // namespace ledgrix::tax
