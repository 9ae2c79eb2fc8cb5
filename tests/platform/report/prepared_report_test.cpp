// The prepared report file: saved and loaded page models, through the preview.
#include "platform/report/page_painter.h"
#include "platform/report/prepared_report.h"
#include "platform/report/preview_dialog.h"
#include "platform/report/report_generator.h"
#include "platform/report/run_context.h"
#include "support/message_script.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileDialog>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace ledgrix::report {
namespace {

// Three pages of every element kind, with fonts, alignments, colours and a landscape setup.
std::shared_ptr<const Document> sampleDocument() {
    // The report only points to this cursor, and both end with the function. The returned pages
    // must therefore hold everything they show.
    MemoryCursor data{{"name", "amount"}};
    // Seven rows in bands 150 high fill three pages, a count the tests below rely on. The accented
    // letters put text beyond ASCII through the file.
    for (int i = 1; i <= 7; ++i)
        data.append({QStringLiteral("row %1 \u00e9\u00fc").arg(i), QStringLiteral("%1.25").arg(i)});
    ReportDefinition report;
    report.name = QStringLiteral("qrSample");
    report.caption = QStringLiteral("Sample Report");
    report.options.page.orientation = Orientation::Landscape;
    // Four different margins, so that two sides swapped in saving or loading would make the setups
    // unequal.
    report.options.page.margins = {30, 40, 50, 60};
    report.data = &data;
    report.pageHeader = Band(QStringLiteral("pageHeader"), 20);
    report.pageHeader->add(label({0, 0, 300, 14}, QStringLiteral("Sample"), Font::sans(12, true), Align::Center));
    report.pageHeader->add(hRule(0, 16, report.contentWidth(), 2));
    report.detail = Band(QStringLiteral("detail"), 150);
    // The second argument names the item; beforePrint finds it by that name.
    report.detail->add(dataField({0, 0, 200, 12}, QStringLiteral("name"), {}, Font::fixed(9)), QStringLiteral("name"));
    report.detail->add(dataField({210, 0, 80, 12}, QStringLiteral("amount"), {}, {}, Align::Right), QStringLiteral("amount"));
    report.detail->add(memo({0, 20, 200, 24}, QStringLiteral("first line\nsecond line")));
    report.detail->add(box({0, 50, 200, 90}));
    report.detail->add(vRule(300, 0, 140));
    // Just one of the seven rows starts with "row 2", so a single amount is printed in red and the
    // colour has to be kept per item, not per band.
    report.detail->beforePrint = [](BandPrint& p) {
        if (p.text(QStringLiteral("name")).startsWith(QStringLiteral("row 2")))
            p.item(QStringLiteral("amount")).color = Color::redInk();
    };
    return generateReport(report);
}

// A file that cannot be opened gives the same empty result as an empty file, so callers notice it
// through their own checks on the content.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// ASSERT_TRUE leaves only this function; the calling test records the failure and runs on. The
// QFile closes as it goes out of scope, so the bytes are written out before the caller loads the
// file.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

TEST(PreparedReport, LoadedModelEqualsTheSavedOneItemForItem) {
    const auto saved = sampleDocument();
    ASSERT_EQ(3, saved->pageCount());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sample.lgxr"));
    QString error;
    ASSERT_TRUE(savePreparedReport(*saved, path, error)) << error.toStdString();
    const auto loaded = loadPreparedReport(path, error);
    // Stops the test on a null result, as the comparisons below dereference the document.
    ASSERT_NE(nullptr, loaded) << error.toStdString();
    EXPECT_TRUE(*saved == *loaded);
    EXPECT_EQ(saved->dump(), loaded->dump());
    EXPECT_EQ(QStringLiteral("Sample Report"), loaded->caption());
    EXPECT_EQ(saved->setup(), loaded->setup());
    // The same pages are drawn.
    for (int p = 0; p < saved->pageCount(); ++p)
        EXPECT_TRUE(renderPage(*saved, p, 1.0) == renderPage(*loaded, p, 1.0)) << p;
}

TEST(PreparedReport, PreviewSavesAndLoadsThenPagesAndExports) {
    test::ScopedMessageScript script;
    const auto saved = sampleDocument();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sample.lgxr"));
    {
        PreviewDialog preview(saved);
        ASSERT_TRUE(preview.savePreparedTo(path));
    }
    // Starts from a document without pages, so the title, page count and content checked after the
    // load can only come from the file.
    PreviewDialog preview(std::make_shared<const Document>());
    EXPECT_EQ(QStringLiteral("Page 0 of 0"), preview.pageText());
    ASSERT_TRUE(preview.loadPreparedFrom(path));
    EXPECT_TRUE(preview.document() == *saved);
    EXPECT_EQ(QStringLiteral("Print Preview - Sample Report"), preview.windowTitle());
    EXPECT_EQ(QStringLiteral("Page 1 of 3"), preview.pageText());
    preview.lastPage();
    EXPECT_EQ(QStringLiteral("Page 3 of 3"), preview.pageText());
    preview.setZoom(2.0);
    EXPECT_EQ(2.0, preview.zoom());
    const QString pdf = dir.filePath(QStringLiteral("loaded.pdf"));
    ASSERT_TRUE(preview.saveAsPdfTo(pdf));
    // The lookahead leaves out /Type /Pages, the PDF's page tree node, which would otherwise count
    // as a page. Reading the bytes as Latin-1 gives one character per byte, so binary parts of the
    // file do no harm to the search.
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?!s)"));
    EXPECT_EQ(3, static_cast<int>(QString::fromLatin1(readFile(pdf)).count(page)));
}

