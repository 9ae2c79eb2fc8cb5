/*
 * Shows a report document page by page in a modal window and sends it to a printer, a PDF file or
 * a prepared report file. Paging and zooming change the page or zoom in the private state and then
 * go through refresh, which clamps the page, renders it and updates the buttons. A report still
 * being generated is followed through a GenerationMonitor between beginBuild and finishBuild,
 * while the output buttons are disabled. A PDF export uses the same Stop button and progress bar,
 * and runs inside the event loop's thread, so it pumps events itself to notice a stop.
 */
#include "platform/report/preview_dialog.h"

#include "platform/report/generation_monitor.h"
#include "platform/report/page_painter.h"
#include "platform/report/prepared_report.h"
#include "platform/report/preview.h"
#include "platform/ui/app_services.h"
#include "platform/ui/date_texts.h"
#include "platform/ui/file_listing.h"
#include "platform/ui/message_service.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace ledgrix::report {

namespace {

// Limits that setZoom applies to zoom steps, list choices and the fit commands alike.
constexpr double MinZoom = 0.25;
constexpr double MaxZoom = 4.0;
constexpr int ZoomItems = 7;  // "Fit Page" ... "200%"; an eighth item shows another zoom

// One page on grey, drawn from the page model at the preview's scale.
class PageView final : public QWidget {
public:
    explicit PageView(QWidget* parent = nullptr) : QWidget(parent) {}

    // Renders the page once and keeps the image, so repaints and scrolling do not draw the page
    // model again and no pointer to the document is held. Without a document the widget shrinks to
    // its 24 by 24 pixel grey border.
    void show(const Document* document, int index, double pixelsPerPoint) {
        m_image = document ? renderPage(*document, index, pixelsPerPoint) : QImage();
        setFixedSize(m_image.width() + 2 * Border, m_image.height() + 2 * Border);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(128, 128, 128));
        if (!m_image.isNull()) {
            // A darker rectangle 3 pixels down and right, painted before the page, so that only
            // its edge shows as a shadow.
            painter.fillRect(Border + 3, Border + 3, m_image.width(), m_image.height(), QColor(64, 64, 64));
            painter.drawImage(Border, Border, m_image);
        }
    }

private:
    static constexpr int Border = 12;
    QImage m_image;
};

}  // namespace

struct PreviewDialog::Private {
    std::shared_ptr<const Document> document;
    // Counted from 0; pageText adds 1 for display. refresh brings it back into range after a
    // change.
    int page = 0;
    double zoom = 1.0;
    // Lives as long as the dialog, so what Printer Setup chooses is still set when Print opens its
    // own dialog.
    QPrinter printer{QPrinter::HighResolution};
    PageView* view = nullptr;
    QScrollArea* scroll = nullptr;
    QLabel* status = nullptr;
    QComboBox* zoomBox = nullptr;
    QPushButton* first = nullptr;
    QPushButton* prior = nullptr;
    QPushButton* next = nullptr;
    QPushButton* last = nullptr;
    QPushButton* stop = nullptr;
    QProgressBar* bar = nullptr;
    std::vector<QPushButton*> output;  // Printer Setup, Print, Save, Load
    // Not owned: it must stay alive until finishBuild clears it. Being non-null is what marks a
    // build as running.
    GenerationMonitor* monitor = nullptr;  // while pages are built
    bool exporting = false;
    // Set by stop or reject during an export and read by the export's progress callback after a
    // page is done.
    bool exportStopped = false;
};

