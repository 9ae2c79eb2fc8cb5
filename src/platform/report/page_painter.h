#pragma once
// The one paint path of the page model: the preview, the printer and the PDF
// writer all draw pages through paintPage, so they show the same pages.

#include "platform/report/document.h"

#include <QImage>
#include <QString>
#include <functional>

class QPainter;
class QPrinter;

namespace ledgrix::report {

// Width in points of one line of `text` as it prints: the wider of the face's
// standard advance widths (Arial's, the metrics of Helvetica, for the sans
// faces; 0.6 em a character for Courier) and those of the face this machine
// prints it with, so that a text set right after another reads cleanly
// whether or not the face is installed.
double printedTextWidth(const QString& text, const Font& font);

// Draws one page with its origin at the paper's corner, `pixelsPerPoint`
// device pixels to the point. Paints no background.
void paintPage(QPainter& painter, const Page& page, double pixelsPerPoint);

// The page as an image on white paper (the preview's page).
QImage renderPage(const Document& document, int index, double pixelsPerPoint);

// Sets the printer to the document's paper (Letter, its orientation, full page)
// and prints the printer's page range (every page when none is set) in its
// copy count. False when the printer cannot be opened.
bool printDocument(const Document& document, QPrinter& printer);

// Writes the document as a PDF file, one PDF page per page. False when the
// file cannot be written.
bool exportPdf(const Document& document, const QString& path);

enum class PdfResult { Written, Failed, Stopped };
// The same, with `progress(pagesDone, pageCount)` after each page: false stops
// the export. The file is replaced only by a complete export: a failed or
// stopped one leaves no file behind (and a file already there untouched).
PdfResult exportPdf(const Document& document, const QString& path,
                    const std::function<bool(int done, int total)>& progress);

}  // namespace ledgrix::report
