#pragma once
// Check and repair of the data files (File > Repair Data Files).
// Until its content lands it is a shell: its caption and a Close button.

#include <QDialog>

namespace ledgrix::shell {

class TRepairDbForm : public QDialog {
    Q_OBJECT
public:
    explicit TRepairDbForm(QWidget* owner = nullptr);
    ~TRepairDbForm() override;
};

// The dialog while a command shows it; nullptr otherwise.
inline TRepairDbForm* RepairDbForm = nullptr;

}  // namespace ledgrix::shell
