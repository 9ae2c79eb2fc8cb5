#include "platform/report/page_painter.h"

#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>

namespace ledgrix::report {

namespace {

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

QRectF deviceRect(const Rect& r, double s) { return QRectF(r.x * s, r.y * s, r.width * s, r.height * s); }

}  // namespace

void paintPage(QPainter& painter, const Page& page, double pixelsPerPoint) {
    const double s = pixelsPerPoint;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setBrush(Qt::NoBrush);
    for (const PlacedBand& band : page.bands) {
        for (const Element& e : band.elements) {
            switch (e.kind) {
            case Element::Kind::Text: {
                painter.setPen(ink(e.color));
                painter.setFont(deviceFont(e.font, s, painter.device()));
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
    QImage image(static_cast<int>(setup.paperWidth() * pixelsPerPoint + 0.5),
                 static_cast<int>(setup.paperHeight() * pixelsPerPoint + 0.5), QImage::Format_RGB32);
    // Resolution of the image, so fonts in points come out at the page's scale.
    const int dotsPerMeter = static_cast<int>(pixelsPerPoint * 72.0 / 0.0254 + 0.5);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);
    if (index >= 0 && index < document.pageCount()) {
        QPainter painter(&image);
        paintPage(painter, document.page(index), pixelsPerPoint);
    }
    return image;
}

bool printDocument(const Document& document, QPrinter& printer) {
    printer.setFullPage(true);
    printer.setPageLayout(pageLayout(document.setup()));
    if (!document.docName().isEmpty())
        printer.setDocName(document.docName());
    int from = 1;
    int to = document.pageCount();
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = std::max(1, printer.fromPage());
        to = std::min(to, printer.toPage() > 0 ? printer.toPage() : to);
    }
    const int copies = printer.supportsMultipleCopies() ? 1 : std::max(1, printer.copyCount());
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const double s = printer.resolution() / 72.0;
    bool firstSheet = true;
    for (int copy = 0; copy < copies; ++copy) {
        for (int p = from; p <= to; ++p) {
            if (!firstSheet)
                printer.newPage();
            firstSheet = false;
            paintPage(painter, document.page(p - 1), s);
        }
    }
    return painter.end();
}

bool exportPdf(const Document& document, const QString& path) {
    return exportPdf(document, path, {}) == PdfResult::Written;
}

PdfResult exportPdf(const Document& document, const QString& path,
                    const std::function<bool(int done, int total)>& progress) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return PdfResult::Failed;
    const int count = document.pageCount();
    bool stopped = false;
    bool ended = false;
    {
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
            stopped = progress && !progress(p + 1, count);
        }
        ended = painter.end();
    }
    if (stopped || !ended) {
        file.cancelWriting();
        return stopped ? PdfResult::Stopped : PdfResult::Failed;
    }
    return file.commit() ? PdfResult::Written : PdfResult::Failed;
}

}  // namespace ledgrix::report
