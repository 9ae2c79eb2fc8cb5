#include "tax/prorate_form.h"

#include "reports/date_range_box.h"
#include "platform/ui/date_box.h"
#include "platform/ui/qt_dates.h"

#include "platform/ui/app_services.h"
#include "platform/ui/check_tree.h"
#include "platform/ui/message_service.h"
#include "reports/report_options_frame.h"
#include "reports/trip_tree.h"
#include "tax/qr_truck_pro_rate.h"
#include "tax/tax_report_lists.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QStatusBar>
#include <QVBoxLayout>

namespace ledgrix::tax {

namespace {

// The report date box, with its hint also as its tool tip.
QDateEdit* dateEdit(QWidget* parent, const QString& name, const QString& hint) {
    QDateEdit* edit = reports::reportDateEdit(parent, name);
    edit->setToolTip(hint);
    return edit;
}

}  // namespace

TprorateForm::TprorateForm(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("prorateForm"));
    setWindowTitle(QStringLiteral("Prorate Report Options"));
    m_frame = new reports::ReportOptionsFrame(*this, reports::ReportOptionsFrame::LongRun::Yes);
    m_frame->setNameKey(reports::ReportOptionsFrame::NameKey::CtrlW);
    printBtn = m_frame->printBtn();
    closeBtn = m_frame->closeBtn();
    abortBtn = m_frame->abortBtn();
    abortBtn->setObjectName(QStringLiteral("abortBtn"));
    prorateStatusBar = m_frame->statusBar();
    prorateStatusBar->setObjectName(QStringLiteral("prorateStatusBar"));
    m_frame->progressBar()->setObjectName(QStringLiteral("intProgressBar"));
    m_frame->progressBar()->setToolTip(QStringLiteral("Shows progress of report generation"));
    connect(printBtn, &QPushButton::clicked, this, [this] { printBtnClick(); });

    auto* dates = new QGroupBox(QStringLiteral("Date Range"), this);
    auto* dateGrid = new QGridLayout(dates);
    beginningDate = dateEdit(dates, QStringLiteral("beginningDate"), QStringLiteral("Enter the beginning date of the date range"));
    endingDate = dateEdit(dates, QStringLiteral("endingDate"), QStringLiteral("Enter the ending date of the date range"));
    auto* beginLabel = new QLabel(QStringLiteral("&Beginning date:"), dates);
    beginLabel->setBuddy(beginningDate);
    auto* endLabel = new QLabel(QStringLiteral("&Ending date:"), dates);
    endLabel->setBuddy(endingDate);
    dateGrid->addWidget(beginLabel, 0, 0);
    dateGrid->addWidget(beginningDate, 0, 1);
    dateGrid->addWidget(endLabel, 1, 0);
    dateGrid->addWidget(endingDate, 1, 1);

    rgReportGroup = new QGroupBox(QStringLiteral("Report &For ..."), this);
    rgReportGroup->setObjectName(QStringLiteral("rgReportGroup"));
    rgReportGroup->setToolTip(QStringLiteral("Select the report type"));
    auto* groupLayout = new QVBoxLayout(rgReportGroup);
    fleetItem = new QRadioButton(QStringLiteral("Fleet (consolidated)"), rgReportGroup);
    tractorItem = new QRadioButton(QStringLiteral("Selected Tractors (separate pages)"), rgReportGroup);
    fleetItem->setChecked(true);
    groupLayout->addWidget(fleetItem);
    groupLayout->addWidget(tractorItem);

