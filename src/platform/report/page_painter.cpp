/*
 * Draws the page model with one routine, paintPage, and drives it for an image, a printer and a
 * PDF. Page coordinates stay in points, 72 to the inch, and are multiplied by a scale that the
 * print and PDF paths take from the device's resolution and renderPage gets from its caller. Those
 * two paths begin a painter, paint the pages in order with a page break between them, and let the
 * result of end() count towards their own. Text width is measured apart from the painting, but
 * with the same font choice.
 */
#include "platform/report/page_painter.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>
#include <algorithm>

namespace ledgrix::report {

namespace {

// The paper is Letter whatever the setup holds; only the orientation is taken from it. Margins are
// zero because page coordinates already count from the paper's corner.
QPageLayout pageLayout(const PageSetup& setup) {
    return QPageLayout(QPageSize(QPageSize::Letter),
                       setup.orientation == Orientation::Portrait ? QPageLayout::Portrait : QPageLayout::Landscape,
                       QMarginsF(0, 0, 0, 0));
}

QFont deviceFont(const Font& font, double pixelsPerPoint, const QPaintDevice* device) {
    QFont f(font.family);
    if (font.fixedPitch) {
        f.setStyleHint(QFont::Monospace);
        f.setFixedPitch(true);
    } else {
        f.setStyleHint(QFont::SansSerif);
    }
    // The size is given in points of the page; the device turns font points
    // into pixels at its own resolution, which may differ from ours.
    const double dpi = device ? device->logicalDpiY() : 72.0;
    // With a scale of 2 on a 96 dpi device, a 10 point font is set to 10 * 2 * 72 / 96 = 15
    // points, which the device turns into 20 pixels: 10 points at 2 pixels each.
    f.setPointSizeF(font.size * pixelsPerPoint * 72.0 / dpi);
    f.setBold(font.bold);
    f.setItalic(font.italic);
    f.setUnderline(font.underline);
    return f;
}

Qt::Alignment alignment(Align align) {
    switch (align) {
    case Align::Left: return Qt::AlignLeft;
    case Align::Center: return Qt::AlignHCenter;
    case Align::Right: return Qt::AlignRight;
    }
    return Qt::AlignLeft;
}

QColor ink(const Color& color) { return QColor(color.red, color.green, color.blue); }

// Advance widths of ASCII 32..126 in 1/1000 em.
constexpr short ArialWidths[95] = {
    278, 278, 355, 556, 556, 889, 667, 191, 333, 333, 389, 584, 278, 333, 278, 278,  // space../
    556, 556, 556, 556, 556, 556, 556, 556, 556, 556, 278, 278, 584, 584, 584, 556,  // 0..?
    1015, 667, 667, 722, 722, 667, 611, 778, 722, 278, 500, 667, 556, 833, 722, 778, // @..O
    667, 778, 722, 667, 611, 722, 667, 944, 667, 667, 611, 278, 278, 278, 469, 556,  // P.._
    333, 556, 556, 500, 556, 556, 278, 556, 556, 222, 222, 500, 222, 833, 556, 556,  // `..o
    556, 556, 333, 500, 278, 556, 500, 722, 500, 500, 500, 334, 260, 334, 584};      // p..~
constexpr short ArialBoldWidths[95] = {
    278, 333, 474, 556, 556, 889, 722, 238, 333, 333, 389, 584, 278, 333, 278, 278,
    556, 556, 556, 556, 556, 556, 556, 556, 556, 556, 333, 333, 584, 584, 584, 611,
    975, 722, 722, 722, 722, 667, 611, 778, 722, 278, 556, 722, 611, 833, 722, 778,
    667, 778, 722, 667, 611, 722, 667, 944, 667, 667, 611, 333, 278, 333, 584, 556,
    333, 556, 611, 556, 611, 556, 333, 611, 611, 278, 278, 556, 278, 889, 611, 611,
    611, 611, 389, 556, 333, 611, 556, 778, 556, 556, 500, 389, 280, 389, 584};

// Width in points of one line in the face the painter picks on this machine
// (a substitute where the face is not installed), at 72 dots an inch.
double installedTextWidth(const QString& line, const Font& font) {
    // Static, so the one-pixel image is made on the first call and shared by later ones. It only
    // lends its resolution to the font metrics; nothing is drawn on it.
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        image.setDotsPerMeterX(2835);  // 72 dpi: one pixel a point
        image.setDotsPerMeterY(2835);
        return image;
    }();
    // Measured large, for whole-pixel rounding not to matter.
    return QFontMetricsF(deviceFont(font, 10.0, &device), &device).horizontalAdvance(line) / 10.0;
}

QRectF deviceRect(const Rect& r, double s) { return QRectF(r.x * s, r.y * s, r.width * s, r.height * s); }

}  // namespace

// Takes the text as a single line. At size 10, ten fixed-pitch characters give 10 * 0.6 * 10 = 60
// points, and "Ab" in the regular table gives (667 + 556) * 10 / 1000 = 12.23 points.
double printedTextWidth(const QString& text, const Font& font) {
    double standard = 0;
    if (font.fixedPitch || font.family.startsWith(QLatin1String("Courier"))) {
        standard = text.size() * 0.6 * font.size;
    } else {
        const short* widths = font.bold ? ArialBoldWidths : ArialWidths;
        double units = 0;
        for (const QChar c : text) {
            const ushort u = c.unicode();
            // The tables start at the space, code 32, and end at index 94, so the range check also
            // guards the array access. Other characters count as 556, the width of a digit in both
            // tables.
            units += (u >= 32 && u <= 126) ? widths[u - 32] : 556;
        }
        standard = units * font.size / 1000.0;
    }
    // The larger width wins, so room reserved from it suits both the table's widths and a wider
    // substitute face.
    return std::max(standard, installedTextWidth(text, font));
}

