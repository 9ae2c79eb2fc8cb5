#include "entry/master/driver_editor.h"

#include "data/data_module.h"
#include "data/tables/table_names.h"
#include "platform/ui/message_service.h"

namespace ledgrix::entry {

DriverEditor::DriverEditor(const data::GlobalPreferences* preferences)
    : IdentifiedEditor(data::zynDataModule().DriverTable, preferences) {}

QString DriverEditor::nameKey(const QString& last, const QString& first, const QString& middle) {
    return (last + QStringLiteral(",") + first + QStringLiteral(",") + middle).toUpper();
}

QString DriverEditor::currentId() const {
    return nameKey(text(QStringLiteral("LastName")), text(QStringLiteral("FirstName")),
                   text(QStringLiteral("MiddleName")));
}

void DriverEditor::prepare() {
    IdentifiedEditor::prepare();
    if (autoInsert()) {
        startNewRow();
        focus();
    }
}

void DriverEditor::setNewRowDefaults() { table().field(QStringLiteral("ActiveFlag")).setValue(db::Value("Y")); }

QString DriverEditor::listSql() const {
    return QStringLiteral("select LastName, FirstName, MiddleName from \"%1\" where ActiveFlag = :active "
                          "order by LastName")
        .arg(data::tables::Driver.aliased());
}

QString DriverEditor::listKey(db::Dataset& row) const {
    return nameKey(row.field(0).asString(), row.field(1).asString(), row.field(2).asString());
}

QString DriverEditor::listFullMessage() const {
    return QStringLiteral("Please notify your vendor that maxdrivers needs to be made larger in editdriverPas");
}

QString DriverEditor::duplicateMessage() const {
    return QStringLiteral(
        "That driver appears to already be in the system. If this is actually a different driver then you "
        "must make this name different in some way.");
}

void DriverEditor::clearId() {
    for (const char* name : {"FirstName", "MiddleName", "LastName"})
        table().field(QString::fromLatin1(name)).clear();
}

void DriverEditor::del() {
    if (holdsChange())
        postRow();  // the post rules only, without the name test
    deleteUnlessOnTrips(data::zynDataModule().TripDriverTable, QStringLiteral("DriverKey"),
                        QStringLiteral("This driver has been assigned to one or more trips and cannot be deleted. "
                                       "You must \r\nassign a different driver to those trips and then you may "
                                       "delete this driver.\r\nThis driver has been assigned to the following "
                                       "trips:\r\n"));
}

bool DriverEditor::close() {
    if (!holdsChange())
        return true;
    if (ui::confirm(QStringLiteral("Save changes?"), ui::Buttons::YesNo) == ui::Answer::Yes)
        return postRow();  // a refused row keeps the editor open with its error shown
    table().cancel();
    return true;
}

}  // namespace ledgrix::entry
