#pragma once
// The data error check with its repairs (Actions > Check Data for Errors).
// Until its content lands it is a shell: its caption and a Close button.

#include <QDialog>

namespace ledgrix::tax {

class TckExceptionForm : public QDialog {
    Q_OBJECT
public:
    explicit TckExceptionForm(QWidget* owner = nullptr);
    ~TckExceptionForm() override;
};

// The dialog while a command shows it; nullptr otherwise.
inline TckExceptionForm* ckExceptionForm = nullptr;

}  // namespace ledgrix::tax
