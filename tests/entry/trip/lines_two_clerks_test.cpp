// A line keyed while another program deletes its trip code: the save refuses
// under the write lock instead of storing a line whose code no longer
// exists, and says so. Both journal modes.

#include "entry/trip/edit_trip_lines_pages.h"
#include "entry/trip_lines_fixture.h"
#include "support/db_fixture.h"
#include "support/file_system_type.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace ledgrix::entry::test {
namespace {

using ui::MessageKind;

class LinesTwoClerksTest : public ledgrix::test::JournalModeParam, public TripLinesTest {
protected:
    static void key(QLineEdit* edit, const char* text) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, QString::fromLatin1(text));
        QTest::keyClick(edit, Qt::Key_Return);
    }
};

TEST_P(LinesTwoClerksTest, ALineWhoseTripCodeAnotherClerkDeletedIsNotStored) {
    RoadExpensePage& page = show<RoadExpensePage>();
    page.ExpAddBtn->click();
    QTest::keyClicks(page.ORECodeLookup, QStringLiteral("T"));
    ASSERT_EQ(page.ORECodeLookup->currentText(), QStringLiteral("Tolls"));
    key(page.DescriptionEdit, "Bridge toll");
    key(page.ItemDateEdit, "03042024");
    key(page.expenseQuantityEdit, "2");
    key(page.expenseRateEdit, "6.25");
    ledgrix::test::commitAsAnotherProgram(m_data.dataDir(), QStringLiteral("DELETE FROM zynItemCode WHERE ItemCode = 'TOLL'"));
    script.expect(MessageKind::Error,
                  QStringLiteral("Trip code TOLL was deleted by another user while you were working on this line. "
                                 "Your changes were not saved. Choose another trip code, then save the line again."));
    page.ExpSaveBtn->click();
    script.verify();
    EXPECT_EQ(count("select count(*) from zynTripExpense"), 0);
    // The Trip Code list no longer offers what was deleted.
    EXPECT_EQ(page.ORECodeLookup->findText(QStringLiteral("Tolls")), -1);
}

// Another program adds a trip code for other expenses while this clerk's
// page is shown: the Trip Code list offers it once the clerk steps into it,
// and a line added then is stored with it.
TEST_P(LinesTwoClerksTest, TheTripCodeListOffersACodeAnotherProgramAdded) {
    RoadExpensePage& page = show<RoadExpensePage>();
    ASSERT_EQ(page.ORECodeLookup->findText(QStringLiteral("Parking")), -1);
    ledgrix::test::commitAsAnotherProgram(
        m_data.dataDir(), QStringLiteral("INSERT INTO zynItemCode (ItemCode, ItemCodeDesc, ItemCodeCategory, "
                                         "ItemTaxable) VALUES ('PARK', 'Parking', 'V', 0)"));
    QApplication::setActiveWindow(page.window());
    page.DescriptionEdit->setFocus();
    QTest::keyClick(page.DescriptionEdit, Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), page.ORECodeLookup);
    EXPECT_GE(page.ORECodeLookup->findText(QStringLiteral("Parking")), 0);
    page.ExpAddBtn->click();
    QTest::keyClicks(page.ORECodeLookup, QStringLiteral("P"));
    ASSERT_EQ(page.ORECodeLookup->currentText(), QStringLiteral("Parking"));
    key(page.DescriptionEdit, "Lot");
    key(page.ItemDateEdit, "03042024");
    key(page.expenseQuantityEdit, "1");
    key(page.expenseRateEdit, "8");
    page.ExpSaveBtn->click();
    script.verify();
    EXPECT_EQ(count("select count(*) from zynTripExpense where ItemCode = 'PARK'"), 1);
}

INSTANTIATE_TEST_SUITE_P(JournalModes, LinesTwoClerksTest,
                         ::testing::Values(db::JournalMode::WriteAheadLog, db::JournalMode::RollbackJournal),
                         ledgrix::test::journalModeName);

}  // namespace
}  // namespace ledgrix::entry::test
