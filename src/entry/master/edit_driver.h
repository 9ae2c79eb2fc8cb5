#pragma once
// The driver editor (Utility > Edit Drivers, and the trip entry dialog's
// Trip Options page). Every control is bound to the data module's
// DriverTable; the steps behind the buttons and keys are DriverEditor's.

#include "data/dialog_registry.h"
#include "entry/master/driver_editor.h"
#include "entry/master/master_editor_form.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QStatusBar;

namespace ledgrix::entry {

class TEditDriver : public MasterEditorForm, public data::EditDriverView {
    Q_OBJECT
public:
    explicit TEditDriver(QWidget* owner = nullptr);
    ~TEditDriver() override;

    DriverEditor& editor() { return m_driver; }

    QLineEdit* FirstNameEdit = nullptr;
    QLineEdit* MiddleNameEdit = nullptr;
    QLineEdit* LastNameEdit = nullptr;
    QLineEdit* Address1Edit = nullptr;
    QLineEdit* Address2Edit = nullptr;
    QLineEdit* CityEdit = nullptr;
    QComboBox* StateLookup = nullptr;
    QLineEdit* ZipCodeEdit = nullptr;
    QLineEdit* PhoneEdit = nullptr;
    QLineEdit* EmailEdit = nullptr;
    QLineEdit* CDLNumberEdit = nullptr;
    QLineEdit* CDLExpireDate = nullptr;
    QLineEdit* LicenseNumberEdit = nullptr;
    QLineEdit* LicenseExpireDate = nullptr;
    QLineEdit* NotifyName1Edit = nullptr;
    QLineEdit* NotifyPhone1Edit = nullptr;
    QLineEdit* NotifyName2Edit = nullptr;
    QLineEdit* NotifyPhone2Edit = nullptr;
    QLineEdit* AvailableFromDateEdit = nullptr;
    QLineEdit* AvailableToDateEdit = nullptr;
    QLineEdit* GroupEdit = nullptr;
    QLabel* GroupEditLabel = nullptr;
    QComboBox* activeFlagEdit = nullptr;
    QLabel* DBText1 = nullptr;
    // The hint bar while the dialog is shown.
    QStatusBar* DriverStatusBar = nullptr;

    // The name key of the driver when editing began.
    QString OriginalDriverName() const { return m_driver.originalId(); }

    // data::EditDriverView
    bool isVisible() const override { return QDialog::isVisible(); }
    QString lastNameText() const override;
    QString firstNameText() const override;
    QString middleNameText() const override;
    // The name is taken from the row, which at a state change still holds the
    // name as stored (a box being typed in shows the new text already).
    void setOriginalDriverName(const QString& name) override;

protected:
    void showEvent(QShowEvent* event) override;
    void focusKeyBox() override;
    bool controlKeyPress(QObject* watched, QKeyEvent* event) override;

private:
    DriverEditor m_driver;
    data::DialogRegistration<data::EditDriverView> m_registration{this};
};

// The dialog while a command shows it; nullptr otherwise.
inline TEditDriver* EditDriver = nullptr;

}  // namespace ledgrix::entry
