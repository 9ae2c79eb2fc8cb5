#pragma once
// Options of the trip summary (Report > Trip Reports > Trip Summary): trips
// by date range (start or end date inside it), by trip-id range (compared as
// text) and optionally only the checked trips or the trips of the checked
// tractors, built row by row into the trip summary work table with progress
// and a stop button, then previewed through the start-up TqrTripSummaryForm.

#include "platform/core/date.h"
#include "reports/report_options_fwd.h"
#include "reports/trips/qr_trip_summary_form.h"
#include "reports/trips/trip_selection_dialog.h"

#include <cstdint>

namespace ledgrix::reports::trips {

extern const QString TripIdRangeInfoText;  // the "?" button's information
// "Too many trips are selected (You presently have <n> selected). Solution: Select a maximumn of 100 trips."
QString tripSummaryTooManyTripsText(int selected, int maximum);

class TTripSummarySetupForm : public TripSelectionDialog {
    Q_OBJECT
public:
    explicit TTripSummarySetupForm(QWidget* owner = nullptr);
    ~TTripSummarySetupForm() override;

    void FormCreate() override;
    void SpeedButton1Click();
    void abortBtnClick();
    void checkOptions(ReportProblems& problems) const;
    // Adds one work-table row for the trip (the work table must be open).
    void BuildWorkTable(std::int32_t tripKey, ledgrix::Date rangeStart, ledgrix::Date rangeEnd);
    TripSummarySort sortOption() const;

    QCheckBox* cbIncludeOdometer = nullptr;
    QLineEdit* tripIdStartEdit = nullptr;
    QLineEdit* tripIDEndEdit = nullptr;
    QCheckBox* cbTripRange = nullptr;
    QPushButton* SpeedButton1 = nullptr;
    QProgressBar* prog = nullptr;
    QPushButton* abortBtn = nullptr;
    // The hint bar while the dialog is shown.
    QStatusBar* tripSummaryStatusBar = nullptr;

protected:
    void runPrint(ReportRun& run) override;
};

// The dialog while a command shows it; nullptr otherwise.
inline TTripSummarySetupForm* TripSummarySetupForm = nullptr;

}  // namespace ledgrix::reports::trips
