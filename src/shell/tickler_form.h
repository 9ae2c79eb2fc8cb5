#pragma once
// The reminder editor (Utility > Edit Tickler); one long-lived instance created at start-up.
// Until the reminders land it is a shell: its caption and a Close button; CheckEvents
// scans nothing yet.

#include <QDialog>

class QStatusBar;

namespace ledgrix::shell {

class TTicklerForm : public QDialog {
    Q_OBJECT
public:
    explicit TTicklerForm(QWidget* owner = nullptr);
    ~TTicklerForm() override;

    // The hint bar while the dialog is shown.
    QStatusBar* TicklerEditStatusBar = nullptr;
    // The due-reminder scan; `showDue`: whether due reminders are shown.
    void CheckEvents(bool showDue);
};

// The instance created at start-up; nullptr before and after the run.
inline TTicklerForm* TicklerForm = nullptr;

}  // namespace ledgrix::shell