PreviewDialog::PreviewDialog(std::shared_ptr<const Document> document, QWidget* parent)
    : QDialog(parent), d(std::make_unique<Private>()) {
    // A null document becomes an empty one, so the other methods can use the pointer without a
    // check.
    d->document = document ? std::move(document) : std::make_shared<const Document>();
    setObjectName(QStringLiteral("PreviewDialog"));
    setWindowTitle(d->document->docName().isEmpty()
                       ? QStringLiteral("Print Preview")
                       : QStringLiteral("Print Preview - ") + d->document->docName());
    setSizeGripEnabled(true);

    auto* bar = new QHBoxLayout;
    auto button = [this, bar](const QString& text, const QString& tip, auto slot) {
        auto* b = new QPushButton(text, this);
        b->setToolTip(tip);
        // Keeps Enter from pressing a button that merely has the focus or comes first in the
        // dialog.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        bar->addWidget(b);
        return b;
    };
    d->first = button(QStringLiteral("|<"), QStringLiteral("First page"), &PreviewDialog::firstPage);
    d->prior = button(QStringLiteral("<"), QStringLiteral("Previous page"), &PreviewDialog::priorPage);
    d->next = button(QStringLiteral(">"), QStringLiteral("Next page"), &PreviewDialog::nextPage);
    d->last = button(QStringLiteral(">|"), QStringLiteral("Last page"), &PreviewDialog::lastPage);
    d->zoomBox = new QComboBox(this);
    d->zoomBox->setObjectName(QStringLiteral("zoomBox"));
    d->zoomBox->addItems({QStringLiteral("Fit Page"), QStringLiteral("Fit Width"), QStringLiteral("50%"),
                          QStringLiteral("75%"), QStringLiteral("100%"), QStringLiteral("150%"),
                          QStringLiteral("200%")});
    // Item 4 is "100%", which matches the initial zoom of 1.0.
    d->zoomBox->setCurrentIndex(4);
    // activated fires for the user's choice and not for setCurrentIndex, so showZoom can move the
    // selection without setting off another zoom.
    connect(d->zoomBox, &QComboBox::activated, this, [this](int index) {
        switch (index) {
        case 0: fitPage(); break;
        case 1: fitWidth(); break;
        // The percent sign is cut off and the rest divided by 100: "150%" gives 1.5. This also
        // serves the eighth item, which holds its zoom in the same form.
        default: setZoom(d->zoomBox->itemText(index).chopped(1).toDouble() / 100.0); break;
        }
    });
    bar->addWidget(d->zoomBox);
    button(QStringLiteral("-"), QStringLiteral("Zoom out"), &PreviewDialog::zoomOut);
    button(QStringLiteral("+"), QStringLiteral("Zoom in"), &PreviewDialog::zoomIn);
    bar->addStretch();
    d->output = {
        button(QStringLiteral("Printer Setup"), QStringLiteral("Choose the printer"), &PreviewDialog::printerSetup),
        button(QStringLiteral("&Print"), QStringLiteral("Print the report"), &PreviewDialog::print),
        button(QStringLiteral("&Save"), QStringLiteral("Save the report as a PDF file or as a prepared report"),
               &PreviewDialog::saveAsPdf),
        button(QStringLiteral("&Load"), QStringLiteral("Load a saved prepared report"), &PreviewDialog::loadPrepared)};
    d->stop = button(QStringLiteral("S&top"), QStringLiteral("Stop building the report"), &PreviewDialog::stop);
    d->stop->setObjectName(QStringLiteral("stopButton"));
    // Stop keeps its place while hidden, so that showing it for a build or a
    // PDF export never widens the window.
    QSizePolicy keepsPlace = d->stop->sizePolicy();
    keepsPlace.setRetainSizeWhenHidden(true);
    d->stop->setSizePolicy(keepsPlace);
    button(QStringLiteral("&Close"), QStringLiteral("Close the preview"), &QDialog::reject);

    d->view = new PageView;
    d->scroll = new QScrollArea(this);
    d->scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    d->scroll->setBackgroundRole(QPalette::Dark);
    // The scroll area takes ownership of the view, which was made without a parent.
    d->scroll->setWidget(d->view);
    d->scroll->setObjectName(QStringLiteral("page"));
    d->scroll->setFocusPolicy(Qt::StrongFocus);
    // Key presses have to be seen before the scroll area handles them, or the paging keys would
    // scroll instead.
    d->scroll->installEventFilter(this);
    d->status = new QLabel(this);
    d->bar = new QProgressBar(this);
    d->bar->setObjectName(QStringLiteral("progressBar"));
    d->bar->setTextVisible(false);
    d->bar->setMaximumWidth(240);
    QSizePolicy barKeepsPlace = d->bar->sizePolicy();
    barKeepsPlace.setRetainSizeWhenHidden(true);
    d->bar->setSizePolicy(barKeepsPlace);
    // Comes after the Stop button, the bar and the output list are filled, because it touches all
    // of them.
    showWork(false);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(d->scroll, 1);
    auto* statusLine = new QHBoxLayout;
    statusLine->addWidget(d->status, 1);
    statusLine->addWidget(d->bar);
    layout->addLayout(statusLine);
    // Within the screen's working area, wide enough for the page at 100%
    // (landscape pages too), so the page counter below stays on screen.
    const int pageWidth = static_cast<int>(d->document->setup().paperWidth() * logicalDpiX() / 72.0);
    QSize wanted(std::max(900, pageWidth + 60), 1000);
    if (const QScreen* where = screen()) {
        const QRect area = where->availableGeometry();
        wanted = wanted.boundedTo(QSize(area.width() - 20, area.height() - 60));  // room for the frame
    }
    resize(wanted);
    refresh();
    // The preview opens on the page, so that the paging keys turn it at once.
    d->scroll->setFocus(Qt::OtherFocusReason);
}

