// Output of the page model: the PDF file, the printer path, the preview.
#include "platform/report/page_painter.h"
#include "platform/report/preview.h"
#include "platform/report/preview_dialog.h"
#include "platform/report/report_generator.h"
#include "platform/report/run_context.h"
#include "platform/ui/app_services.h"
#include "platform/ui/message_service.h"

#include "support/key_input.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QKeySequence>

namespace ledgrix::report {
namespace {

// A report of `rows` detail rows, three to a page, that counts its handler calls.
struct CountedReport {
    // The definition points to this cursor and its handler captures `this`, so the object must
    // stay where it was built. In a copy, both would still refer to the source object.
    MemoryCursor data{{"name"}};
    ReportDefinition report;
    int detailCalls = 0;

    explicit CountedReport(int rows, Orientation orientation = Orientation::Portrait) {
        for (int i = 1; i <= rows; ++i)
            data.append({QStringLiteral("row %1").arg(i)});
        report.name = QStringLiteral("qrCounted");
        report.caption = QStringLiteral("Counted Report");
        // The orientation has to be set before the header is built, because contentWidth() depends
        // on it and the rule's length is computed once.
        report.options.page.orientation = orientation;
        report.data = &data;
        report.pageHeader = Band(QStringLiteral("pageHeader"), 20);
        report.pageHeader->add(label({0, 0, 300, 14}, QStringLiteral("Counted Report"), Font::sans(12, true)));
        report.pageHeader->add(hRule(0, 16, report.contentWidth()));
        report.detail = Band(QStringLiteral("detail"), 150);
        report.detail->add(dataField({0, 0, 200, 12}, QStringLiteral("name")));
        report.detail->add(box({0, 20, 200, 100}));
        // The handler runs only while the model is generated. A count above the number of rows
        // would mean that preview, export or printing had generated the report again.
        report.detail->beforePrint = [this](BandPrint&) { ++detailCalls; };
    }
};

// Page objects are counted by their type entry. The lookahead skips "/Type /Pages", the node of
// the page tree, which would otherwise add to the count. Latin-1 maps each byte to one character,
// so binary parts of the file cannot disturb the search.
int pdfPageCount(const QByteArray& pdf) {
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?!s)"));
    int count = 0;
    auto it = page.globalMatch(QString::fromLatin1(pdf));
    while (it.hasNext()) {
        it.next();
        ++count;
    }
    return count;
}

// A file that cannot be opened gives an empty array, so callers see zero pages or no match instead
// of an error.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(ReportOutput, PdfHasOnePageForEveryPageOfTheModel) {
    CountedReport counted(7);
    counted.report.detail->height = 200;  // three rows to a page: pages of 3, 3 and 1
    const auto document = generateReport(counted.report);
    // The page count of the model is settled first, so a wrong count in the file below points to
    // the export and not to the generator.
    ASSERT_EQ(document->pageCount(), 3);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("counted.pdf"));
    ASSERT_TRUE(exportPdf(*document, path));
    const QByteArray pdf = readFile(path);
    EXPECT_TRUE(pdf.startsWith("%PDF-"));
    EXPECT_GT(pdf.size(), 1000);
    EXPECT_EQ(pdfPageCount(pdf), 3);
}

TEST(ReportOutput, LandscapePdfPagesAreLetterTurned) {
    CountedReport counted(1, Orientation::Landscape);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("landscape.pdf"));
    ASSERT_TRUE(exportPdf(*generateReport(counted.report), path));
    // The page size is read from the file itself, in points. Letter is 612 by 792, so a turned
    // page has to give 792 by 612 and not a portrait box with a rotation.
    static const QRegularExpression mediaBox(QStringLiteral("/MediaBox\\s*\\[([^\\]]*)\\]"));
    const QRegularExpressionMatch box = mediaBox.match(QString::fromLatin1(readFile(path)));
    QStringList numbers;
    // Converting through double makes "792" and "792.00" compare equal. Without a match the
    // captured text is empty, the list stays empty and the comparison fails cleanly.
    for (const QString& number : box.captured(1).split(QLatin1Char(' '), Qt::SkipEmptyParts))
        numbers << QString::number(number.toDouble());
    EXPECT_EQ(numbers, (QStringList{"0", "0", "792", "612"}));
}

TEST(ReportOutput, PdfIntoAMissingDirectoryFails) {
    CountedReport counted(1);
    QTemporaryDir dir;
    // The export reports failure through its return value. It neither throws nor creates the
    // directory.
    EXPECT_FALSE(exportPdf(*generateReport(counted.report), dir.filePath(QStringLiteral("missing/counted.pdf"))));
}

