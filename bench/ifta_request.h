#pragma once
// The request the tax calculation dialog makes for a quarter's IFTA run of
// "States and Tractors" for the fleet, as the benchmarks run it.

#include "tax/ifta_run.h"

namespace ledgrix::bench {

inline tax::IftaRunRequest quarterRequest(db::Database& db, int year, int quarter, Date start, Date end) {
    tax::IftaRunRequest request;
    request.PeriodType = QLatin1Char('Q');
    request.PeriodNumber = quarter;
    request.TaxYear = year;
    request.StartDate = start;
    request.EndDate = end;
    request.Scope = tax::CalcScope::StatesAndTractors;
    request.Entries = tax::EntryDates::read(db);
    return request;
}

}  // namespace ledgrix::bench
