#pragma once
// The frame the tractor and trailer editor dialogs share: the master editor
// frame with the lines both show (the ID, make and model boxes, fuel type,
// date acquired, acquisition type, notes, group, Active and the key), the
// group box enabled as the preferences say, the identifier box taking the
// focus, and the navigator's insert button setting the fuel type.

#include "entry/master/master_editor_form.h"
#include "entry/master/vehicle_editor.h"

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace ledgrix::entry {

class VehicleEditorForm : public MasterEditorForm {
    Q_OBJECT
public:
    QComboBox* FuelTypeSelect = nullptr;
    QLineEdit* DateAcquireEdit = nullptr;
    QComboBox* AcquisitionTypeSelect = nullptr;
    QLineEdit* GroupEdit = nullptr;
    QComboBox* ActiveFlagEdit = nullptr;
    QLabel* DBText1 = nullptr;

protected:
    // The editor is a member of the derived dialog, not built yet: only its
    // address is kept here.
    VehicleEditorForm(VehicleEditor& editor, QWidget* owner);
    ~VehicleEditorForm() override;

    // The lines the dialogs start with, in `grid` (buildFrame's): the ID
    // `idCaption` on `idField`, make and model, named "<prefix>IdEdit",
    // "<prefix>MakeEdit" and "<prefix>ModelEdit" (typed in capitals when
    // `capitals`), then the fuel type list and the date acquired.
    struct Head {
        const char* prefix;
        const char* idCaption;
        const char* idField;
        bool capitals;
        const QStringList& fuelWords;
        const QStringList& fuelCodes;
    };
    void addHead(QGridLayout* grid, const Head& head, QLineEdit*& id, QLineEdit*& make, QLineEdit*& model);
    // The next line below those added so far.
    QLabel* addNextLine(const char* caption, std::initializer_list<QWidget*> controls);
    QComboBox* acquisitionBox();
    QPlainTextEdit* notesBox(QPlainTextEdit*& memo, const char* name);
    QLineEdit* groupBox(bool capitals);
    QComboBox* activeBox();
    // The last line, "Key", showing `keyField`.
    void addKeyLine(const char* keyField);

    void showEvent(QShowEvent* event) override;
    void focusKeyBox() override;
    void navigatorClicked(ui::DatasetNavigator::Button button) override;

private:
    VehicleEditor& m_vehicle;
    QGridLayout* m_grid = nullptr;
    int m_nextRow = 0;
    QLineEdit* m_idBox = nullptr;
};

}  // namespace ledgrix::entry
