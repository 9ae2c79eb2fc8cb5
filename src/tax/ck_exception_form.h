#pragma once
// The data error check dialog (Actions > Check Data for Errors, and Check in
// the IFTA calculation dialog): the user chooses the trips and the error level,
// runs the optional repairs (data_error_repairs.h) and the check
// (data_error_check.h), watches the progress and the rolling counters, and
// prints, saves or copies the list of findings. The dialog is thin: the check,
// the repairs and the printed list are built apart from it.

#include "platform/ui/widget_fwd.h"
#include "tax/ck_exception.h"

#include <QDialog>
#include <QStringList>
#include <memory>

class QPrinter;

namespace ledgrix::ui {
class RadioGroupBox;
class TOdometer;
}  // namespace ledgrix::ui

namespace ledgrix::report {
class Document;
}

namespace ledgrix::tax {

class TckExceptionForm : public QDialog {
    Q_OBJECT
public:
    explicit TckExceptionForm(QWidget* owner = nullptr);
    ~TckExceptionForm() override;

    // The help text of the "?" button.
    static QString helpText();
    // The list as one printed document: one list line a report line, titled `title`.
    static std::shared_ptr<const report::Document> findingsDocument(const QStringList& lines, const QString& title);

    // ---- controls
    QPlainTextEdit* ckMemo = nullptr;
    QGroupBox* gbRangeDates = nullptr;
    QRadioButton* rbAllData = nullptr;
    QRadioButton* rbCurrentQuarter = nullptr;
    QRadioButton* rbPreviousQuarter = nullptr;
    QRadioButton* rbDateRange = nullptr;
    QDateEdit* rangeStartDate = nullptr;
    QDateEdit* rangeEndDate = nullptr;
    ui::RadioGroupBox* rgErrorLevel = nullptr;
    QPushButton* checkBtn = nullptr;
    QPushButton* closeBtn = nullptr;
    QCheckBox* cbFixErrors = nullptr;
    QPushButton* printBtn = nullptr;
    QPushButton* saveBtn = nullptr;
    QPushButton* clipboardBtn = nullptr;
    QPushButton* abortBtn = nullptr;
    QPushButton* SpeedButton1 = nullptr;
    QProgressBar* ckProgress = nullptr;
    ui::TOdometer* wCountO = nullptr;
    ui::TOdometer* eCountO = nullptr;
    QStatusBar* StatusBar1 = nullptr;

    // ---- event handlers
    void FormCreate();
    void FormShow();
    void rbAllDataClick();
    void rbCurrentQuarterClick();
    void rbPreviousQuarterClick();
    void rbDateRangeClick();
    void rangeStartDateAcceptDate();
    void rangeEndDateAcceptDate();
    void checkBtnClick();
    void abortBtnClick();
    void printBtnClick();
    void saveBtnClick();
    void clipboardBtnClick();
    void SpeedButton1Click();

    // What the check and the repairs read of the dialog.
    CheckRange range() const;
    ErrorLevel level() const;
    // The lines of the list as they stand.
    QStringList listLines() const;
    // The printer Print offers in the print dialog, kept for the next Print.
    QPrinter& printer();

    // Closing waits until a running check or repair has ended.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    class Progress;
    void choose(QRadioButton* button);
    void setDates(ledgrix::Date start, ledgrix::Date end);

    ledgrix::Date m_earliest;  // the earliest and latest trip StartDate, read once
    ledgrix::Date m_latest;
    bool m_shown = false;
    bool m_running = false;  // the repairs or the check run (the queue runs meanwhile)
    FindingList m_list;
    StopFlag m_stop;
    std::unique_ptr<QPrinter> m_printer;
};

// The dialog while a command shows it; nullptr otherwise.
inline TckExceptionForm* ckExceptionForm = nullptr;

}  // namespace ledgrix::tax
