// Lists of choices over stored rows catch up with what another program saved,
// as the other lists do: the weight-distance jurisdictions of the truck rate
// list, empty, show one another program added while the list was open once
// the clerk presses Add, and the rate dialog is for it. Both journal modes.

#include "entry/rates/edit_truck_rates.h"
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

class ChoiceListsTwoProgramsTest : public ledgrix::test::JournalModeParam, public RatesTest {};

TEST_P(ChoiceListsTwoProgramsTest, TheWeightDistanceJurisdictionsShowOneAnotherProgramAdded) {
    storeAgency("IL");
    module.StateTable.first();
    module.TruckTable.open();
    TEditTruckRates list;
    ledgrix::test::showActive(list);
    QApplication::processEvents();
    ASSERT_EQ(list.StateGrid->model()->rowCount(), 0);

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

INSTANTIATE_TEST_SUITE_P(JournalModes, ChoiceListsTwoProgramsTest,
                         ::testing::Values(db::JournalMode::WriteAheadLog, db::JournalMode::RollbackJournal),
                         ledgrix::test::journalModeName);

}  // namespace
}  // namespace ledgrix::entry::test
