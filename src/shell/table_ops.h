#pragma once
// How the menu commands open and close the tables their dialogs need. The
// program uses the database tools; tests wrap them to record the order of the
// calls or to make an opening fail.

namespace ledgrix::db {
class Table;
}

namespace ledgrix::shell {

class TableOps {
public:
    virtual ~TableOps() = default;
    // Opens the table, creating it from its definition when it is missing.
    // False when it could not (the reason was shown already).
    virtual bool createOrOpen(db::Table& table) = 0;
    // Opens the table as it stands, without creation; throws on failure.
    virtual void openDirect(db::Table& table) = 0;
    // Resets index and filter and closes the table.
    virtual void closeTable(db::Table& table) = 0;
};

// TableOps over TDBTools (CreateOrOpen, CloseTable).
class DBToolsTableOps final : public TableOps {
public:
    bool createOrOpen(db::Table& table) override;
    void openDirect(db::Table& table) override;
    void closeTable(db::Table& table) override;
};

}  // namespace ledgrix::shell
