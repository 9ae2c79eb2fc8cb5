#pragma once
// Options of the totals by tractor and jurisdiction (Report > Trip Reports >
// Totals by Tractor/State); previews TqrTripDetailByTruck or, with a page per
// tractor or jurisdiction, TqrTripGroupDetailByTruck.

#include "reports/trips/mileage_totals_dialog.h"

namespace ledgrix::reports::trips {

class TTripAnalysisForm : public MileageTotalsDialog {
    Q_OBJECT
public:
    explicit TTripAnalysisForm(QWidget* owner = nullptr);
    ~TTripAnalysisForm() override;

    ui::CheckTree* TruckCheckTree = nullptr;
};

// The dialog while a command shows it; nullptr otherwise.
inline TTripAnalysisForm* TripAnalysisForm = nullptr;

}  // namespace ledgrix::reports::trips