PreviewDialog::~PreviewDialog() = default;

const Document& PreviewDialog::document() const { return *d->document; }
int PreviewDialog::currentPage() const { return d->page; }
double PreviewDialog::zoom() const { return d->zoom; }
QPrinter& PreviewDialog::printer() { return d->printer; }

// An empty document reads "Page 0 of 0", although the page index is 0 then as well.
QString PreviewDialog::pageText() const {
    const int count = d->document->pageCount();
    return QStringLiteral("Page %1 of %2").arg(count == 0 ? 0 : d->page + 1).arg(count);
}

QPushButton* PreviewDialog::stopButton() const { return d->stop; }
QProgressBar* PreviewDialog::progressBar() const { return d->bar; }
bool PreviewDialog::building() const { return d->monitor != nullptr; }

// Call it before generation starts to report, and pair it with finishBuild. New pages update the
// counter and the paging buttons without rendering the current page again.
void PreviewDialog::beginBuild(GenerationMonitor& monitor) {
    d->monitor = &monitor;
    connect(&monitor, &GenerationMonitor::pagesBuilt, this, &PreviewDialog::showPageState);
    connect(&monitor, &GenerationMonitor::progressed, this, [this](int done, int total) {
        // With a total of 0 or less the range stays 0 to 0, which Qt shows as a busy bar.
        // Otherwise the value is capped at the total, so a count that runs over leaves the bar
        // full.
        d->bar->setMaximum(std::max(total, 0));
        if (total > 0)
            d->bar->setValue(std::min(done, total));
    });
    showWork(true);
}

void PreviewDialog::finishBuild() {
    // Cuts all connections from the monitor to this dialog, so a late signal cannot reach it.
    // Without a build running, the call just resets the controls.
    if (d->monitor)
        disconnect(d->monitor, nullptr, this, nullptr);
    d->monitor = nullptr;
    showWork(false);
    showPageState();
}

void PreviewDialog::showWork(bool working) {
    d->stop->setVisible(working);
    d->bar->setVisible(working);
    // Each start and end puts the bar back to busy, so no value of earlier work shows before the
    // first progress report.
    d->bar->setRange(0, 0);
    for (QPushButton* b : d->output)
        b->setEnabled(!working);
}

// An export takes precedence over a build. Neither ends here: the export sees the flag at its next
// progress call, and the monitor gets a request.
void PreviewDialog::stop() {
    if (d->exporting)
        d->exportStopped = true;
    else if (d->monitor)
        d->monitor->requestStop();
}

// Reached from the Close button, from the window's close box and from Esc when nothing is running.
void PreviewDialog::reject() {
    // Closing the preview ends the generation of pages nobody will see.
    if (d->monitor)
        d->monitor->abort();
    if (d->exporting)
        d->exportStopped = true;
    QDialog::reject();
}

