/*
 * Passes the identity of a tractor or trailer table to the base editor and fills the starting
 * values of new rows.
 */
#include "entry/master/vehicle_editor.h"

namespace ledgrix::entry {

VehicleEditor::VehicleEditor(db::Table& table, const data::GlobalPreferences* preferences,
                             const data::tables::TableName& rows, const QString& idField, const QString& index,
                             QString firstFuel, std::uint8_t groupsFrom, const QString& listFull,
                             const QString& duplicate)
    : IdentifiedEditor(table, preferences, {rows, {idField}, false, index, listFull, duplicate}),
      m_firstFuel(std::move(firstFuel)),
      m_groupsFrom(groupsFrom) {}

void VehicleEditor::setNewRowDefaults() {
    table().field(QStringLiteral("ActiveFlag")).setValue(db::Value(QStringLiteral("Y")));
    table().field(QStringLiteral("FuelType")).setValue(db::Value(m_firstFuel));
}

// Sets the fuel type only, not the Active flag. The test for an insert keeps an existing row's
// fuel type from being overwritten.
void VehicleEditor::navigatorInserted() {
    if (inserting())
        table().field(QStringLiteral("FuelType")).setValue(db::Value(m_firstFuel));
    focus();
}

}  // namespace ledgrix::entry
