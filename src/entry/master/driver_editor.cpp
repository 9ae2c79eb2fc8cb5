/*
 * Configures IdentifiedEditor for drivers, handing it the DriverTable, the three name fields and
 * the driver messages, and adds its own delete and close. Both first deal with a held change:
 * del() posts it before deleteUnlessOnTrips is called with the TripDriverTable and DriverKey,
 * while close() asks whether to post or drop it.
 */
#include "entry/master/driver_editor.h"

#include "data/data_module.h"
#include "data/tables/table_names.h"
#include "platform/ui/message_service.h"

namespace ledgrix::entry {

DriverEditor::DriverEditor(const data::GlobalPreferences* preferences)
    : IdentifiedEditor(
          data::zynDataModule().DriverTable, preferences,
          {data::tables::Driver,
           {QStringLiteral("LastName"), QStringLiteral("FirstName"), QStringLiteral("MiddleName")},
           true,
           QStringLiteral("LastNameIdx"),
           QStringLiteral("Please notify your vendor that maxdrivers needs to be made larger in editdriverPas"),
           QStringLiteral("That driver appears to already be in the system. If this is actually a different "
                          "driver then you must make this name different in some way.")}) {}

// The flag is stored as the text "Y", not as a boolean.
void DriverEditor::setNewRowDefaults() { table().field(QStringLiteral("ActiveFlag")).setValue(db::Value("Y")); }

void DriverEditor::del() {
    if (holdsChange())
        postRow();  // the post rules only, without the name test
    deleteUnlessOnTrips(data::zynDataModule().TripDriverTable, data::tables::TripDriver, QStringLiteral("DriverKey"),
                        QStringLiteral("This driver has been assigned to one or more trips and cannot be deleted. "
                                       "You must \r\nassign a different driver to those trips and then you may "
                                       "delete this driver.\r\nThis driver has been assigned to the following "
                                       "trips:\r\n"));
}

bool DriverEditor::close() {
    if (!holdsChange())
        return true;
    // An unchanged row closes without a question. Any answer other than Yes cancels the row's
    // changes and lets the editor close.
    if (ui::confirm(QStringLiteral("Save changes?"), ui::Buttons::YesNo) == ui::Answer::Yes)
        return postRow();  // a refused row keeps the editor open with its error shown
    table().cancel();
    return true;
}

}  // namespace ledgrix::entry
