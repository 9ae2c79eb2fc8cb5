#pragma once
// Report form of the trip detail report; created hidden at start-up.
// Until the report lands it is a shell: a hidden form with nothing to print.

#include <QDialog>

namespace ledgrix::reports::trips {

class TqrTripDetailForm : public QDialog {
    Q_OBJECT
public:
    explicit TqrTripDetailForm(QWidget* owner = nullptr);
    ~TqrTripDetailForm() override;
};

// The instance created at start-up; nullptr before and after the run.
inline TqrTripDetailForm* qrTripDetailForm = nullptr;

}  // namespace ledgrix::reports::trips
