#pragma once
// Report form of the driver statistics; created hidden at start-up.
// Until the report lands it is a shell: a hidden form with nothing to print.

#include <QDialog>

namespace ledgrix::reports::trips {

class TqrDriverStat : public QDialog {
    Q_OBJECT
public:
    explicit TqrDriverStat(QWidget* owner = nullptr);
    ~TqrDriverStat() override;
};

// The instance created at start-up; nullptr before and after the run.
inline TqrDriverStat* qrDriverStat = nullptr;

}  // namespace ledgrix::reports::trips
