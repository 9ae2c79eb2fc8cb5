#pragma once
// The state tax agency editor (Utility > Edit State Tax Options > Edit State
// Codes): lists the agency rows of StateTable, adds, edits, saves and deletes
// them and opens the truck rate list. Every control is bound to StateTable;
// the rules behind the controls are StateAgencyEditor's.
//
// Keys (acted on when released): Esc closes; Ctrl+A adds, Ctrl+D deletes,
// Ctrl+E edits, Ctrl+S saves, Ctrl+X cancels the entry, Ctrl+W shows the
// dialog's name in the hint bar.

#include "data/dialog_registry.h"
#include "entry/rates/state_agency_editor.h"
#include "platform/ui/control_helpers.h"

#include <QDialog>
#include <map>

class QComboBox;
class QKeyEvent;
class QLineEdit;
class QPushButton;
class QStatusBar;

namespace ledgrix::ui {
class DatasetGrid;
class DatasetNavigator;
}  // namespace ledgrix::ui

namespace ledgrix::entry {

class TEditState : public QDialog, public data::EditStateView {
    Q_OBJECT
public:
    explicit TEditState(QWidget* owner = nullptr);
    ~TEditState() override;

    StateAgencyEditor& editor() { return m_editor; }
    bool isVisible() const override { return QDialog::isVisible(); }

    // ---- upper panel "State Agency Edit"
    QLineEdit* StateIdEdit = nullptr;
    QLineEdit* AgencyEdit = nullptr;
    QLineEdit* AddressEdit = nullptr;
    QLineEdit* MoreAddressEdit = nullptr;
    QLineEdit* CityEdit = nullptr;
    QComboBox* StateEdit = nullptr;
    QLineEdit* ZipEdit = nullptr;
    QLineEdit* AccountNumberEdit = nullptr;
    QLineEdit* TaxIDNumberEdit = nullptr;
    QLineEdit* ContactEdit = nullptr;
    QLineEdit* PhoneEdit = nullptr;
    QLineEdit* FaxEdit = nullptr;
    QLineEdit* EmailEdit = nullptr;
    QLineEdit* StateNameEdit = nullptr;

    // ---- lower panel "State Tax Edit"
    QComboBox* UOMSelect = nullptr;
    QComboBox* FuelTypeSelect = nullptr;
    QComboBox* FrequencySelect = nullptr;
    QLineEdit* DueByEdit = nullptr;
    QComboBox* IFTAEntityCombo = nullptr;
    QComboBox* selectWhichTaxMiles = nullptr;
    QLineEdit* IFTAFueldDescriptionEdit = nullptr;
    QLineEdit* IFTASortOrderEdit = nullptr;
    QLineEdit* WDTRateEdit = nullptr;
    QComboBox* TaxMethodSelect = nullptr;
    QComboBox* mileageTypeSelect = nullptr;
    QComboBox* WDTEditCombo = nullptr;
    QComboBox* ReportTypeSelect = nullptr;
    QComboBox* TaxBasisSelect = nullptr;
    QComboBox* PayAtPumpSelect = nullptr;
    QComboBox* fuelSurchargeCombo = nullptr;
    QLineEdit* SurchargeTaxRateEdit = nullptr;
    QComboBox* selectWhichMilesTaxFuel = nullptr;

    // ---- left side and buttons
    QStatusBar* StatusBar1 = nullptr;
    ui::DatasetGrid* StateGrid = nullptr;
    QLineEdit* iSearch = nullptr;
    ui::DatasetNavigator* DBNavigator1 = nullptr;
    QPushButton* AddBtn = nullptr;
    QPushButton* EditBtn = nullptr;
    QPushButton* DelBtn = nullptr;
    QPushButton* SaveBtn = nullptr;
    QPushButton* closeBtn = nullptr;
    QPushButton* EditTruckRateBtn = nullptr;

    // The hint bar while the dialog is shown.
    QStatusBar* StateAgencyStatusBar = nullptr;

    // The list of a one-letter setting by its component name; nullptr when none.
    QComboBox* letterList(const QString& name) const;

    // ---- handlers
    void AddBtnClick();
    void EditBtnClick();
    void DelBtnClick();
    void SaveBtnClick();
    void closeBtnClick();
    void EditTruckRateBtnClick();

    // The window's close button lands here.
    void reject() override;
    // Every close gives the rate table and the agency order back.
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildUpperPanel();
    QWidget* buildLowerPanel();
    QWidget* buildLeftSide();
    QWidget* buildButtons();
    bool keyFilter(QLineEdit* edit, QKeyEvent* event);
    void agencyLeft();

    StateAgencyEditor m_editor;
    data::DialogRegistration<data::EditStateView> m_registration{this};
    std::map<QString, QComboBox*> m_letterLists;
    bool m_prepared = false;
    bool m_finished = false;
    ui::EditorKeys m_keys;
    int m_pressedKey = 0;  // the editor key pressed here, acted on when released
};

// The dialog while a command shows it; nullptr otherwise.
inline TEditState* EditState = nullptr;

}  // namespace ledgrix::entry
