#pragma once
// Report form of the tractor statistics; created hidden at start-up.
// Until the report lands it is a shell: a hidden form with nothing to print.

#include <QDialog>

namespace ledgrix::reports::trips {

class TqrTruckStat : public QDialog {
    Q_OBJECT
public:
    explicit TqrTruckStat(QWidget* owner = nullptr);
    ~TqrTruckStat() override;
};

// The instance created at start-up; nullptr before and after the run.
inline TqrTruckStat* qrTruckStat = nullptr;

}  // namespace ledgrix::reports::trips
