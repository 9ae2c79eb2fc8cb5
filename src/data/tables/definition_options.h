#pragma once
// Index options as the layouts name them, shared by the definition sources.

#include "platform/db/table_def.h"

namespace ledgrix::data::detail {

inline constexpr db::IndexOptions CaseInsensitive{.unique = false, .caseInsensitive = true, .descending = false};
inline constexpr db::IndexOptions CaseSensitive{};
inline constexpr db::IndexOptions UniqueCaseInsensitive{.unique = true, .caseInsensitive = true, .descending = false};
inline constexpr db::IndexOptions UniqueCaseSensitive{.unique = true, .caseInsensitive = false, .descending = false};
inline constexpr db::IndexOptions DescendingCaseInsensitive{.unique = false, .caseInsensitive = true, .descending = true};
inline constexpr db::IndexOptions DescendingCaseSensitive{.unique = false, .caseInsensitive = false, .descending = true};

// The work tables' record counter, filled by the table itself.
inline db::FieldDef autoInc(const QString& name) { return {name, db::FieldType::AutoInc, 0}; }

}  // namespace ledgrix::data::detail
