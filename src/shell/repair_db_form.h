#pragma once
// Check and repair of the data files (File > Repair Data Files). The dialog
// shows the log of RepairDb (repair_db.h) and prints it.

#include "platform/ui/widget_fwd.h"
#include "shell/repair_db.h"

#include <QDialog>

namespace ledgrix::shell {

class TRepairDbForm : public QDialog {
    Q_OBJECT
public:
    explicit TRepairDbForm(QWidget* owner = nullptr);
    ~TRepairDbForm() override;

    void FormActivate();
    void repairBtnClick();
    void printBtnClick();
    // Asks the run in progress to stop before its next table.
    void stopBtnClick();
    // The printable log.
    std::shared_ptr<const report::Document> logDocument() const;

    QPlainTextEdit* repairMsg = nullptr;
    QPushButton* repairBtn = nullptr;
    QPushButton* printBtn = nullptr;
    QPushButton* closeBtn = nullptr;
    QPushButton* stopBtn = nullptr;  // enabled while a run is in progress
    QProgressBar* repairProgressBar = nullptr;
    QLabel* checking = nullptr;
    QStatusBar* StatusBar1 = nullptr;

    RepairDb& run() { return m_run; }

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;

private:
    void showLog();

    RepairDb m_run;
    bool m_activated = false;
    bool m_running = false;
    bool m_stopRequested = false;
};

// The dialog while a command shows it; nullptr otherwise.
inline TRepairDbForm* RepairDbForm = nullptr;

}  // namespace ledgrix::shell
