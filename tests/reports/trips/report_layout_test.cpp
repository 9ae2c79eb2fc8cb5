// Every trip report printed from a quarter of a small carrier with long names,
// large amounts and a negative adjustment reads cleanly: no text runs into
// another, past its box or the margin, and each column keeps one number format.
#include "layout_fleet_fixture.h"

#include "reports/trips/list_report_option.h"
#include "reports/trips/qr_trip_analysis_form.h"
#include "reports/trips/report_setup_form.h"
#include "reports/trips/trip_analysis_form.h"
#include "reports/trips/trip_detail_form.h"
#include "reports/trips/trip_list_setup.h"
#include "reports/trips/trip_sheet_setup.h"
#include "reports/trips/trip_summary_setup_form.h"
#include "reports/trips/trip_trailer_analysis_form.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QPushButton>
#include <QRadioButton>

namespace ledgrix::test {
namespace {

using namespace reports::trips;

class TripReportLayout : public LayoutFleetTest {
protected:
    InstalledReportFields fields;
};

TEST_F(TripReportLayout, Lists) {
    for (const char* list : {"driverlist", "trucklist", "trailerlist"}) {
        TListReportOption dialog;
        dialog.setReportName(QString::fromLatin1(list));
        dialog.FormActivate();
        expectCleanPages([&] { dialog.printBtnClick(); });
    }
}

TEST_F(TripReportLayout, TripSheet) {
    TtripSheetSetup dialog;
    dialog.FormShow();
    dialog.cbPrintSelect->setChecked(true);
    expectCleanPages([&] { dialog.printBtnClick(); });
}

TEST_F(TripReportLayout, TripListAndSummary) {
    module.TruckTable.setIndexName(QStringLiteral("idxTruckKey"));
    TtripListSetup list;
    createWithRange(list, QDate(2026, 1, 1), QDate(2026, 3, 31));
    expectCleanPages([&] { list.printBtnClick(); });

    TTripSummarySetupForm summary;
    createWithRange(summary, QDate(2026, 1, 1), QDate(2026, 3, 31));
    summary.cbIncludeOdometer->setChecked(true);
    expectCleanPages([&] { summary.printBtnClick(); });
}

TEST_F(TripReportLayout, TripDetailByTruckAndByTrip) {
    for (int by : {0, 1}) {
        TTripDetailForm dialog;
        dialog.rangeStartDate->setDate(QDate(2026, 1, 1));
        dialog.rangeEndDate->setDate(QDate(2026, 3, 31));
        dialog.rbDetailBy->button(by)->setChecked(true);
        expectCleanPages([&] { dialog.printBtnClick(); });
    }
}

TEST_F(TripReportLayout, MileageTotalsByTractorAndByTrailer) {
    // A state driven with no empty miles beside one where the tractor only
    // bought fuel: both print a figure, not a blank, for miles they lack.
    for (const char* s : {"CO", "UT"})
        sql("insert or ignore into States (StateId, StateName) values (?, ?)",
            {QString::fromLatin1(s), QString::fromLatin1(s)});
    addMiles(90, 1, "CO", day(2026, 1, 6), 410, 0, 0, 0);
    addFuel(90, 1, "UT", day(2026, 1, 7), "TF", "95.5", "401.10");
    // Details by unit, then by state; in one list, then a page for each group.
    const auto printEach = [this](auto makeDialog, const QString& note) {
        const std::pair<int, bool> runs[] = {{0, false}, {1, false}, {0, true}, {1, true}};
        for (const auto& [by, pages] : runs) {
            auto dialog = makeDialog();
            dialog->rangeStartDate->setDate(QDate(2026, 1, 1));
            dialog->rangeEndDate->setDate(QDate(2026, 3, 31));
            dialog->rgDetailsBy->button(by)->setChecked(true);
            dialog->cbNewPage->setChecked(pages);
            if (!note.isEmpty())
                script.expect(ui::MessageKind::Information, note);
            expectCleanPages([&] { dialog->printBtnClick(); });
        }
    };
    printEach([] { return std::make_unique<TTripAnalysisForm>(); }, QString());
    printEach([] { return std::make_unique<TTripTrailerAnalysisForm>(); },
              QStringLiteral("Note: This report will overstate the mileage on trips where multiple trailers are "
                             "assigned"));
}

TEST_F(TripReportLayout, TripAnalysis) {
    TqrTripAnalysisForm form;
    expectClean(form.generate());
}

TEST_F(TripReportLayout, DriverAndTractorStatistics) {
    const struct {
        bool drivers;
        QPushButton* TReportSetupForm::*button;
    } runs[] = {{false, &TReportSetupForm::truckMPGBtn},
                {false, &TReportSetupForm::truckPerfBtn},
                {true, &TReportSetupForm::driverMPGBtn},
                {true, &TReportSetupForm::driverPerfBtn}};
    for (const auto& run : runs) {
        fields.drivers = run.drivers;
        TReportSetupForm dialog;
        createWithRange(dialog, QDate(2026, 1, 1), QDate(2026, 3, 31));
        (dialog.*run.button)->click();
        if (run.drivers)
            script.expect(ui::MessageKind::Information,
                          QStringLiteral("Note: This report will overstate the mileage on trips where multiple "
                                         "drivers are assigned"));
        dialog.ytdComparison->setChecked(true);
        expectCleanPages([&] { dialog.printBtnClick(); });
    }
}

// Prices of whole dimes: the lines, the tractors' subtotals and the average
// on the Total line print them alike ("3.90", never "3.9").
TEST_F(TripReportLayout, TripSummaryPrintsEveryPriceInOneFormat) {
    sql("update zynTripFuel set FuelQuantity = 1000, AmountPaid = 3900 where ItemCode = 'TF'");
    module.TruckTable.setIndexName(QStringLiteral("idxTruckKey"));
    TTripSummarySetupForm summary;
    createWithRange(summary, QDate(2026, 1, 1), QDate(2026, 3, 31));
    expectCleanPages([&] { summary.printBtnClick(); });
    EXPECT_EQ((QStringList{"1|3.90"}), itemTexts(*previewed, QStringLiteral("averagePrice")));
}

// A quarter without fuel: every zero of a column prints in one form, on the
// lines and on the Total line that has nothing to divide by.
TEST_F(TripReportLayout, StatisticsWithoutFuelPrintTheirZerosAlike) {
    sql("delete from zynTripFuel");
    for (const bool drivers : {false, true}) {
        SCOPED_TRACE(drivers ? "drivers" : "tractors");
        fields.drivers = drivers;
        TReportSetupForm dialog;
        createWithRange(dialog, QDate(2026, 1, 1), QDate(2026, 3, 31));
        (drivers ? dialog.driverMPGBtn : dialog.truckMPGBtn)->click();
        if (drivers)
            script.expect(ui::MessageKind::Information,
                          QStringLiteral("Note: This report will overstate the mileage on trips where multiple "
                                         "drivers are assigned"));
        expectCleanPages([&] { dialog.printBtnClick(); });
    }
}

}  // namespace
}  // namespace ledgrix::test
