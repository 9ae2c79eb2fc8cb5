#pragma once
// The state mileage tax calculation dialog (Actions > Calculate Taxes > State
// Mileage Taxes): the user picks a state and a period, Calculate runs that
// state's weight-distance routine (state_mileage_taxes.h) and, when asked,
// shows the new set's return at once (select_state_tax_report.h).
//
// The proposals and period dates are plain functions below; the dialog only
// wires them to its controls.

#include "data/dialog_registry.h"
#include "platform/core/date.h"
#include "platform/ui/widget_fwd.h"

#include <QDialog>
#include <cstdint>

namespace ledgrix::tax {

// rgCalcPeriod's items.
enum class CalcPeriod { Annually = 0, Monthly = 1, Quarterly = 2 };
QChar periodLetter(CalcPeriod period);  // "A", "M", "Q"

// What the dialog proposes when it opens on `today`.
struct StateTaxProposal {
    int month = 1;             // the month before today's (January: December)
    int quarter = 1;           // the quarter before today's (January-March: 4)
    int firstYear = 0;         // the year list runs firstYear .. firstYear + 10
    int yearIndex = 5;         // this year from April on, else last year
    ledgrix::Date start, end;  // the quarter before today's
    int year() const { return firstYear + yearIndex; }
};
StateTaxProposal proposeStateTaxPeriod(ledgrix::Date today);

// The first and last day of the chosen year, month (1-12) or quarter (1-4).
struct StatePeriodDates {
    ledgrix::Date start, end;
};
StatePeriodDates statePeriodDates(CalcPeriod period, int year, int month, int quarter);

extern const QString StatePickText;          // "You must select a state "
extern const QString DateRangeRatesText;     // "Please select a date range that includes rates"
extern const QString FrequencyMismatchText;  // "The calculation frequency you have selected does not match ..."
extern const QString StartBeforeEndText;     // "The start date must be prior to the end date"
extern const QString NoDataFitText;          // "No data fit the criteria you specified."

class TCalculateStateTaxesForm : public QDialog, public data::CalculateStateTaxesView {
    Q_OBJECT
public:
    explicit TCalculateStateTaxesForm(QWidget* owner = nullptr);
    ~TCalculateStateTaxesForm() override;

    // ---- controls
    QButtonGroup* rgCalcPeriod = nullptr;
    QComboBox* YearCombo = nullptr;
    QComboBox* MonthCombo = nullptr;
    QComboBox* QuarterCombo = nullptr;
    QLabel* MonthLabel = nullptr;
    QLabel* QuarterLabel = nullptr;
    QListWidget* StateList = nullptr;
    QPushButton* searchBtn = nullptr;
    QLineEdit* StartDateEdit = nullptr;
    QLineEdit* EndDateEdit = nullptr;
    QCheckBox* cbUseTempRates = nullptr;
    QLabel* TaxRateStatusLabel = nullptr;
    QCheckBox* cbShowReport = nullptr;
    QPushButton* CalculateBtn = nullptr;
    QPushButton* closeBtn = nullptr;
    // The hint bar while the dialog is shown.
    QStatusBar* calcstatetaxStatusBar = nullptr;

    // Set when an incremental search in the state list finds a state.
    bool StatePicked = false;

    // ---- handlers
    void FormActivate();
    void rgCalcPeriodClick();
    void YearComboChange();
    void MonthComboChange();
    void QuarterComboChange();
    void StartDateEditChange();
    void EndDateEditChange();
    void cbUseTempRatesClick();
    void StateListMatch();
    void searchBtnClick();
    void CalculateBtnClick();
    void closeBtnClick();
    void ChangeDefaultDates();
    void ShowRateStatus();

    CalcPeriod calcPeriod() const;
    void setCalcPeriod(CalcPeriod period);
    bool ratesFound() const { return m_ratesFound; }
    // Selects the state list's line of `stateId`; false when it has none.
    bool selectState(const QString& stateId);
    // The set the last Calculate wrote (0: none).
    std::int32_t lastCalculation() const { return m_lastCalculation; }

    // ---- data::CalculateStateTaxesView
    bool isVisible() const override { return QDialog::isVisible(); }
    bool statePicked() const override { return StatePicked; }
    int calcPeriodItemCount() const override { return 3; }
    void setCalcPeriodIndex(int index) override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Levy { Oregon, Idaho, Kentucky, NewMexico, NewYork };
    void runState(Levy levy, QChar letter);
    void showReturn(Levy levy, std::int32_t id);
    void dateChanged(QLineEdit* edit);
    void pickDate(QLineEdit* edit);
    int selectedYear() const;

    bool m_ratesFound = false;
    int m_updating = 0;
    std::int32_t m_lastCalculation = 0;
    data::DialogRegistration<data::CalculateStateTaxesView> m_registration{this};
};

// The dialog while a command shows it; nullptr otherwise.
inline TCalculateStateTaxesForm* CalculateStateTaxesForm = nullptr;

}  // namespace ledgrix::tax
