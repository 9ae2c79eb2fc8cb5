/*
 * Serves three master-file lists from one dialog. The report name picks a MasterList value, and
 * that value picks the texts, the index, the data table and the form. The name is looked up again
 * on each activation and on each Print, so a changed name takes effect without rebuilding the
 * dialog. A name that matches no list leaves the dialog with Print disabled and an empty label.
 */
#include "reports/trips/list_report_option.h"

#include "data/data_module.h"
#include "platform/ui/message_service.h"
#include "reports/report_fields.h"
#include "reports/report_options_frame.h"
#include "reports/trips/qr_driver_list.h"
#include "reports/trips/qr_trailer_list.h"
#include "reports/trips/qr_truck_list.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QStatusBar>
#include <QVBoxLayout>
#include <array>
#include <memory>

namespace ledgrix::reports::trips {

const MasterListInfo& masterListInfo(MasterList list) {
    // The entries stand in the order of the MasterList enumerators, because the value itself is
    // the array index: Trailers is 2 and reads the third entry. A new list needs its entry at the
    // matching place. The array is static, so the returned reference stays valid.
    static const std::array<MasterListInfo, 3> Lists{{
        {MasterList::Drivers, QStringLiteral("driverlist"), QStringLiteral("Driver List"), QStringLiteral("LastNameIdx"),
         QStringLiteral("There is no driver information. Go to Utility->Edit Drivers to enter driver information.")},
        {MasterList::Tractors, QStringLiteral("trucklist"), QStringLiteral("Tractor List"), QStringLiteral("TruckIDIdx"),
         QStringLiteral("There is no tractor information. Go to Utility->Edit Tractors to enter tractor information.")},
        {MasterList::Trailers, QStringLiteral("trailerlist"), QStringLiteral("Trailer List"),
         QStringLiteral("TrailerIDIdx"),
         QStringLiteral("There is no trailer information. Go to Utility->Edit Trailers to enter trailer information.")},
    }};
    return Lists[static_cast<std::size_t>(list)];
}

std::optional<MasterList> masterListOf(const QString& reportName) {
    // Case is ignored, so "DriverList" finds the entry "driverlist".
    for (MasterList list : {MasterList::Drivers, MasterList::Tractors, MasterList::Trailers})
        if (masterListInfo(list).reportName.compare(reportName, Qt::CaseInsensitive) == 0)
            return list;
    return std::nullopt;
}

db::Table& masterListTable(MasterList list) {
    data::TzynDataModule& m = data::zynDataModule();
    switch (list) {
    case MasterList::Drivers: return m.DriverTable;
    case MasterList::Tractors: return m.TruckTable;
    case MasterList::Trailers: return m.TrailerTable;
    }
    // Reached only with a value outside the enumerators; the switch returns for each of the three.
    return m.DriverTable;
}

TListReportOption::TListReportOption(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("ListReportOption"));
    setWindowTitle(QStringLiteral("List Report Options"));
    m_frame = new ReportOptionsFrame(*this);
    m_frame->setNameKey(ReportOptionsFrame::NameKey::WithOrWithoutCtrl);
    printBtn = m_frame->printBtn();
    closeBtn = m_frame->closeBtn();
    StatusBar1 = m_frame->statusBar();

    auto* name = new QHBoxLayout;
    name->addWidget(new QLabel(QStringLiteral("Selected Report: "), this));
    selectedReportLabel = new QLabel(this);
    selectedReportLabel->setObjectName(QStringLiteral("selectedReportLabel"));
    name->addWidget(selectedReportLabel, 1);
    cbListActive = new QCheckBox(QStringLiteral("List only active (if NOT checked all records will be printed)"), this);
    cbListActive->setObjectName(QStringLiteral("cbListActive"));
    // The list starts out restricted to active rows; the user has to untick the box to print the
    // others.
    cbListActive->setChecked(true);
    // No control takes the focus, so the W key reaches the dialog.
    cbListActive->setFocusPolicy(Qt::NoFocus);
    printBtn->setFocusPolicy(Qt::NoFocus);
    closeBtn->setFocusPolicy(Qt::NoFocus);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(name);
    layout->addWidget(cbListActive);
    layout->addStretch(1);
    layout->addLayout(m_frame->takeButtonRow());
    layout->addWidget(StatusBar1);
    m_frame->fixSize(420, 160);
    connect(printBtn, &QPushButton::clicked, this, [this] { printBtnClick(); });
}

TListReportOption::~TListReportOption() = default;

QString TListReportOption::reportName() const {
    // A name given through setReportName wins over the main window, even when it is empty. Without
    // either source the result is an empty string, which masterListOf turns into no list.
    if (m_reportName)
        return *m_reportName;
    const MainReportFields* fields = mainReportFields();
    return fields ? fields->reportName() : QString();
}

// Each showing runs FormActivate, so the label and the state of Print follow the current name and
// table.
void TListReportOption::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormActivate();
}

void TListReportOption::FormActivate() {
    const std::optional<MasterList> list = masterListOf(reportName());
    if (!list) {
        selectedReportLabel->clear();
        m_frame->setPrintAvailable(false);
        return;
    }
    const MasterListInfo& info = masterListInfo(*list);
    selectedReportLabel->setText(info.label);
    db::Table& table = masterListTable(*list);
    // A closed table counts as empty, and the order of the tests keeps isEmpty from being asked of
    // it.
    if (!table.active() || table.isEmpty()) {
        ui::showError(info.emptyText);
        m_frame->setPrintAvailable(false);
    } else {
        // Print is switched on again here because an earlier activation may have disabled it.
        m_frame->setPrintAvailable(true);
    }
}

void TListReportOption::printBtnClick() {
    const std::optional<MasterList> list = masterListOf(reportName());
    if (!list)
        return;
    // The chosen list is captured by value, so the whole run works on the list looked up at the
    // click.
    m_frame->print([this, list](ReportRun& run) {
        db::Table& table = masterListTable(*list);
        // The filter and the index act on the shared data-module table, not on a copy, so both go
        // through run. They are set before the form is made and previewed.
        if (cbListActive->isChecked())
            run.setFilter(table, QStringLiteral("ActiveFlag='Y'"));
        run.setIndex(table, masterListInfo(*list).indexName, IndexRestore::Primary);
        std::unique_ptr<ReportForm> form;
        switch (*list) {
        case MasterList::Drivers: form = std::make_unique<TqrDriverList>(this); break;
        case MasterList::Tractors: form = std::make_unique<TqrTruckList>(this); break;
        case MasterList::Trailers: form = std::make_unique<TqrTrailerList>(this); break;
        }
        // The form is owned by this function and is destroyed when it returns, after the preview
        // call.
        run.preview(*form, this);
    });
}

}  // namespace ledgrix::reports::trips
