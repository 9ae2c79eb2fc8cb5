#pragma once
// Report form of the trip analysis; created hidden at start-up and never shown.
// Until the report lands it is a shell: a hidden form with nothing to print.

#include <QDialog>

namespace ledgrix::reports::trips {

class TqrTripAnalysisForm : public QDialog {
    Q_OBJECT
public:
    explicit TqrTripAnalysisForm(QWidget* owner = nullptr);
    ~TqrTripAnalysisForm() override;
};

// The instance created at start-up; nullptr before and after the run.
inline TqrTripAnalysisForm* qrTripAnalysisForm = nullptr;

}  // namespace ledgrix::reports::trips
