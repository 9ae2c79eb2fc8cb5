// Two programs on Edit Truck Weights and Rates, on a local disk and on a
// network file system: another program deletes the tractor of the rate being
// added. Update is refused naming the tractor, and no rate is stored for it.
#include "entry/rates/edit_truck_rates.h"
#include "entry/rates/truck_rate_edit.h"
#include "entry/rates_fixture.h"
#include "support/db_fixture.h"
#include "support/file_system_type.h"
#include "support/key_input.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace ledgrix::entry::test {
namespace {

class TruckRateReferencesTest : public ledgrix::test::JournalModeParam, public RatesTest {};

// Types `text` into the box that has the focus, then Tab moves on.
void typeAndTab(const QString& text) {
    ledgrix::test::clickKeys(QApplication::focusWidget(), text);
    ledgrix::test::clickKey(QApplication::focusWidget(), Qt::Key_Tab);
}

TEST_P(TruckRateReferencesTest, ARateForATractorDeletedMeanwhileIsNeverStored) {
    storeAgency("OH", {}, "T");
    storeTruck(3, "T303");
    module.StateTable.first();
    module.TruckTable.open();
    TEditTruckRates list;
    ledgrix::test::showActive(list);
    script.expectModal(QStringLiteral("ledgrix::entry::TTruckRateEdit"), [this](QObject& o) {
        auto& d = static_cast<TTruckRateEdit&>(o);
        ledgrix::test::showActive(d);
        EXPECT_EQ(d.StateLabel->text(), QStringLiteral("OH"));
        ledgrix::test::moveFocus(d.rateEdit);
        typeAndTab(QStringLiteral("0.03"));
        typeAndTab(QStringLiteral("80000"));
        typeAndTab(QStringLiteral("0.01"));
        typeAndTab(QStringLiteral("30000"));
        d.taxQuarter->setCurrentIndex(0);
        ledgrix::test::commitAsAnotherProgram(m_data.dataDir(),
                                              QStringLiteral("DELETE FROM zynTruck WHERE TruckKey = 3"));
        script.expect(ui::MessageKind::Error,
                      QStringLiteral("Tractor T303 was deleted by another user while you were working on this rate. "
                                     "Your changes were not saved. Choose another tractor, then add the rate again."));
        QTest::mouseClick(d.updateBtn, Qt::LeftButton);
        return d.result();
    });
    ledgrix::test::moveFocus(list.AddBtn);
    QTest::keyClick(list.AddBtn, Qt::Key_Space);
    script.verify();
    EXPECT_EQ(count(QStringLiteral("StateTruckRate")), 0);
    list.reject();
}

INSTANTIATE_TEST_SUITE_P(JournalModes, TruckRateReferencesTest,
                         ::testing::Values(db::JournalMode::WriteAheadLog, db::JournalMode::RollbackJournal),
                         ledgrix::test::journalModeName);

}  // namespace
}  // namespace ledgrix::entry::test
