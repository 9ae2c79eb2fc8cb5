#pragma once
// Options of the totals by trailer and jurisdiction (Report > Trip Reports > Totals by Trailer/State).
// Until its content lands it is a shell: its caption and a Close button.

#include <QDialog>

namespace ledgrix::reports::trips {

class TTripTrailerAnalysisForm : public QDialog {
    Q_OBJECT
public:
    explicit TTripTrailerAnalysisForm(QWidget* owner = nullptr);
    ~TTripTrailerAnalysisForm() override;
};

// The dialog while a command shows it; nullptr otherwise.
inline TTripTrailerAnalysisForm* TripTrailerAnalysisForm = nullptr;

}  // namespace ledgrix::reports::trips
