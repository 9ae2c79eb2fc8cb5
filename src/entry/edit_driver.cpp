/*
 * Lays out the driver form as captioned rows of controls, each tied to a field of the shared
 * DriverTable, so values pass between box and table through the bindings rather than through code
 * here. The constructor first has buildFrame supply the grid, then adds the rows through small
 * local helpers, and finishes with watchKeys. Record logic is left to m_driver, which the methods
 * below ask for the current id and for whether the group box is usable. The remaining overrides
 * adapt the general MasterEditorForm to drivers: where focus goes, and which boxes get phone key
 * handling.
 */
#include "entry/edit_driver.h"

#include "data/data_module.h"
#include "entry/company_editor.h"
#include "platform/ui/field_binding.h"

#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>

namespace ledgrix::entry {

// Base classes are constructed before members, so MasterEditorForm is handed m_driver before
// m_driver's own constructor has run. The base constructor may keep the reference but must not
// call into it.
TEditDriver::TEditDriver(QWidget* owner)
    : MasterEditorForm(m_driver, owner), m_driver(globalPreferencesTarget()) {
    setObjectName(QStringLiteral("EditDriver"));
    setWindowTitle(QStringLiteral("Driver Edit"));
    db::Table& t = data::zynDataModule().DriverTable;

    Texts texts;
    texts.heading = QStringLiteral("Driver Edit");
    texts.searchLabel = QStringLiteral("Searc&h");
    texts.addHint = QStringLiteral("Add a new driver entry");
    texts.editHint = QStringLiteral("Edit the current driver entry");
    texts.delHint = QStringLiteral("Delete the current driver entry");
    texts.saveHint = QStringLiteral("Save the current driver entry");
    QGridLayout* grid = buildFrame(texts,
                                   {{QStringLiteral("LastName"), QStringLiteral("Last Name")},
                                    {QStringLiteral("FirstName"), QStringLiteral("First Name")},
                                    {QStringLiteral("Phone"), QString()},
                                    {QStringLiteral("Address1"), QStringLiteral("Address")},
                                    {QStringLiteral("City"), QString()},
                                    {QStringLiteral("State"), QString()}},
                                   DriverStatusBar, QStringLiteral("DriverStatusBar"));

    // Creates a line edit, stores it in the member passed by reference and binds it to one field
    // of the driver table. The control name and the field name are separate arguments and may
    // differ: ZipCodeEdit, for example, is bound to the field Zip. A misspelt field name is a
    // plain string, so the compiler will not catch it.
    auto edit = [&](QLineEdit*& e, const char* name, const char* field, bool capitals) {
        e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        auto* b = new ui::EditBinding(e, t, QString::fromLatin1(field));
        if (capitals)
            b->setCharCase(ui::EditBinding::CharCase::Upper);
        return e;
    };
    // Same pattern as edit, but with the date binding and no letter case option.
    auto date = [&](QLineEdit*& e, const char* name, const char* field) {
        e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        new ui::DateEditBinding(e, t, QString::fromLatin1(field));
        return e;
    };
    // Puts the caption in grid column 0 and the controls side by side in column 1. The list must
    // hold at least one control, because its first element is dereferenced for the buddy.
    auto line = [&](int row, const char* caption, std::initializer_list<QWidget*> controls) {
        auto* label = new QLabel(QString::fromUtf8(caption), this);
        grid->addWidget(label, row, 0);
        auto* box = new QHBoxLayout;
        for (QWidget* c : controls)
            box->addWidget(c);
        grid->addLayout(box, row, 1);
        // The buddy makes the caption's & shortcut work: Alt+F on row 0 moves focus to
        // FirstNameEdit, the first control in that row.
        label->setBuddy(*controls.begin());
        return label;
    };

    // A braced list is evaluated left to right, so these boxes are created in reading order, which
    // is also Qt's default tab order.
    line(0, "&First / Middle / Last Name",
         {edit(FirstNameEdit, "FirstNameEdit", "FirstName", true), edit(MiddleNameEdit, "MiddleNameEdit", "MiddleName", true),
          edit(LastNameEdit, "LastNameEdit", "LastName", true)});
    line(1, "Address &1", {edit(Address1Edit, "Address1Edit", "Address1", true)});
    line(2, "Address &2", {edit(Address2Edit, "Address2Edit", "Address2", true)});
    // Created before its row is built, because the list passed to line reads the StateLookup
    // pointer at that moment.
    StateLookup = new QComboBox(this);
    StateLookup->setObjectName(QStringLiteral("StateLookup"));
    setHint(StateLookup, QStringLiteral("Select state"));
    new ui::LookupComboBinding(StateLookup, t, QStringLiteral("State"), data::zynDataModule().StateLookupTable,
                               QStringLiteral("StateId"), QStringLiteral("StateId"));
    line(3, "&City / State / Zip",
         {edit(CityEdit, "CityEdit", "City", true), StateLookup, edit(ZipCodeEdit, "ZipCodeEdit", "Zip", true)});
    // The phone number keeps its letter case, while the email address is set to upper case like
    // the name and address boxes.
    line(4, "&Phone / Email", {edit(PhoneEdit, "PhoneEdit", "Phone", false), edit(EmailEdit, "EmailEdit", "Email", true)});
    line(5, "C&DL Number / Expire Date",
         {edit(CDLNumberEdit, "CDLNumberEdit", "CDLNumber", true), date(CDLExpireDate, "CDLExpireDate", "CDLExpireDate")});
    line(6, "&Other Number / Expire Date",
         {edit(LicenseNumberEdit, "LicenseNumberEdit", "LicenseNumber", true),
          date(LicenseExpireDate, "LicenseExpireDate", "LicenseExpireDate")});
    line(7, "&Notify Name / Phone",
         {edit(NotifyName1Edit, "NotifyName1Edit", "NotifyName1", true),
          edit(NotifyPhone1Edit, "NotifyPhone1Edit", "NotifyPhone1", false)});
    line(8, "&Alternate Notify Name / Phone",
         {edit(NotifyName2Edit, "NotifyName2Edit", "NotifyName2", true),
          edit(NotifyPhone2Edit, "NotifyPhone2Edit", "NotifyPhone2", false)});
    line(9, "Start / &Terminate Dates",
         {date(AvailableFromDateEdit, "AvailableFromDateEdit", "AvailableFromDate"),
          date(AvailableToDateEdit, "AvailableToDateEdit", "AvailableToDate")});
    // This caption is kept in a member so that showEvent can enable and disable it together with
    // its box.
    GroupEditLabel = line(10, "Group", {edit(GroupEdit, "GroupEdit", "GroupCode", true)});
    GroupEditLabel->setObjectName(QStringLiteral("GroupEditLabel"));
    activeFlagEdit = new QComboBox(this);
    activeFlagEdit->setObjectName(QStringLiteral("activeFlagEdit"));
    // The two lists pair up by position: Yes stands for the stored Y and No for N. Keep them the
    // same length and in the same order.
    new ui::ComboBinding(activeFlagEdit, t, QStringLiteral("ActiveFlag"), {QStringLiteral("Yes"), QStringLiteral("No")},
                         {QStringLiteral("Y"), QStringLiteral("N")});
    line(11, "Active", {activeFlagEdit});
    // The key is shown in a label, not a line edit, so the user can see it but not type over it.
    DBText1 = new QLabel(this);
    DBText1->setObjectName(QStringLiteral("DBText1"));
    new ui::LabelBinding(DBText1, t, QStringLiteral("DriverKey"));
    line(12, "Key", {DBText1});

    // Runs last, once all the controls of the form have been created.
    watchKeys();
}

// m_driver is destroyed before the base class part, and the child widgets are deleted later still,
// in the QWidget destructor. Code that runs during their teardown must not use m_driver.
TEditDriver::~TEditDriver() = default;

// These three return what the boxes show at the moment, which may include typing not yet written
// to the table.
QString TEditDriver::lastNameText() const { return LastNameEdit->text(); }
QString TEditDriver::firstNameText() const { return FirstNameEdit->text(); }
QString TEditDriver::middleNameText() const { return MiddleNameEdit->text(); }

// The argument is ignored: the original id is taken from the record m_driver currently stands on,
// so the table must be on the intended driver before this call.
void TEditDriver::setOriginalDriverName(const QString& name) {
    (void)name;
    m_driver.setOriginalId(m_driver.currentId());
}

// Asks m_driver on every show, not once at construction, so the Group row follows the current
// answer. Qt also sends a show event when a minimised window is restored, so this can run more
// than once while the dialog is open.
void TEditDriver::showEvent(QShowEvent* event) {
    const bool groupsFromDriver = m_driver.groupEnabled();
    GroupEdit->setEnabled(groupsFromDriver);
    GroupEditLabel->setEnabled(groupsFromDriver);
    MasterEditorForm::showEvent(event);
}

// Focus goes to the first name, the leading box of row 0.
void TEditDriver::focusKeyBox() { FirstNameEdit->setFocus(); }

// Only the three phone boxes get the phone key handling, whose result is passed back; other
// controls yield false. The cast is valid because watched has just been matched against QLineEdit
// members.
bool TEditDriver::controlKeyPress(QObject* watched, QKeyEvent* event) {
    if (watched == PhoneEdit || watched == NotifyPhone1Edit || watched == NotifyPhone2Edit)
        return phoneKeyPress(static_cast<QLineEdit*>(watched), event);
    return false;
}

}  // namespace ledgrix::entry
