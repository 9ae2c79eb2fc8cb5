#pragma once
// What the state tax agency editor does, apart from its widgets: the
// agency table's order and the rate filter while the editor is open, adding
// a row with the default settings, saving and closing checks, the refusal to
// delete a jurisdiction that other tables still use, the search box, the
// field rules and the one-letter settings with their shown texts.
//
// The editor works on the data module's StateTable (open for the whole run)
// and StateTaxRateTable (opened by the menu command); every box goes through
// the message service.

#include "data/data_module.h"
#include "data/db_tools.h"
#include "data/utility_proc.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace ledgrix::entry {

// A drop-down list that shows texts and stores one-letter codes.
struct LetterChoice {
    const char* control;  // component name of the list
    const char* field;    // the agency field it edits
    const char* label;
    QStringList texts;
    QStringList letters;
    const char* hint;     // "" when the list has none
};

class StateAgencyEditor {
public:
    // The lists of the lower panel, in their order on the panel.
    static const std::vector<LetterChoice>& letterChoices();

    // Texts of the editor's boxes.
    static const QString& missingIdText();        // Save / Close without id or agency name
    static const QString& usedAgencyText();       // followed by the list of tables
    static const QString& deleteConfirmText();
    static const QString& wdtIgnoredText();
    // Save / Close with a code that is not in the jurisdiction list.
    static QString unknownCodeText(const QString& code);

    StateAgencyEditor(data::TzynDataModule& module, data::TDBTools& tools,
                      const data::GlobalPreferences* preferences);

    db::Table& states() const { return m_module.StateTable; }
    db::Table& rates() const { return m_module.StateTaxRateTable; }

    // Activation: remembers StateTable's index and orders it by "idxStateId".
    void activate();
    // Show: the first agency, and the rate table narrowed to its rows.
    void show();
    // Close of the dialog: the rate filter off and cleared, the index back.
    void finish();

    bool editing() const;
    bool modified() const;

    // "Add": a new row with the default settings.
    void add();
    // "Edit": the row in edit state. False when there is no row.
    bool edit();
    // "Save": posts an edited or inserted row that has an id and an agency
    // name, else the error box. True when nothing remains to save.
    bool save();
    // "C&lose": asks "Save changes?" for a modified row; No cancels, Yes
    // saves a complete row or cancels an incomplete one after the error box.
    // An unchanged edit is dropped. The dialog closes afterwards in every case.
    void closeCheck();
    // Ctrl+X: a modified row after "Cancel entry", an unchanged one at once.
    void cancelEntry();

    // "Del": posts a modified row, then refuses an agency in use with the list
    // of the tables that use it, else asks and deletes. With auto insert on a
    // new empty row follows whatever happened.
    void deleteCurrent();
    // The data-module names of the tables that use `stateId`, comma-separated
    // without blanks in their checking order; "" when none does.
    QString usesOf(const QString& stateId);

    // Search box: a text shorter than three characters moves to the nearest
    // id at or after it; a found id beginning with the text narrows the rates.
    void search(const QString& text);

    // Leaving the default mileage tax rate box with `text` while the
    // weight-distance kind is "N": the information box when the text, as a
    // four-decimal number, is above zero.
    void wdtRateLeft(const QString& text);

    // Leaving the agency box: the text in proper case.
    static QString agencyText(const QString& text) { return data::TUtilityProcForm::ProperCase(text); }

private:
    QString fieldText(const char* name) const;
    bool rowComplete() const;
    // The code is one of the jurisdiction list (StateIdList, else the list
    // seeded into States.db); its error shown when it is not.
    bool codeKnown() const;
    bool post();
    void narrowRates(const db::Value& stateId);

    data::TzynDataModule& m_module;
    data::TDBTools& m_tools;
    const data::GlobalPreferences* m_preferences;
    QString m_savedIndexName;
    bool m_activated = false;
};

}  // namespace ledgrix::entry
