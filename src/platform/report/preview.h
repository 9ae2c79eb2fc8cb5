#pragma once
// Showing a report: generate once, then the modal preview (PreviewDialog),
// shown through ui::showModal so tests can script it.

#include "platform/report/document.h"
#include "platform/report/report_generator.h"

#include <QString>
#include <memory>

class QPrinter;
class QWidget;

namespace ledgrix::report {

class PreviewDialog;

// Shows the document's preview modally; returns the dialog's result code.
int showPreview(std::shared_ptr<const Document> document, QWidget* parent = nullptr);
// Shows a preview already made (one opened while its pages were built) modally.
int execPreview(PreviewDialog& dialog);

// What Print tells the clerk where the pages do not reach a printer: the way
// to keep them instead, after "No printer is installed on this computer. ",
// and after "... could not be printed on <printer>. Check the printer, or ".
struct PrintAlternative {
    QString noPrinter;
    QString failed;
};
// The preview's own: Save as a PDF file.
PrintAlternative previewPrintAlternative();

// Print as the preview offers it: the system's print dialog on `printer`
// (printer, copies, page range), then the pages; where no printer is
// installed, a box that says so and names `alternative`.
void printWithDialog(const Document& document, QPrinter& printer, const PrintAlternative& alternative,
                     QWidget* parent = nullptr);

// Generates the report once and shows its preview.
int previewReport(const ReportDefinition& report, QWidget* parent = nullptr,
                  const GenerateOptions& options = {});

}  // namespace ledgrix::report