TEST(ReportOutput, RenderedPageShowsInkOnlyWhereTheModelHasElements) {
    CountedReport counted(1);
    const auto document = generateReport(counted.report);
    // At scale 1.0 one pixel is one point, so band positions can be used directly as pixel rows.
    const QImage page = renderPage(*document, 0, 1.0);
    EXPECT_EQ(page.size(), QSize(612, 792));
    // Counts the pixels that are not pure white in rows top up to, but not including, bottom.
    // Softened edges of text and lines count as ink as well.
    auto inkIn = [&page](int top, int bottom) {
        int ink = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < page.width(); ++x)
                ink += page.pixel(x, y) != qRgb(255, 255, 255);
        return ink;
    };
    // The header starts at 36 and the row covers 56 to 206, so 210 encloses both. The gap up to
    // 220 leaves some tolerance at the boundary.
    EXPECT_GT(inkIn(36, 210), 0);    // header, row text and box
    EXPECT_EQ(inkIn(220, 792), 0);   // nothing below the only row
}

TEST(ReportOutput, PreviewShowsModallyPagesAndSavesThroughTheScriptedFileDialog) {
    CountedReport counted(7);
    counted.report.detail->height = 200;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("saved.pdf"));

    ui::ScriptedMessageService script;
    QStringList seen;
    // The handler stands in for the user while the dialog is open, and its return value becomes
    // the dialog's result. Expected dialogs are queued up front, because previewReport returns
    // only after the preview has closed.
    script.expectModal(QStringLiteral("ledgrix::report::PreviewDialog"), [&](QObject& object) {
        auto& preview = static_cast<PreviewDialog&>(object);
        seen << preview.pageText();
        preview.nextPage();
        seen << preview.pageText();
        preview.lastPage();
        // Going forward from the last page must have no effect, so the third text is "Page 3 of
        // 3".
        preview.nextPage();
        seen << preview.pageText();
        preview.saveAsPdf();
        return static_cast<int>(QDialog::Rejected);
    });
    // This dialog opens inside saveAsPdf(), while the preview's handler is still running. That is
    // why its filter texts come after the three page texts in `seen`.
    script.expectModal(QStringLiteral("QFileDialog"), [&](QObject& object) {
        auto& dialog = static_cast<QFileDialog&>(object);
        seen << dialog.nameFilters().join(QStringLiteral(";")) << dialog.defaultSuffix();
        dialog.selectFile(path);
        return static_cast<int>(QDialog::Accepted);
    });

    EXPECT_EQ(previewReport(counted.report), QDialog::Rejected);
    EXPECT_EQ(seen, (QStringList{"Page 1 of 3", "Page 2 of 3", "Page 3 of 3",
                                   "Adobe PDF Files (*.pdf);Prepared Reports (*.lgxr)", "pdf"}));
    // Checked as well as the results, because an expected dialog that never opened would otherwise
    // pass unnoticed if its effects were not compared.
    EXPECT_EQ(script.failures(), QStringList());
    EXPECT_EQ(pdfPageCount(readFile(path)), 3);
    // Seven calls for seven rows: paging and saving work from the finished model and do not run
    // the report's handlers again.
    EXPECT_EQ(counted.detailCalls, 7);
}

TEST(ReportOutput, PreviewFitsTheScreenAndItsZoomBoxShowsTheZoom) {
    CountedReport counted(1);
    ui::ScriptedMessageService script;
    QStringList zooms;
    script.expectModal(QStringLiteral("ledgrix::report::PreviewDialog"), [&](QObject& object) {
        auto& preview = static_cast<PreviewDialog&>(object);
        const QRect area = preview.screen()->availableGeometry();
        EXPECT_LE(preview.width(), area.width());
        EXPECT_LE(preview.height(), area.height());
        const auto* box = preview.findChild<QComboBox*>(QStringLiteral("zoomBox"));
        // The text is read from the box and not from the preview's zoom value, so the box has to
        // follow the zoom buttons: 100, down to 80, back to 100.
        zooms << box->currentText();
        preview.zoomOut();
        zooms << box->currentText();
        preview.zoomIn();
        zooms << box->currentText();
        preview.saveAsPdf();
        return static_cast<int>(QDialog::Rejected);
    });
    QString proposed;
    script.expectModal(QStringLiteral("QFileDialog"), [&](QObject& object) {
        // Only the proposed name matters here, so the dialog is rejected and no file is written.
        // value(0) gives an empty string if nothing is selected, where indexing would be out of
        // range.
        proposed = QFileInfo(static_cast<QFileDialog&>(object).selectedFiles().value(0)).fileName();
        return static_cast<int>(QDialog::Rejected);
    });
    // The clock is shared by the whole application, so it is set just for this call and then reset
    // with an empty function. The day in the proposed name uses dashes, since a slash would split
    // the path.
    ui::dateFormat().setClock([] { return DateTime{Date::fromYmd(2026, 3, 31), TimeOfDay{}}; });
    previewReport(counted.report);
    ui::dateFormat().setClock({});
    EXPECT_EQ(script.failures(), QStringList());
    EXPECT_EQ(zooms, (QStringList{"100%", "80%", "100%"}));
    EXPECT_EQ(proposed.toStdString(), "Counted Report 03-31-2026.pdf");  // the title and the day
}

