// Page building keeps the options dialog alive: the bar moves and a Stop
// clicked while pages are built ends the run without a preview.
#include "report_fixture.h"
#include "rows_form.h"

#include "platform/ui/app_services.h"
#include "reports/report_options_frame.h"
#include "reports/report_run.h"

#include <QCoreApplication>
#include <QDialog>
#include <QProgressBar>
#include <QPushButton>

namespace ledgrix::test {
namespace {

using reports::ReportOptionsFrame;
using reports::ReportRun;
using ui::MessageKind;

// Pending input runs as in the program, so a queued Stop click arrives.
class PageStop : public ReportTest {
protected:
    PageStop() { ui::setProcessEventsHook([] { QCoreApplication::processEvents(); }); }
    ~PageStop() override { ui::setProcessEventsHook({}); }
};

TEST_F(PageStop, StopClickedWhilePagesAreBuiltEndsTheRunWithoutAPreview) {
    QDialog dialog;
    auto* frame = new ReportOptionsFrame(dialog, ReportOptionsFrame::LongRun::Yes);
    RowsForm form;
    int barMaximum = -2;
    form.onRow = [&](int row) {
        if (row == 100)
            QMetaObject::invokeMethod(frame->abortBtn(), &QPushButton::click, Qt::QueuedConnection);
        barMaximum = frame->progressBar()->maximum();
        EXPECT_TRUE(frame->abortBtn()->isEnabled());
    };
    script.expect(MessageKind::Confirmation, reports::StopReportConfirmText, ui::Answer::Yes);
    const bool completed = frame->print([&](ReportRun& run) { run.preview(form, &dialog); });  // no preview box
    EXPECT_FALSE(completed);
    EXPECT_LT(form.printed, 200);
    EXPECT_EQ(barMaximum, 0);  // need-data rows: the bar shows activity
    EXPECT_TRUE(frame->printBtn()->isEnabled());
    EXPECT_FALSE(frame->abortBtn()->isEnabled());
}

TEST_F(PageStop, StopAnsweredNoBuildsEveryPage) {
    QDialog dialog;
    auto* frame = new ReportOptionsFrame(dialog, ReportOptionsFrame::LongRun::Yes);
    RowsForm form;
    form.onRow = [&](int row) {
        if (row == 100)
            QMetaObject::invokeMethod(frame->abortBtn(), &QPushButton::click, Qt::QueuedConnection);
    };
    script.expect(MessageKind::Confirmation, reports::StopReportConfirmText, ui::Answer::No);
    script.expectModal(QStringLiteral("ledgrix::report::PreviewDialog"), [](QObject&) { return 0; });
    EXPECT_TRUE(frame->print([&](ReportRun& run) { run.preview(form, &dialog); }));
    EXPECT_EQ(form.printed, 1000);
}

}  // namespace
}  // namespace ledgrix::test
