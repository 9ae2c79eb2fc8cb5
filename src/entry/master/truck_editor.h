#pragma once
// What the tractor editor does apart from its widgets: the active tractors'
// IDs, the duplicate-ID test of Save (letter case ignored), and the refusal
// to delete a tractor used on trips.
//
// Works on the data module's TruckTable; the delete check reads TripTable
// (on "TruckNoIdx", as the openers leave it).

#include "entry/master/master_editor.h"

namespace ledgrix::entry {

class TruckEditor final : public IdentifiedEditor {
public:
    explicit TruckEditor(const data::GlobalPreferences* preferences);

    QString currentId() const override;
    void del() override;

    // The group box is enabled when groups come from the tractor.
    bool groupEnabled() const { return groupCodeFrom() == 2; }
    // The navigator's insert button: the fuel type at its first entry.
    void navigatorInserted();

protected:
    QString indexWhileOpen() const override { return QStringLiteral("TruckIDIdx"); }
    void prepare() override;
    void setNewRowDefaults() override;
    QString listSql() const override;
    QString listKey(db::Dataset& row) const override;
    QString listFullMessage() const override;
    QString duplicateMessage() const override;
    void clearId() override;
};

}  // namespace ledgrix::entry
