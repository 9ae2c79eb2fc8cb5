#pragma once
// Options of the totals by tractor and jurisdiction (Report > Trip Reports > Totals by Tractor/State).
// Until its content lands it is a shell: its caption and a Close button.

#include <QDialog>

namespace ledgrix::reports::trips {

class TTripAnalysisForm : public QDialog {
    Q_OBJECT
public:
    explicit TTripAnalysisForm(QWidget* owner = nullptr);
    ~TTripAnalysisForm() override;
};

// The dialog while a command shows it; nullptr otherwise.
inline TTripAnalysisForm* TripAnalysisForm = nullptr;

}  // namespace ledgrix::reports::trips
