// A long report opens its preview on the first finished page while the rest
// is built; the preview's Stop and Close end the building, and Stop ends a PDF
// export without leaving a file.
#include "report_fixture.h"
#include "rows_form.h"

#include "reports/report_options_frame.h"
#include "reports/report_run.h"
#include "support/key_input.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace ledgrix::test {
namespace {

using reports::ReportOptionsFrame;
using reports::ReportRun;
using ui::MessageKind;

const QString PreviewClass = QStringLiteral("ledgrix::report::PreviewDialog");

// The preview window on screen, if any.
report::PreviewDialog* openPreview() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* preview = qobject_cast<report::PreviewDialog*>(w); preview && preview->isVisible())
            return preview;
    return nullptr;
}

QPushButton* button(QWidget& dialog, const QString& text) {
    for (QPushButton* b : dialog.findChildren<QPushButton*>())
        if (b->text() == text)
            return b;
    return nullptr;
}

void clickLater(QPushButton* b) { QMetaObject::invokeMethod(b, &QPushButton::click, Qt::QueuedConnection); }

// Pending input runs as in the program, so queued clicks arrive.
class LongReport : public ReportTest {
protected:
    LongReport() { ui::setProcessEventsHook([] { QCoreApplication::processEvents(); }); }
    ~LongReport() override { ui::setProcessEventsHook({}); }

    bool print(const std::function<void(ReportRun&)>& body) { return frame->print(body); }

    QDialog dialog;
    ReportOptionsFrame* frame = new ReportOptionsFrame(dialog, ReportOptionsFrame::LongRun::Yes);
    RowsForm form;
};

TEST_F(LongReport, PreviewShowsTheFirstPageWhileTheRestIsBuilt) {
    int pagesWhileBuilding = -1;
    form.onRow = [&](int row) {
        if (row != 500)
            return;
        report::PreviewDialog* preview = openPreview();
        ASSERT_NE(preview, nullptr);
        EXPECT_TRUE(preview->building());
        pagesWhileBuilding = preview->document().pageCount();
        EXPECT_EQ(preview->currentPage(), 0);
        EXPECT_EQ(preview->pageText(), QStringLiteral("Page 1 of %1").arg(pagesWhileBuilding));
        EXPECT_TRUE(preview->stopButton()->isVisible());
        EXPECT_FALSE(button(*preview, QStringLiteral("&Print"))->isEnabled());  // waits for the last page
        EXPECT_TRUE(button(*preview, QStringLiteral(">"))->isEnabled());        // paging works meanwhile
    };
    script.expectModal(PreviewClass, [&](QObject& object) {
        auto& preview = static_cast<report::PreviewDialog&>(object);
        EXPECT_FALSE(preview.building());
        EXPECT_EQ(preview.pageText(), QStringLiteral("Page 1 of %1").arg(preview.document().pageCount()));
        EXPECT_FALSE(preview.stopButton()->isVisible());
        EXPECT_TRUE(button(preview, QStringLiteral("&Print"))->isEnabled());
        previewed = std::make_shared<report::Document>(preview.document());
        return 0;
    });
    EXPECT_TRUE(print([&](ReportRun& run) { run.preview(form, &dialog); }));
    EXPECT_GT(pagesWhileBuilding, 3);
    ASSERT_TRUE(previewed);
    EXPECT_GT(previewed->pageCount(), pagesWhileBuilding);
    EXPECT_EQ(previewed->outline(report::BandKind::Detail).size(), 1000);
    EXPECT_EQ(openPreview(), nullptr);
}

TEST_F(LongReport, StopInThePreviewEndsTheBuildAndTheRun) {
    form.onRow = [&](int row) {
        if (row == 300)
            clickLater(openPreview()->stopButton());
    };
    script.expect(MessageKind::Confirmation, reports::StopReportConfirmText, ui::Answer::Yes);
    EXPECT_FALSE(print([&](ReportRun& run) { run.preview(form, &dialog); }));  // no modal preview
    EXPECT_LT(form.printed, 400);
    EXPECT_EQ(openPreview(), nullptr);
    EXPECT_TRUE(frame->printBtn()->isEnabled());
    EXPECT_TRUE(frame->closeBtn()->isEnabled());
    EXPECT_FALSE(frame->abortBtn()->isEnabled());
}

