#pragma once
// What the trip code editor does apart from its widgets: adding, editing,
// saving and deleting trip codes, and protecting the codes that trip lines
// use (their code, category and flags are locked while editing, and they
// cannot be deleted).
//
// Works on the data module's ItemCodeTable; the use count reads the trip
// fuel, expense and revenue tables through the shared query.

#include "entry/master/master_editor.h"

namespace ledgrix::entry {

class ItemCodeEditor final : public MasterEditor {
public:
    explicit ItemCodeEditor(const data::GlobalPreferences* preferences);

    // Rows of the trip expense, revenue and fuel tables that use `code`.
    static std::int64_t useCount(const QString& code);

    // True while an add or edit started with the editor's own buttons is on.
    bool editingAllowed() const { return m_editingAllowed; }
    // The code box, the category list and the two fuel flags are enabled.
    bool lockSetEnabled() const { return m_lockSetEnabled; }
    // Called whenever lockSetEnabled changes.
    std::function<void(bool enabled)> lockSetChanged;

    bool addCode();  // Add (sets editingAllowed first)
    void edit() override;
    bool save() override;
    void del() override;
    bool close() override;
    // Any navigator button.
    void navigatorClicked();

protected:
    QString indexWhileOpen() const override { return QStringLiteral("ItemCodeIdx"); }
    void prepare() override;

private:
    void setLockSet(bool enabled);
    bool complete() const;  // code, description and category given
    bool post();            // ItemTaxable filled, then the post

    bool m_editingAllowed = false;
    bool m_lockSetEnabled = true;
};

}  // namespace ledgrix::entry