// The printers the system offers, for the time of a test.
class InstalledPrinters {
public:
    explicit InstalledPrinters(QStringList names) {
        // The lookup is static and applies to all previews. The names are captured by value, so
        // the list does not depend on the constructor's argument.
        PreviewDialog::setPrinterLookup([names] { return names; });
    }
    // Resets the lookup to empty and not to the one before, so these objects must not overlap: the
    // inner one's end would also cancel the outer one.
    ~InstalledPrinters() { PreviewDialog::setPrinterLookup({}); }
    // Copying is ruled out because the destruction of a copy would remove the lookup while the
    // first object still relies on it.
    InstalledPrinters(const InstalledPrinters&) = delete;
    InstalledPrinters& operator=(const InstalledPrinters&) = delete;
};

// Print shows the system's print dialog; what it chose (here "Print to File")
// prints the page model again, without its handlers.
TEST(ReportOutput, PrintFromThePreviewShowsThePrintDialogAndDrawsTheModelAgain) {
    CountedReport counted(7);
    counted.report.detail->height = 200;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("printed.pdf"));
    const InstalledPrinters printers({QStringLiteral("Office")});

    ui::ScriptedMessageService script;
    QStringList seen;
    script.expectModal(QStringLiteral("ledgrix::report::PreviewDialog"), [&](QObject& object) {
        auto& preview = static_cast<PreviewDialog&>(object);
        preview.print();
        preview.printerSetup();
        return static_cast<int>(QDialog::Rejected);
    });
    // The two expectations for the same dialog class are used in the order they are queued: this
    // one answers print(), the next one printerSetup(). The highest page offered is the model's
    // page count, 3.
    script.expectModal(QStringLiteral("QPrintDialog"), [&](QObject& object) {
        auto& dialog = static_cast<QPrintDialog&>(object);
        seen << dialog.windowTitle() << QString::number(dialog.maxPage());
        // The output is redirected on the dialog's own printer before accepting, so the print goes
        // to a file whose pages can be counted.
        dialog.printer()->setOutputFormat(QPrinter::PdfFormat);
        dialog.printer()->setOutputFileName(path);
        return static_cast<int>(QDialog::Accepted);
    });
    script.expectModal(QStringLiteral("QPrintDialog"), [&](QObject& object) {
        seen << static_cast<QDialog&>(object).windowTitle();
        return static_cast<int>(QDialog::Rejected);
    });

    previewReport(counted.report);
    EXPECT_EQ(script.failures(), QStringList());
    EXPECT_EQ(seen, (QStringList{"Print", "3", "Printer Setup"}));
    EXPECT_EQ(pdfPageCount(readFile(path)), 3);
    EXPECT_EQ(counted.detailCalls, 7);
}

// Without a printer Print says so and points to Save; a print dialog
// cancelled prints nothing.
TEST(ReportOutput, PrintWithoutAPrinterPointsToSaveAndACancelledDialogPrintsNothing) {
    CountedReport counted(1);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cancelled.pdf"));
    ui::ScriptedMessageService script;
    script.expectModal(QStringLiteral("ledgrix::report::PreviewDialog"), [&](QObject& object) {
        auto& preview = static_cast<PreviewDialog&>(object);
        {
            // The scope ends this object before the next lookup is installed. Otherwise its
            // destructor would run later and remove the "Office" entry.
            const InstalledPrinters none({});
            preview.print();
        }
        const InstalledPrinters office({QStringLiteral("Office")});
        // The printer is pointed at a file in advance, so that printing despite the cancelled
        // dialog would leave a trace at `path`.
        preview.printer().setOutputFormat(QPrinter::PdfFormat);
        preview.printer().setOutputFileName(path);
        preview.print();
        return static_cast<int>(QDialog::Rejected);
    });
    // With an empty printer list this message takes the place of the print dialog, so only one
    // QPrintDialog is expected although print() is called twice.
    script.expect(ui::MessageKind::Information,
                  QStringLiteral("No printer is installed on this computer. To keep the report as a PDF file, click "
                                 "Save and choose \"Adobe PDF Files\"."));
    script.expectModal(QStringLiteral("QPrintDialog"), [](QObject&) { return static_cast<int>(QDialog::Rejected); });
    previewReport(counted.report);
    EXPECT_EQ(script.failures(), QStringList());
    EXPECT_FALSE(QFile::exists(path));
}

