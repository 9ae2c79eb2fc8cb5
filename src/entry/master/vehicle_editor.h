#pragma once
// What the tractor and trailer editors share apart from their widgets: the
// identifier is one field, compared in any letter case; a new row starts
// with Active "Yes" and the fuel type list at its first entry, which the
// navigator's insert button sets as well; the group box is enabled when
// groups come from the vehicle.

#include "entry/master/master_editor.h"

#include <cstdint>

namespace ledgrix::entry {

class VehicleEditor : public IdentifiedEditor {
public:
    // The vehicles of `rows` told apart by `idField`, the table on `index`
    // while the editor is shown (the messages as in Identity). `firstFuel`:
    // the fuel type list's first entry, as stored; `groupsFrom`: the
    // GroupCodeFrom that takes groups from this vehicle.
    VehicleEditor(db::Table& table, const data::GlobalPreferences* preferences, const data::tables::TableName& rows,
                  const QString& idField, const QString& index, QString firstFuel, std::uint8_t groupsFrom,
                  const QString& listFull, const QString& duplicate);

    bool groupEnabled() const { return groupCodeFrom() == m_groupsFrom; }
    // The navigator's insert button: the fuel type at its first entry.
    void navigatorInserted();

protected:
    void setNewRowDefaults() override;

private:
    QString m_firstFuel;
    std::uint8_t m_groupsFrom;
};

}  // namespace ledgrix::entry
