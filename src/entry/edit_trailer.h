#pragma once
// The trailer editor (Utility > Edit Trailers).
// Until its content lands it is a shell: its caption and a Close button.

#include <QDialog>

class QStatusBar;

namespace ledgrix::entry {

class TEditTrailer : public QDialog {
    Q_OBJECT
public:
    explicit TEditTrailer(QWidget* owner = nullptr);
    ~TEditTrailer() override;

    // The hint bar while the dialog is shown.
    QStatusBar* TrailerEditStatusBar = nullptr;
};

// The dialog while a command shows it; nullptr otherwise.
inline TEditTrailer* EditTrailer = nullptr;

}  // namespace ledgrix::entry
