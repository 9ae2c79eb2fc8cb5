#pragma once
// Data sets as if their folder lay on another file system: a hook in place of
// statfs for as long as the guard lives, and a fixture whose test runs once
// with each journal mode the engine may open a data set in.

#include "platform/db/file_system.h"
#include "support/db_fixture.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace ledgrix::test {

// statfs f_type values of a network and a local file system.
constexpr std::int64_t NfsType = 0x6969;
constexpr std::int64_t Ext4Type = 0xEF53;

class ScopedFileSystemType {
public:
    explicit ScopedFileSystemType(std::int64_t type) {
        db::setFileSystemTypeHook([type](const QString&) { return std::optional<std::int64_t>(type); });
    }
    ~ScopedFileSystemType() { db::setFileSystemTypeHook(nullptr); }
    ScopedFileSystemType(const ScopedFileSystemType&) = delete;
    ScopedFileSystemType& operator=(const ScopedFileSystemType&) = delete;
};

// A DbTest run with the data set on a local disk (write-ahead log) and on a
// network file system (rollback journal).
class BothJournalModesTest : public DbTest, public ::testing::WithParamInterface<db::JournalMode> {
protected:
    void SetUp() override {
        m_type.emplace(GetParam() == db::JournalMode::RollbackJournal ? NfsType : Ext4Type);
        DbTest::SetUp();
    }
    void TearDown() override {
        DbTest::TearDown();
        m_type.reset();
    }

private:
    std::optional<ScopedFileSystemType> m_type;
};

// For a fixture whose members open the data set: listed as its first base,
// it puts the data set on the file system of the test's journal mode before
// they do.
class JournalModeParam : public ::testing::WithParamInterface<db::JournalMode> {
protected:
    JournalModeParam() : m_type(GetParam() == db::JournalMode::RollbackJournal ? NfsType : Ext4Type) {}

private:
    ScopedFileSystemType m_type;
};

inline std::string journalModeName(const ::testing::TestParamInfo<db::JournalMode>& info) {
    return info.param == db::JournalMode::RollbackJournal ? "RollbackJournal" : "WriteAheadLog";
}

}  // namespace ledgrix::test
