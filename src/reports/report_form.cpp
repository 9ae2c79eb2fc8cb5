/*
 * Turns a report's definition into a page model and previews it. previewModal calls generate,
 * which asks the derived form for a fresh definition, stamps it with the date service's clock,
 * passes the monitor on and keeps the result as the last document. The free functions build the
 * shared page bands; the header queries the company row and the footer looks up the data directory
 * on each call.
 */
#include "reports/report_form.h"

#include "data/db_tools.h"
#include "data/tables/table_names.h"
#include "data/zyn_alias.h"
#include "platform/db/dataset.h"
#include "platform/report/preview.h"
#include "platform/report/standard_bands.h"
#include "platform/ui/app_services.h"

#include <QDateTime>

namespace ledgrix::reports {

CompanyInfo companyInfo() {
    db::Query query(QStringLiteral("companyInfo"), data::zynAlias());
    // Ordering by CompanyKey keeps the pick stable: if there are several rows, the lowest key
    // wins.
    query.setSql(QStringLiteral("select Name, Address1, Address2, City, State, Zip from \"%1\" "
                                "order by CompanyKey limit 1")
                     .arg(data::tables::Company.aliased()));
    query.prepare();
    query.open();
    CompanyInfo info;
    if (!query.isEmpty()) {
        info.name = query.field(QStringLiteral("Name")).asString();
        info.address1 = query.field(QStringLiteral("Address1")).asString();
        info.address2 = query.field(QStringLiteral("Address2")).asString();
        info.city = query.field(QStringLiteral("City")).asString();
        info.state = query.field(QStringLiteral("State")).asString();
        info.zip = query.field(QStringLiteral("Zip")).asString();
    }
    query.close();
    query.unprepare();
    return info;
}

QString dataDirectory() { return data::DBTools().GetAliasPath(data::zynAlias()); }

report::Group pageGroup(const QString& name, const QString& field, report::Band header) {
    report::Group group;
    group.name = name;
    group.field = field;
    group.options.newPage = true;
    group.header = std::move(header);
    return group;
}

report::Band standardHeader(const report::ReportDefinition& report, const QString& title,
                            const QStringList& optionLines) {
    return report::standardPageHeader({companyInfo().name, title, optionLines}, report.contentWidth());
}

report::Band standardFooter(const report::ReportDefinition& report, const QString& componentName,
                            report::PageNumberCaption caption) {
    report::StandardFooter footer;
    footer.dataDirectory = dataDirectory();
    footer.componentName = componentName;
    footer.pageCaption = caption;
    return report::standardPageFooter(footer, report.contentWidth());
}

ReportForm::ReportForm(QString componentName, QObject* owner)
    : QObject(owner), m_componentName(std::move(componentName)) {
    setObjectName(m_componentName);
}

ReportForm::~ReportForm() = default;

report::ReportDefinition ReportForm::namedDefinition(const QString& caption) const {
    report::ReportDefinition def;
    def.name = m_componentName;
    def.caption = caption;
    return def;
}

std::shared_ptr<const report::Document> ReportForm::generate() {
    const report::ReportDefinition report = definition();
    const ledgrix::DateTime now = ui::dateFormat().now();
    int year = 0, month = 0, day = 0;
    now.date.toYmd(year, month, day);
    report::GenerateOptions options;
    // The time is a count of seconds added to midnight: 49530 becomes 13:45:30. QTime::addSecs
    // wraps at 24 hours, so it cannot move the date.
    options.printedAt = QDateTime(QDate(year, month, day), QTime(0, 0).addSecs(now.time.seconds));
    options.monitor = m_monitor;
    // The member is assigned only once generateReport returns. If it throws, for instance on a
    // confirmed stop, lastDocument() still gives the earlier document.
    m_lastDocument = report::generateReport(report, options);
    return m_lastDocument;
}

int ReportForm::showPreview(std::shared_ptr<const report::Document> document, QWidget* parent) {
    return report::showPreview(std::move(document), parent);
}

// Generation finishes before the preview opens, so an exception from generate() reaches the caller
// with no preview on screen.
int ReportForm::previewModal(QWidget* parent) { return showPreview(generate(), parent); }

}  // namespace ledgrix::reports