// The single path from state to screen. The page is clamped before it is drawn, which lets callers
// pass an index just outside the range, and an empty document ends at page 0 with no image.
void PreviewDialog::refresh() {
    showZoom();
    const int count = d->document->pageCount();
    d->page = std::clamp(d->page, 0, std::max(0, count - 1));
    // Points become pixels at the screen's resolution times the zoom: at 96 dpi and zoom 1.0 the
    // scale is 1.33 pixels to the point.
    d->view->show(count > 0 ? d->document.get() : nullptr, d->page, d->zoom * logicalDpiX() / 72.0);
    showPageState();
}

// Kept apart from refresh so that pages arriving during a build can enable Next and Last without a
// new rendering. With no pages all four buttons are disabled.
void PreviewDialog::showPageState() {
    const int count = d->document->pageCount();
    d->status->setText(pageText());
    d->first->setEnabled(d->page > 0);
    d->prior->setEnabled(d->page > 0);
    d->next->setEnabled(d->page + 1 < count);
    d->last->setEnabled(d->page + 1 < count);
}

void PreviewDialog::showZoom() {
    // The zoom's own item, or one more item at the end that holds it.
    const QString text = QStringLiteral("%1%").arg(std::lround(d->zoom * 100));
    int index = d->zoomBox->findText(text);
    // From 100%, one zoom step in gives "125%", which is added as the eighth item; the next gives
    // 1.5625, and the same item is renamed "156%". The list therefore does not grow beyond eight.
    if (index < 0) {
        if (d->zoomBox->count() == ZoomItems)
            d->zoomBox->addItem(text);
        else
            d->zoomBox->setItemText(ZoomItems, text);
        index = ZoomItems;
    }
    const QSignalBlocker quiet(d->zoomBox);
    d->zoomBox->setCurrentIndex(index);
}

// Takes any index, since refresh clamps it: Previous on the first page stays there, and Last on an
// empty document turns -1 into 0. The scroll bar goes up so that the new page is read from its
// top.
void PreviewDialog::goToPage(int index) {
    d->page = index;
    refresh();
    d->scroll->verticalScrollBar()->setValue(0);
}

void PreviewDialog::firstPage() { goToPage(0); }
void PreviewDialog::priorPage() { goToPage(d->page - 1); }
void PreviewDialog::nextPage() { goToPage(d->page + 1); }
void PreviewDialog::lastPage() { goToPage(d->document->pageCount() - 1); }

void PreviewDialog::setZoom(double zoom) {
    d->zoom = std::clamp(zoom, MinZoom, MaxZoom);
    refresh();
}

// In and out use the same factor, so one step each way returns to the earlier zoom unless a limit
// cut it short.
void PreviewDialog::zoomIn() { setZoom(d->zoom * 1.25); }
void PreviewDialog::zoomOut() { setZoom(d->zoom / 1.25); }

void PreviewDialog::fitWidth() {
    // The 30 pixels cover the grey border, 12 on either side, and leave 6 to spare. A viewport 846
    // wide holds a paper of 612 points at 96 dpi (816 pixels) at zoom 1.0.
    const double available = d->scroll->viewport()->width() - 30;
    setZoom(available / (d->document->setup().paperWidth() * logicalDpiX() / 72.0));
}

void PreviewDialog::fitPage() {
    const double byWidth = (d->scroll->viewport()->width() - 30) /
                           (d->document->setup().paperWidth() * logicalDpiX() / 72.0);
    const double byHeight = (d->scroll->viewport()->height() - 30) /
                            (d->document->setup().paperHeight() * logicalDpiY() / 72.0);
    // The smaller ratio makes both sides fit: 1.0 by width and 0.5 by height gives 50%.
    setZoom(std::min(byWidth, byHeight));
}

void PreviewDialog::printerSetup() {
    // Chooses the printer, copies and page range for the next Print; the paper
    // stays the report's own.
    QPrintDialog dialog(&d->printer, this);
    dialog.setWindowTitle(QStringLiteral("Printer Setup"));
    // An empty document still gets the range 1 to 1, so that the maximum is not below the minimum.
    dialog.setMinMax(1, std::max(1, d->document->pageCount()));
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    // The result is not needed, because the dialog works directly on the printer that Print uses
    // later.
    ui::showModal(dialog, [&dialog] { return dialog.exec(); });
}

