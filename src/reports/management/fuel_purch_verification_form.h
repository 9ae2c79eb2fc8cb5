#pragma once
// Options of the fuel purchase verification (Report > Trip Reports > Fuel
// Purchase Verification): every purchase line grouped by state or tractor
// (detail, TqrFuelPurchVerification over the shared query `adhoc`) or the
// gallons, cost and price per gallon of each state and tractor pair (totals,
// TqrFuelPurchVerTotals over the work table). The options and the data of a
// run live in fuel_verification_data.h; the dialog gathers them.

#include "reports/management/fuel_verification_data.h"
#include "reports/report_options_fwd.h"

#include <QDialog>

namespace ledgrix::reports::management {

class RadioGroup;

class TfuelPurchVerificationForm : public QDialog {
    Q_OBJECT
public:
    explicit TfuelPurchVerificationForm(QWidget* owner = nullptr);
    ~TfuelPurchVerificationForm() override;

    void FormCreate();
    void printBtnClick();
    // The options as the controls stand.
    FuelVerificationOptions options() const;

    // ---- controls
    RadioGroup* rgFuelType = nullptr;
    QDateEdit* reportStartDate = nullptr;
    QDateEdit* reportEndDate = nullptr;
    QCheckBox* cbCheckDates = nullptr;
    RadioGroup* rgSortOption = nullptr;
    RadioGroup* rgReportType = nullptr;
    QTabWidget* SelectPage = nullptr;
    ui::CheckTree* stateSelect = nullptr;
    ui::CheckTree* TruckSelect = nullptr;
    QPushButton* SelectAllBtn = nullptr;
    QPushButton* SelectNoneBtn = nullptr;
    QPushButton* tripInvertSelectBtn = nullptr;
    QCheckBox* cbPrintSelect = nullptr;
    QCheckBox* cbNewPage = nullptr;
    QPushButton* printBtn = nullptr;
    QPushButton* CloseBtn = nullptr;
    // The hint bar while the dialog is shown.
    QStatusBar* fpvStatusBar = nullptr;

    ReportOptionsFrame& frame() const { return *m_frame; }

private:
    void runPrint(ReportRun& run, const FuelVerificationOptions& options);
    void typeClicked();
    void sortClicked();
    ui::CheckTree& shownTree() const;

    ReportOptionsFrame* m_frame = nullptr;
    bool m_inverting = false;
};

// The dialog while a command shows it; nullptr otherwise.
inline TfuelPurchVerificationForm* fuelPurchVerificationForm = nullptr;

}  // namespace ledgrix::reports::management
