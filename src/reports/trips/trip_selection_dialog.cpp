/*
 * Holds what the trip dialogs share: the frame, the trip and tractor trees, and the rules for a
 * limited selection. A derived dialog makes its own controls after this constructor and then calls
 * keepSelectionOption, on which activeSelection and checkSelection depend. The page shown decides
 * which of the two trees counts, for the buttons, the checks and the keys alike.
 */
#include "reports/trips/trip_selection_dialog.h"

#include "platform/ui/check_tree.h"
#include "platform/ui/qt_dates.h"
#include "reports/report_problems.h"
#include "reports/selected_only_option.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>

namespace ledgrix::reports::trips {

TripSelectionDialog::TripSelectionDialog(QWidget* owner, const QString& name, const QString& title,
                                         ReportOptionsFrame::LongRun longRun, const TripTractorNames& names)
    : QDialog(owner) {
    setObjectName(name);
    setWindowTitle(title);
    m_frame = new ReportOptionsFrame(*this, longRun);
    printBtn = m_frame->printBtn();
    CloseBtn = m_frame->closeBtn();
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));

    m_pages = tripTractorPages(this, names);
    m_pages.addButtons(tripTractorButtons(this));
    SetupSelection = m_pages.tabs;
    TripSelect = m_pages.trips.tree;
    TruckSelect = m_pages.tractors.tree;
    m_pages.buttons.into(SelectAllBtn, SelectNoneBtn, tripInvertSelectBtn);
    // The lambda reaches the derived runPrint only at a click, when the whole dialog has been
    // built.
    connect(printBtn, &QPushButton::clicked, this, [this] { printBtnClick(); });
}

TripSelectionDialog::~TripSelectionDialog() = default;

// Both trees share the one check box, so each gets its own object tied to it. On a page change the
// box is set afresh from the new page's tree: 3 of 5 nodes checked ticks it, 5 of 5 clears it.
void TripSelectionDialog::keepSelectionOption() {
    m_tripSelection = new SelectedOnlyOption(*TripSelect, *cbPrintSelect, SelectedOnlyOption::PartialCheck::SetOption, this);
    m_truckSelection = new SelectedOnlyOption(*TruckSelect, *cbPrintSelect, SelectedOnlyOption::PartialCheck::SetOption, this);
    connect(SetupSelection, &QTabWidget::currentChanged, this,
            [this] { cbPrintSelect->setChecked(!activeSelection().tree().allChecked()); });
}

SelectedOnlyOption& TripSelectionDialog::activeSelection() const {
    return tractorPageActive() ? *m_truckSelection : *m_tripSelection;
}

bool TripSelectionDialog::tractorPageActive() const { return m_pages.tractorPageShown(); }

void TripSelectionDialog::showPage(bool tractors) { m_pages.showPage(tractors); }

// m_created is set in fillSelection, not here, so a FormCreate called before the first show is not
// repeated, provided that it calls fillSelection.
void TripSelectionDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!m_created)
        FormCreate();
}

bool TripSelectionDialog::fillSelection() {
    // Set before the fill and whatever its result, so a data set without trips is not tried again
    // at the next show.
    m_created = true;
    return m_pages.fill(*m_frame, *reportStartDate, *reportEndDate);
}

void TripSelectionDialog::checkSelection(ReportProblems& problems, QString (*tooMany)(int selected, int maximum)) const {
    // The limit holds only for checked trips with the option on: 100 pass and 101 add the message.
    // Tractors have no such limit here.
    if (cbPrintSelect->isChecked() && !tractorPageActive() && m_tripSelection->checkedCount() > MaxSelectedTrips)
        problems.addText(tooMany(m_tripSelection->checkedCount(), MaxSelectedTrips));
    checkDateOrder(problems, fromQDate(reportStartDate->date()), fromQDate(reportEndDate->date()));
    const bool tractors = tractorPageActive();
    activeSelection().check(problems, activeSelection().emptySelectionProblem(tractors ? QStringLiteral("tractors")
                                                                                       : QStringLiteral("trips")));
}

void TripSelectionDialog::printBtnClick() {
    m_frame->print([this](ReportRun& run) { runPrint(run); });
}

}  // namespace ledgrix::reports::trips
