// A list editor written here without any check of its own, as the guarded
// save's header shows one: its rows read into db::LoadedRows before its
// screen was filled, then written anew by Save. The guarded save checks them
// itself: another program's change meanwhile is told and nothing is
// written, and Save again writes the clerk's list over what is stored now.
// Both journal modes.

#include "data/guarded_save.h"
#include "data/others_changes.h"
#include "data/tables/table_definitions.h"
#include "support/file_system_type.h"
#include "support/message_script.h"

#include <utility>
#include <vector>

namespace ledgrix::data::test {
namespace {

using ui::MessageKind;

// The trip codes as a screen lists them, each with its description.
using CodeList = std::vector<std::pair<QString, QString>>;

class TripCodeListEditor {
public:
    explicit TripCodeListEditor(db::Database& db) : m_db(db), m_shown(db, QStringLiteral("zynItemCode")) {}

    // Save: the stored codes are replaced by `codes`. No check of its own.
    SaveOutcome save(const CodeList& codes) {
        GuardedSave guarded;
        guarded.forList(QStringLiteral("the trip codes"),
                        QStringLiteral("The list now shows the trip codes as stored: press Save again."));
        const RowName byCode = [](const db::LoadedRows& rows, const db::LoadedRow& row) {
            return loadedValue(rows, row, QStringLiteral("ItemCode")).toString();
        };
        return guarded.run(m_db, BaseRows(m_shown, byCode, BaseRows::Writes::Anew), [&] {
            m_db.prepare(QStringLiteral("DELETE FROM zynItemCode"))->step();
            auto insert = m_db.prepare(
                QStringLiteral("INSERT INTO zynItemCode (ItemCode, ItemCodeDesc, ItemCodeCategory) VALUES (?, ?, 'V')"));
            for (const auto& [code, description] : codes) {
                insert->reset();
                insert->bind(1, db::Value(code));
                insert->bind(2, db::Value(description));
                insert->step();
            }
            return true;
        });
    }

private:
    db::Database& m_db;
    db::LoadedRows m_shown;
};

class GuardedListEditorTest : public ledgrix::test::BothJournalModesTest {
protected:
    void SetUp() override {
        BothJournalModesTest::SetUp();
        database().createTable(itemCodeTableDef(), db::Schema::Main, true);
        ledgrix::test::commitAsAnotherProgram(
            dataDir(), QStringLiteral("DELETE FROM zynItemCode; INSERT INTO zynItemCode (ItemCode, ItemCodeDesc, "
                                      "ItemCodeCategory) VALUES ('SCALE', 'SCALE TICKETS', 'V'), ('TOLL', "
                                      "'TOLLS', 'V')"));
    }
    QString stored() {
        db::Database other(dataDir());
        auto s = other.prepare(QStringLiteral(
            "SELECT group_concat(ItemCode || ':' || ItemCodeDesc, ' ') FROM (SELECT * FROM zynItemCode ORDER BY ItemCode)"));
        return s->step() ? s->column(0).toString() : QString();
    }
    ledgrix::test::ScopedMessageScript script;
};

TEST_P(GuardedListEditorTest, AListEditorWithoutACheckOfItsOwnRefusesAnotherClerksChange) {
    TripCodeListEditor editor(database());
    const CodeList typed{{QStringLiteral("SCALE"), QStringLiteral("SCALE TICKETS")},
                         {QStringLiteral("TOLL"), QStringLiteral("TOLL ROADS")}};
    ledgrix::test::commitAsAnotherProgram(
        dataDir(), QStringLiteral("UPDATE zynItemCode SET ItemCodeDesc = 'WEIGH STATIONS' WHERE ItemCode = 'SCALE'"));

    script.expect(MessageKind::Error,
                  QStringLiteral("Another user changed the trip codes while you were working on it: the trip code "
                                 "SCALE: Description is now WEIGH STATIONS. Your changes were not saved. The list "
                                 "now shows the trip codes as stored: press Save again."));
    EXPECT_EQ(SaveOutcome::ListChanged, editor.save(typed));
    script.verify();
    EXPECT_EQ(QStringLiteral("SCALE:WEIGH STATIONS TOLL:TOLLS"), stored());

    // Told and read again: Save again is the clerk's choice over what is stored now.
    EXPECT_EQ(SaveOutcome::Written, editor.save(typed));
    EXPECT_EQ(QStringLiteral("SCALE:SCALE TICKETS TOLL:TOLL ROADS"), stored());
}

TEST_P(GuardedListEditorTest, AListEditorAloneWritesWithoutABox) {
    TripCodeListEditor editor(database());
    EXPECT_EQ(SaveOutcome::Written, editor.save({{QStringLiteral("LH"), QStringLiteral("LINE HAUL")}}));
    EXPECT_EQ(QStringLiteral("LH:LINE HAUL"), stored());
    // Its own write is no other clerk's: the next save goes on from it.
    EXPECT_EQ(SaveOutcome::Written, editor.save({{QStringLiteral("LH"), QStringLiteral("LINEHAUL")}}));
    EXPECT_EQ(QStringLiteral("LH:LINEHAUL"), stored());
}

INSTANTIATE_TEST_SUITE_P(JournalModes, GuardedListEditorTest,
                         ::testing::Values(db::JournalMode::WriteAheadLog, db::JournalMode::RollbackJournal),
                         ledgrix::test::journalModeName);

}  // namespace
}  // namespace ledgrix::data::test
