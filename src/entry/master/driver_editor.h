#pragma once
// What the driver editor does apart from its widgets: the active drivers'
// name keys, the duplicate-name test of Save, the refusal to delete a driver
// assigned to trips, and the "Save changes?" question of Close.
//
// Works on the data module's DriverTable; the delete check reads
// TripDriverTable (on "DriverKeyIdx") and TripTable (on its primary index),
// as the openers leave them.

#include "entry/master/master_editor.h"

namespace ledgrix::entry {

// The name key: LastName + "," + FirstName + "," + MiddleName in capitals.
class DriverEditor final : public IdentifiedEditor {
public:
    explicit DriverEditor(const data::GlobalPreferences* preferences);

    void del() override;
    bool close() override;

    // The group box is enabled when groups come from the driver.
    bool groupEnabled() const { return groupCodeFrom() == 0; }

protected:
    void setNewRowDefaults() override;
    bool focusOnDuplicateWhenEditing() const override { return true; }
};

}  // namespace ledgrix::entry
