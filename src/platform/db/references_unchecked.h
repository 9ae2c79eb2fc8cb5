#pragma once
// Rows stored as they are given, the records they name unchecked.

namespace ledgrix::db {

// While it lives, posts of this thread store rows as they are given, the
// records they name unchecked (knownReferences() gives none): for a writer
// that makes a data set as another program or an older layout left it (a
// test's fixture rows, some naming records that set lacks).
class ReferencesUnchecked {
public:
    ReferencesUnchecked();
    ~ReferencesUnchecked();
    ReferencesUnchecked(const ReferencesUnchecked&) = delete;
    ReferencesUnchecked& operator=(const ReferencesUnchecked&) = delete;
};

}  // namespace ledgrix::db
