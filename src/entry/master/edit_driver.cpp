/*
 * Lays out the driver dialog and ties its controls to the shared DriverTable, so typed text
 * reaches the row through the bindings rather than through code here. The steps behind the buttons
 * belong to m_driver, which the constructor hands to the base form. What is left here depends on
 * these particular controls: keys in the phone boxes, whether the group box is enabled, and the
 * names as they stand in the boxes for callers holding an EditDriverView.
 */
#include "entry/master/edit_driver.h"

#include "data/data_module.h"
#include "entry/master/company_editor.h"
#include "entry/master/phone_box.h"
#include "entry/master/state_code_box.h"
#include "platform/ui/field_binding.h"

#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>

namespace ledgrix::entry {

// The base form is constructed before m_driver, so its constructor may keep the reference it is
// given but must not call through it. By the time this body runs, m_driver is ready.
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


    // The number after grid is the row, so a line inserted in the middle means renumbering those
    // below it. The letter after & is the mnemonic; F, 1, 2, I, P, D, O, N, A and T are each used
    // once in these labels, and H by the search label.
    addLine(grid, 0, "&First / Middle / Last Name",
         {boundEdit(FirstNameEdit, t, "FirstNameEdit", "FirstName", true), boundEdit(MiddleNameEdit, t, "MiddleNameEdit", "MiddleName", true),
          boundEdit(LastNameEdit, t, "LastNameEdit", "LastName", true)});
    addLine(grid, 1, "Address &1", {boundEdit(Address1Edit, t, "Address1Edit", "Address1", true)});
    addLine(grid, 2, "Address &2", {boundEdit(Address2Edit, t, "Address2Edit", "Address2", true)});
    StateLookup = new QComboBox(this);
    StateLookup->setObjectName(QStringLiteral("StateLookup"));
    setHint(StateLookup, QStringLiteral("Select state"));
    bindStateCodes(StateLookup, t, QStringLiteral("State"));
    addLine(grid, 3, "C&ity / State / Zip",
         {boundEdit(CityEdit, t, "CityEdit", "City", true), StateLookup, boundEdit(ZipCodeEdit, t, "ZipCodeEdit", "Zip", true)});
    // The phone boxes pass false where the other boundEdit calls pass true. They are the same
    // three boxes that controlKeyPress singles out, so keep the two places in step.
    addLine(grid, 4, "&Phone / Email", {boundEdit(PhoneEdit, t, "PhoneEdit", "Phone", false), boundEdit(EmailEdit, t, "EmailEdit", "Email", true)});
    addLine(grid, 5, "C&DL Number / Expire Date",
         {boundEdit(CDLNumberEdit, t, "CDLNumberEdit", "CDLNumber", true), boundDate(CDLExpireDate, t, "CDLExpireDate", "CDLExpireDate")});
    addLine(grid, 6, "&Other Number / Expire Date",
         {boundEdit(LicenseNumberEdit, t, "LicenseNumberEdit", "LicenseNumber", true),
          boundDate(LicenseExpireDate, t, "LicenseExpireDate", "LicenseExpireDate")});
    addLine(grid, 7, "&Notify Name / Phone",
         {boundEdit(NotifyName1Edit, t, "NotifyName1Edit", "NotifyName1", true),
          boundEdit(NotifyPhone1Edit, t, "NotifyPhone1Edit", "NotifyPhone1", false)});
    addLine(grid, 8, "&Alternate Notify Name / Phone",
         {boundEdit(NotifyName2Edit, t, "NotifyName2Edit", "NotifyName2", true),
          boundEdit(NotifyPhone2Edit, t, "NotifyPhone2Edit", "NotifyPhone2", false)});
    addLine(grid, 9, "Start / &Terminate Dates",
         {boundDate(AvailableFromDateEdit, t, "AvailableFromDateEdit", "AvailableFromDate"),
          boundDate(AvailableToDateEdit, t, "AvailableToDateEdit", "AvailableToDate")});
    // The label is kept because showEvent greys it out together with its box.
    GroupEditLabel = addLine(grid, 10, "Group", {boundEdit(GroupEdit, t, "GroupEdit", "GroupCode", true)});
    GroupEditLabel->setObjectName(QStringLiteral("GroupEditLabel"));
    activeFlagEdit = new QComboBox(this);
    activeFlagEdit->setObjectName(QStringLiteral("activeFlagEdit"));
    // Words and stored codes pair by position: a row holding "N" shows "No".
    new ui::ComboBinding(activeFlagEdit, t, QStringLiteral("ActiveFlag"), {QStringLiteral("Yes"), QStringLiteral("No")},
                         {QStringLiteral("Y"), QStringLiteral("N")});
    addLine(grid, 11, "Active", {activeFlagEdit});
    DBText1 = new QLabel(this);
    DBText1->setObjectName(QStringLiteral("DBText1"));
    new ui::LabelBinding(DBText1, t, QStringLiteral("DriverKey"));
    addLine(grid, 12, "Key", {DBText1});

    watchKeys();
}

// Members go in reverse order of declaration, so m_registration ends before m_driver, and both
// before the base class deletes the child controls.
TEditDriver::~TEditDriver() = default;

QString TEditDriver::lastNameText() const { return LastNameEdit->text(); }
QString TEditDriver::firstNameText() const { return FirstNameEdit->text(); }
QString TEditDriver::middleNameText() const { return MiddleNameEdit->text(); }

void TEditDriver::setOriginalDriverName(const QString& name) {
    (void)name;
    // The argument is dropped; the editor's current id becomes the original id, which
    // OriginalDriverName then returns.
    m_driver.setOriginalId(m_driver.currentId());
}

void TEditDriver::showEvent(QShowEvent* event) {
    // Asked at every show, so a changed setting takes effect the next time the dialog appears, not
    // while it stays open.
    const bool groupsFromDriver = m_driver.groupEnabled();
    GroupEdit->setEnabled(groupsFromDriver);
    GroupEditLabel->setEnabled(groupsFromDriver);
    MasterEditorForm::showEvent(event);
}

void TEditDriver::focusKeyBox() { FirstNameEdit->setFocus(); }

bool TEditDriver::controlKeyPress(QObject* watched, QKeyEvent* event) {
    // The comparison also justifies the cast: watched can only be one of three QLineEdit members
    // here. Keys for other controls are reported as not handled.
    if (watched == PhoneEdit || watched == NotifyPhone1Edit || watched == NotifyPhone2Edit)
        return phoneBoxKeyPress(*static_cast<QLineEdit*>(watched), *event);
    return false;
}

}  // namespace ledgrix::entry
