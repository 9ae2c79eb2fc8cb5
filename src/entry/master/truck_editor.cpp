#include "entry/master/truck_editor.h"

#include "data/data_module.h"
#include "data/tables/table_names.h"
#include "platform/ui/message_service.h"

namespace ledgrix::entry {

TruckEditor::TruckEditor(const data::GlobalPreferences* preferences)
    : IdentifiedEditor(data::zynDataModule().TruckTable, preferences) {}

QString TruckEditor::currentId() const { return text(QStringLiteral("TruckID")); }

void TruckEditor::prepare() {
    IdentifiedEditor::prepare();
    if (autoInsert())
        add();
}

void TruckEditor::setNewRowDefaults() {
    table().field(QStringLiteral("FuelType")).setValue(db::Value("D"));
    table().field(QStringLiteral("ActiveFlag")).setValue(db::Value("Y"));
}

void TruckEditor::navigatorInserted() {
    if (inserting())
        table().field(QStringLiteral("FuelType")).setValue(db::Value("D"));
    focus();
}

QString TruckEditor::listSql() const {
    return QStringLiteral("select TruckID from \"%1\" where ActiveFlag = :active order by TruckID")
        .arg(data::tables::Truck.aliased());
}

QString TruckEditor::listKey(db::Dataset& row) const { return row.field(0).asString(); }

QString TruckEditor::listFullMessage() const {
    return QStringLiteral("Please notify your vendor that maxTrucks needs to be made larger in editTrucksPas");
}

QString TruckEditor::duplicateMessage() const {
    return QStringLiteral("That Tractor ID is already in use. Please select a different ID");
}

void TruckEditor::clearId() { table().field(QStringLiteral("TruckID")).clear(); }

void TruckEditor::del() {
    if (holdsChange())
        save();
    if (holdsChange())
        return;  // the change could not be stored: nothing is deleted
    data::TzynDataModule& m = data::zynDataModule();
    const db::Value key =
        (!editing() && table().isEmpty()) ? db::Value() : table().field(QStringLiteral("TruckKey")).value();
    std::int64_t used = 0;
    if (!key.isNull()) {
        db::Query& adhoc = m.adhoc;
        if (adhoc.active())
            adhoc.close();
        adhoc.setSql(
            QStringLiteral("select count(*) from \"%1\" where TruckNo = :key").arg(data::tables::Trip.aliased()));
        adhoc.setParam(QStringLiteral("key"), key);
        adhoc.open();
        used = adhoc.field(0).asInt();
        adhoc.close();
    }
    if (used > 0) {
        QStringList ids;
        db::Table& trips = m.TripTable;
        if (trips.active()) {
            if (trips.indexName().compare(QStringLiteral("TruckNoIdx"), Qt::CaseInsensitive) != 0)
                trips.setIndexName(QStringLiteral("TruckNoIdx"));
            if (trips.findKey({key})) {
                db::Bookmark last = trips.bookmark();
                for (; !trips.eof() && trips.field(QStringLiteral("TruckNo")).asInt() == key.toInt(); trips.next()) {
                    ids.append(trips.field(QStringLiteral("TripID")).asString());
                    last = trips.bookmark();
                }
                trips.gotoBookmark(last);  // the last trip listed
            }
        }
        ui::showError(QStringLiteral("This Tractor has been assigned to one or more trips and cannot be deleted. "
                                     "You must \r\nassign a different tractor to those trips and then you can "
                                     "delete this tractor.\r\nThis tractor has been assigned to the following "
                                     "trips:\r\n")
                      + joinTripIds(ids));
    } else {
        confirmAndDelete();
    }
    if (autoInsert() && !holdsChange()) {
        startNewRow();
        focus();
    }
}

}  // namespace ledgrix::entry
