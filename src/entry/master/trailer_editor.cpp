#include "entry/master/trailer_editor.h"

#include "data/data_module.h"
#include "data/tables/table_names.h"
#include "platform/ui/message_service.h"

namespace ledgrix::entry {

TrailerEditor::TrailerEditor(const data::GlobalPreferences* preferences)
    : IdentifiedEditor(data::zynDataModule().TrailerTable, preferences) {}

const QStringList& TrailerEditor::typeItems() {
    static const QStringList items{
        QStringLiteral("Hopper"),      QStringLiteral("End Dump"),  QStringLiteral("Bottom Dump"),
        QStringLiteral("Side Rail"),   QStringLiteral("Heavy Haul"), QStringLiteral("Lowboy"),
        QStringLiteral("Livestock"),   QStringLiteral("Tanker"),    QStringLiteral("Reefer"),
        QStringLiteral("Van"),         QStringLiteral("Flat"),      QStringLiteral("Step Deck"),
        QStringLiteral("Double Drop"), QStringLiteral("Pneumatic")};
    return items;
}

const QStringList& TrailerEditor::typeCodes() {
    static const QStringList codes{
        QStringLiteral("H"), QStringLiteral("E"), QStringLiteral("B"), QStringLiteral("L"), QStringLiteral("A"),
        QStringLiteral("Y"), QStringLiteral("W"), QStringLiteral("T"), QStringLiteral("R"), QStringLiteral("V"),
        QStringLiteral("F"), QStringLiteral("S"), QStringLiteral("D"), QStringLiteral("P")};
    return codes;
}

QString TrailerEditor::currentId() const { return text(QStringLiteral("TrailerId")); }

void TrailerEditor::prepare() {
    IdentifiedEditor::prepare();
    if (autoInsert()) {
        startNewRow();
        focus();
    }
}

void TrailerEditor::setNewRowDefaults() {
    table().field(QStringLiteral("ActiveFlag")).setValue(db::Value("Y"));
    table().field(QStringLiteral("FuelType")).setValue(db::Value("N"));
}

void TrailerEditor::navigatorInserted() {
    if (inserting())
        table().field(QStringLiteral("FuelType")).setValue(db::Value("N"));
    focus();
}

QString TrailerEditor::listSql() const {
    return QStringLiteral("select TrailerId from \"%1\" where ActiveFlag = :active order by TrailerId")
        .arg(data::tables::Trailer.aliased());
}

QString TrailerEditor::listKey(db::Dataset& row) const { return row.field(0).asString(); }

QString TrailerEditor::listFullMessage() const {
    return QStringLiteral("Please notify your vendor that maxTrailers needs to be made larger in editTrailerPas");
}

QString TrailerEditor::duplicateMessage() const {
    return QStringLiteral("That Trailer ID is already in use. Please select a different ID");
}

void TrailerEditor::clearId() { table().field(QStringLiteral("TrailerId")).clear(); }

void TrailerEditor::del() {
    if (holdsChange())
        save();  // the delete goes on whatever the save did
    deleteUnlessOnTrips(data::zynDataModule().TripTrailerTable, QStringLiteral("TrailerKey"),
                        QStringLiteral("This Trailer has been assigned to one or more trips and cannot be deleted. "
                                       "You must \r\nassign a different trailer to those trips and then you may "
                                       "delete this trailer.\r\nThis trailer has been assigned to the following "
                                       "trips:\r\n"));
}

}  // namespace ledgrix::entry
