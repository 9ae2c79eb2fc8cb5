#pragma once
// What the company information and preferences editor does, apart from its
// widgets: preparing the single company row, the two rules that keep
// "skip odometer" and the "Odometer Leaving State" mileage scheme apart, saving
// and cancelling, the close check of the temporary directory, the directory
// choices of the Directories page and the phone-box key rule.
//
// The editor works on the data module's CompanyTable (open for the whole run)
// and shows its boxes through the message service. Paths use "/" as their
// separator.

#include "data/guarded_save.h"
#include "data/utility_proc.h"
#include "platform/db/dataset.h"

#include <QChar>
#include <QString>
#include <QStringList>

namespace ledgrix::entry {

// What the editor keeps from one show to the next for the whole run.
struct CompanyEditorMemory {
    // The row's TemporaryPath when the editor was last shown on an existing
    // row, or as the last close check accepted it.
    QString rememberedTemporaryPath;
    // The DefaultMileageEntryType item last accepted: 0 "M", 1 "O", 2 "R".
    int acceptedMileageEntry = 0;
};

// The program's memory (the editor is created anew for every show).
CompanyEditorMemory& companyEditorMemory();

// The record the editor loads the preferences into when it closes: the main
// window's GlobalPreferences, set while the main window lives. Null: none.
void setGlobalPreferencesTarget(data::GlobalPreferences* target);
data::GlobalPreferences* globalPreferencesTarget();

class CompanyEditor {
public:
    // Items of the Directories page's "Select or Create which directory:".
    enum WhichDir { TemporaryDirectory = 0, DefaultDataLocation = 1 };

    // Stored letters of the three radio groups, in item order.
    static const QStringList& mileageEntryLetters();  // "M", "O", "R"
    static const QStringList& groupCodeLetters();     // "D", "L", "T"
    static const QStringList& taxDateLetters();       // "S", "E"
    static const QStringList& printModeLetters();     // "P", "L"

    CompanyEditor(db::Table& company, CompanyEditorMemory& memory, data::GlobalPreferences* preferences);

    db::Table& company() const { return m_company; }

    // Showing: the first row; on an empty table a new row with the default
    // preferences, else the row in edit state with its TemporaryPath
    // remembered; the mileage item now selected becomes the accepted one.
    void prepare();

    bool editing() const;
    // The row is being edited or inserted and holds a change.
    bool holdsChange() const;

    // The item of DefaultMileageEntryType now stored (-1 for any other letter).
    int mileageEntryIndex() const;

    // "Skip odometer reading entry fields" was clicked (its field already
    // written): ticking it while "Odometer Leaving State" is selected asks
    // whether to switch the mileage scheme to "Mileage" or to untick the box.
    void skipOdometerClicked();
    // DefaultMileageEntryType was changed (the field already written):
    // choosing "Odometer Leaving State" while skipping odometers asks whether
    // to untick the skip box or to go back to the accepted choice.
    void mileageEntryChanged();

    // "&Save and Exit": posts a changed row. False when the post was refused
    // or failed (after its error box); the dialog then stays open.
    bool save();
    // "&Cancel and Exit": drops the changes of a changed row.
    void cancelChanges();

    // Ctrl+S: posts a changed row and stays. Ctrl+X: cancels the entry (a
    // changed row after "Cancel entry"); a cancelled new row starts again with
    // its defaults, so the dialog always has a row to type into. Ctrl+E: edits
    // the row when it is browsed.
    bool saveEntry();
    void cancelEntry();
    void editEntry();

    // Runs whenever the dialog closes: a TemporaryPath other than the
    // remembered one becomes the remembered one, is created when missing and
    // is write-tested. False when the dialog must stay open. Loads the
    // preferences from the row in every case.
    bool closeCheck();

    // ---- Directories page
    static QString pathFieldName(int whichDir);  // "TemporaryPath" / "DefaultDataPath"
    static QString pathLabel(int whichDir);      // "Path for temporary files" / "Default data path"
    // "Use Highlighted Path": stores the folder into the chosen path field
    // when the folder can be written, else the error box. False when nothing was stored.
    bool useHighlightedPath(int whichDir, const QString& folder);
    // "Create a new directory named...": creates highlighted + "/" + name +
    // "/" and stores it into the chosen path field, else the error box.
    bool createNewDirectory(int whichDir, const QString& highlighted, const QString& name);

    // ---- phone and fax boxes
    struct PhoneKey {
        bool clearFirst = false;  // empty the box before the key
        QChar key;                // the key to pass, or the null character (refused)
    };
    // A printable key typed over the wholly selected text empties the box
    // first; the key then must fit the mask "000-000-0000" at the caret.
    static PhoneKey phoneKey(QChar key, const QString& text, int caretPosition, bool wholeTextSelected);

    // Saves go through this guarded save; the dialog gives it the words of
    // its form (data::formWords) and of its buttons.
    void setConflictWords(data::FieldWords words, data::RetryWords retry = data::RetryWords::saveAgain()) {
        m_save = data::GuardedSave(std::move(words), std::move(retry));
    }

private:
    QString fieldText(const QString& name) const;
    bool fieldBool(const QString& name) const;
    // Puts a browsed row in edit state. False when there is no row to edit.
    bool ensureEditing();
    void setField(const QString& name, const db::Value& value);
    void insertNewRow();
    bool post();
    void loadPreferences();

    db::Table& m_company;
    CompanyEditorMemory& m_memory;
    data::GlobalPreferences* m_preferences;
    QString m_shownMileageEntry;  // the letter the mileage rule last saw
    data::GuardedSave m_save;
};

}  // namespace ledgrix::entry
