#pragma once
// The trip code editor (Utility > Edit Trip Codes, and the trip entry
// dialog). Every control is bound to the data module's ItemCodeTable; the
// steps behind the buttons and keys are ItemCodeEditor's.

#include "data/dialog_registry.h"
#include "entry/master/item_code_editor.h"
#include "entry/master/master_editor_form.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QStatusBar;

namespace ledgrix::entry {

class TEditItemCodes : public MasterEditorForm, public data::EditItemCodesView {
    Q_OBJECT
public:
    explicit TEditItemCodes(QWidget* owner = nullptr);
    ~TEditItemCodes() override;

    ItemCodeEditor& editor() { return m_items; }

    QLineEdit* ItemCodeEdit = nullptr;
    QLineEdit* ItemCodeDescEdit = nullptr;
    QComboBox* ItemCodeCatSelect = nullptr;
    QGroupBox* FuelTypeOptions = nullptr;
    QCheckBox* RzDBCheckBox1 = nullptr;    // "Tractor Fuel"
    QCheckBox* ItemTaxableEdit = nullptr;  // "Taxed at pump "
    QPushButton* closeBtn = nullptr;       // "&Close"
    // The hint bar while the dialog is shown.
    QStatusBar* ItemCodeStatusBar = nullptr;

    // True while an add or edit started with the dialog's buttons is on.
    bool EditingAllowed() const { return m_items.editingAllowed(); }

    // data::EditItemCodesView
    bool isVisible() const override { return QDialog::isVisible(); }
    bool editingAllowed() const override { return m_items.editingAllowed(); }

    void AddBtnClick() override;

protected:
    int closeResult() const override { return QDialog::Accepted; }
    void focusKeyBox() override;
    void navigatorClicked(ui::DatasetNavigator::Button button) override;

private:
    void applyLockSet(bool enabled);

    ItemCodeEditor m_items;
    data::DialogRegistration<data::EditItemCodesView> m_registration{this};
};

// The dialog while a command shows it; nullptr otherwise.
inline TEditItemCodes* EditItemCodes = nullptr;

}  // namespace ledgrix::entry