    auto* which = new QGroupBox(QStringLiteral("Which Tractor(s)"), this);
    auto* whichLayout = new QVBoxLayout(which);
    TruckSelect = new ui::CheckTree(which);
    TruckSelect->setObjectName(QStringLiteral("TruckSelect"));
    TruckSelect->setToolTip(QStringLiteral("Select tractors to include in the report"));
    const auto button = [which](const QString& caption, const QString& name, const QString& hint) {
        auto* b = new QPushButton(caption, which);
        b->setObjectName(name);
        b->setToolTip(hint);
        return b;
    };
    SelectAllBtn = button(QStringLiteral("All"), QStringLiteral("SelectAllBtn"), QStringLiteral("Select all tractors"));
    SelectNoneBtn = button(QStringLiteral("None"), QStringLiteral("SelectNoneBtn"), QStringLiteral("Select no tractors (clear selection)"));
    tripInvertSelectBtn = button(QStringLiteral("Invert"), QStringLiteral("tripInvertSelectBtn"), QStringLiteral("Invert the selection"));
    connect(SelectAllBtn, &QPushButton::clicked, this, [this] { SelectAllBtnClick(); });
    connect(SelectNoneBtn, &QPushButton::clicked, this, [this] { SelectNoneBtnClick(); });
    connect(tripInvertSelectBtn, &QPushButton::clicked, this, [this] { tripInvertSelectBtnClick(); });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(SelectAllBtn);
    buttons->addWidget(SelectNoneBtn);
    buttons->addWidget(tripInvertSelectBtn);
    whichLayout->addWidget(TruckSelect, 1);
    whichLayout->addLayout(buttons);

    auto* left = new QVBoxLayout;
    left->addWidget(dates);
    left->addWidget(rgReportGroup);
    left->addWidget(m_frame->progressGroup());
    left->addStretch(1);
    auto* body = new QHBoxLayout;
    body->addLayout(left, 1);
    body->addWidget(which, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addLayout(m_frame->takeButtonRow());
    layout->addWidget(prorateStatusBar);
    m_frame->fixSize(560, 380);

    // FormCreate.
    if (reports::tripCount() > 0) {
        const reports::DateRange range = reports::defaultQuarter();
        beginningDate->setDate(toQDate(range.start));
        endingDate->setDate(toQDate(range.end));
        for (const QString& truckId : reportTruckIds())
            TruckSelect->addNode(truckId, truckId);
    } else {
        TruckSelect->clearNodes();
        m_frame->showNoTrips({SelectAllBtn, SelectNoneBtn, tripInvertSelectBtn});
    }
}

TprorateForm::~TprorateForm() = default;

void TprorateForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormActivate();
}

void TprorateForm::FormActivate() {
    m_frame->progressBar()->setValue(m_frame->progressBar()->minimum());
    TractorListText.clear();
}

ProrateRequest TprorateForm::request() const {
    ProrateRequest r;
    r.beginningDate = fromQDate(beginningDate->date());
    r.endingDate = fromQDate(endingDate->date());
    r.byTractor = tractorItem->isChecked();
    for (const QVariant& v : TruckSelect->checkedData())
        r.truckIds << v.toString();
    return r;
}

void TprorateForm::printBtnClick() {
    const ProrateRequest chosen = request();
    const QStringList problems = prorateProblems(chosen.beginningDate, chosen.endingDate, ui::dateFormat().today());
    if (!problems.isEmpty()) {
        for (const QString& problem : problems)
            ui::showError(problem);
        return;
    }
    ProrateTotalMiles = ledgrix::Fixed();
    m_frame->print([this, &chosen](reports::ReportRun& run) {
        run.busy();
        run.beginItems(static_cast<int>(chosen.truckIds.size()));
        ProrateData rows = gatherProrate(chosen, [&run] { run.step(); });
        ProrateTotalMiles = rows.ProrateTotalMiles;
        TractorListText = rows.TractorListText;
        if (chosen.byTractor) {
            TqrtruckProRate form(chosen, std::move(rows), this);
            run.preview(form, this);
        } else {
            TqrProrateReport form(chosen, std::move(rows), this);
            run.preview(form, this);
        }
    });
}

void TprorateForm::SelectAllBtnClick() { TruckSelect->checkAll(); }
void TprorateForm::SelectNoneBtnClick() { TruckSelect->checkNone(); }
void TprorateForm::tripInvertSelectBtnClick() { TruckSelect->invert(); }

}  // namespace ledgrix::tax
