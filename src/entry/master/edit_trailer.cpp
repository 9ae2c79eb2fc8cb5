/*
 * Lays out the trailer dialog on the frame of VehicleEditorForm and ties its boxes to
 * TrailerTable. The constructor makes the frame first, because addHead fills the grid that
 * buildFrame returns, then adds the entry lines from top to bottom. The steps behind the controls
 * belong to m_trailer, which the base class receives by reference. The fuel, acquisition and
 * trailer type lists go both to the browse columns and to the entry controls, so a code reads the
 * same in both.
 */
#include "entry/master/edit_trailer.h"

#include "data/data_module.h"
#include "entry/master/company_editor.h"
#include "platform/ui/dataset_model.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStatusBar>

namespace ledgrix::entry {

namespace {

const QStringList FuelTypeWords = {QStringLiteral("None"), QStringLiteral("Diesel"), QStringLiteral("Gasoline"),
                                   QStringLiteral("Propane")};
// Paired with FuelTypeWords by position: index 2 is "Gasoline" and "G". A new fuel needs an entry
// at the same place in both lists.
const QStringList FuelTypeCodes = {QStringLiteral("N"), QStringLiteral("D"), QStringLiteral("G"),
                                   QStringLiteral("P")};

}  // namespace

// Base classes are constructed before members, so the base receives a reference to an m_trailer
// that is not built yet. Its constructor may keep the reference but must not call through it.
TEditTrailer::TEditTrailer(QWidget* owner)
    : VehicleEditorForm(m_trailer, owner), m_trailer(globalPreferencesTarget()) {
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

    addHead(grid, {"Trailer", "Trailer &ID", "TrailerId", true, FuelTypeWords, FuelTypeCodes}, TrailerIdEdit,
            TrailerMakeEdit, TrailerModelEdit);
    addNextLine("Trailer T&ype", {boundCombo(TrailerTypeEdit, t, "TrailerTypeEdit", "Type",
                                             TrailerEditor::typeItems(), TrailerEditor::typeCodes())});
    addNextLine("Ac&quisition Type", {acquisitionBox()});  // A and D are Add and Del
    addNextLine("&Notes", {notesBox(NotesEdit, "NotesEdit")});
    addNextLine("Group", {groupBox(true)});
    addNextLine("&VIN", {boundEdit(TrailerVINEdit, t, "TrailerVINEdit", "Vin", true)});
    addNextLine("Active", {activeBox()});
    addNextLine("Start / Te&rminate Dates",
                {boundDate(AvailableFromDateEdit, t, "AvailableFromDateEdit", "AvailableFromDate"),
                 boundDate(AvailableToDateEdit, t, "AvailableToDateEdit", "AvailableToDate")});
    addKeyLine("TrailerKey");

    // Comes after the last control has been made.
    watchKeys();
}

TEditTrailer::~TEditTrailer() = default;

// Must run before a typed ID reaches the row. With "T1" stored and "T2" typed, a later call would
// take "T2" as the original and the rename would no longer show.
void TEditTrailer::setOriginalTrailerId() { m_trailer.setOriginalId(m_trailer.currentId()); }

}  // namespace ledgrix::entry
