/*
 * Supplies what is particular to trailers and leaves the rest to the shared vehicle editor. The
 * constructor passes the table, ID field, index and messages to the base. Two parallel lists give
 * the type words and their stored codes, and a delete saves any held change before the trip check
 * runs.
 */
#include "entry/master/trailer_editor.h"

#include "data/data_module.h"
#include "data/tables/table_names.h"

namespace ledgrix::entry {

// "N" is the fuel type a new row starts with. The 1 is compared with groupCodeFrom(), so the group
// box is enabled for trailers at 1, and for tractors, which pass 2, at 2.
TrailerEditor::TrailerEditor(const data::GlobalPreferences* preferences)
    : VehicleEditor(data::zynDataModule().TrailerTable, preferences, data::tables::Trailer, QStringLiteral("TrailerId"),
                    QStringLiteral("TrailerIDIdx"), QStringLiteral("N"), 1,
                    QStringLiteral("Please notify your vendor that maxTrailers needs to be made larger in "
                                   "editTrailerPas"),
                    QStringLiteral("That Trailer ID is already in use. Please select a different ID")) {}

const QStringList& TrailerEditor::typeItems() {
    static const QStringList items{
        QStringLiteral("Hopper"),      QStringLiteral("End Dump"),  QStringLiteral("Bottom Dump"),
        QStringLiteral("Side Rail"),   QStringLiteral("Heavy Haul"), QStringLiteral("Lowboy"),
        QStringLiteral("Livestock"),   QStringLiteral("Tanker"),    QStringLiteral("Reefer"),
        QStringLiteral("Van"),         QStringLiteral("Flat"),      QStringLiteral("Step Deck"),
        QStringLiteral("Double Drop"), QStringLiteral("Pneumatic")};
    return items;
}

// Paired with typeItems() by position, 14 entries each: the fifth word, "Heavy Haul", goes with
// the fifth code, "A". An entry added or moved in one list needs the same change in the other.
const QStringList& TrailerEditor::typeCodes() {
    static const QStringList codes{
        QStringLiteral("H"), QStringLiteral("E"), QStringLiteral("B"), QStringLiteral("L"), QStringLiteral("A"),
        QStringLiteral("Y"), QStringLiteral("W"), QStringLiteral("T"), QStringLiteral("R"), QStringLiteral("V"),
        QStringLiteral("F"), QStringLiteral("S"), QStringLiteral("D"), QStringLiteral("P")};
    return codes;
}

void TrailerEditor::del() {
    if (holdsChange())
        save();  // the delete goes on whatever the save did
    deleteUnlessOnTrips(data::zynDataModule().TripTrailerTable, data::tables::TripTrailer, QStringLiteral("TrailerKey"),
                        QStringLiteral("This Trailer has been assigned to one or more trips and cannot be deleted. "
                                       "You must \r\nassign a different trailer to those trips and then you may "
                                       "delete this trailer.\r\nThis trailer has been assigned to the following "
                                       "trips:\r\n"));
}

}  // namespace ledgrix::entry
