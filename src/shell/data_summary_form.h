#pragma once
// The data summary (Utility > Data Summary): the overview of DataSummary in an
// editable text box, which the user can print. Opening the dialog writes one
// summary; each press of "&Summary" appends another below it.

#include <QDialog>
#include <QStringList>

class QPlainTextEdit;
class QPushButton;
class QStatusBar;

namespace ledgrix::shell {

class TdataSummaryForm : public QDialog {
    Q_OBJECT
public:
    explicit TdataSummaryForm(QWidget* owner = nullptr);
    ~TdataSummaryForm() override;

    QPlainTextEdit* summary = nullptr;
    QPushButton* summaryBtn = nullptr;  // "&Summary"
    QPushButton* printBtn = nullptr;    // "&Print"
    QPushButton* closeBtn = nullptr;
    QStatusBar* StatusBar1 = nullptr;

    void FormActivate();
    void summaryBtnClick();
    void printBtnClick();

protected:
    void showEvent(QShowEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void flush(QStringList& lines);
    bool m_activated = false;
};

// The dialog while a command shows it; nullptr otherwise.
inline TdataSummaryForm* dataSummaryForm = nullptr;

}  // namespace ledgrix::shell
