#pragma once
// The reminder pop-up: one due reminder (TLedgrixMain.CurrentTicklerKey) with
// Dismiss, Ignore and Snooze. Created for each due reminder with the reminder
// editor as owner and released after it closes.

#include <QDialog>
#include <chrono>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace ledgrix::shell {

class TShowEvent final : public QDialog {
    Q_OBJECT
public:
    explicit TShowEvent(QWidget* owner = nullptr);
    ~TShowEvent() override;

    // ---- controls
    QPlainTextEdit* DBMemo1 = nullptr;   // ActionMessage
    QLabel* TimeLabel = nullptr;         // ActionDateTime as text
    QLabel* DBText1 = nullptr;           // ActionHint, red bold
    QPushButton* DismissBtn = nullptr;
    QPushButton* IgnoreBtn = nullptr;
    QPushButton* SnoozeBtn = nullptr;
    QComboBox* SnoozeTimeList = nullptr; // free text allowed

    // The interval of an item index of SnoozeTimeList.
    static std::chrono::seconds SnoozeListToDays(int itemIndex);

    // ---- handlers
    void FormShow();
    void SnoozeBtnClick();
    void DismissBtnClick();

protected:
    void showEvent(QShowEvent* event) override;
};

}  // namespace ledgrix::shell
