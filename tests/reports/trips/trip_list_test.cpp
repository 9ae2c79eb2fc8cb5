// The trip list: its options dialog, its query and its page model.
#include "report_fixture.h"

#include "platform/ui/check_tree.h"
#include "reports/report_problems.h"
#include "reports/trips/qr_trip_list.h"
#include "reports/trips/trip_list_setup.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidgetItem>

namespace ledgrix::test {
namespace {

using reports::trips::TtripListSetup;

// Prints the trip list from its options dialog and compares the page model's text items with exact
// strings. The fixture fills a few trips, trucks, drivers and trailers, and openDialog hands each
// test a dialog set to the first quarter of 2026. A test then changes options, prints to a preview
// and reads the items back, or asks the dialog for its problems without printing. The short date
// format is shared state, so it is saved before the test and put back after it.
class TripList : public ReportTest {
protected:
    void SetUp() override {
        ReportTest::SetUp();
        // The short date format the main window sets at start.
        m_shortFormat = ui::dateFormat().shortDateFormat();
        // The trip date items follow this format, hence "01/05/26" below, while the date range
        // line of the heading still prints four-digit years.
        ui::dateFormat().setShortDateFormat(QStringLiteral("mm/dd/yy"));
        openTables({&module.TripTable, &module.TruckTable, &module.TripTrailerTable, &module.TripDriverTable});
        addTruck(1, "A-1");
        addTruck(2, "B-2");
        addDriver(1, "Smith", "John");
        addDriver(2, "Jones", "Ann");
        addTrailer(1, "TR1");
        // Keys, IDs, trucks and dates sort differently on purpose, so a wrong order shows. By ID
        // the keys run 4, 2, 3, 1; by tractor and date within the quarter they run 2, 3, 1.
        addTrip(1, "T-03", 2, day(2026, 2, 10), 1000, 1500);
        addTrip(2, "T-01", 1, day(2026, 1, 5), 500, 900);
        addTrip(3, "T-02", 1, day(2026, 3, 1), 900, 1000);
        addTrip(4, "T-00", 2, day(2025, 12, 20), 100, 400);
        // Trip 1: two drivers, the first by trip-driver order is Jones; one trailer.
        addTripDriver(5, 1, 2);
        // Smith has the lower driver key but the higher trip-driver key, so expecting "Jones, A."
        // tells the two orders apart.
        addTripDriver(6, 1, 1);
        addTripTrailer(1, 1, 1);
        // Trip 3: a driver and a trailer missing from their tables.
        addTripDriver(7, 3, 99);
        // Key 99 exists in neither table. The trip must still be listed, with "**None**" in both
        // columns, just like trip 2 that has no assignments.
        addTripTrailer(2, 3, 99);
    }
    void TearDown() override { ui::dateFormat().setShortDateFormat(m_shortFormat); }
    QString m_shortFormat;

