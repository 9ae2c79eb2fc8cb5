#pragma once
// Options of the totals by trailer and jurisdiction (Report > Trip Reports >
// Totals by Trailer/State); previews TqrTripDetailByTrailer or, with a page
// per trailer or jurisdiction, TqrTripGroupDtlByTrailer.

#include "reports/trips/mileage_totals_dialog.h"

namespace ledgrix::reports::trips {

class TTripTrailerAnalysisForm : public MileageTotalsDialog {
    Q_OBJECT
public:
    explicit TTripTrailerAnalysisForm(QWidget* owner = nullptr);
    ~TTripTrailerAnalysisForm() override;

    ui::CheckTree* TrailerCheckTree = nullptr;
};

// The dialog while a command shows it; nullptr otherwise.
inline TTripTrailerAnalysisForm* TripTrailerAnalysisForm = nullptr;

}  // namespace ledgrix::reports::trips
