// Stop in the totals by tractor (trailer) and jurisdiction dialogs: a stop
// confirmed while the work table fills ends the run without a preview, closes
// the work table and leaves the dialog ready for the next Print.
#include "report_fixture.h"

#include "platform/ui/app_services.h"
#include "reports/report_options_frame.h"
#include "reports/report_run.h"
#include "reports/trips/trip_analysis_form.h"
#include "reports/trips/trip_trailer_analysis_form.h"

#include <QCoreApplication>
#include <QDateEdit>
#include <QPushButton>

namespace ledgrix::test {
namespace {

using namespace reports::trips;
using ui::MessageKind;

// A print call returns only when the run has ended, so each test first queues the click on Stop
// and scripts the answer, then prints and checks the preview count and the dialog's state. The
// hook makes the run handle pending events, which is how the queued click gets in. One trip with
// tractor T1, trailer TRA and 20 mileage rows in OR gives both dialogs something to gather.
class MileageTotalsStop : public ReportTest {
protected:
    MileageTotalsStop() { ui::setProcessEventsHook([] { QCoreApplication::processEvents(); }); }
    // The hook is set through a free function, not on the fixture, so it would outlive the test if
    // it were not cleared here.
    ~MileageTotalsStop() override { ui::setProcessEventsHook({}); }

    void SetUp() override {
        ReportTest::SetUp();
        addTruck(1, "T1");
        addTrailer(1, "TRA");
        addTrip(1, "1", 1, day(2026, 1, 5), day(2026, 1, 7));
        addTripTrailer(1, 1, 1);
        for (int key = 1; key <= 20; ++key)
            tripData.add(tables::TripMileage, {{"MileKey", key},
                                               {"TripKey", 1},
                                               {"ItemDate", day(2026, 1, 5)},
                                               {"StateID", "OR"},
                                               {"TaxableMilesLoaded", 10}});
    }

    // Clicks Stop as soon as the run lets input in, answering the question with `answer`.
    void stopDuringTheRun(MileageTotalsDialog& dialog, ui::Answer answer) {
        QPushButton* stop = dialog.frame().abortBtn();
        // isVisibleTo also holds while the dialog itself is not on screen.
        EXPECT_TRUE(stop->isVisibleTo(&dialog));
        EXPECT_FALSE(stop->isEnabled());
        // A disabled button ignores click(), so a direct call would do nothing here. The queued
        // one arrives during the run, when Stop has been enabled.
        QMetaObject::invokeMethod(stop, &QPushButton::click, Qt::QueuedConnection);
        script.expect(MessageKind::Confirmation, reports::StopReportConfirmText, answer);
    }

    void expectReady(MileageTotalsDialog& dialog) {
        EXPECT_FALSE(module.repTempTable.active());
        EXPECT_TRUE(dialog.printBtn->isEnabled());
        EXPECT_TRUE(dialog.closeBtn->isEnabled());
        EXPECT_FALSE(dialog.frame().abortBtn()->isEnabled());
        EXPECT_FALSE(dialog.frame().running());
    }
};

TEST_F(MileageTotalsStop, TractorRunStoppedWhileTheWorkTableFillsShowsNothingAndPrintsAgain) {
    TTripAnalysisForm dialog;
    dialog.rangeStartDate->setDate(QDate(2026, 1, 1));
    dialog.rangeEndDate->setDate(QDate(2026, 3, 31));
    stopDuringTheRun(dialog, ui::Answer::Yes);
    dialog.printBtnClick();
    EXPECT_EQ(0, previewCount);
    expectReady(dialog);

    // The same dialog prints again with no click queued, so the count goes from 0 to 1.
    ASSERT_TRUE(printedToPreview(dialog));
    EXPECT_EQ(1, previewCount);
    expectReady(dialog);
}

TEST_F(MileageTotalsStop, TrailerRunGoesOnWhenTheStopIsNotConfirmed) {
    script.expect(MessageKind::Information,
                  QStringLiteral("Note: This report will overstate the mileage on trips where multiple trailers are "
                                 "assigned"));
    TTripTrailerAnalysisForm dialog;
    dialog.rangeStartDate->setDate(QDate(2026, 1, 1));
    dialog.rangeEndDate->setDate(QDate(2026, 3, 31));
    // With No the run carries on to its preview, and the dialog must end in the same state as
    // after a stop.
    stopDuringTheRun(dialog, ui::Answer::No);
    expectPreview();
    dialog.printBtnClick();
    EXPECT_EQ(1, previewCount);
    expectReady(dialog);
}

}  // namespace
}  // namespace ledgrix::test
