#pragma once
// The trip dialog's Fuel, Other Road Expenses and Revenue pages. Their
// controls are bound to the data module's TripFuelTable, TripExpenseTable
// and TripRevenueTable; the steps behind the buttons, keys and edits are
// TripLines'. The dialog calls the TripPageWidget virtuals and forwards the
// data module's requests (EditTripView) to the public methods below.

#include "entry/trip/trip_lines.h"
#include "entry/trip/trip_page.h"
#include "platform/ui/dataset_model.h"

#include <QStringList>
#include <utility>
#include <vector>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace ledgrix::ui {
class DatasetNavigator;
class ComboBinding;
}  // namespace ledgrix::ui

namespace ledgrix::entry {

// What the three pages share: the line's buttons, navigator, grid, search
// box and the "Current Trip Information" labels.
class TripLinesPage : public TripPageWidget {
public:
    TripLines& lines() { return m_lines; }

    void addClick() override { m_lines.add(); }
    void delClick() override { m_lines.del(); }
    void editClick() override { m_lines.edit(); }
    void closeClick() override;
    // In the code list of an expense or revenue line, Ctrl+X drops a line
    // where nothing was entered and moves on to Close.
    bool ctrlXTaken() override;
    void focusAddButton() override;
    void showTripInfo() override;
    void enterPage() override { enterTrip(true); }
    // After a move the page is entered afresh for the trip moved to: its lines,
    // lists and labels, and a new line where new lines start by themselves.
    void showTrip() override { enterTrip(false); }

    QPushButton* addBtn() const { return m_add; }
    QPushButton* saveBtn() const { return m_save; }
    QPushButton* closeBtn() const { return m_close; }

protected:
    TripLinesPage(TripDialogHost& host, data::TripPage page, LineKind kind, QWidget* parent);

    // The page made ready for the current trip; `entering` is false after a
    // move on the page, where a missing-codes warning already was shown.
    virtual void enterTrip(bool entering) = 0;

    // Object names of the controls every page has.
    struct LineControlNames {
        const char* prefix;  // of the Add / Edit / Del / Save buttons' names
        const char* close;
        const char* navigator;
        const char* search;
        const char* grid;
        bool searchLooksUp;  // the search box looks the trip number up
    };
    // The Add / Edit / Del / Save / Close buttons, the navigator with its
    // Cancel, the search box and the grid of the page's lines, below the form.
    void buildLineControls(const LineControlNames& names, std::vector<ui::GridColumn> columns);
    // Controls bound to the line's fields, each in a row of the page's form
    // under `label`, in the order of the calls (which is the Tab order).
    void addRow(const QString& label, QWidget* control);
    QLineEdit* numberEdit(const char* name, const QString& field, int decimals, const QString& label);
    QLineEdit* dateEdit(const char* name, const QString& label);
    QLineEdit* textEdit(const char* name, const QString& field, const QString& label);
    // The leaving of an amount edit runs the page's calculation.
    virtual void amountLeft() { m_lines.calculate(); }
    void dateLeft(QLineEdit* edit);
    // A date was typed and accepted.
    virtual void dateAccepted() {}

    // The trip the dialog stands on.
    static std::int32_t currentTripKey();

    bool eventFilter(QObject* watched, QEvent* event) override;

    TripLines m_lines;
    QPushButton* m_add = nullptr;
    QPushButton* m_edit = nullptr;
    QPushButton* m_del = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_close = nullptr;
    QComboBox* m_dropLineList = nullptr;  // the code list whose Ctrl+X drops an empty line
    ui::DatasetNavigator* m_navigator = nullptr;
    QLineEdit* m_search = nullptr;
    ui::DatasetGrid* m_grid = nullptr;
    QLabel* m_startLabel = nullptr;
    QLabel* m_endLabel = nullptr;
    QLabel* m_numberLabel = nullptr;
    std::vector<std::pair<QLineEdit*, int>> m_numberEdits;  // edit, decimals
};

// "Fuel" (PageFuelExpense).
class FuelPage final : public TripLinesPage {
public:
    explicit FuelPage(TripDialogHost& host, QWidget* parent = nullptr);

    void enterTrip(bool entering) override;

    void leavePage() override;
    void saveClick() override;
    void focusFirstControl() override;

    // What the data module asks of FuelDriverLookup and ItemCodeLookup.
    void setFuelDriverItems(const std::vector<std::pair<QString, QString>>& shownAndValue);
    std::vector<QString> fuelDriverValues() const;
    void selectFuelDriver(int index);
    QString selectedFuelDriverValue() const;
    QString selectedItemCodeValue() const;
    // tsStateLookup's jurisdictions (the dialog's show step gives StateIdList).
    void setTruckStopStates(const QStringList& stateIds);

