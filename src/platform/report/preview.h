#pragma once
// Showing a report: generate once, then the modal preview (PreviewDialog),
// shown through ui::showModal so tests can script it.

#include "platform/report/document.h"
#include "platform/report/report_generator.h"

#include <memory>

class QWidget;

namespace ledgrix::report {

class PreviewDialog;

// Shows the document's preview modally; returns the dialog's result code.
int showPreview(std::shared_ptr<const Document> document, QWidget* parent = nullptr);
// Shows a preview already made (one opened while its pages were built) modally.
int execPreview(PreviewDialog& dialog);

// Generates the report once and shows its preview.
int previewReport(const ReportDefinition& report, QWidget* parent = nullptr,
                  const GenerateOptions& options = {});

}  // namespace ledgrix::report