// Showing Stop for a PDF export, and loading a prepared report, leave the
// window as wide as it opened.
TEST(ReportOutput, PreviewKeepsItsWidthThroughSaveAndLoad) {
    CountedReport counted(4);
    QTemporaryDir dir;
    PreviewDialog preview(generateReport(counted.report));
    preview.show();
    // Layout and resize requests are handled in the event loop, so the width is meaningful only
    // after the pending events have run. The same holds after the save and after the load below.
    QApplication::processEvents();
    const int width = preview.width();
    // The variants that take a path open no file dialog, so no scripted answers are needed here.
    ASSERT_TRUE(preview.saveAsPdfTo(dir.filePath(QStringLiteral("saved.pdf"))));
    QApplication::processEvents();
    EXPECT_EQ(preview.width(), width);
    const QString prepared = dir.filePath(QStringLiteral("saved.lgxr"));
    ASSERT_TRUE(preview.savePreparedTo(prepared));
    ASSERT_TRUE(preview.loadPreparedFrom(prepared));
    QApplication::processEvents();
    EXPECT_EQ(preview.width(), width);
}

}  // namespace
}  // namespace ledgrix::report

namespace ledgrix::report {
namespace {

// The preview opens with the focus on the page, not in the zoom box; the
// paging keys go through the pages and leave the zoom as it was.
TEST(ReportOutput, ThePreviewOpensOnThePageAndThePagingKeysTurnIt) {
    CountedReport counted(10);
    counted.report.detail->height = 200;  // pages of 3, 3, 3 and 1
    ui::ScriptedMessageService script;
    script.expectModal(QStringLiteral("ledgrix::report::PreviewDialog"), [](QObject& object) {
        auto& preview = static_cast<PreviewDialog&>(object);
        preview.show();
        preview.activateWindow();
        // Activation depends on the window system and arrives as an event, and there is no focus
        // widget before it. The loop is bounded, so a platform that never activates the window
        // fails the checks instead of hanging.
        for (int i = 0; i < 100 && !preview.isActiveWindow(); ++i) QApplication::processEvents();
        QWidget* page = preview.findChild<QWidget*>(QStringLiteral("page"));
        // EXPECT is used because an ASSERT returns without a value, which does not compile in a
        // handler that returns int.
        EXPECT_NE(page, nullptr);
        EXPECT_EQ(QApplication::focusWidget(), page);
        struct Step {
            Qt::Key key;
            int page;
        };
        QStringList seen;
        // Page indexes start at 0 here, unlike in the page text, so ten rows give pages 0 to 3.
        // Page Down on 3 and Page Up on 0 must stay where they are.
        for (const Step step : {Step{Qt::Key_PageDown, 1}, Step{Qt::Key_PageDown, 2}, Step{Qt::Key_End, 3},
                                Step{Qt::Key_PageDown, 3}, Step{Qt::Key_PageUp, 2}, Step{Qt::Key_Home, 0},
                                Step{Qt::Key_PageUp, 0}}) {
            // The key goes to whatever has the focus at that step, as with a real keyboard. If the
            // zoom box had it, Page Down would change the zoom and not the page.
            ledgrix::test::clickKey(QApplication::focusWidget(), step.key);
            EXPECT_EQ(preview.currentPage(), step.page) << QKeySequence(step.key).toString().toStdString();
        }
        EXPECT_EQ(QApplication::focusWidget(), page);
        EXPECT_DOUBLE_EQ(preview.zoom(), 1.0);
        EXPECT_EQ(preview.findChild<QComboBox*>(QStringLiteral("zoomBox"))->currentText(), "100%");
        return static_cast<int>(QDialog::Rejected);
    });
    previewReport(counted.report);
    EXPECT_EQ(script.failures(), QStringList());
}

}  // namespace
}  // namespace ledgrix::report
