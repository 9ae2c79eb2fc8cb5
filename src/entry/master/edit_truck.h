#pragma once
// The tractor editor (Utility > Edit Tractors, and the trip entry dialog's
// Trip Options page). Every control is bound to the data module's
// TruckTable; the steps behind the buttons and keys are TruckEditor's.

#include "data/dialog_registry.h"
#include "entry/master/truck_editor.h"
#include "entry/master/vehicle_editor_form.h"

class QStatusBar;

namespace ledgrix::entry {

class TEditTruck : public VehicleEditorForm, public data::EditTruckView {
    Q_OBJECT
public:
    explicit TEditTruck(QWidget* owner = nullptr);
    ~TEditTruck() override;

    TruckEditor& editor() { return m_truck; }

    QLineEdit* TruckIdEdit = nullptr;
    QLineEdit* TruckMakeEdit = nullptr;
    QLineEdit* TruckModelEdit = nullptr;
    QPlainTextEdit* CommentsEdit = nullptr;
    QLineEdit* LicenseNumberEdit = nullptr;
    QLineEdit* ExpireDateEdit = nullptr;
    QComboBox* LicenseStateLookup = nullptr;
    QLineEdit* OtherLicenseEdit = nullptr;
    QLineEdit* OthExpireDate = nullptr;
    QLineEdit* TruckVINEdit = nullptr;
    QLineEdit* TaxWeightEdit = nullptr;
    // The hint bar while the dialog is shown.
    QStatusBar* TruckEditStatusBar = nullptr;

    // The Tractor ID when editing began.
    QString OriginalTruckId() const { return m_truck.originalId(); }

    // data::EditTruckView
    bool isVisible() const override { return QDialog::isVisible(); }
    // Taken from the row, which at a state change still holds the stored ID.
    void setOriginalTruckId() override;

private:
    TruckEditor m_truck;
    data::DialogRegistration<data::EditTruckView> m_registration{this};
};

// The dialog while a command shows it; nullptr otherwise.
inline TEditTruck* EditTruck = nullptr;

}  // namespace ledgrix::entry
