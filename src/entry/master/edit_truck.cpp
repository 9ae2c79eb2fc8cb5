#include "entry/master/edit_truck.h"

#include "data/data_module.h"
#include "entry/master/company_editor.h"
#include "platform/ui/dataset_model.h"
#include "platform/ui/field_binding.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStatusBar>

namespace ledgrix::entry {

namespace {

const QStringList FuelTypeWords = {QStringLiteral("Diesel"), QStringLiteral("Gasoline"), QStringLiteral("Propane")};
const QStringList FuelTypeCodes = {QStringLiteral("D"), QStringLiteral("G"), QStringLiteral("P")};

}  // namespace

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
                                    {QStringLiteral("FuelType"), QStringLiteral("Fuel"),
                                     ui::choiceWords(FuelTypeWords, FuelTypeCodes)},
                                    {QStringLiteral("DateAcquired"), QStringLiteral("Date Acquired")},
                                    {QStringLiteral("AcquisitionType"), QStringLiteral("Acquisition Type"),
                                     ui::choiceWords(acquisitionWords(), acquisitionCodes())},
                                    {QStringLiteral("DateUpdate"), QStringLiteral("Date Update")},
                                    {QStringLiteral("TruckKey"), QString()}},
                                   TruckEditStatusBar, QStringLiteral("TruckEditStatusBar"));


    addLine(grid, 0, "Tractor &ID", {boundEdit(TruckIdEdit, t, "TruckIdEdit", "TruckID", false)});
    addLine(grid, 1, "Ma&ke", {boundEdit(TruckMakeEdit, t, "TruckMakeEdit", "Make", false)});
    addLine(grid, 2, "&Model", {boundEdit(TruckModelEdit, t, "TruckModelEdit", "Model", false)});
    addLine(grid, 3, "Fuel &Type",
         {boundCombo(FuelTypeSelect, t, "FuelTypeSelect", "FuelType", FuelTypeWords, FuelTypeCodes)});
    addLine(grid, 4, "&Date Acquired", {boundDate(DateAcquireEdit, t, "DateAcquireEdit", "DateAcquired")});
    addLine(grid, 5, "&Acquisition Type",
         {boundCombo(AcquisitionTypeSelect, t, "AcquisitionTypeSelect", "AcquisitionType", acquisitionWords(),
                     acquisitionCodes())});
    CommentsEdit = new QPlainTextEdit(this);
    CommentsEdit->setObjectName(QStringLiteral("CommentsEdit"));
    new ui::MemoBinding(CommentsEdit, t, QStringLiteral("Comments"));
    addLine(grid, 6, "&Notes", {CommentsEdit});
    addLine(grid, 7, "&License / Expire Dt",
         {boundEdit(LicenseNumberEdit, t, "LicenseNumberEdit", "License", true),
          boundDate(ExpireDateEdit, t, "ExpireDateEdit", "LicenseExpire")});
    LicenseStateLookup = new QComboBox(this);
    LicenseStateLookup->setObjectName(QStringLiteral("LicenseStateLookup"));
    new ui::LookupComboBinding(LicenseStateLookup, t, QStringLiteral("LicenseState"),
                               data::zynDataModule().StateLookupTable, QStringLiteral("StateId"),
                               QStringLiteral("StateId"));
    addLine(grid, 8, "License State", {LicenseStateLookup});
    addLine(grid, 9, "2nd License / Exp",
         {boundEdit(OtherLicenseEdit, t, "OtherLicenseEdit", "OthLicense", true),
          boundDate(OthExpireDate, t, "OthExpireDate", "OthLicenseExpire")});
    addLine(grid, 10, "Group", {boundEdit(GroupEdit, t, "GroupEdit", "GroupCode", false)});
    addLine(grid, 11, "&VIN", {boundEdit(TruckVINEdit, t, "TruckVINEdit", "Vin", true)});
    addLine(grid, 12, "Tax Weight", {boundEdit(TaxWeightEdit, t, "TaxWeightEdit", "TaxWeight", false)});
    addLine(grid, 13, "Active",
         {boundCombo(ActiveFlagEdit, t, "ActiveFlagEdit", "ActiveFlag", {QStringLiteral("Yes"), QStringLiteral("No")},
                {QStringLiteral("Y"), QStringLiteral("N")})});
    DBText1 = new QLabel(this);
    DBText1->setObjectName(QStringLiteral("DBText1"));
    new ui::LabelBinding(DBText1, t, QStringLiteral("TruckKey"));
    addLine(grid, 14, "Key", {DBText1});

    watchKeys();
}

TEditTruck::~TEditTruck() = default;

QString TEditTruck::truckIdText() const { return TruckIdEdit->text(); }

void TEditTruck::setOriginalTruckId(const QString& id) {
    (void)id;
    m_truck.setOriginalId(m_truck.currentId());
}

void TEditTruck::showEvent(QShowEvent* event) {
    GroupEdit->setEnabled(m_truck.groupEnabled());
    MasterEditorForm::showEvent(event);
}

void TEditTruck::focusKeyBox() { TruckIdEdit->setFocus(); }

void TEditTruck::navigatorClicked(ui::DatasetNavigator::Button button) {
    if (button == ui::DatasetNavigator::Button::Insert)
        m_truck.navigatorInserted();
    else
        MasterEditorForm::navigatorClicked(button);
}

}  // namespace ledgrix::entry
