/*
 * Applies the company editor's rules to the row in m_company and asks or reports through message
 * boxes. prepare() puts the row in edit or insert state and notes the mileage choice;
 * mileageEntryChanged() compares against that note, and save() or cancelChanges() deals with a
 * changed row. closeCheck() comes last, because loadPreferences() skips a row still being edited.
 * What has to outlast one editor, the last path and the accepted mileage item, lives in the
 * CompanyEditorMemory passed in.
 */
#include "entry/master/company_editor.h"

#include "platform/db/errors.h"
#include "platform/ui/message_service.h"

#include <QDir>
#include <QFileInfo>

namespace ledgrix::entry {

namespace {

const QString TemporaryPathField = QStringLiteral("TemporaryPath");
const QString DefaultDataPathField = QStringLiteral("DefaultDataPath");
const QString SkipOdometerField = QStringLiteral("SkipOdometerOnTrip");
const QString MileageEntryField = QStringLiteral("DefaultMileageEntryType");

// Has to stay equal to item 1 of mileageEntryLetters(), since the rules compare letters while the
// memory keeps an index.
const QString OdometerLeavingState = QStringLiteral("O");

const QString SkipOdometerWarning = QStringLiteral(
    "You cannot disable the mileage fields if the \r\n"
    "Default Mileage Entry Type is \"Odometer Leaving State\".\r\n"
    "Click Cancel to leave settings as they are, or click OK \r\n"
    "to change Default Mileage Entry Type to \"Mileage\".");

const QString MileageEntryWarning = QStringLiteral(
    "You cannot select \"Odometer Leaving State\" as your Default\r\n"
    "Mileage Entry Type if \"Skip Odometer Reading Entry Fields\".\r\n"
    "is checked. Click Cancel to leave settings as they are, or click\r\n"
    "OK to clear the check in \"Skip Odometer Reading Entry Fields\".");

data::GlobalPreferences* g_preferencesTarget = nullptr;

}  // namespace

CompanyEditorMemory& companyEditorMemory() {
    static CompanyEditorMemory memory;
    return memory;
}

void setGlobalPreferencesTarget(data::GlobalPreferences* target) { g_preferencesTarget = target; }
data::GlobalPreferences* globalPreferencesTarget() { return g_preferencesTarget; }

// The order matters: mileageEntryIndex() returns a position in this list, and item 0, "M", is both
// the default of a new row and the letter the skip rule falls back to.
const QStringList& CompanyEditor::mileageEntryLetters() {
    static const QStringList letters{QStringLiteral("M"), QStringLiteral("O"), QStringLiteral("R")};
    return letters;
}

const QStringList& CompanyEditor::groupCodeLetters() {
    static const QStringList letters{QStringLiteral("D"), QStringLiteral("L"), QStringLiteral("T")};
    return letters;
}

const QStringList& CompanyEditor::taxDateLetters() {
    static const QStringList letters{QStringLiteral("S"), QStringLiteral("E")};
    return letters;
}

const QStringList& CompanyEditor::printModeLetters() {
    static const QStringList letters{QStringLiteral("P"), QStringLiteral("L")};
    return letters;
}

CompanyEditor::CompanyEditor(db::Table& company, CompanyEditorMemory& memory, data::GlobalPreferences* preferences)
    : m_company(company), m_memory(memory), m_preferences(preferences) {}

// ---- fields

QString CompanyEditor::fieldText(const QString& name) const {
    // Outside edit state an empty table has no row to read, so the answer is an empty string.
    // During an insert the emptiness test is skipped, because the pending row can be read before
    // it is posted.
    if (!m_company.active() || (!editing() && m_company.isEmpty()))
        return QString();
    return m_company.field(name).asString();
}

bool CompanyEditor::fieldBool(const QString& name) const {
    if (!m_company.active() || (!editing() && m_company.isEmpty()))
        return false;
    const db::Field f = m_company.field(name);
    return !f.isNull() && f.asBool();
}

bool CompanyEditor::editing() const {
    const db::Dataset::State state = m_company.state();
    return state == db::Dataset::State::Edit || state == db::Dataset::State::Insert;
}

bool CompanyEditor::holdsChange() const { return editing() && m_company.modified(); }

int CompanyEditor::mileageEntryIndex() const {
    // An exact match: "R" gives 2, while an empty field or a lower-case "r" gives -1.
    return static_cast<int>(mileageEntryLetters().indexOf(fieldText(MileageEntryField)));
}

bool CompanyEditor::ensureEditing() {
    if (editing())
        return true;
    if (!m_company.active() || m_company.isEmpty())
        return false;
    try {
        m_company.edit();
    } catch (const db::DbError& e) {
        ui::showError(e.message());
        return false;
    }
    return editing();
}

void CompanyEditor::setField(const QString& name, const db::Value& value) {
    m_company.field(name).setValue(value);
}

// ---- showing

void CompanyEditor::insertNewRow() {
    m_company.insert();
    for (const char* name : {"CreateTripNoAutomatically", "SkipOdometerOnTrip", "DataEntryAutoInsert",
                             "ckFuelAgainstMileage"})
        setField(QString::fromLatin1(name), db::Value(true));
    // Item 0 is "M", which agrees with SkipOdometerOnTrip set to true above; "O" would start the
    // row in the very pairing the two rules keep out.
    setField(MileageEntryField, db::Value(mileageEntryLetters().at(0)));
    setField(QStringLiteral("GroupCodeFrom"), db::Value(groupCodeLetters().at(0)));
    setField(QStringLiteral("TaxCalculationDate"), db::Value(taxDateLetters().at(0)));
    // A new company prints portrait until the clerk chooses otherwise.
    setField(QStringLiteral("PrintMode"), db::Value(printModeLetters().at(0)));
}

void CompanyEditor::prepare() {
    if (!m_company.active())
        m_company.open();
    m_company.first();
    if (m_company.isEmpty()) {
        insertNewRow();
    } else {
        // Noted for an existing row; after an insert the path from before stays remembered and
        // closeCheck() compares with that.
        m_memory.rememberedTemporaryPath = fieldText(TemporaryPathField);
        m_company.edit();
    }
    // Taken after the row is ready, so both marks describe what is on show. A row holding "O"
    // gives 1 and "O"; a letter outside the list gives -1.
    m_memory.acceptedMileageEntry = mileageEntryIndex();
    m_shownMileageEntry = fieldText(MileageEntryField);
}

// ---- the two preference rules

void CompanyEditor::skipOdometerClicked() {
    if (!editing())
        return;
    if (!fieldBool(SkipOdometerField) || fieldText(MileageEntryField) != OdometerLeavingState)
        return;
    if (ui::showWarning(SkipOdometerWarning, ui::Buttons::OkCancel) == ui::Answer::Ok) {
        // On OK the field goes from "O" to "M" while m_shownMileageEntry is still "O", so
        // mileageEntryChanged() sees a difference, asks nothing for "M", and records item 0 as
        // accepted.
        setField(MileageEntryField, db::Value(mileageEntryLetters().at(0)));
        mileageEntryChanged();  // the scheme changed, so its rule sees "Mileage" now
    } else {
        setField(SkipOdometerField, db::Value(false));
    }
}

void CompanyEditor::mileageEntryChanged() {
    if (!editing())
        return;
    const QString letter = fieldText(MileageEntryField);
    if (letter == m_shownMileageEntry)
        return;  // the same item picked again
    // With "R" accepted (2) and the skip box ticked, picking "O" asks. OK unticks the box and item
    // 1 becomes accepted; Cancel writes "R" back and 2 stays accepted.
    if (letter == OdometerLeavingState && fieldBool(SkipOdometerField)) {
        if (ui::showWarning(MileageEntryWarning, ui::Buttons::OkCancel) == ui::Answer::Ok) {
            setField(SkipOdometerField, db::Value(false));
        } else {
            // The accepted item can be -1 when the row held an unlisted letter; the range test
            // keeps at() in bounds and the field is set to a default-built value instead.
            const int accepted = m_memory.acceptedMileageEntry;
            setField(MileageEntryField, accepted >= 0 && accepted < mileageEntryLetters().size()
                                            ? db::Value(mileageEntryLetters().at(accepted))
                                            : db::Value());
        }
    }
    m_memory.acceptedMileageEntry = mileageEntryIndex();
    m_shownMileageEntry = fieldText(MileageEntryField);
}

// ---- saving and cancelling

bool CompanyEditor::post() {
    try {
        m_company.post();
    } catch (const std::exception& e) {
        ui::showError(db::clerkText(e));
        return false;
    }
    return !editing();  // a rule that refused the post left the row in edit state
}

// A row without changes counts as saved; it is not posted and keeps its edit state.
bool CompanyEditor::save() {
    if (holdsChange())
        return post();
    return true;
}

void CompanyEditor::cancelChanges() {
    if (holdsChange())
        m_company.cancel();
}

bool CompanyEditor::saveEntry() { return save(); }

void CompanyEditor::cancelEntry() {
    if (!editing())
        return;
    // The question is asked just for a modified row; an untouched one is cancelled without a box.
    // Any answer but Yes leaves the row and its edit state alone.
    if (m_company.modified()
        && ui::confirm(QStringLiteral("Cancel entry"), ui::Buttons::YesNo) != ui::Answer::Yes)
        return;
    m_company.cancel();
    if (m_company.isEmpty()) {
        insertNewRow();
        m_memory.acceptedMileageEntry = mileageEntryIndex();
    }
    m_shownMileageEntry = fieldText(MileageEntryField);
}

void CompanyEditor::editEntry() {
    ensureEditing();
    m_shownMileageEntry = fieldText(MileageEntryField);
}

// ---- closing

void CompanyEditor::loadPreferences() {
    // A row still in edit state is passed over as well, because its values are not posted yet.
    if (!m_preferences || !m_company.active() || editing() || m_company.isEmpty())
        return;  // no row to load from: the record keeps what it had
    try {
        data::TUtilityProcForm::SetGlobalPreferences(*m_preferences, m_company);
    } catch (const db::DbError& e) {
        ui::showError(e.message());
    }
}

bool CompanyEditor::closeCheck() {
    bool mayClose = true;
    const QString path = fieldText(TemporaryPathField);
    if (path != m_memory.rememberedTemporaryPath) {
        // Stored before the tests, so a new path is checked once: closing again with the same path
        // finds it equal and skips them.
        m_memory.rememberedTemporaryPath = path;
        // An empty path names no folder: nothing to create or test.
        if (!path.isEmpty()) {
            if (!QFileInfo(path).isDir()) {
                // mkpath also creates missing parent folders. A file already using that name makes
                // it fail, and the dialog stays open.
                if (QDir().mkpath(path)) {
                    ui::showInformation(QStringLiteral("Temporary directory ") + path + QStringLiteral(" created"));
                } else {
                    ui::showError(QStringLiteral("Unable to create temporary directory \"") + path
                                  + QStringLiteral("\"."));
                    mayClose = false;
                }
            }
            if (mayClose && !data::TUtilityProcForm::WriteToDir(path)) {
                ui::showError(QStringLiteral("You do not have privileges to write to the temporary directory path ")
                              + path);
                mayClose = false;
            }
        }
    }
    // Outside the path test, so it runs when closing is refused as well.
    loadPreferences();
    return mayClose;
}

// ---- Directories page

QString CompanyEditor::pathFieldName(int whichDir) {
    return whichDir == DefaultDataLocation ? DefaultDataPathField : TemporaryPathField;
}

QString CompanyEditor::pathLabel(int whichDir) {
    return whichDir == DefaultDataLocation ? QStringLiteral("Default data path")
                                           : QStringLiteral("Path for temporary files");
}

bool CompanyEditor::useHighlightedPath(int whichDir, const QString& folder) {
    if (folder.isEmpty())
        return false;  // no folder highlighted
    if (!data::TUtilityProcForm::WriteToDir(folder)) {
        ui::showError(QStringLiteral("You do not have privileges to write to the directory path ") + folder);
        return false;
    }
    if (!ensureEditing())
        return false;
    try {
        setField(pathFieldName(whichDir), db::Value(folder));
    } catch (const db::DbError& e) {
        ui::showError(e.message());
        return false;
    }
    return true;
}

bool CompanyEditor::createNewDirectory(int whichDir, const QString& highlighted, const QString& name) {
    QString path = highlighted;
    // For highlighted "/data" and name "tmp" the path becomes "/data/tmp/", and mkdir gets it
    // without the last slash. With nothing highlighted it would become "/tmp/", a folder at the
    // root, which is why an empty highlight is refused below. A folder that already exists makes
    // mkdir return false.
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    path += name + QLatin1Char('/');
    // The name is one folder: a separator in it would make nested folders.
    const bool created = !highlighted.isEmpty() && !name.contains(QLatin1Char('/'))
                         && !name.contains(QLatin1Char('\\')) && QDir().mkdir(path.chopped(1));
    if (!created) {
        ui::showError(QStringLiteral("Unable to create directory.  Perhaps the new directory name contained a \\ "
                                     "or a :, or perhaps the directory ")
                      + highlighted + QStringLiteral("contains a FILE named ") + name
                      + QStringLiteral("Please correct the problem and try again."));
        return false;
    }
    // The folder exists by now and stays on disk even if the row cannot be edited.
    if (!ensureEditing())
        return false;
    try {
        setField(pathFieldName(whichDir), db::Value(path));
    } catch (const db::DbError& e) {
        ui::showError(e.message());
        return false;
    }
    return true;
}

// ---- phone and fax boxes

CompanyEditor::PhoneKey CompanyEditor::phoneKey(QChar key, const QString& text, int caretPosition,
                                                bool wholeTextSelected) {
    PhoneKey result;
    const char16_t code = key.unicode();
    // With "555-123-4567" selected and the caret at 12, typing 8 sets clearFirst and moves the
    // caret to 0, so the key is tested at the first mask position. Codes outside 32 to 126, such
    // as Backspace, are tested at the real caret. clearFirst stays set even when the key itself is
    // refused.
    if (wholeTextSelected && !text.isEmpty() && code >= 32 && code <= 126) {
        result.clearFirst = true;
        caretPosition = 0;
    }
    result.key = data::TUtilityProcForm::ValidPhoneNumber(key, caretPosition, true);
    return result;
}

}  // namespace ledgrix::entry
