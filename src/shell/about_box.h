#pragma once
// The about box (Help > About Ledgrix).
// Until its content lands it is a shell: its caption and a Close button.

#include <QDialog>

namespace ledgrix::shell {

class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* owner = nullptr);
    ~TAboutBox() override;
};

// The dialog while a command shows it; nullptr otherwise.
inline TAboutBox* AboutBox = nullptr;

}  // namespace ledgrix::shell
