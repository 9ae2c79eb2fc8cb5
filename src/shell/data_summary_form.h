#pragma once
// The data summary (Utility > Data Summary).
// Until its content lands it is a shell: its caption and a Close button.

#include <QDialog>

namespace ledgrix::shell {

class TdataSummaryForm : public QDialog {
    Q_OBJECT
public:
    explicit TdataSummaryForm(QWidget* owner = nullptr);
    ~TdataSummaryForm() override;
};

// The dialog while a command shows it; nullptr otherwise.
inline TdataSummaryForm* dataSummaryForm = nullptr;

}  // namespace ledgrix::shell
