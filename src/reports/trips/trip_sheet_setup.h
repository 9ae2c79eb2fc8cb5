#pragma once
// Setup of the trip sheet (Report > Trip Reports > Trip Sheet).
// Until its content lands it is a shell: its caption and a Close button.

#include <QDialog>

namespace ledgrix::reports::trips {

class TtripSheetSetup : public QDialog {
    Q_OBJECT
public:
    explicit TtripSheetSetup(QWidget* owner = nullptr);
    ~TtripSheetSetup() override;
};

// The dialog while a command shows it; nullptr otherwise.
inline TtripSheetSetup* tripSheetSetup = nullptr;

}  // namespace ledgrix::reports::trips
