#pragma once
// Report form of the state mileage tax report; created hidden at start-up.
// Until the report lands it is a shell: a hidden form with nothing to print.

#include <QDialog>

namespace ledgrix::tax {

class TqrMileageReport : public QDialog {
    Q_OBJECT
public:
    explicit TqrMileageReport(QWidget* owner = nullptr);
    ~TqrMileageReport() override;
};

// The instance created at start-up; nullptr before and after the run.
inline TqrMileageReport* qrMileageReport = nullptr;

}  // namespace ledgrix::tax
