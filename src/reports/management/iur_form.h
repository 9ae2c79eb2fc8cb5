#pragma once
// Options of the performance trends report (Report > Management > Performance Trends).
// Until its content lands it is a shell: its caption and a Close button.

#include <QDialog>

namespace ledgrix::reports::management {

class TiurForm : public QDialog {
    Q_OBJECT
public:
    explicit TiurForm(QWidget* owner = nullptr);
    ~TiurForm() override;
};

// The dialog while a command shows it; nullptr otherwise.
inline TiurForm* iurForm = nullptr;

}  // namespace ledgrix::reports::management
