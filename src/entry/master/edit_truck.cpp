/*
 * Lays out the tractor dialog on the frame of VehicleEditorForm, with its boxes bound to
 * TruckTable. buildFrame comes first because it returns the grid that addHead fills; the lines
 * below are then added in the order they appear. Editing itself is left to m_truck, handed to the
 * base class by reference. The constructor and setOriginalTruckId share no state beyond that
 * editor and the table row.
 */
#include "entry/master/edit_truck.h"

#include "data/data_module.h"
#include "entry/master/company_editor.h"
#include "entry/master/state_code_box.h"
#include "platform/ui/dataset_model.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStatusBar>

namespace ledgrix::entry {

namespace {

const QStringList FuelTypeWords = {QStringLiteral("Diesel"), QStringLiteral("Gasoline"), QStringLiteral("Propane")};
// The code at each index belongs to the word at the same index, so "P" is "Propane". Tractors have
// no "None" entry, unlike trailers, so the two dialogs keep separate lists.
const QStringList FuelTypeCodes = {QStringLiteral("D"), QStringLiteral("G"), QStringLiteral("P")};

}  // namespace

// m_truck is constructed after the base class, although the base is given a reference to it. The
// base constructor may store that reference but must not use the editor yet.
TEditTruck::TEditTruck(QWidget* owner) : VehicleEditorForm(m_truck, owner), m_truck(globalPreferencesTarget()) {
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
                                    {QStringLiteral("FuelType"), QStringLiteral("Fuel"),
                                     ui::choiceWords(FuelTypeWords, FuelTypeCodes)},
                                    {QStringLiteral("DateAcquired"), QStringLiteral("Date Acquired")},
                                    {QStringLiteral("AcquisitionType"), QStringLiteral("Acquisition Type"),
                                     ui::choiceWords(acquisitionWords(), acquisitionCodes())},
                                    {QStringLiteral("DateUpdate"), QStringLiteral("Date Update")},
                                    {QStringLiteral("TruckKey"), QString()}},
                                   TruckEditStatusBar, QStringLiteral("TruckEditStatusBar"));

    addHead(grid, {"Truck", "Tractor &ID", "TruckID", false, FuelTypeWords, FuelTypeCodes}, TruckIdEdit,
            TruckMakeEdit, TruckModelEdit);
    addNextLine("Ac&quisition Type", {acquisitionBox()});  // A and D are Add and Del
    addNextLine("&Notes", {notesBox(CommentsEdit, "CommentsEdit")});
    addNextLine("&License / Expire Dt", {boundEdit(LicenseNumberEdit, t, "LicenseNumberEdit", "License", true),
                                         boundDate(ExpireDateEdit, t, "ExpireDateEdit", "LicenseExpire")});
    // This box is created here because bindStateCodes works on an existing combo box, while
    // boundEdit and boundDate are handed the empty member pointer. It has to be bound before
    // addNextLine places it.
    LicenseStateLookup = new QComboBox(this);
    LicenseStateLookup->setObjectName(QStringLiteral("LicenseStateLookup"));
    bindStateCodes(LicenseStateLookup, t, QStringLiteral("LicenseState"));
    addNextLine("License State", {LicenseStateLookup});
    // The second license has its own number and expiry fields, OthLicense and OthLicenseExpire,
    // apart from the pair on the first license line.
    addNextLine("2nd License / Exp", {boundEdit(OtherLicenseEdit, t, "OtherLicenseEdit", "OthLicense", true),
                                      boundDate(OthExpireDate, t, "OthExpireDate", "OthLicenseExpire")});
    addNextLine("Group", {groupBox(false)});
    addNextLine("&VIN", {boundEdit(TruckVINEdit, t, "TruckVINEdit", "Vin", true)});
    addNextLine("Tax Weight", {boundEdit(TaxWeightEdit, t, "TaxWeightEdit", "TaxWeight", false)});
    addNextLine("Active", {activeBox()});
    addKeyLine("TruckKey");

    watchKeys();
}

TEditTruck::~TEditTruck() = default;

// Reads the ID from the row and not from TruckIdEdit. Called after a new ID has reached the row,
// it would record the new ID as the original.
void TEditTruck::setOriginalTruckId() { m_truck.setOriginalId(m_truck.currentId()); }

}  // namespace ledgrix::entry
