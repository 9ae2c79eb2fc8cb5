#pragma once
// The IFTA calculation dialog (Actions > Calculate Taxes > IFTA): the user
// chooses the period, fleet or group, the scope and the rate source, and one
// press of Calculate is one run (ifta_run.h), after which the dialog closes.
// The dialog is a thin form: the run, the rate arrays and what the dialog reads
// (tax_calc_setup.h) live apart from it.

#include "platform/ui/widget_fwd.h"
#include "tax/ifta_run.h"
#include "tax/tax_calc_setup.h"
#include "tax/tax_rates.h"

#include <QDialog>
#include <functional>

namespace ledgrix::tax {

// One press of Calculate, as the dialog makes it: asks the doubts about the
// period (IftaRun::doubtsAbout; an answer other than Yes ends it early), runs
// `request`, calls `ended` once the run can no longer be stopped, shows what
// the run found in order, and keeps or removes a set that asked by the
// clerk's answers (OK to every question keeps it).
IftaRunResult calculateTelling(IftaRun& run, const IftaRunRequest& request, const std::function<void()>& ended = {});

class TTaxCalcForm : public QDialog {
    Q_OBJECT
public:
    explicit TTaxCalcForm(QWidget* owner = nullptr);
    ~TTaxCalcForm() override;

    // The hint bar while the dialog is shown.
    QStatusBar* TaxCalcStatusBar = nullptr;

    // ---- the rate arrays of the calculation unit (rateArrays()), on the data set "zyn"
    static int LoadRateArray(bool temporary, ledgrix::Date start, ledgrix::Date end);
    static int LoadTruckRateArray(ledgrix::Date start, ledgrix::Date end);
    static int GetStateRateCount(const QString& state);
    static void GetStateRate(const QString& state, ledgrix::Date date, StateRateResult& result);
    static void GetStateTruckRate(const QString& state, std::int32_t truckKey, ledgrix::Date date,
                                  TruckRateResult& result);

    // ---- controls
    QRadioButton* rbMonth = nullptr;
    QRadioButton* rbQuarter = nullptr;
    QComboBox* YearCombo = nullptr;
    QComboBox* MonthCombo = nullptr;
    QComboBox* QuarterCombo = nullptr;
    QLabel* MonthLabel = nullptr;
    QLabel* QuarterLabel = nullptr;
    QLineEdit* StartDateEdit = nullptr;
    QLineEdit* EndDateEdit = nullptr;
    QRadioButton* rbFleet = nullptr;
    QRadioButton* rbGroup = nullptr;
    QListWidget* groupListBox = nullptr;
    QButtonGroup* rgCalcScope = nullptr;  // 0 "States Only", 1 "States and Tractors"
    QRadioButton* RadioButton1 = nullptr;
    QRadioButton* RadioButton2 = nullptr;
    QComboBox* StatePickList = nullptr;
    QCheckBox* cbExcludeNonIFTA = nullptr;
    QCheckBox* cbUseTempRates = nullptr;
    QLabel* RateStatusLabel = nullptr;
    QLabel* lastCalcId = nullptr;
    QLabel* lastCalcPeriod = nullptr;
    QLabel* lastCalcYear = nullptr;
    QLabel* lastCalcQuarter = nullptr;
    QLabel* lastCalcMonth = nullptr;
    QLabel* lastCalcStart = nullptr;
    QLabel* lastCalcEnd = nullptr;
    QProgressBar* CalcProgressBar = nullptr;
    QLabel* Label2 = nullptr;  // the note beside the progress bar
    QPushButton* CalculateBtn = nullptr;
    QPushButton* CloseBtn = nullptr;
    QPushButton* eraseBtn = nullptr;
    QPushButton* BitBtn1 = nullptr;  // "Check"
    QPushButton* StopBtn = nullptr;  // enabled while a run is in progress

    // ---- event handlers
    void FormActivate();
    void rgCalcPeriodClick();
    void MonthComboChange();
    void QuarterComboChange();
    void YearComboChange();
    bool YearComboExit();
    bool QuarterComboExit();
    void ChangeDefaultDates();
    void rbFleetClick();
    void rbGroupClick();
    void groupListBoxClick();
    void cbUseTempRatesClick();
    void cbExcludeNonIFTAClick();
    void eraseBtnClick();
    // Alt + right button released near the note's top-left corner: shows or hides Erase.
    void Label2MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, const QPoint& position);
    void CalculateBtnClick();
    void BitBtn1Click();
    // Asks the run in progress to stop at its next progress step.
    void StopBtnClick();
    bool running() const { return m_running; }

    // What a press of Calculate would run now.
    IftaRunRequest runRequest() const;

protected:
    void showEvent(QShowEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateRateStatus();
    void setDates(const PeriodDates& dates);
    int selectedYear() const;
    int selectedMonth() const;    // 1..12
    int selectedQuarter() const;  // 1..4

    EntryDates m_entries;
    bool m_monthDefault = false;
    bool m_groupNoteShown = false;
    bool m_activated = false;
    int m_updating = 0;  // > 0 while the dialog sets its own controls
    int m_progress = 0;
    bool m_running = false;
    bool m_stopRequested = false;
};

// The dialog while a command shows it; nullptr otherwise.
inline TTaxCalcForm* TaxCalcForm = nullptr;

}  // namespace ledgrix::tax
