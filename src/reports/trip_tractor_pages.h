#pragma once
// The trips and tractors tabs of the trip report options: a "Trips" page and
// a "Tractors" page, each a check tree, with one row of All, None and Invert
// under the tabs for the page shown. Also the three sort orders those
// dialogs offer.

#include "reports/report_selection_page.h"

#include <QString>
#include <QStringList>
#include <cstdint>

class QDateEdit;
class QTabWidget;
class QVBoxLayout;
class QWidget;

namespace ledgrix::reports {

class ReportOptionsFrame;

// "Tractor / Date", "Tractor / Trip #", "Trip #".
QStringList tripSortCaptions();

// Object names and hints of the tabs; an empty name or hint is not set.
struct TripTractorNames {
    QString tabs;
    QString tripPage;
    QString tripTree;
    QString tractorPage;
    QString tractorTree;
    QString tabsHint;
    QString tractorTreeHint;
};

struct TripTractorPages {
    QTabWidget* tabs = nullptr;
    SelectionPage trips;     // page 0
    SelectionPage tractors;  // page 1
    SelectionButtons buttons;       // empty until addButtons()
    QVBoxLayout* column = nullptr;  // the tabs (stretched) over the buttons, for the dialog's layout

    // Puts `row` (made by the caller after the tabs, named as the dialog
    // wants) under the tabs.
    void addButtons(const SelectionButtons& row);

    bool tractorPageShown() const;
    void showPage(bool tractorPage) const;
    ui::CheckTree& shownTree() const;

    // Empties both trees. Without trips: the frame's information box, the
    // buttons and Print disabled, false. Otherwise the default quarter into
    // `start` and `end`, both trees filled with every node checked (trip nodes
    // written by `tripText`) and kept filled as stored, true; from then on the
    // buttons and Print follow whether any trip is left. Once per dialog.
    bool fill(ReportOptionsFrame& frame, QDateEdit& start, QDateEdit& end,
              QString (*tripText)(const QString& tripId, std::int32_t tripKey) = nullptr) const;
};

// The tabs with their pages.
TripTractorPages tripTractorPages(QWidget* parent, const TripTractorNames& names);

}  // namespace ledgrix::reports
