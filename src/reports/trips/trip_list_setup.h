#pragma once
// Options of the trip list (Report > Trip Reports > Trip List): trips by
// start-date range, optionally only the checked trips or the trips of the
// checked tractors, in one of three orders, read into the shared query and
// previewed through TqrTripList.

#include "platform/core/date.h"
#include "reports/report_options_fwd.h"
#include "reports/trips/trip_list_query.h"
#include "reports/trips/trip_selection_dialog.h"

namespace ledgrix::reports::trips {

// "Too many trips are selected (You presently have <n> selected). Solution: Select a maximum 100 trips."
QString tripListTooManyTripsText(int selected, int maximum);

class TtripListSetup : public TripSelectionDialog {
    Q_OBJECT
public:
    explicit TtripListSetup(QWidget* owner = nullptr);
    ~TtripListSetup() override;

    void FormCreate() override;
    void checkOptions(ReportProblems& problems) const;
    TripListOptions options() const;
    // " Tractors" or " Trips": the page the last Print used.
    const QString& selectionWord() const { return m_selectionWord; }
    ledgrix::Date earliestTripDate() const { return m_earliestTrip; }

    QWidget* TripSelectPage = nullptr;
    QWidget* TruckSelectPage = nullptr;
    // The hint bar while the dialog is shown.
    QStatusBar* tripListStatusBar = nullptr;

protected:
    void runPrint(ReportRun& run) override;

private:
    void dateChanged(const QDate& date);

    ledgrix::Date m_earliestTrip;
    QString m_selectionWord = QStringLiteral(" Trips");
};

// The dialog while a command shows it; nullptr otherwise.
inline TtripListSetup* tripListSetup = nullptr;

}  // namespace ledgrix::reports::trips
