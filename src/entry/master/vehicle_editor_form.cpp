/*
 * Builds the lines common to the tractor and trailer dialogs, each bound to a field of the
 * editor's table. addHead() comes first, since it sets the grid and the row counter that the later
 * lines use. The remaining helpers make single boxes for the derived dialog to place. On showing
 * and on navigator clicks the form adds its own step to the master frame's handling.
 */
#include "entry/master/vehicle_editor_form.h"

#include "platform/ui/field_binding.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace ledgrix::entry {

VehicleEditorForm::VehicleEditorForm(VehicleEditor& editor, QWidget* owner)
    : MasterEditorForm(editor, owner), m_vehicle(editor) {}

VehicleEditorForm::~VehicleEditorForm() = default;

// Fills rows 0 to 4, so the next addNextLine() goes to row 5. It also sets m_idBox, which
// focusKeyBox() uses without a null test.
void VehicleEditorForm::addHead(QGridLayout* grid, const Head& head, QLineEdit*& id, QLineEdit*& make,
                                QLineEdit*& model) {
    m_grid = grid;
    m_nextRow = 0;
    db::Table& t = m_editor.table();
    const QString prefix = QString::fromLatin1(head.prefix);
    // Returns a temporary byte array. Its constData() is valid only to the end of the calling
    // statement, which is enough because boundEdit() makes a QString of it.
    const auto named = [&](const char* part) { return (prefix + QString::fromLatin1(part)).toLatin1(); };
    m_idBox = boundEdit(id, t, named("IdEdit").constData(), head.idField, head.capitals);
    addNextLine(head.idCaption, {m_idBox});
    addNextLine("Ma&ke", {boundEdit(make, t, named("MakeEdit").constData(), "Make", head.capitals)});
    addNextLine("&Model", {boundEdit(model, t, named("ModelEdit").constData(), "Model", head.capitals)});
    addNextLine("Fuel &Type",
                {boundCombo(FuelTypeSelect, t, "FuelTypeSelect", "FuelType", head.fuelWords, head.fuelCodes)});
    addNextLine("Date Acq&uired", {boundDate(DateAcquireEdit, t, "DateAcquireEdit", "DateAcquired")});
}

QLabel* VehicleEditorForm::addNextLine(const char* caption, std::initializer_list<QWidget*> controls) {
    return addLine(m_grid, m_nextRow++, caption, controls);
}

QComboBox* VehicleEditorForm::acquisitionBox() {
    return boundCombo(AcquisitionTypeSelect, m_editor.table(), "AcquisitionTypeSelect", "AcquisitionType",
                      acquisitionWords(), acquisitionCodes());
}

QPlainTextEdit* VehicleEditorForm::notesBox(QPlainTextEdit*& memo, const char* name) {
    memo = new QPlainTextEdit(this);
    memo->setObjectName(QString::fromLatin1(name));
    new ui::MemoBinding(memo, m_editor.table(), QStringLiteral("Comments"));
    return memo;
}

QLineEdit* VehicleEditorForm::groupBox(bool capitals) {
    return boundEdit(GroupEdit, m_editor.table(), "GroupEdit", "GroupCode", capitals);
}

QComboBox* VehicleEditorForm::activeBox() {
    return boundCombo(ActiveFlagEdit, m_editor.table(), "ActiveFlagEdit", "ActiveFlag",
                      {QStringLiteral("Yes"), QStringLiteral("No")}, {QStringLiteral("Y"), QStringLiteral("N")});
}

void VehicleEditorForm::addKeyLine(const char* keyField) {
    DBText1 = new QLabel(this);
    DBText1->setObjectName(QStringLiteral("DBText1"));
    new ui::LabelBinding(DBText1, m_editor.table(), QString::fromLatin1(keyField));
    addNextLine("Key", {DBText1});
}

void VehicleEditorForm::showEvent(QShowEvent* event) {
    // Needs groupBox() to have been called before the first showing, as GroupEdit is null until
    // then. The setting is read again at each showing.
    GroupEdit->setEnabled(m_vehicle.groupEnabled());
    MasterEditorForm::showEvent(event);
}

void VehicleEditorForm::focusKeyBox() { m_idBox->setFocus(); }

void VehicleEditorForm::navigatorClicked(ui::DatasetNavigator::Button button) {
    // Insert does not go on to the base handler, because navigatorInserted() sets the focus
    // itself.
    if (button == ui::DatasetNavigator::Button::Insert)
        m_vehicle.navigatorInserted();
    else
        MasterEditorForm::navigatorClicked(button);
}

}  // namespace ledgrix::entry
