/*
 * Presents one tractor record as rows of captioned controls bound to the shared TruckTable. The
 * constructor gets its grid from buildFrame, fills it row by row through local helpers and calls
 * watchKeys at the end. Bindings connect the controls to the table, while m_truck answers for the
 * record itself: its id, whether its group may be edited and how an insert is carried out. Focus,
 * show and navigator handling are overridden only where tractors need something of their own.
 */
#include "entry/edit_truck.h"

#include "data/data_module.h"
#include "entry/company_editor.h"
#include "platform/ui/field_binding.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStatusBar>

namespace ledgrix::entry {

// m_truck is passed to the base before it has been constructed, because bases are initialised
// ahead of members whatever order is written here. The base constructor must therefore only store
// it.
TEditTruck::TEditTruck(QWidget* owner) : MasterEditorForm(m_truck, owner), m_truck(globalPreferencesTarget()) {
    setObjectName(QStringLiteral("EditTruck"));
    setWindowTitle(QStringLiteral("Edit Tractor"));
    db::Table& t = data::zynDataModule().TruckTable;

    Texts texts;
    texts.heading = QStringLiteral("Tractor Edit");
    texts.searchLabel = QStringLiteral("Searc&h");
    QGridLayout* grid = buildFrame(texts,
                                   {{QStringLiteral("TruckID"), QStringLiteral("Tractor ID")},
                                    {QStringLiteral("Make"), QString()},
                                    {QStringLiteral("Model"), QString()},
                                    {QStringLiteral("FuelType"), QStringLiteral("Fuel")},
                                    {QStringLiteral("DateAcquired"), QStringLiteral("Date Acquired")},
                                    {QStringLiteral("AcquisitionType"), QStringLiteral("Acquisition Type")},
                                    {QStringLiteral("DateUpdate"), QStringLiteral("Date Update")},
                                    {QStringLiteral("TruckKey"), QString()}},
                                   TruckEditStatusBar, QStringLiteral("TruckEditStatusBar"));

    // Creates and binds a line edit, and sets the member passed by reference so that the row and
    // later methods can reach it. With capitals false the binding keeps its default letter case.
    auto edit = [&](QLineEdit*& e, const char* name, const char* field, bool capitals) {
        e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        auto* b = new ui::EditBinding(e, t, QString::fromLatin1(field));
        if (capitals)
            b->setCharCase(ui::EditBinding::CharCase::Upper);
        return e;
    };
    // Date fields use their own binding type; the box itself is still an ordinary QLineEdit.
    auto date = [&](QLineEdit*& e, const char* name, const char* field) {
        e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        new ui::DateEditBinding(e, t, QString::fromLatin1(field));
        return e;
    };
    // Shown texts and stored codes are parallel lists. For acquisition, Owner-Operator is the
    // third text and O the third code, so both lists must be changed together.
    auto combo = [&](QComboBox*& c, const char* name, const char* field, const QStringList& items,
                     const QStringList& values) {
        c = new QComboBox(this);
        c->setObjectName(QString::fromLatin1(name));
        new ui::ComboBinding(c, t, QString::fromLatin1(field), items, values);
        return c;
    };
    // Places the caption in column 0 and its controls in column 1 of the given row. Row numbers
    // are passed by hand, so inserting a row in the middle means renumbering those below it. At
    // least one control is required.
    auto line = [&](int row, const char* caption, std::initializer_list<QWidget*> controls) {
        auto* label = new QLabel(QString::fromUtf8(caption), this);
        grid->addWidget(label, row, 0);
        auto* box = new QHBoxLayout;
        for (QWidget* c : controls)
            box->addWidget(c);
        grid->addLayout(box, row, 1);
        // Links the caption to the row's first control, so that Alt+K from Ma&ke, for instance,
        // lands in TruckMakeEdit.
        label->setBuddy(*controls.begin());
    };

    // The id, make, model and group boxes are not set to upper case, while the licence numbers and
    // the VIN are.
    line(0, "Tractor &ID", {edit(TruckIdEdit, "TruckIdEdit", "TruckID", false)});
    line(1, "Ma&ke", {edit(TruckMakeEdit, "TruckMakeEdit", "Make", false)});
    line(2, "&Model", {edit(TruckModelEdit, "TruckModelEdit", "Model", false)});
    // Three fuels are offered here, with no entry for none.
    line(3, "Fuel &Type",
         {combo(FuelTypeSelect, "FuelTypeSelect", "FuelType",
                {QStringLiteral("Diesel"), QStringLiteral("Gasoline"), QStringLiteral("Propane")},
                {QStringLiteral("D"), QStringLiteral("G"), QStringLiteral("P")})});
    line(4, "&Date Acquired", {date(DateAcquireEdit, "DateAcquireEdit", "DateAcquired")});
    line(5, "&Acquisition Type",
         {combo(AcquisitionTypeSelect, "AcquisitionTypeSelect", "AcquisitionType",
                {QStringLiteral("Purchase"), QStringLiteral("Lease"), QStringLiteral("Owner-Operator")},
                {QStringLiteral("P"), QStringLiteral("L"), QStringLiteral("O")})});
    // The memo needs a multi-line widget and binding, so it is built outside the helpers. Its
    // caption is Notes and its field is Comments.
    CommentsEdit = new QPlainTextEdit(this);
    CommentsEdit->setObjectName(QStringLiteral("CommentsEdit"));
    new ui::MemoBinding(CommentsEdit, t, QStringLiteral("Comments"));
    line(6, "&Notes", {CommentsEdit});
    // Control and field names differ in this row: LicenseNumberEdit edits License and
    // ExpireDateEdit edits LicenseExpire.
    line(7, "&License / Expire Dt",
         {edit(LicenseNumberEdit, "LicenseNumberEdit", "License", true),
          date(ExpireDateEdit, "ExpireDateEdit", "LicenseExpire")});
    // Made ahead of its row because line takes finished widget pointers. The choices come from
    // StateLookupTable, while the selection belongs to the tractor's LicenseState field.
    LicenseStateLookup = new QComboBox(this);
    LicenseStateLookup->setObjectName(QStringLiteral("LicenseStateLookup"));
    new ui::LookupComboBinding(LicenseStateLookup, t, QStringLiteral("LicenseState"),
                               data::zynDataModule().StateLookupTable, QStringLiteral("StateId"),
                               QStringLiteral("StateId"));
    line(8, "License State", {LicenseStateLookup});
    line(9, "2nd License / Exp",
         {edit(OtherLicenseEdit, "OtherLicenseEdit", "OthLicense", true),
          date(OthExpireDate, "OthExpireDate", "OthLicenseExpire")});
    line(10, "Group", {edit(GroupEdit, "GroupEdit", "GroupCode", false)});
    line(11, "&VIN", {edit(TruckVINEdit, "TruckVINEdit", "Vin", true)});
    line(12, "Tax Weight", {edit(TaxWeightEdit, "TaxWeightEdit", "TaxWeight", false)});
    line(13, "Active",
         {combo(ActiveFlagEdit, "ActiveFlagEdit", "ActiveFlag", {QStringLiteral("Yes"), QStringLiteral("No")},
                {QStringLiteral("Y"), QStringLiteral("N")})});
    // Shows the record key as plain text, leaving no way to edit it from the form.
    DBText1 = new QLabel(this);
    DBText1->setObjectName(QStringLiteral("DBText1"));
    new ui::LabelBinding(DBText1, t, QStringLiteral("TruckKey"));
    line(14, "Key", {DBText1});

    // Comes after all rows, when each control exists.
    watchKeys();
}

// Members are destroyed before base classes, so m_truck no longer exists when the base destructor
// runs and the child widgets are deleted.
TEditTruck::~TEditTruck() = default;

// Reads the box and not the table, so an id still being typed is returned as typed.
QString TEditTruck::truckIdText() const { return TruckIdEdit->text(); }

// Takes the original id from the current record and disregards the argument, so calling this while
// the table is on another tractor records that tractor's id.
void TEditTruck::setOriginalTruckId(const QString& id) {
    (void)id;
    m_truck.setOriginalId(m_truck.currentId());
}

// Whether the group can be edited is asked anew on each show and applied before the base class
// handles the event.
void TEditTruck::showEvent(QShowEvent* event) {
    GroupEdit->setEnabled(m_truck.groupEnabled());
    MasterEditorForm::showEvent(event);
}

// The tractor id box serves as the key box.
void TEditTruck::focusKeyBox() { TruckIdEdit->setFocus(); }

// An insert is handled by m_truck in place of the base class, not in addition to it. Every other
// navigator button falls through to MasterEditorForm.
void TEditTruck::navigatorClicked(ui::DatasetNavigator::Button button) {
    if (button == ui::DatasetNavigator::Button::Insert)
        m_truck.navigatorInserted();
    else
        MasterEditorForm::navigatorClicked(button);
}

}  // namespace ledgrix::entry