namespace {

// One lookup for all dialogs, created on first use. While it is empty, installedPrinters asks the
// system.
PreviewDialog::PrinterLookup& printerLookup() {
    static PreviewDialog::PrinterLookup lookup;
    return lookup;
}

}  // namespace

QStringList PreviewDialog::installedPrinters() {
    if (printerLookup())
        return printerLookup()();
    return QPrinterInfo::availablePrinterNames();
}

void PreviewDialog::setPrinterLookup(PrinterLookup lookup) { printerLookup() = std::move(lookup); }

void PreviewDialog::print() {
    printWithDialog(*d->document, d->printer, previewPrintAlternative(), this);
}

PrintAlternative previewPrintAlternative() {
    // The texts refer to the Save button by its caption, so they have to change along with it.
    return {QStringLiteral("To keep the report as a PDF file, click Save and choose \"Adobe PDF Files\"."),
            QStringLiteral("click Save to keep the report as a PDF file.")};
}

void printWithDialog(const Document& document, QPrinter& printer, const PrintAlternative& alternative,
                     QWidget* parent) {
    // The system's print dialog (its printers and "Print to File (PDF)"), then
    // the pages through the one painter.
    if (PreviewDialog::installedPrinters().isEmpty()) {
        ui::showInformation(QStringLiteral("No printer is installed on this computer. ") + alternative.noPrinter,
                            QStringLiteral("Print"));
        return;
    }
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("Print"));
    dialog.setMinMax(1, std::max(1, document.pageCount()));
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    if (ui::showModal(dialog, [&dialog] { return dialog.exec(); }) != QDialog::Accepted)
        return;
    if (!printDocument(document, printer)) {
        // In PDF format the output goes to a file, so the message names that file and not a
        // printer.
        const QString where = printer.outputFormat() == QPrinter::PdfFormat
                                  ? QDir::toNativeSeparators(printer.outputFileName())
                                  : printer.printerName();
        ui::showError(QStringLiteral("The report could not be printed on ") + where +
                      QStringLiteral(". Check the printer, or ") + alternative.failed);
    }
}

void PreviewDialog::saveAsPdf() {
    QFileDialog dialog(this, QStringLiteral("Save As"), QDir::homePath(),
                       pdfFilter() + QStringLiteral(";;") + preparedFilter());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    ui::listByNameOnly(dialog);
    dialog.setDefaultSuffix(pdfSuffix());
    connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& filter) {
        // The suffix follows the chosen filter, so a name typed without one gets the ending of the
        // format it will be saved in.
        dialog.setDefaultSuffix(filter == preparedFilter() ? QString::fromLatin1(PreparedReportSuffix) : pdfSuffix());
    });
    // The report's title and the day ("Trip Sheet 12-16-2026.pdf"), not its component name.
    QString proposed = d->document->docName();
    // These characters are not allowed in Windows file names; a title "North/South" is proposed as
    // "North-South". A title that is blank leaves the name field without a proposal.
    proposed.replace(QRegularExpression(QStringLiteral("[\\\\/:*?\"<>|]")), QStringLiteral("-"));
    if (!proposed.trimmed().isEmpty())
        dialog.selectFile(proposed.trimmed() + u' ' +
                          ui::fileNameDate(ui::dateFormat().today()) +
                          QStringLiteral(".") + pdfSuffix());
    if (ui::showModal(dialog, [&dialog] { return dialog.exec(); }) != QDialog::Accepted)
        return;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty())
        return;
    // Either the filter or the typed ending selects the prepared format: "sheet.LGXR" is saved as
    // a prepared report even while the PDF filter is chosen.
    const bool prepared = dialog.selectedNameFilter() == preparedFilter()
                          || files.front().endsWith(QStringLiteral(".") + QString::fromLatin1(PreparedReportSuffix),
                                                    Qt::CaseInsensitive);
    if (prepared)
        savePreparedTo(files.front());
    else
        saveAsPdfTo(files.front());
}

bool PreviewDialog::savePreparedTo(const QString& path) {
    QString error;
    if (savePreparedReport(*d->document, path, error))
        return true;
    ui::showError(error);
    return false;
}

