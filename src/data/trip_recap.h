#pragma once
// The rules a trip's recap adds its lines by, shared by the recap the data
// tools collect for one trip and the one the trip sheet makes from the lines
// it has read for many.

#include "data/db_tools.h"

#include <QString>

namespace ledgrix::data::recap {

inline void addMileage(TripSummary& s, ledgrix::Fixed tml, ledgrix::Fixed tme, ledgrix::Fixed ntml, ledgrix::Fixed ntme) {
    ++s.MileageCount;
    s.TaxableMilesLoaded += tml;
    s.TaxableMilesEmpty += tme;
    s.NonTaxableMilesLoaded += ntml;
    s.NonTaxableMilesEmpty += ntme;
}

inline void addRevenue(TripSummary& s, ledgrix::Fixed amount) {
    ++s.RevenueCount;
    s.RevenueAmount += amount;
}

inline void addExpense(TripSummary& s, ledgrix::Fixed amount) {
    ++s.ExpenseCount;
    s.ExpenseAmount += amount;
}

// Tractor ("TF") and reefer ("RF") fuel; other fuel codes are not in the recap.
inline void addFuel(TripSummary& s, const QString& itemCode, ledgrix::Fixed amount, ledgrix::Fixed quantity) {
    if (itemCode == QLatin1String("TF")) {
        ++s.TractorFuelCount;
        s.TractorFuelAmount += amount;
        s.TractorFuelQuantity += quantity;
    } else if (itemCode == QLatin1String("RF")) {
        ++s.ReeferFuelCount;
        s.ReeferFuelAmount += amount;
        s.ReeferFuelQuantity += quantity;
    }
}

// The totals over what was added: miles, and costs (expenses and fuel).
inline void finish(TripSummary& s) {
    s.TotalMiles = s.TaxableMilesLoaded + s.TaxableMilesEmpty + s.NonTaxableMilesLoaded + s.NonTaxableMilesEmpty;
    s.CostCount = s.ExpenseCount + s.ReeferFuelCount + s.TractorFuelCount;
    s.CostAmount = s.ExpenseAmount + s.TractorFuelAmount + s.ReeferFuelAmount;
}

}  // namespace ledgrix::data::recap
