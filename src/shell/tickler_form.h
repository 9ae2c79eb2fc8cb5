#pragma once
// The reminder editor (Utility > Edit Tickler) and the due-reminder scan; one
// long-lived instance created at start-up. The work is ReminderEditor's and
// ReminderBook's; the dialog binds its controls to TicklerTable.

#include "platform/ui/widget_fwd.h"
#include "shell/reminder_editor.h"

#include <QDialog>
#include <memory>

namespace ledgrix::ui {
class DatasetGrid;
class DatasetNavigator;
}

namespace ledgrix::shell {

class TTicklerForm : public QDialog {
    Q_OBJECT
public:
    explicit TTicklerForm(QWidget* owner = nullptr);
    ~TTicklerForm() override;

    // ---- controls
    QStatusBar* TicklerStatusBar = nullptr;  // one panel; a click shows or hides expired reminders
    QLabel* TicklerStatusPanel = nullptr;
    ui::DatasetGrid* RxDBGrid1 = nullptr;
    ui::DatasetNavigator* DBNavigator1 = nullptr;
    QLineEdit* AlarmDateEdit = nullptr;
    QLineEdit* AlarmTimeEdit = nullptr;
    QLineEdit* AlarmHintEdit = nullptr;
    QComboBox* ActionActiveEdit = nullptr;   // "Active" / "Inactive"
    QLabel* ActionDateTimeDisplay = nullptr;
    QToolButton* HelpButton = nullptr;
    QPlainTextEdit* AlarmMessageEdit = nullptr;
    QPushButton* tAddBtn = nullptr;
    QPushButton* tEditBtn = nullptr;
    QPushButton* tDelBtn = nullptr;
    QPushButton* tSaveBtn = nullptr;
    QPushButton* ResetBtn = nullptr;
    QPushButton* CloseBtn = nullptr;
    // The hint bar while the dialog is shown.
    QStatusBar* TicklerEditStatusBar = nullptr;

    // The due-reminder scan; `showDue`: whether due reminders are shown.
    void CheckEvents(bool showDue);

    ReminderEditor& editor() { return *m_editor; }

    // ---- handlers
    void FormShow();
    void FormActivate();
    void FormClose();
    void tAddBtnClick();
    void tEditBtnClick();
    void tSaveBtnClick();
    void tDelBtnClick();
    void ResetBtnClick();
    void HelpButtonClick();
    void CloseBtnClick();
    void TicklerStatusBarClick();

    void done(int result) override;
    void reject() override;  // Esc and the close box: as Close

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    template <class F>
    void guarded(F&& step);

    std::unique_ptr<ReminderEditor> m_editor;
    ReminderBook m_scanBook;
    bool m_closing = false;
};

// The instance created at start-up; nullptr before and after the run.
inline TTicklerForm* TicklerForm = nullptr;

}  // namespace ledgrix::shell
