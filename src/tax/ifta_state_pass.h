#pragma once
// The state pass of an IFTA run: the miles and tractor fuel of the trips of
// the period totalled by jurisdiction and rate line into the lines of the set
// `taxCalculationId` (taxcalculation.db), each line written once, with the
// rate sets used (taxidtaxrateset.DB, rate type "S").
//
// What the clerk is to be told on the way (rows left out for want of a
// jurisdiction or a rate, a jurisdiction without its agency row, a trip whose
// group code cannot be found) goes to `told`, in order, for the caller to
// show; a box with OK and Cancel stops the run on Cancel. A line that cannot
// be stored throws eDBTaxCalcError with its message not yet shown.

#include "tax/ifta_common.h"

#include "platform/ui/message_service.h"

#include <cstdint>
#include <vector>

namespace ledgrix::db {
class Database;
}

namespace ledgrix::tax {

class TaxRateArrays;
struct PeriodActivity;

void totalByState(db::Database& db, const PeriodActivity& a, const StateTableInfo& states, const TaxRateArrays& rates,
                  const ProgressStep& progress, std::vector<ui::MessageBox>& told, std::int32_t taxCalculationId,
                  const GroupChoice& group);

}  // namespace ledgrix::tax
