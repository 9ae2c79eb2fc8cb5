#pragma once
// The route editor (Utility > Edit Routes).
// Until its content lands it is a shell: its caption and a Close button.

#include <QDialog>

class QStatusBar;

namespace ledgrix::entry {

class TEditRoute : public QDialog {
    Q_OBJECT
public:
    explicit TEditRoute(QWidget* owner = nullptr);
    ~TEditRoute() override;

    // The hint bar while the dialog is shown.
    QStatusBar* RouteEditStatusBar = nullptr;
};

// The dialog while a command shows it; nullptr otherwise.
inline TEditRoute* EditRoute = nullptr;

}  // namespace ledgrix::entry
