/*
 * Lets the user choose a date range, fleet or per-tractor output and the tractors to include, then
 * previews the prorate report. The constructor builds the widgets around a shared options frame,
 * which supplies the print, close and abort buttons and the progress bar, and fills the tractor
 * tree when trips exist. Print turns the widgets into a ProrateRequest, checks its dates, gathers
 * the mileage inside the frame's run and hands the rows to one of two report forms. The total
 * miles and the tractor list stay in the dialog after a run, and showing the dialog again clears
 * the list.
 */
#include "tax/prorate_form.h"

#include "reports/date_range_box.h"
#include "platform/ui/control_helpers.h"
#include "platform/ui/date_box.h"
#include "platform/ui/qt_dates.h"

#include "platform/ui/app_services.h"
#include "platform/ui/check_tree.h"
#include "platform/ui/message_service.h"
#include "reports/report_options_frame.h"
#include "reports/report_selection_page.h"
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

TprorateForm::TprorateForm(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("prorateForm"));
    setWindowTitle(QStringLiteral("Prorate Report Options"));
    // The frame comes first because the button, status bar and progress bar pointers below are
    // taken from it, and printBtn must be set before its click is connected.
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
    beginningDate = reports::tippedReportDateEdit(dates, QStringLiteral("beginningDate"),
                                                  QStringLiteral("Enter the beginning date of the date range"));
    endingDate = reports::tippedReportDateEdit(dates, QStringLiteral("endingDate"),
                                               QStringLiteral("Enter the ending date of the date range"));
    ui::addLabelledField(dateGrid, 0, QStringLiteral("&Beginning date:"), beginningDate);
    ui::addLabelledField(dateGrid, 1, QStringLiteral("&Ending date:"), endingDate);

    rgReportGroup = new QGroupBox(QStringLiteral("Report &For ..."), this);
    rgReportGroup->setObjectName(QStringLiteral("rgReportGroup"));
    rgReportGroup->setToolTip(QStringLiteral("Select the report type"));
    auto* groupLayout = new QVBoxLayout(rgReportGroup);
    fleetItem = new QRadioButton(QStringLiteral("Fleet (consolidated)"), rgReportGroup);
    tractorItem = new QRadioButton(QStringLiteral("Selected Tractors (separate pages)"), rgReportGroup);
    // The fleet button starts checked. request() looks at tractorItem alone, so an untouched
    // dialog asks for the consolidated report.
    fleetItem->setChecked(true);
    groupLayout->addWidget(fleetItem);
    groupLayout->addWidget(tractorItem);

    auto* which = new QGroupBox(QStringLiteral("Which Tractor(s)"), this);
    auto* whichLayout = new QVBoxLayout(which);
    TruckSelect = new ui::CheckTree(which);
    TruckSelect->setObjectName(QStringLiteral("TruckSelect"));
    TruckSelect->setToolTip(QStringLiteral("Select tractors to include in the report"));
    const reports::SelectionButtons buttons = reports::tippedSelectionButtons(
        which, QStringLiteral("Select all tractors"), QStringLiteral("Select no tractors (clear selection)"));
    // into() fills the three button members, which are null until then, so it has to come before
    // the connects below.
    buttons.into(SelectAllBtn, SelectNoneBtn, tripInvertSelectBtn);
    connect(SelectAllBtn, &QPushButton::clicked, this, [this] { SelectAllBtnClick(); });
    connect(SelectNoneBtn, &QPushButton::clicked, this, [this] { SelectNoneBtnClick(); });
    connect(tripInvertSelectBtn, &QPushButton::clicked, this, [this] { tripInvertSelectBtnClick(); });
    whichLayout->addWidget(TruckSelect, 1);
    whichLayout->addLayout(buttons.row);

    auto* left = new QVBoxLayout;
    left->addWidget(dates);
    left->addWidget(rgReportGroup);
    left->addWidget(m_frame->progressGroup());
    left->addStretch(1);
    auto* body = new QHBoxLayout;
    body->addLayout(left, 1);
    body->addWidget(which, 1);
    m_frame->layOut(body, 560, 380);

    // FormCreate.
    if (reports::tripCount() > 0) {
        const reports::DateRange range = reports::defaultQuarter();
        beginningDate->setDate(toQDate(range.start));
        endingDate->setDate(toQDate(range.end));
        // The id is passed for both arguments of the node; request() later reads the data of the
        // ticked nodes back as truck ids.
        TruckSelect->fillBy([](ui::CheckTree& tree) {
            for (const QString& truckId : reportTruckIds())
                tree.addNode(truckId, truckId);
        });
    } else {
        TruckSelect->clearNodes();
        m_frame->showNoTrips({SelectAllBtn, SelectNoneBtn, tripInvertSelectBtn});
    }
}

TprorateForm::~TprorateForm() = default;

// Qt can send a show event more than once to the same dialog, so FormActivate must only reset
// things that may be lost each time.
void TprorateForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormActivate();
}

void TprorateForm::FormActivate() {
    m_frame->progressBar()->setValue(m_frame->progressBar()->minimum());
    TractorListText.clear();
}

// Reads the widgets into a value of its own, so later changes in the dialog do not reach a request
// already taken. With no tractor ticked, truckIds stays empty.
ProrateRequest TprorateForm::request() const {
    ProrateRequest r;
    r.beginningDate = fromQDate(beginningDate->date());
    r.endingDate = fromQDate(endingDate->date());
    r.byTractor = tractorItem->isChecked();
    for (const QVariant& v : TruckSelect->checkedData())
        r.truckIds << v.toString();
    return r;
}

// Takes the options once and uses that same copy for the check, the gathering and the report. Each
// date problem gets its own message, and a single problem ends the click before the frame starts a
// run.
void TprorateForm::printBtnClick() {
    const ProrateRequest chosen = request();
    const QStringList problems = prorateProblems(chosen.beginningDate, chosen.endingDate, ui::dateFormat().today());
    if (!problems.isEmpty()) {
        for (const QString& problem : problems)
            ui::showError(problem);
        return;
    }
    // Zeroed before the run, so that a run ending before gatherProrate returns does not leave the
    // previous miles standing.
    ProrateTotalMiles = ledgrix::Fixed();
    // chosen is captured by reference, so the frame has to be done with this function before
    // printBtnClick returns.
    m_frame->print([this, &chosen](reports::ReportRun& run) {
        run.busy();
        // The progress length is the number of chosen tractors, and the callback given to
        // gatherProrate advances it: five ticked tractors announce five items.
        run.beginItems(static_cast<int>(chosen.truckIds.size()));
        ProrateData rows = gatherProrate(chosen, [&run] { run.step(); });
        // Both results are copied out before rows is moved into a report form below; after the
        // move rows may no longer hold them.
        ProrateTotalMiles = rows.ProrateTotalMiles;
        TractorListText = rows.TractorListText;
        if (chosen.byTractor) {
            // The form is a local of this block, so the preview must be done with it before the
            // block ends.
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