    // StateLookupClick, tsCityGridDblClick, tsAddBtnClick, tsSaveBtnClick.
    void StateLookupClick();
    void tsCityGridDblClick();
    void tsAddBtnClick();
    void tsSaveBtnClick();

    QComboBox* StateLookup = nullptr;
    QLineEdit* LogDateEdit = nullptr;
    QLineEdit* FuelQuantityEdit = nullptr;
    QLineEdit* PricePerUnitEdit = nullptr;
    QLineEdit* FuelAmountEdit = nullptr;
    QLineEdit* TaxPaidEdit = nullptr;
    QLineEdit* InvoiceNumberEdit = nullptr;
    QLineEdit* truckStopEdit = nullptr;
    QLineEdit* cityEdit = nullptr;
    QLineEdit* FuelCommentEdit = nullptr;
    QComboBox* ItemCodeLookup = nullptr;
    QComboBox* FuelDriverLookup = nullptr;
    QPushButton* FuelAddBtn = nullptr;
    QPushButton* FuelEditBtn = nullptr;
    QPushButton* FuelDelBtn = nullptr;
    QPushButton* FuelSaveBtn = nullptr;
    QPushButton* fpBtnClose = nullptr;
    QLineEdit* ISearchTextF = nullptr;
    ui::DatasetNavigator* DBNavigator5 = nullptr;
    ui::DatasetGrid* fuelGrid = nullptr;
    ui::DatasetGrid* tsCityGrid = nullptr;
    QComboBox* tsStateLookup = nullptr;
    QLineEdit* truckStopAddEdit = nullptr;
    QLineEdit* cityAddEdit = nullptr;
    QPushButton* tsAddBtn = nullptr;
    QPushButton* tsSaveBtn = nullptr;

protected:
    void amountLeft() override;
    void dateAccepted() override;

private:
    void selectDefaultCodeAndDriver();
    void setTruckStopEntry(bool on);

    ui::ComboBinding* m_codeBinding = nullptr;
    ui::ComboBinding* m_driverBinding = nullptr;
};

// "Other Road Expenses" (PageRoadExpense).
class RoadExpensePage final : public TripLinesPage {
public:
    explicit RoadExpensePage(TripDialogHost& host, QWidget* parent = nullptr);

    void enterTrip(bool entering) override;

    void leavePage() override;
    void saveClick() override;
    void focusFirstControl() override;

    QComboBox* ORECodeLookup = nullptr;
    QLineEdit* DescriptionEdit = nullptr;
    QLineEdit* ItemDateEdit = nullptr;
    QLineEdit* expenseQuantityEdit = nullptr;
    QLineEdit* expenseRateEdit = nullptr;
    QLineEdit* ItemAmountEdit = nullptr;
    QLineEdit* ItemInvoiceNumberEdit = nullptr;
    QComboBox* tripDriverLookupCombo = nullptr;
    QLineEdit* itemCommentEdit = nullptr;
    QPushButton* ExpAddBtn = nullptr;
    QPushButton* ExpEditBtn = nullptr;
    QPushButton* ExpDelBtn = nullptr;
    QPushButton* ExpSaveBtn = nullptr;
    QPushButton* oreBtnClose = nullptr;
    QLineEdit* ISearchTextE = nullptr;
    ui::DatasetNavigator* DBNavigator6 = nullptr;
    ui::DatasetGrid* expenseGrid = nullptr;

private:
    ui::ComboBinding* m_codeBinding = nullptr;
};

// "Revenue" (PageRevenueItems).
class RevenuePage final : public TripLinesPage {
public:
    explicit RevenuePage(TripDialogHost& host, QWidget* parent = nullptr);

    void enterTrip(bool entering) override;

    void saveClick() override;
    void focusFirstControl() override;

    QComboBox* revItemCodeLookup = nullptr;
    QLineEdit* revenueDescEdit = nullptr;
    QLineEdit* RevenueDateEdit = nullptr;
    QLineEdit* RevenueQuantityEdit = nullptr;
    QLineEdit* RevenueRateEdit = nullptr;
    QLineEdit* RevenueAmountEdit = nullptr;
    QLineEdit* RevenueHoursEdit = nullptr;
    QLineEdit* RevenueInvoiceEdit = nullptr;
    QLineEdit* revenueCommentEdit = nullptr;
    QPushButton* revAddBtn = nullptr;
    QPushButton* revEditBtn = nullptr;
    QPushButton* revDelBtn = nullptr;
    QPushButton* revSaveBtn = nullptr;
    QPushButton* revenueBtnClose = nullptr;
    QLineEdit* ISearchTextR = nullptr;
    ui::DatasetNavigator* DBNavigator7 = nullptr;
    ui::DatasetGrid* revenueGrid = nullptr;

private:
    ui::ComboBinding* m_codeBinding = nullptr;
};

}  // namespace ledgrix::entry
