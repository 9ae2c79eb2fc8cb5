#pragma once
// The modal preview of a generated report: paging, zoom, printer setup,
// printing and saving as a PDF file. It only draws the page model, so printing
// from it runs no report handler again.
//
// It may open on the first pages of a generation still running (building()):
// the page counter follows the pages as they come, Stop asks the generation to
// stop and closing the preview ends it; printing and saving wait for the last
// page. A PDF export shows its progress and Stop ends it (no file is written).
//
// Kept free of the value types' headers: moc reads this file.

#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QPrinter;
class QProgressBar;
class QPushButton;

namespace ledgrix::report {

class Document;
class GenerationMonitor;

class PreviewDialog final : public QDialog {
    Q_OBJECT
public:
    explicit PreviewDialog(std::shared_ptr<const Document> document, QWidget* parent = nullptr);
    ~PreviewDialog() override;

    const Document& document() const;
    int currentPage() const;  // 0-based
    // Zoom factor: 1.0 shows the page at its printed size on the screen.
    double zoom() const;
    // "Page 2 of 5", as the preview's status shows it.
    QString pageText() const;
    QPrinter& printer();

    // The document grows while `monitor`'s generation runs; finishBuild() when
    // it has ended.
    void beginBuild(GenerationMonitor& monitor);
    void finishBuild();
    bool building() const;
    // Stop: shown while pages are built or a PDF file is written.
    QPushButton* stopButton() const;
    QProgressBar* progressBar() const;

    // The PDF file type of the save dialog.
    static QString pdfFilter() { return QStringLiteral("Adobe PDF Files (*.pdf)"); }
    static QString pdfSuffix() { return QStringLiteral("pdf"); }

    // The printers the system offers; tests replace the lookup (an empty
    // function restores the system's).
    using PrinterLookup = std::function<QStringList()>;
    static QStringList installedPrinters();
    static void setPrinterLookup(PrinterLookup lookup);

    // Writes the PDF without asking; shows an error box when it fails.
    bool saveAsPdfTo(const QString& path);
    // The prepared report's file type ("*.lgxr", prepared_report.h).
    static QString preparedFilter() { return QStringLiteral("Prepared Reports (*.lgxr)"); }
    // Writes the prepared report without asking; an error box when it fails.
    bool savePreparedTo(const QString& path);
    // Shows the prepared report of `path` in place of the current one, from
    // its first page; an error box (and the current report kept) when the
    // file cannot be read.
    bool loadPreparedFrom(const QString& path);

public Q_SLOTS:
    void goToPage(int index);
    void firstPage();
    void priorPage();
    void nextPage();
    void lastPage();
    void setZoom(double zoom);
    void zoomIn();
    void zoomOut();
    void fitWidth();
    void fitPage();
    // The print dialog: printer, copies, page range; kept for Print.
    void printerSetup();
    // The system's print dialog on the printer as set up (printer, copies,
    // page range), then the pages; where no printer is installed, a box that
    // points to Save instead.
    void print();
    // Save As: a PDF file or a prepared report, by the chosen file type.
    void saveAsPdf();
    void loadPrepared();
    void reject() override;

protected:
    // The page opens with the focus; PageUp, PageDown, Home and End on it go
    // through the pages.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void refresh();
    void showPageState();  // page counter and paging buttons, without redrawing the page
    void showWork(bool working);  // Stop and the bar shown, output buttons disabled
    void stop();
    void showZoom();  // the zoom box shows the zoom
    struct Private;
    std::unique_ptr<Private> d;
};

}  // namespace ledgrix::report
