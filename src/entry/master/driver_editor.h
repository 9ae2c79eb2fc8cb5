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

class DriverEditor final : public IdentifiedEditor {
public:
    explicit DriverEditor(const data::GlobalPreferences* preferences);

    // LastName + "," + FirstName + "," + MiddleName in capitals.
    static QString nameKey(const QString& last, const QString& first, const QString& middle);

    QString currentId() const override;
    void del() override;
    bool close() override;

    // The group box is enabled when groups come from the driver.
    bool groupEnabled() const { return groupCodeFrom() == 0; }

protected:
    QString indexWhileOpen() const override { return QStringLiteral("LastNameIdx"); }
    void prepare() override;
    void setNewRowDefaults() override;
    QString listSql() const override;
    QString listKey(db::Dataset& row) const override;
    QString listFullMessage() const override;
    QString duplicateMessage() const override;
    void clearId() override;
    bool focusOnDuplicateWhenEditing() const override { return true; }
};

}  // namespace ledgrix::entry
