#pragma once
// Index options as the layouts name them and the field groups several
// definition sources share.

#include "platform/db/table_def.h"

#include <iterator>
#include <vector>

namespace ledgrix::data::detail {

inline constexpr db::IndexOptions CaseInsensitive{.unique = false, .caseInsensitive = true, .descending = false};
inline constexpr db::IndexOptions CaseSensitive{};
inline constexpr db::IndexOptions UniqueCaseInsensitive{.unique = true, .caseInsensitive = true, .descending = false};
inline constexpr db::IndexOptions UniqueCaseSensitive{.unique = true, .caseInsensitive = false, .descending = false};
inline constexpr db::IndexOptions DescendingCaseInsensitive{.unique = false, .caseInsensitive = true, .descending = true};
inline constexpr db::IndexOptions DescendingCaseSensitive{.unique = false, .caseInsensitive = false, .descending = true};

// The work tables' record counter, filled by the table itself.
inline db::FieldDef autoInc(const QString& name) { return {name, db::FieldType::AutoInc, 0}; }

inline void append(std::vector<db::FieldDef>& to, std::vector<db::FieldDef> more)
{
    to.insert(to.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
}

// Taxable and non-taxable miles, loaded and empty.
inline std::vector<db::FieldDef> mileColumns()
{
    return {
        db::number("TaxableMilesLoaded"),
        db::number("TaxableMilesEmpty"),
        db::number("NonTaxableMilesLoaded"),
        db::number("NonTaxableMilesEmpty"),
    };
}

// The dated rate columns from StateId to EffectiveDateEnd, shared in name,
// order and type by the rate table, the pending set and the rate history.
std::vector<db::FieldDef> rateFields();

}  // namespace ledgrix::data::detail
