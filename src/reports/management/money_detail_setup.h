#pragma once
// The options dialog the revenue and expense detail reports share: a week, a
// month or a date range; tractors or drivers, all or the checked ones; every
// trip code of the twin's category or one; one of four sort orders; a page per
// group. Print checks the options, sets the report's query on `adhoc` and
// previews TqrRevenueDetail or TqrExpenseDetail.

#include "reports/management/money_detail_report.h"
#include "reports/report_options_fwd.h"

#include <QDialog>

namespace ledgrix::reports::management {

class RadioGroup;

class MoneyDetailSetup : public QDialog {
public:
    MoneyDetailSetup(MoneyKind kind, QWidget* owner);
    ~MoneyDetailSetup() override;

    void FormCreate();
    void printBtnClick();
    MoneyDetailOptions options() const;
    MoneyKind kind() const { return m_kind; }

    // ---- controls
    QRadioButton* rbWeeklyIntvl = nullptr;
    QDateEdit* beginningDate = nullptr;
    QRadioButton* rbMonthlyIntvl = nullptr;
    QComboBox* monthCombo = nullptr;
    QComboBox* yearCombo = nullptr;
    QRadioButton* rbBetween = nullptr;  // rbRevenueBetween or rbExpenseBetween
    QDateEdit* reportStartDate = nullptr;
    QDateEdit* reportEndDate = nullptr;
    RadioGroup* rgReportGroup = nullptr;
    QTabWidget* SetupSelection = nullptr;
    ui::CheckTree* TruckSelect = nullptr;
    ui::CheckTree* DriverSelect = nullptr;
    QPushButton* SelectAllBtn = nullptr;
    QPushButton* SelectNoneBtn = nullptr;
    QPushButton* tripInvertSelectBtn = nullptr;
    QRadioButton* rbAllItems = nullptr;  // rbAllRevenue or rbAllExpense
    QRadioButton* rbSelectedItem = nullptr;
    QComboBox* ItemCodeCombo = nullptr;
    QCheckBox* cbSeparatePage = nullptr;
    QLabel* Label3 = nullptr;
    QRadioButton* rbPrintAll = nullptr;
    QRadioButton* rbPrintSelected = nullptr;
    RadioGroup* rgSortOption = nullptr;
    QPushButton* printBtn = nullptr;
    QPushButton* closeBtn = nullptr;
    QStatusBar* statusBar = nullptr;

    ReportOptionsFrame& frame() const { return *m_frame; }

    // The range buttons' rules.
    void weekClicked();
    void monthChanged();
    void betweenChosen();
    // Report kind from the radio group (or the page switch).
    void applyKind(bool drivers);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ui::CheckTree& shownTree() const;
    void followTree(const ui::CheckTree& tree);

    MoneyKind m_kind;
    ReportOptionsFrame* m_frame = nullptr;
    bool m_inverting = false;
};

}  // namespace ledgrix::reports::management