    // Hides the base method of the same name, hence the qualified call. The end date is the start
    // plus two days: 5 January gives 7 January.
    void addTrip(int key, const char* id, int truck, ledgrix::Date start, int startOdo, int endOdo) {
        ReportTest::addTrip(key, id, truck, start, start.addDays(2), startOdo, endOdo);
    }
    std::unique_ptr<TtripListSetup> openDialog() {
        module.TruckTable.setIndexName(QStringLiteral("idxTruckKey"));  // as the menu command leaves it
        auto dialog = std::make_unique<TtripListSetup>();
        // Trips 1, 2 and 3 start inside this range; trip 4, of 20 December 2025, is the one left
        // out.
        createWithRange(*dialog, QDate(2026, 1, 1), QDate(2026, 3, 31));
        return dialog;
    }
};

TEST_F(TripList, DateRangeByTractorAndDateWithDriversAndTrailers) {
    auto dialog = openDialog();
    EXPECT_TRUE(dialog->cbDateRange->isChecked());
    EXPECT_FALSE(dialog->cbPrintSelect->isChecked());
    ASSERT_TRUE(printedToPreview(*dialog));
    // Each text is "page|text" in print order. Tractor A-1 comes first with its trips of 5 January
    // and 1 March, then B-2 with 10 February.
    expectItems({
        {"TripID", {"1|T-01", "1|T-02", "1|T-03"}},
        {"TripKey", {"1|2", "1|3", "1|1"}},
        {"StartDate", {"1|01/05/26", "1|03/01/26", "1|02/10/26"}},
        {"EndDate", {"1|01/07/26", "1|03/03/26", "1|02/12/26"}},
        {"StartOdometer", {"1|500", "1|900", "1|1000"}},
        {"EndOdometer", {"1|900", "1|1000", "1|1500"}},
        {"driver", {"1|**None**", "1|**None**", "1|Jones, A."}},
        {"trailer", {"1|**None**", "1|**None**", "1|TR1"}},
        {"TruckID", {"1|A-1", "1|A-1", "1|B-2"}},
        {"title", {"1|Trip List Report"}},
        {"option1", {"1|For trips between 01/01/2026 and 03/31/2026"}},
        {"option2", {"1|Sorted by Tractor No. / Date"}},
        {"componentName", {"1|qrTripList"}},
    });
    EXPECT_FALSE(module.adhoc.active());
    // openDialog left idxTruckKey on the shared table, so an empty name here means the index was
    // reset along the way.
    EXPECT_EQ(QString(), module.TruckTable.indexName());
    EXPECT_TRUE(dialog->printBtn->isEnabled());
}

TEST_F(TripList, WithoutOptionsEveryTripByTripId) {
    auto dialog = openDialog();
    dialog->cbDateRange->setChecked(false);
    dialog->sortItems[2]->setChecked(true);
    ASSERT_TRUE(printedToPreview(*dialog));
    EXPECT_EQ((QStringList{"1|T-00", "1|T-01", "1|T-02", "1|T-03"}), texts("TripID"));
    EXPECT_EQ(QStringList(), texts("option1"));
    EXPECT_EQ((QStringList{"1|Sorted by Trip ID"}), texts("option2"));
}

TEST_F(TripList, SelectedTractorsAndTheSelectionWord) {
    auto dialog = openDialog();
    dialog->showPage(true);
    EXPECT_FALSE(dialog->cbPrintSelect->isChecked());
    // Node 0 is A-1, so only B-2 stays checked. Unchecking it is enough to tick the selection
    // option, which switching the page alone did not do.
    dialog->TruckSelect->nodes().at(0)->setCheckState(0, Qt::Unchecked);
    EXPECT_TRUE(dialog->cbPrintSelect->isChecked());
    dialog->sortItems[1]->setChecked(true);
    ASSERT_TRUE(printedToPreview(*dialog));
    EXPECT_EQ((QStringList{"1|T-03"}), texts("TripID"));
    EXPECT_EQ((QStringList{"1|For trips between 01/01/2026 and 03/31/2026"}), texts("option1"));
    EXPECT_EQ((QStringList{"1|For selected  Tractors"}), texts("option2"));
    // The selection line takes option2 after the date line, which moves the sort line on to
    // option3.
    EXPECT_EQ((QStringList{"1|Sorted by Tractor No. / Trip ID"}), texts("option3"));

    // Without the date range the tractor's earlier trip comes in too.
    dialog->cbDateRange->setChecked(false);
    expectPreview();
    dialog->printBtnClick();
    EXPECT_EQ((QStringList{"1|T-00", "1|T-03"}), texts("TripID"));
    EXPECT_EQ((QStringList{"1|For selected  Tractors"}), texts("option1"));
}

TEST_F(TripList, TooManyTripsOnlyOnTheTripsPage) {
    // 100 trips on top of the fixture's four make 104, past the maximum of 100.
    for (int key = 10; key < 110; ++key)
        addTrip(key, "X", 1, day(2026, 2, 1), 0, 0);
    auto dialog = openDialog();
    dialog->reportStartDate->setDate(QDate(2026, 4, 1));
    const reports::ReportProblems problems = problemsPrintingSelected(*dialog);
    EXPECT_EQ(QStringLiteral("Too many trips are selected (You presently have 104 selected). Solution: Select a "
                             "maximum 100 trips.\r\n"
                             "The report start date must be earlier than the report end date. Solution: Change the "
                             "dates so that the start date is earlier than the end date."),
              problems.text());
    dialog->showPage(true);
    const reports::ReportProblems tractorProblems = problemsPrintingSelected(*dialog);
    // Only the date problem is left, because the limit on trips does not count while tractors are
    // being selected.
    EXPECT_EQ(1, tractorProblems.count());
    // No tractor checked: a problem, never an empty query.
    dialog->reportStartDate->setDate(QDate(2026, 1, 1));
    dialog->TruckSelect->checkNone();
    reports::ReportProblems none;
    dialog->checkOptions(none);
    EXPECT_EQ(QStringLiteral("No tractors are selected. Solution: Check at least one of the tractors or clear the "
                             "option \"Include only selected Tractors / Trips\"."),
              none.text());
}

TEST_F(TripList, DateChangesTickTheRangeUnlessTheEarliestTrip) {
    auto dialog = openDialog();
    // The earliest date is taken over all trips, including T-00 outside the dialog's range.
    EXPECT_EQ(day(2025, 12, 20), dialog->earliestTripDate());
    dialog->cbDateRange->setChecked(false);
    dialog->reportStartDate->setDate(QDate(2025, 12, 20));
    EXPECT_FALSE(dialog->cbDateRange->isChecked());
    dialog->reportStartDate->setDate(QDate(2025, 12, 21));
    EXPECT_TRUE(dialog->cbDateRange->isChecked());
}

}  // namespace
}  // namespace ledgrix::test
