// A long trip sheet: its preview opens on the first trip's page before the
// last trips are loaded into the work table, and the pages come out as they
// did when every trip was loaded before the first page.
#include "report_fixture.h"

#include "data/db_tools.h"
#include "reports/trips/qr_trip_sheet.h"
#include "reports/trips/trip_sheet_setup.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>

namespace ledgrix::test {
namespace {

using reports::trips::TtripSheetSetup;

constexpr int Trips = 30;
constexpr int LinesPerTrip = 5;

class TripSheetLongRun : public ReportTest {
protected:
    void SetUp() override {
        ReportTest::SetUp();
        // The tables the recap walks; the page header reads the rest by SQL.
        openTables({&module.TripTable, &module.tripMileageTable, &module.TripFuelTable, &module.TripRevenueTable,
                    &module.TripExpenseTable, &module.TripDriverTable, &module.TripTrailerTable});
        addTruck(3, "TRK3");
        int line = 0;
        for (int trip = 1; trip <= Trips; ++trip) {
            addTrip(trip, QStringLiteral("T-%1").arg(trip), 3, day(2026, 1, 5), day(2026, 1, 9), 1000, 1050);
            for (int i = 0; i < LinesPerTrip; ++i)
                addMiles(++line, trip, "OR", day(2026, 1, 5), 10, 0, 0, 0, 1000 + 10 * i);
        }
    }
    ~TripSheetLongRun() override { ui::setProcessEventsHook({}); }

    static bool previewOpen() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* preview = qobject_cast<report::PreviewDialog*>(w); preview && preview->isVisible())
                return preview->building();
        return false;
    }
};

TEST_F(TripSheetLongRun, PreviewOpensBeforeTheLastTripIsLoadedAndPagesAreUnchanged) {
    TtripSheetSetup dialog;
    dialog.FormShow();
    dialog.cbTripRange->setChecked(true);
    int linesAtFirstPage = -1;
    ui::setProcessEventsHook([&] {
        QCoreApplication::processEvents();
        if (linesAtFirstPage < 0 && previewOpen())
            linesAtFirstPage = dialog.lineCounts().total();
    });
    ASSERT_TRUE(printedToPreview(dialog));
    EXPECT_GT(linesAtFirstPage, 0);
    EXPECT_LT(linesAtFirstPage, Trips * LinesPerTrip);
    EXPECT_EQ(dialog.lineCounts().mileage, Trips * LinesPerTrip);  // every trip in the end
    EXPECT_EQ(previewed->pageCount(), Trips);

    // The same pages as from a work table loaded whole before the report.
    ASSERT_TRUE(tools.CreateWorkTable(QDir::fromNativeSeparators(tools.GetAliasPath(QStringLiteral("zyn"))) +
                                      QLatin1Char('/')));
    module.repTempTable.open();
    for (int trip = 1; trip <= Trips; ++trip)
        dialog.BuildWorkTable(trip);
    module.repTempTable.first();
    reports::trips::TqrTripSheet form;
    const std::shared_ptr<const report::Document> whole = form.generate();
    module.ClearTripFilters();
    module.repTempTable.close();
    EXPECT_EQ(whole->outline(), previewed->outline());
    EXPECT_TRUE(*whole == *previewed);
}

}  // namespace
}  // namespace ledgrix::test
