#include "entry/master/edit_trailer.h"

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

const QStringList FuelTypeWords = {QStringLiteral("None"), QStringLiteral("Diesel"), QStringLiteral("Gasoline"),
                                   QStringLiteral("Propane")};
const QStringList FuelTypeCodes = {QStringLiteral("N"), QStringLiteral("D"), QStringLiteral("G"),
                                   QStringLiteral("P")};

}  // namespace

TEditTrailer::TEditTrailer(QWidget* owner)
    : MasterEditorForm(m_trailer, owner), m_trailer(globalPreferencesTarget()) {
    setObjectName(QStringLiteral("EditTrailer"));
    setWindowTitle(QStringLiteral("Trailer Edit"));
    db::Table& t = data::zynDataModule().TrailerTable;

    Texts texts;
    texts.heading = QStringLiteral("Trailer Edit");
    texts.searchLabel = QStringLiteral("Searc&h");
    QGridLayout* grid = buildFrame(texts,
                                   {{QStringLiteral("TrailerId"), QStringLiteral("Trailer ID")},
                                    {QStringLiteral("Make"), QString()},
                                    {QStringLiteral("Model"), QString()},
                                    {QStringLiteral("FuelType"), QStringLiteral("Fuel Type"),
                                     ui::choiceWords(FuelTypeWords, FuelTypeCodes)},
                                    {QStringLiteral("DateAcquired"), QStringLiteral("Date Acquired")},
                                    {QStringLiteral("AcquisitionType"), QStringLiteral("Acquisition Type"),
                                     ui::choiceWords(acquisitionWords(), acquisitionCodes())},
                                    {QStringLiteral("Type"), QStringLiteral("Trailer Type"),
                                     ui::choiceWords(TrailerEditor::typeItems(), TrailerEditor::typeCodes())}},
                                   TrailerEditStatusBar, QStringLiteral("TrailerEditStatusBar"));


    addLine(grid, 0, "Trailer &ID", {boundEdit(TrailerIdEdit, t, "TrailerIdEdit", "TrailerId", true)});
    addLine(grid, 1, "Ma&ke", {boundEdit(TrailerMakeEdit, t, "TrailerMakeEdit", "Make", true)});
    addLine(grid, 2, "&Model", {boundEdit(TrailerModelEdit, t, "TrailerModelEdit", "Model", true)});
    addLine(grid, 3, "Fuel &Type",
         {boundCombo(FuelTypeSelect, t, "FuelTypeSelect", "FuelType", FuelTypeWords, FuelTypeCodes)});
    addLine(grid, 4, "&Date Acquired", {boundDate(DateAcquireEdit, t, "DateAcquireEdit", "DateAcquired")});
    addLine(grid, 5, "Trailer T&ype",
         {boundCombo(TrailerTypeEdit, t, "TrailerTypeEdit", "Type", TrailerEditor::typeItems(), TrailerEditor::typeCodes())});
    addLine(grid, 6, "&Acquisition Type",
         {boundCombo(AcquisitionTypeSelect, t, "AcquisitionTypeSelect", "AcquisitionType", acquisitionWords(),
                     acquisitionCodes())});
    NotesEdit = new QPlainTextEdit(this);
    NotesEdit->setObjectName(QStringLiteral("NotesEdit"));
    new ui::MemoBinding(NotesEdit, t, QStringLiteral("Comments"));
    addLine(grid, 7, "&Notes", {NotesEdit});
    addLine(grid, 8, "Group", {boundEdit(GroupEdit, t, "GroupEdit", "GroupCode", true)});
    addLine(grid, 9, "&VIN", {boundEdit(TrailerVINEdit, t, "TrailerVINEdit", "Vin", true)});
    addLine(grid, 10, "Active",
         {boundCombo(ActiveFlagEdit, t, "ActiveFlagEdit", "ActiveFlag", {QStringLiteral("Yes"), QStringLiteral("No")},
                {QStringLiteral("Y"), QStringLiteral("N")})});
    addLine(grid, 11, "Start / &Terminate Dates",
         {boundDate(AvailableFromDateEdit, t, "AvailableFromDateEdit", "AvailableFromDate"),
          boundDate(AvailableToDateEdit, t, "AvailableToDateEdit", "AvailableToDate")});
    DBText1 = new QLabel(this);
    DBText1->setObjectName(QStringLiteral("DBText1"));
    new ui::LabelBinding(DBText1, t, QStringLiteral("TrailerKey"));
    addLine(grid, 12, "Key", {DBText1});

    watchKeys();
}

TEditTrailer::~TEditTrailer() = default;

QString TEditTrailer::trailerIdText() const { return TrailerIdEdit->text(); }

void TEditTrailer::setOriginalTrailerId(const QString& id) {
    (void)id;
    m_trailer.setOriginalId(m_trailer.currentId());
}

void TEditTrailer::showEvent(QShowEvent* event) {
    GroupEdit->setEnabled(m_trailer.groupEnabled());
    MasterEditorForm::showEvent(event);
}

void TEditTrailer::focusKeyBox() { TrailerIdEdit->setFocus(); }

void TEditTrailer::navigatorClicked(ui::DatasetNavigator::Button button) {
    if (button == ui::DatasetNavigator::Button::Insert)
        m_trailer.navigatorInserted();
    else
        MasterEditorForm::navigatorClicked(button);
}

}  // namespace ledgrix::entry
