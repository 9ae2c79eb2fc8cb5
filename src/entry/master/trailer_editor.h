#pragma once
// What the trailer editor does apart from its widgets: the active trailers'
// IDs, the duplicate-ID test of Save (letter case ignored), and the refusal
// to delete a trailer used on trips.
//
// Works on the data module's TrailerTable; the delete check reads
// TripTrailerTable (on "TrailerKeyIdx") and TripTable (on its primary index),
// as the openers leave them.

#include "entry/master/vehicle_editor.h"

#include <QStringList>

namespace ledgrix::entry {

class TrailerEditor final : public VehicleEditor {
public:
    explicit TrailerEditor(const data::GlobalPreferences* preferences);

    // Trailer types in list order, shown and stored. "Heavy Haul" is stored
    // as "A": "H" stays the code of "Hopper".
    static const QStringList& typeItems();
    static const QStringList& typeCodes();

    // A change still held is saved first; the delete goes on whatever the
    // save did.
    void del() override;
};

}  // namespace ledgrix::entry
