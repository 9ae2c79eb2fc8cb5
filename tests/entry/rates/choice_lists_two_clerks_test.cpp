// Lists of choices over stored rows catch up with what another program saved,
// as the other lists do: the weight-distance jurisdictions and the tractors of
// the truck rate list show what another program added while the list was open
// once the clerk steps into them or presses Add, and the rate dialog is for
// it; the pending-set dialog's Clear goes by the rows its grid shows. Both
// journal modes.

#include "entry/rates/edit_rates.h"
#include "entry/rates/edit_truck_rates.h"
#include "entry/rates/pending_rate_set.h"
#include "entry/rates/truck_rate_edit.h"
#include "entry/rates_fixture.h"
#include "platform/ui/dataset_model.h"
#include "support/db_fixture.h"
#include "support/file_system_type.h"
#include "support/key_input.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace ledgrix::entry::test {
namespace {

class ChoiceListsTwoProgramsTest : public ledgrix::test::JournalModeParam, public RatesTest {
protected:
    // The truck rate list shown over an agency without weight-distance rates
    // by tractor, and no tractor: both its lists are empty.
    void showEmpty(TEditTruckRates& list) {
        storeAgency("IL");
        module.StateTable.first();
        module.TruckTable.open();
        ledgrix::test::showActive(list);
        QApplication::processEvents();
        ASSERT_EQ(list.StateGrid->model()->rowCount(), 0);
        ASSERT_EQ(list.TruckGrid->model()->rowCount(), 0);
    }
};

TEST_P(ChoiceListsTwoProgramsTest, TheWeightDistanceJurisdictionsShowOneAnotherProgramAdded) {
    TEditTruckRates list;
    showEmpty(list);

    ledgrix::test::commitAsAnotherProgram(
        m_data.dataDir(), QStringLiteral("INSERT INTO zynState (StateId, TaxAgency, WDTFlag, WDTDefaultRate, "
                                         "FuelSurchargeTaxFlag, FuelSurchargeRate, IFTASortOrder) VALUES "
                                         "('OR', 'Oregon', 'T', 0, 'N', 0, 0)"));
    // The clerk stays in the list and presses Add: the rate dialog is for the jurisdiction now listed.
    QString dialogState;
    script.expectModal(QStringLiteral("ledgrix::entry::TTruckRateEdit"), [&](QObject& o) {
        dialogState = static_cast<TTruckRateEdit&>(o).StateLabel->text();
        return int(QDialog::Rejected);
    });
    ledgrix::test::moveFocus(list.AddBtn);
    QTest::keyClick(list.AddBtn, Qt::Key_Space);
    script.verify();
    ASSERT_EQ(list.StateGrid->model()->rowCount(), 1);
    EXPECT_EQ(list.StateGrid->model()->index(0, 0).data().toString(), QStringLiteral("OR"));
    EXPECT_EQ(dialogState, QStringLiteral("OR"));
    list.reject();
}

// Another program adds a weight-distance jurisdiction and a tractor while
// the list is open: the grids show them as soon as the clerk steps into one,
// before any Add or Edit.
TEST_P(ChoiceListsTwoProgramsTest, TheGridsShowWhatAnotherProgramAddedOnceTheClerkStepsIn) {
    TEditTruckRates list;
    showEmpty(list);

    ledgrix::test::commitAsAnotherProgram(
        m_data.dataDir(), QStringLiteral("INSERT INTO zynState (StateId, TaxAgency, WDTFlag, WDTDefaultRate, "
                                         "FuelSurchargeTaxFlag, FuelSurchargeRate, IFTASortOrder) VALUES "
                                         "('OR', 'Oregon', 'T', 0, 'N', 0, 0); "
                                         "INSERT INTO zynTruck (TruckKey, TruckID, ActiveFlag) VALUES (7, 'T707', 'Y')"));
    ledgrix::test::moveFocus(list.closeBtn);
    for (int i = 0; i < 8 && QApplication::focusWidget() != list.StateGrid; ++i)
        ledgrix::test::pressTab(QApplication::focusWidget());
    ASSERT_EQ(QApplication::focusWidget(), list.StateGrid);
    ASSERT_EQ(list.StateGrid->model()->rowCount(), 1);
    EXPECT_EQ(list.StateGrid->model()->index(0, 0).data().toString(), QStringLiteral("OR"));
    ASSERT_EQ(list.TruckGrid->model()->rowCount(), 1);
    EXPECT_EQ(list.TruckGrid->model()->index(0, 0).data().toString(), QStringLiteral("T707"));
    list.reject();
}

// Another program changes a pending rate while Tax Rate Edit is open: its
// grid shows the change once the clerk moves in it, and Clear then removes
// the rates the grid shows instead of refusing for that change.
TEST_P(ChoiceListsTwoProgramsTest, TaxRateEditClearsTheRatesItsGridShowsAfterAnotherProgramsChange) {
    module.StateTaxRateTable.open();
    module.EditTaxRateTable.open();
    exec(QStringLiteral("INSERT INTO EditTaxRate (StateId, TaxRate, TaxRateSetNo, IFTASortOrder) VALUES "
                        "('OH', 0.3, 2, 1)"));
    TEditRates dialog;
    ledgrix::test::showActive(dialog);
    ledgrix::test::commitAsAnotherProgram(m_data.dataDir(),
                                          QStringLiteral("UPDATE EditTaxRate SET TaxRate = 0.27 WHERE StateId = 'OH'"));
    ledgrix::test::clickKey(dialog.RateGrid, Qt::Key_Down);
    ASSERT_TRUE(dialog.RateGrid->model()->index(0, 4).data().toString().startsWith(QStringLiteral("0.27")));
    script.expect(ui::MessageKind::Confirmation, PendingRateSet::clearConfirmText(), ui::Answer::Yes);
    script.expect(ui::MessageKind::Information, PendingRateSet::removedText());
    dialog.BitBtn1->click();
    script.verify();
    EXPECT_EQ(0, count(QStringLiteral("EditTaxRate")));
    dialog.reject();
}

INSTANTIATE_TEST_SUITE_P(JournalModes, ChoiceListsTwoProgramsTest,
                         ::testing::Values(db::JournalMode::WriteAheadLog, db::JournalMode::RollbackJournal),
                         ledgrix::test::journalModeName);

}  // namespace
}  // namespace ledgrix::entry::test
