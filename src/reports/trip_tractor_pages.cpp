/*
 * Sets up the two-tab chooser of trips and tractors and fills it from the database. The calls have
 * an order: tripTractorPages() makes the tabs, addButtons() places the row under them, and fill()
 * loads the trees and dates. fill() hands the stored buttons to the frame, so before addButtons()
 * it would pass null pointers.
 */
#include "reports/trip_tractor_pages.h"

#include "platform/ui/check_tree.h"
#include "platform/ui/qt_dates.h"
#include "reports/report_options_frame.h"
#include "reports/trip_tree.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace ledgrix::reports {

QStringList tripSortCaptions() {
    return {QStringLiteral("Tractor / Date"), QStringLiteral("Tractor / Trip #"), QStringLiteral("Trip #")};
}

TripTractorPages tripTractorPages(QWidget* parent, const TripTractorNames& names) {
    TripTractorPages pages;
    pages.tabs = new QTabWidget(parent);
    pages.tabs->setObjectName(names.tabs);
    if (!names.tabsHint.isEmpty())
        pages.tabs->setStatusTip(names.tabsHint);
    // Trips must be added first: tractorPageShown() and showPage() take tab 1 for the tractors.
    pages.trips = addSelectionPage(*pages.tabs, QStringLiteral("Trips"), names.tripPage, names.tripTree);
    pages.tractors = addSelectionPage(*pages.tabs, QStringLiteral("Tractors"), names.tractorPage, names.tractorTree,
                                      names.tractorTreeHint);
    return pages;
}

void TripTractorPages::addButtons(const SelectionButtons& row) {
    buttons = row;
    column = new QVBoxLayout;
    column->addWidget(tabs, 1);
    column->addLayout(row.row);
}

bool TripTractorPages::tractorPageShown() const { return tabs->currentIndex() == 1; }

void TripTractorPages::showPage(bool tractorPage) const { tabs->setCurrentIndex(tractorPage ? 1 : 0); }

ui::CheckTree& TripTractorPages::shownTree() const { return tractorPageShown() ? *tractors.tree : *trips.tree; }

bool TripTractorPages::fill(ReportOptionsFrame& frame, QDateEdit& start, QDateEdit& end,
                            QString (*tripText)(const QString& tripId, std::int32_t tripKey)) const {
    // Both trees are cleared before the count so that the early return leaves no old nodes on
    // show.
    trips.tree->clearNodes();
    tractors.tree->clearNodes();
    if (tripCount() == 0) {
        frame.showNoTrips({buttons.all, buttons.none, buttons.invert});
        return false;
    }
    const DateRange quarter = defaultQuarter();
    start.setDate(toQDate(quarter.start));
    end.setDate(toQDate(quarter.end));
    tractors.tree->fillBy(fillTractorTree);
    // The choice of text function is made once and copied into the lambda, so the filler refers to
    // no local of fill() after it returns.
    trips.tree->fillBy([nodeText = tripText ? tripText : tripNodeText](ui::CheckTree& tree) {
        fillTripTree(tree, nodeText);
    });
    frame.followTree(*trips.tree, {buttons.all, buttons.none, buttons.invert});
    return true;
}

}  // namespace ledgrix::reports
