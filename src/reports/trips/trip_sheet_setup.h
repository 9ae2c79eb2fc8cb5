#pragma once
// Options of the trip sheet (Report > Trip Reports > Trip Sheet): trips by
// start-date range, by trip-number range or one by one from the trip tree
// (at most 100), built row by row into the trip sheet work table with
// progress and a stop button, then previewed through TqrTripSheet.
//
// BuildWorkTable uses nothing of the dialog's options, so printTripSheet
// prints one trip without showing the dialog; the program installs it as the
// reports' trip sheet printer that trip entry's recap page calls.

#include "reports/report_options_fwd.h"
#include "reports/trips/trip_sheet_work_table.h"

#include <QDialog>
#include <cstdint>
#include <memory>

namespace ledgrix::reports::trips {

extern const QString NoTripsInRangeText;   // "There were no trips in the trip number range you specified."
extern const QString NoDetailRecordsText;  // "There were no detail records (fuel, mileage, expense, revenue) ..."
QString tooManyTripsText(int maximum);      // "Too many trips selected. You can select a maximum of 100 trips."

class TtripSheetSetup : public QDialog {
    Q_OBJECT
public:
    static constexpr int MaxSelectedTrips = 100;

    explicit TtripSheetSetup(QWidget* owner = nullptr);
    ~TtripSheetSetup() override;

    // Fills the trip tree and proposes the options (done on the first show).
    void FormShow();
    void printBtnClick();
    // Appends one trip's lines to the open work table (once per trip) and
    // adds them to the line counters.
    void BuildWorkTable(std::int32_t tripKey);

    // Lines of each kind the current run appended.
    const TripSheetLineCounts& lineCounts() const { return m_counts; }

    // ---- controls
    QDateEdit* rangeStartDate = nullptr;
    QDateEdit* rangeEndDate = nullptr;
    QCheckBox* cbDateRange = nullptr;
    QLineEdit* rangeStartTrip = nullptr;
    QLineEdit* rangeEndTrip = nullptr;
    QCheckBox* cbTripRange = nullptr;
    ui::CheckTree* TripSelect = nullptr;
    QPushButton* AllBtn = nullptr;
    QPushButton* NoneBtn = nullptr;
    QPushButton* InvertBtn = nullptr;
    QCheckBox* cbPrintSelect = nullptr;
    QProgressBar* prog = nullptr;
    QPushButton* abortBtn = nullptr;
    QPushButton* printBtn = nullptr;
    QPushButton* CloseBtn = nullptr;
    QStatusBar* StatusBar1 = nullptr;

    ReportOptionsFrame& frame() const { return *m_frame; }
    SelectedOnlyOption& tripSelection() const { return *m_selection; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The trips of the chosen option, in build order; false after a message.
    bool chosenTrips(std::vector<std::int32_t>& trips);
    void runPrint(ReportRun& run);

    ReportOptionsFrame* m_frame = nullptr;
    SelectedOnlyOption* m_selection = nullptr;
    OptionGroup* m_options = nullptr;
    TripSheetLineCounts m_counts;
    bool m_shown = false;
};

// The dialog while a command shows it; nullptr otherwise.
inline TtripSheetSetup* tripSheetSetup = nullptr;

// The trip sheet of one trip, as the trip entry dialog prints it: the work
// table made afresh in the data directory, the trip's lines, the preview
// (or the "no detail records" error), the work table closed. The trip
// datasets are left narrowed to the trip by its recap, as the entry dialog
// keeps them. Failures show their error box; true when the preview was shown.
bool printTripSheet(std::int32_t tripKey, QWidget* owner = nullptr);

}  // namespace ledgrix::reports::trips
