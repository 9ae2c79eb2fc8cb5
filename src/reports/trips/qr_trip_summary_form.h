#pragma once
// Report form of the trip summary; created hidden at start-up.
// Until the report lands it is a shell: a hidden form with nothing to print.

#include <QDialog>

namespace ledgrix::reports::trips {

class TqrTripSummaryForm : public QDialog {
    Q_OBJECT
public:
    explicit TqrTripSummaryForm(QWidget* owner = nullptr);
    ~TqrTripSummaryForm() override;
};

// The instance created at start-up; nullptr before and after the run.
inline TqrTripSummaryForm* qrTripSummaryForm = nullptr;

}  // namespace ledgrix::reports::trips
