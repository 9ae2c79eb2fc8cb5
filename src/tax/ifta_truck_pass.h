#pragma once
// The tractor pass of an IFTA run: the miles and tractor fuel of the trips of
// the period totalled by tractor, jurisdiction and rate line, made in memory,
// and the storing of those lines (truckcalculation.db).

#include "tax/ifta_common.h"

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

namespace ledgrix::db {
class Database;
}

namespace ledgrix::tax {

class TaxRateArrays;
struct PeriodActivity;

namespace ifta_pass {
class PassReport;
}

// What the tractor pass made: its lines in key order and the rate sets they used.
struct TruckPass {
    std::vector<CalcLine> lines;
    std::set<std::pair<std::uint16_t, std::int32_t>> rateSets;
};

// Walks the period for the tractor pass; a trip whose tractor is not among
// `trucks` ends it with eDBTaxCalcError, its message not yet shown.
TruckPass walkTruckPass(const PeriodActivity& a, const std::set<std::int32_t>& trucks, const StateTableInfo& states,
                        const TaxRateArrays& rates, const GroupChoice& group, ifta_pass::PassReport& report);

// Stores tractor lines of the set `truckCalculationId`: a new line with every
// column; with `someStored`, a line already stored takes the columns the line
// holds (the others stay). A line that cannot be stored throws
// eDBTaxCalcError with the message of the step that gave it its values (not
// yet shown).
void storeTruckLines(db::Database& db, std::int32_t truckCalculationId, std::int32_t taxCalculationId,
                     const std::vector<CalcLine>& lines, bool someStored);

}  // namespace ledgrix::tax
