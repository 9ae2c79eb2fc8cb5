#pragma once
// Whether a dataset holds a record being edited or inserted, not yet posted.

#include "platform/db/dataset.h"

namespace ledgrix::db {

inline bool isEditing(const Dataset& ds) {
    return ds.state() == Dataset::State::Edit || ds.state() == Dataset::State::Insert;
}

}  // namespace ledgrix::db