// Save As with the prepared report's type, then Load, through the scripted file dialogs.
TEST(PreparedReport, SaveAsAndLoadThroughTheFileDialogs) {
    const auto saved = sampleDocument();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("chosen.lgxr"));
    ui::ScriptedMessageService script;
    // The two handlers answer in order, the first for saveAsPdf() and the second for
    // loadPrepared(). Each casts the object without a check, relying on the class name it was
    // registered with.
    script.expectModal(QStringLiteral("QFileDialog"), [&](QObject& object) {
        auto& dialog = static_cast<QFileDialog&>(object);
        dialog.selectNameFilter(PreviewDialog::preparedFilter());
        dialog.selectFile(path);
        return static_cast<int>(QDialog::Accepted);
    });
    script.expectModal(QStringLiteral("QFileDialog"), [&](QObject& object) {
        auto& dialog = static_cast<QFileDialog&>(object);
        EXPECT_EQ(QStringList{PreviewDialog::preparedFilter()}, dialog.nameFilters());
        dialog.selectFile(path);
        return static_cast<int>(QDialog::Accepted);
    });
    PreviewDialog first(saved);
    // With the prepared report's filter selected and an .lgxr name, this writes a prepared report
    // and not a PDF, as the load into the second preview shows.
    first.saveAsPdf();
    PreviewDialog second(std::make_shared<const Document>());
    second.loadPrepared();
    EXPECT_EQ(QStringList(), script.failures());
    EXPECT_TRUE(second.document() == *saved);
}

// Each case puts a changed copy of a good file before a preview that already shows a report. The
// load has to fail with the exact message, and leave both the document and the page shown as they
// were.
TEST(PreparedReport, DamagedOrForeignFilesAreRefusedAndTheReportKept) {
    const auto saved = sampleDocument();
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("good.lgxr"));
    QString error;
    ASSERT_TRUE(savePreparedReport(*saved, good, error));
    const QByteArray bytes = readFile(good);
    QByteArray flipped = bytes;
    // Flips one bit in the middle. Length and opening bytes stay right, so the damage can be
    // noticed only from the content.
    flipped[flipped.size() / 2] = static_cast<char>(flipped[flipped.size() / 2] ^ 0x20);
    QByteArray otherVersion = bytes;
    // Changing the byte at offset 8 brings the message about another version instead of the one
    // about damage.
    otherVersion[8] = 9;
    // The lengths matter in both directions: a file 10 bytes short, one cut to its first 24 bytes
    // and one with 4 extra bytes at the end are all refused.
    const std::pair<const char*, QByteArray> cases[] = {
        {"empty", QByteArray()},
        {"foreign", QByteArray("%PDF-1.4\n% not ours\n")},
        {"truncated", bytes.left(bytes.size() - 10)},
        {"header only", bytes.left(24)},
        {"flipped byte", flipped},
        {"longer", bytes + QByteArray("tail")},
        {"other version", otherVersion},
    };
    for (const auto& [name, content] : cases) {
        // The case's name becomes the file's name, which the expected message quotes with its full
        // path.
        const QString path = dir.filePath(QString::fromLatin1(name) + QStringLiteral(".lgxr"));
        writeFile(path, content);
        const QString expected =
            QLatin1String(name) == QLatin1String("other version")
                ? QStringLiteral("The prepared report ") + path
                      + QStringLiteral(" was saved by a version of this program that this one cannot read.")
                : QStringLiteral("The file ") + path
                      + QStringLiteral(" is not a prepared report of this program, or it is damaged.");
        test::ScopedMessageScript script;
        script.expect(ui::MessageKind::Error, expected);
        PreviewDialog preview(saved);
        // Moves to page 2 first; a failed load that reset the view would show "Page 1 of 3" below.
        preview.nextPage();
        EXPECT_FALSE(preview.loadPreparedFrom(path)) << name;
        EXPECT_TRUE(preview.document() == *saved) << name;
        EXPECT_EQ(QStringLiteral("Page 2 of 3"), preview.pageText()) << name;
    }
}

}  // namespace
}  // namespace ledgrix::report
