/*
 * Lists the stored rate sets in a grid and previews the report for the set on the current row.
 * Showing the dialog runs FormActivate, which checks that rates exist, reopens the list on the
 * shared query `adhoc` and binds the grid to it. Printing reads the chosen set back from that
 * query's current row, runs the report on a filtered table and then lists the sets afresh. The
 * grid is detached before the query is closed or reopened, and both the close button and the
 * destructor release the query.
 */
#include "tax/tax_rate_report_setup.h"

#include "data/data_module.h"
#include "platform/ui/dataset_model.h"
#include "platform/ui/message_service.h"
#include "reports/report_options_frame.h"
#include "tax/qr_tax_rate_report.h"
#include "tax/tax_rate_report_setup_data.h"

#include <QPushButton>
#include <QShowEvent>
#include <QStatusBar>
#include <QVBoxLayout>

namespace ledgrix::tax {

const QString NoRatesText =
    QStringLiteral("No rates have been entered. You must replicate rates before this report is available.");

namespace {

data::TzynDataModule& dm() { return data::zynDataModule(); }

}  // namespace

TtaxRateReportSetup::TtaxRateReportSetup(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("taxRateReportSetup"));
    setWindowTitle(QStringLiteral("Tax Rate Report Options"));
    m_frame = new reports::ReportOptionsFrame(*this);
    printBtn = m_frame->printBtn();
    closeBtn = m_frame->closeBtn();
    taxratereportStatusbar = m_frame->statusBar();
    taxratereportStatusbar->setObjectName(QStringLiteral("taxratereportStatusbar"));
    // Close unprepares the list first.
    m_frame->setCloseHandler([this] { closeBtnClick(); });
    connect(printBtn, &QPushButton::clicked, this, [this] { printBtnClick(); });

    taxRateListDBGrid = new ui::DatasetGrid(this);
    taxRateListDBGrid->setObjectName(QStringLiteral("taxRateListDBGrid"));
    reports::showRows(*taxRateListDBGrid, reports::SetListRows);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(taxRateListDBGrid, 1);
    layout->addLayout(m_frame->takeButtonRow());
    layout->addWidget(taxratereportStatusbar);
    m_frame->fixSize(460, 320);
}

// May run after closeBtnClick has already released the list, so releaseList must bear being called
// twice. The grid is a child widget that only the base destructor deletes, so it is still valid
// here.
TtaxRateReportSetup::~TtaxRateReportSetup() {
    try {
        releaseList();
    } catch (...) {
        // closing a query does not fail in practice; a destructor never throws
    }
}

void TtaxRateReportSetup::releaseList() {
    // The grid lets go first, so that it is not bound to a query that is being closed.
    taxRateListDBGrid->setDataset(nullptr);
    dm().adhoc.close();
    dm().adhoc.unprepare();
}

void TtaxRateReportSetup::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormActivate();
}

void TtaxRateReportSetup::FormActivate() {
    if (!ratesStored()) {
        ui::showInformation(NoRatesText);
        m_frame->setPrintAvailable(false);
        return;
    }
    db::Query& list = dm().adhoc;
    // The grid may still show the list of an earlier activation, and openRateSetList closes and
    // rewrites that same query.
    taxRateListDBGrid->setDataset(nullptr);
    openRateSetList(list);
    // The list's own column names stay for reading the chosen set back; the
    // clerk reads the titles.
    taxRateListDBGrid->setDataset(&list, {{QStringLiteral("ID"), QStringLiteral("ID")},
                                          {QStringLiteral("StartDate"), QStringLiteral("Start Date")},
                                          {QStringLiteral("EndDate"), QStringLiteral("End Date")},
                                          {QStringLiteral("Records"), QStringLiteral("Records")}});
    // Undoes the switch-off of an earlier activation that found no rates.
    m_frame->setPrintAvailable(true);
}

std::optional<std::int32_t> TtaxRateReportSetup::chosenSet() const {
    const db::Query& list = dm().adhoc;
    if (!list.active() || list.isEmpty())
        return std::nullopt;
    // ID is the set number, not a row number: a set stored with two effective periods fills two
    // rows, and either one yields the same set.
    return static_cast<std::int32_t>(list.field(QStringLiteral("ID")).asInt());
}

void TtaxRateReportSetup::printBtnClick() {
    // Read before the run starts and captured by value, so the run does not depend on the list's
    // current row.
    const std::optional<std::int32_t> set = chosenSet();
    if (!set)
        return;
    m_frame->print([this, set](reports::ReportRun& run) {
        db::Table& rates = dm().StateTaxRateTable;
        run.openTable(rates);
        // Every row of the set prints, whatever dates the chosen grid row shows.
        run.setFilter(rates, db::Filter::equals(QStringLiteral("TaxRateSetNo"), db::Value(*set)));
        run.setIndex(rates, QStringLiteral("idxTaxRateSetNo"));
        // The report lives only inside this callback, so the preview must be finished with it on
        // return.
        TqrTaxRateReport form(this);
        run.preview(form, this);
    });
    // Back from the preview: the list again.
    FormActivate();
}

void TtaxRateReportSetup::closeBtnClick() {
    releaseList();
    reject();
}

}  // namespace ledgrix::tax
