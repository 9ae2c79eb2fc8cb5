#pragma once
// A report form: the page layout of one report, generated into a page model
// and shown in the modal preview (from which the user prints or saves a PDF).
//
// Each generation builds the definition afresh (definition()) and runs it in a
// new run context, so nothing a run computes (running totals, first-request
// flags, the trip a page header showed last, captions set from options)
// survives into the next run, even on the forms created once at start-up.
// Handlers keep such values in RunContext::state<T>().

#include "platform/report/document.h"
#include "platform/report/report_definition.h"
#include "platform/report/report_generator.h"
#include "platform/report/standard_bands.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

class QWidget;

namespace ledgrix::reports {

// The company record as the page headers print it.
struct CompanyInfo {
    QString name;
    QString address1;
    QString address2;
    QString city;
    QString state;
    QString zip;
};
// The first (only) row of zynCompany.db, read without moving `CompanyTable`;
// empty texts when there is none.
CompanyInfo companyInfo();
// The data directory printed in every page footer (the alias path of "zyn").
QString dataDirectory();

// The standard page header (company name, title, option lines) and footer
// (print date, time, page number, data directory, component name) over the
// report's width.
report::Band standardHeader(const report::ReportDefinition& report, const QString& title,
                            const QStringList& optionLines = {});
report::Band standardFooter(const report::ReportDefinition& report, const QString& componentName,
                            report::PageNumberCaption caption = report::PageNumberCaption::Page);

// The group `name` of the rows with the same `field`: each starts a new page
// and opens with `header`.
report::Group pageGroup(const QString& name, const QString& field, report::Band header);

class ReportForm : public QObject {
public:
    // `componentName` is the report's own name ("qrTripSheet"): the page
    // footer prints it and the preview names the document by it.
    explicit ReportForm(QString componentName, QObject* owner = nullptr);
    ~ReportForm() override;

    const QString& componentName() const { return m_componentName; }

    // The layout and handlers of one generation.
    virtual report::ReportDefinition definition() = 0;

    // One generation into a page model; the print time is the date service's
    // clock. Exceptions of handlers and data pass to the caller. A form whose
    // handlers move a shared dataset puts it back by overriding this.
    virtual std::shared_ptr<const report::Document> generate();
    // The progress and stop of the generations that follow (null: none). The
    // monitor must outlive them; a confirmed stop throws report::ReportStopped.
    void setGenerationMonitor(report::GenerationMonitor* monitor) { m_monitor = monitor; }
    // The modal preview of a generated document.
    int showPreview(std::shared_ptr<const report::Document> document, QWidget* parent = nullptr);
    // Generates and shows the preview.
    int previewModal(QWidget* parent = nullptr);

    // The page model of the last generation (null before the first).
    std::shared_ptr<const report::Document> lastDocument() const { return m_lastDocument; }

protected:
    // A definition named after the form, with the caption the preview shows.
    report::ReportDefinition namedDefinition(const QString& caption) const;

private:
    QString m_componentName;
    std::shared_ptr<const report::Document> m_lastDocument;
    report::GenerationMonitor* m_monitor = nullptr;
};

}  // namespace ledgrix::reports