void PreviewDialog::loadPrepared() {
    QFileDialog dialog(this, QStringLiteral("Open"), QDir::homePath(), preparedFilter());
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    ui::listByNameOnly(dialog);
    if (ui::showModal(dialog, [&dialog] { return dialog.exec(); }) != QDialog::Accepted)
        return;
    const QStringList files = dialog.selectedFiles();
    if (!files.isEmpty())
        loadPreparedFrom(files.front());
}

bool PreviewDialog::loadPreparedFrom(const QString& path) {
    QString error;
    std::shared_ptr<const Document> loaded = loadPreparedReport(path, error);
    if (!loaded) {
        ui::showError(error);
        return false;
    }
    // The shown document is replaced only after a complete load, so a refused file leaves the
    // preview as it was. The new one opens on its first page at the current zoom.
    d->document = std::move(loaded);
    d->page = 0;
    setWindowTitle(d->document->docName().isEmpty() ? QStringLiteral("Print Preview")
                                                    : QStringLiteral("Print Preview - ") + d->document->docName());
    refresh();
    return true;
}

bool PreviewDialog::saveAsPdfTo(const QString& path) {
    // Set before the export starts, since stop and reject look at this flag to decide what to end,
    // and a stop left over from an earlier export must not end this one.
    d->exporting = true;
    d->exportStopped = false;
    showWork(true);
    const PdfResult result = exportPdf(*d->document, path, [this](int done, int total) {
        d->bar->setRange(0, total);
        d->bar->setValue(done);
        // The export keeps this thread busy, so without pumping events here a click on Stop or
        // Close would wait until it is over. The output buttons are disabled meanwhile, so the
        // user cannot start a second export from them.
        ui::processEvents();
        return !d->exportStopped;
    });
    d->exporting = false;
    showWork(false);
    if (result == PdfResult::Written)
        return true;
    // A stopped export also returns false but shows no message, because the user asked for it.
    if (result == PdfResult::Failed)
        ui::showError(QStringLiteral("Unable to write the file ") + QDir::toNativeSeparators(path));
    return false;
}

bool PreviewDialog::eventFilter(QObject* watched, QEvent* event) {
    // On the page PageUp and PageDown turn it rather than scroll it, and Home
    // and End go to the first and the last page.
    if (watched == d->scroll && event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent*>(event)->key()) {
        // Returning true consumes the key, so the scroll area does not scroll as well.
        case Qt::Key_PageDown: nextPage(); return true;
        case Qt::Key_PageUp: priorPage(); return true;
        case Qt::Key_Home: firstPage(); return true;
        case Qt::Key_End: lastPage(); return true;
        default: break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Gets the keys that the focused child leaves unhandled. Home and End need Ctrl here, whereas on
// the page itself the event filter takes them without it.
void PreviewDialog::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Escape:
        // While pages are built Esc is Stop, which asks first; Close ends the build at once.
        if (d->monitor || d->exporting) {
            stop();
            return;
        }
        // With nothing running, Esc goes on to QDialog, which closes the preview through reject.
        break;
    case Qt::Key_PageDown: nextPage(); return;
    case Qt::Key_PageUp: priorPage(); return;
    case Qt::Key_Home:
        if (event->modifiers() & Qt::ControlModifier) { firstPage(); return; }
        break;
    case Qt::Key_End:
        if (event->modifiers() & Qt::ControlModifier) { lastPage(); return; }
        break;
    case Qt::Key_Plus: zoomIn(); return;
    case Qt::Key_Minus: zoomOut(); return;
    default: break;
    }
    QDialog::keyPressEvent(event);
}

// The dialog lives on the stack, and its share of the document ends when the modal loop returns.
int showPreview(std::shared_ptr<const Document> document, QWidget* parent) {
    PreviewDialog dialog(std::move(document), parent);
    return execPreview(dialog);
}

int execPreview(PreviewDialog& dialog) {
    return ui::showModal(dialog, [&dialog] { return dialog.exec(); });
}

// Generation is finished before the dialog is made, so this way of showing a report needs no
// beginBuild or finishBuild.
int previewReport(const ReportDefinition& report, QWidget* parent, const GenerateOptions& options) {
    return showPreview(generateReport(report, options), parent);
}

}  // namespace ledgrix::report