// The clerk's keys reach Stop while the pages are built: Tab from the page
// comes to it, Esc asks before it stops (No goes on), and its access key
// stops the run. The options dialog's bar then stands at its start again.
TEST_F(LongReport, EscAndTheAccessKeyStopTheBuildAndTabReachesStop) {
    bool tabReachedStop = false;
    form.onRow = [&](int row) {
        if (row == 200) {
            report::PreviewDialog* preview = openPreview();
            ASSERT_NE(preview, nullptr);
            ASSERT_EQ(QApplication::activeWindow(), preview);
            QWidget* at = QApplication::focusWidget();
            for (int i = 0; i < 20 && at && at != preview->stopButton(); ++i)
                at = pressTab(at);
            tabReachedStop = at == preview->stopButton();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        } else if (row == 400) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_T, Qt::AltModifier);
            QTest::qWait(200);  // an access key presses its button the way a click shows, a moment later
        }
    };
    script.expect(MessageKind::Confirmation, reports::StopReportConfirmText, ui::Answer::No);
    script.expect(MessageKind::Confirmation, reports::StopReportConfirmText, ui::Answer::Yes);
    EXPECT_FALSE(print([&](ReportRun& run) { run.preview(form, &dialog); }));
    EXPECT_TRUE(tabReachedStop);
    EXPECT_GE(form.printed, 400);
    EXPECT_LT(form.printed, 500);
    EXPECT_EQ(openPreview(), nullptr);
    EXPECT_EQ(frame->progressBar()->value(), frame->progressBar()->minimum());
}

TEST_F(LongReport, ClosingThePreviewWhileBuildingEndsTheRunWithoutAsking) {
    form.onRow = [&](int row) {
        if (row == 300)
            clickLater(button(*openPreview(), QStringLiteral("&Close")));
    };
    EXPECT_FALSE(print([&](ReportRun& run) { run.preview(form, &dialog); }));  // no box, no modal preview
    EXPECT_LT(form.printed, 400);
    EXPECT_EQ(openPreview(), nullptr);
    EXPECT_TRUE(frame->printBtn()->isEnabled());
}

TEST_F(LongReport, StopDuringPdfExportLeavesNoFileAndThePreviewUsable) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("rows.pdf"));
    const QString kept = dir.filePath(QStringLiteral("kept.pdf"));
    {
        QFile old(kept);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("an older report");
    }
    script.expectModal(PreviewClass, [&](QObject& object) {
        auto& preview = static_cast<report::PreviewDialog&>(object);
        clickLater(preview.stopButton());
        EXPECT_FALSE(preview.saveAsPdfTo(path));  // no error box: the user stopped it
        EXPECT_FALSE(QFile::exists(path));
        clickLater(preview.stopButton());
        EXPECT_FALSE(preview.saveAsPdfTo(kept));
        QFile old(kept);
        EXPECT_TRUE(old.open(QIODevice::ReadOnly));
        EXPECT_EQ(old.readAll(), QByteArray("an older report"));
        // Usable again: Stop and the bar are gone, Save works.
        EXPECT_FALSE(preview.stopButton()->isVisible());
        EXPECT_FALSE(preview.progressBar()->isVisible());
        EXPECT_TRUE(button(preview, QStringLiteral("&Save"))->isEnabled());
        EXPECT_TRUE(preview.saveAsPdfTo(path));
        EXPECT_GT(QFile(path).size(), 1000);
        return 0;
    });
    EXPECT_TRUE(print([&](ReportRun& run) { run.preview(form, &dialog); }));
}

}  // namespace
}  // namespace ledgrix::test
