#include "entry/master/truck_editor.h"

#include "data/data_module.h"
#include "data/tables/table_names.h"

namespace ledgrix::entry {

TruckEditor::TruckEditor(const data::GlobalPreferences* preferences)
    : VehicleEditor(data::zynDataModule().TruckTable, preferences, data::tables::Truck, QStringLiteral("TruckID"),
                    QStringLiteral("TruckIDIdx"), QStringLiteral("D"), 2,
                    QStringLiteral("Please notify your vendor that maxTrucks needs to be made larger in editTrucksPas"),
                    QStringLiteral("That Tractor ID is already in use. Please select a different ID")) {}

namespace {

// The Trip IDs of the tractor's trips from the trip table in "TruckNoIdx"
// order, starting at its first trip; the table is left on the last one.
QStringList tripIdsOf(const db::Value& truckKey) {
    QStringList ids;
    db::Table& trips = data::zynDataModule().TripTable;
    if (!trips.active())
        return ids;
    if (trips.indexName().compare(QStringLiteral("TruckNoIdx"), Qt::CaseInsensitive) != 0)
        trips.setIndexName(QStringLiteral("TruckNoIdx"));
    if (trips.findKey({truckKey})) {
        db::Bookmark last = trips.bookmark();
        for (; !trips.eof() && trips.field(QStringLiteral("TruckNo")).asInt() == truckKey.toInt(); trips.next()) {
            ids.append(trips.field(QStringLiteral("TripID")).asString());
            last = trips.bookmark();
        }
        trips.gotoBookmark(last);
    }
    return ids;
}

// How many trips name the tractor, counted through the shared query.
std::int64_t tripsCounted(const db::Value& truckKey) {
    db::Query& adhoc = data::zynDataModule().adhoc;
    if (adhoc.active())
        adhoc.close();
    adhoc.setSql(QStringLiteral("select count(*) from \"%1\" where TruckNo = :key").arg(data::tables::Trip.aliased()));
    adhoc.setParam(QStringLiteral("key"), truckKey);
    adhoc.open();
    const std::int64_t used = adhoc.field(0).asInt();
    adhoc.close();
    return used;
}

}  // namespace

void TruckEditor::del() {
    if (holdsChange())
        save();
    if (holdsChange())
        return;  // the change could not be stored: nothing is deleted
    const db::Value key = currentKey(QStringLiteral("TruckKey"));
    const bool used = !key.isNull() && tripsCounted(key) > 0;
    deleteUnlessUsed(used, used ? tripIdsOf(key) : QStringList(), key, data::tables::Trip, QStringLiteral("TruckNo"),
                     QStringLiteral("This Tractor has been assigned to one or more trips and cannot be deleted. "
                                    "You must \r\nassign a different tractor to those trips and then you can "
                                    "delete this tractor.\r\nThis tractor has been assigned to the following "
                                    "trips:\r\n"));
}

}  // namespace ledgrix::entry
