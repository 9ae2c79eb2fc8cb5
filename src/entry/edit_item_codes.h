#pragma once
// The trip code editor (Utility > Edit Trip Codes).
// Until its content lands it is a shell: its caption and a Close button.

#include <QDialog>

class QStatusBar;

namespace ledgrix::entry {

class TEditItemCodes : public QDialog {
    Q_OBJECT
public:
    explicit TEditItemCodes(QWidget* owner = nullptr);
    ~TEditItemCodes() override;

    // The hint bar while the dialog is shown.
    QStatusBar* ItemCodeStatusBar = nullptr;
};

// The dialog while a command shows it; nullptr otherwise.
inline TEditItemCodes* EditItemCodes = nullptr;

}  // namespace ledgrix::entry
