#pragma once
// What the tractor editor does apart from its widgets: the active tractors'
// IDs, the duplicate-ID test of Save (letter case ignored), and the refusal
// to delete a tractor used on trips.
//
// Works on the data module's TruckTable; the delete check reads TripTable
// (on "TruckNoIdx", as the openers leave it).

#include "entry/master/vehicle_editor.h"

namespace ledgrix::entry {

class TruckEditor final : public VehicleEditor {
public:
    explicit TruckEditor(const data::GlobalPreferences* preferences);

    // A change still held is saved first; nothing is deleted when it could
    // not be stored.
    void del() override;

protected:
    // The automatic insert on showing goes through Add.
    void startOnShow() override { add(); }
};

}  // namespace ledgrix::entry
