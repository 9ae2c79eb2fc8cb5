#pragma once
// What the interval utilization report reads beside its work table.

#include <QString>

#include <cstdint>

namespace ledgrix::reports::management {

// The tractor id of a tractor key, or the key as digits when no tractor has it.
QString intervalTractorId(std::int64_t truckKey);

}  // namespace ledgrix::reports::management