void paintPage(QPainter& painter, const Page& page, double pixelsPerPoint) {
    const double s = pixelsPerPoint;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    // A brush left set by the caller would fill the boxes and cover what was painted before them.
    painter.setBrush(Qt::NoBrush);
    for (const PlacedBand& band : page.bands) {
        for (const Element& e : band.elements) {
            switch (e.kind) {
            case Element::Kind::Text: {
                painter.setPen(ink(e.color));
                painter.setFont(deviceFont(e.font, s, painter.device()));
                // A text wider or taller than its rectangle runs over the edge instead of being
                // cut off. Without the wrap flag, lines break only at the newlines in the text.
                int flags = static_cast<int>(alignment(e.align)) | Qt::AlignTop | Qt::TextDontClip;
                if (e.wordWrap)
                    flags |= Qt::TextWordWrap;
                painter.drawText(deviceRect(e.rect, s), flags, e.text);
                break;
            }
            case Element::Kind::Line:
                painter.setPen(QPen(ink(e.color), e.penWidth * s));
                painter.drawLine(QPointF(e.rect.x * s, e.rect.y * s),
                                 QPointF(e.rect.right() * s, e.rect.bottom() * s));
                break;
            case Element::Kind::Box:
                painter.setPen(QPen(ink(e.color), e.penWidth * s));
                painter.drawRect(deviceRect(e.rect, s));
                break;
            }
        }
    }
    painter.restore();
}

QImage renderPage(const Document& document, int index, double pixelsPerPoint) {
    const PageSetup& setup = document.setup();
    // Adding 0.5 before the cast rounds to the nearest pixel: 612 points at 1.33 are 813.96, which
    // gives 814 where a bare cast would give 813.
    QImage image(static_cast<int>(setup.paperWidth() * pixelsPerPoint + 0.5),
                 static_cast<int>(setup.paperHeight() * pixelsPerPoint + 0.5), QImage::Format_RGB32);
    // Resolution of the image, so fonts in points come out at the page's scale.
    const int dotsPerMeter = static_cast<int>(pixelsPerPoint * 72.0 / 0.0254 + 0.5);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    // A new QImage has undefined pixels. The fill also makes an index outside the document come
    // back as a blank white page.
    image.fill(Qt::white);
    if (index >= 0 && index < document.pageCount()) {
        QPainter painter(&image);
        paintPage(painter, document.page(index), pixelsPerPoint);
    }
    return image;
}

bool printDocument(const Document& document, QPrinter& printer) {
    // Puts the origin at the paper's corner, where page coordinates start, instead of at the
    // corner of the printable area.
    printer.setFullPage(true);
    printer.setPageLayout(pageLayout(document.setup()));
    if (!document.docName().isEmpty())
        printer.setDocName(document.docName());
    int from = 1;
    int to = document.pageCount();
    // The range is cut to the document: with 5 pages, a request for 4 to 9 prints 4 and 5. An end
    // page of 0 means up to the last one.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = std::max(1, printer.fromPage());
        to = std::min(to, printer.toPage() > 0 ? printer.toPage() : to);
    }
    // Copies are repeated here only when the printer cannot make them itself; otherwise they would
    // be multiplied twice. The loop repeats the whole range, so two copies of three pages come out
    // as 1 2 3 1 2 3.
    const int copies = printer.supportsMultipleCopies() ? 1 : std::max(1, printer.copyCount());
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const double s = printer.resolution() / 72.0;
    bool firstSheet = true;
    for (int copy = 0; copy < copies; ++copy) {
        for (int p = from; p <= to; ++p) {
            // begin() has already opened the first sheet, so a break here would put out an empty
            // one. The flag spans all copies, because the first page of a second copy does need a
            // break.
            if (!firstSheet)
                printer.newPage();
            firstSheet = false;
            paintPage(painter, document.page(p - 1), s);
        }
    }
    return painter.end();
}

bool exportPdf(const Document& document, const QString& path) {
    // With an empty progress function nothing can stop the export, so a false result here means
    // that it failed.
    return exportPdf(document, path, {}) == PdfResult::Written;
}

PdfResult exportPdf(const Document& document, const QString& path,
                    const std::function<bool(int done, int total)>& progress) {
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failed
    // or stopped export leaves an earlier file at this path untouched.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return PdfResult::Failed;
    const int count = document.pageCount();
    bool stopped = false;
    bool ended = false;
    {
        // The inner block destroys the painter and then the writer before the file is committed or
        // cancelled, so neither can still write to it afterwards.
        QPdfWriter writer(&file);
        writer.setPageLayout(pageLayout(document.setup()));
        writer.setResolution(600);
        writer.setCreator(QStringLiteral("Ledgrix"));
        writer.setTitle(document.docName());
        QPainter painter;
        if (!painter.begin(&writer)) {
            file.cancelWriting();
            return PdfResult::Failed;
        }
        const double s = writer.resolution() / 72.0;
        for (int p = 0; p < count && !stopped; ++p) {
            if (p > 0)
                writer.newPage();
            paintPage(painter, document.page(p), s);
            // Asked after each painted page, with done running from 1 to count. A false answer
            // after the last page still counts as a stop, and the file is dropped although every
            // page was painted.
            stopped = progress && !progress(p + 1, count);
        }
        ended = painter.end();
    }
    if (stopped || !ended) {
        file.cancelWriting();
        // A stop takes precedence over a painter error, so the caller hears of its own request
        // first.
        return stopped ? PdfResult::Stopped : PdfResult::Failed;
    }
    return file.commit() ? PdfResult::Written : PdfResult::Failed;
}

}  // namespace ledgrix::report
