#pragma once
// What the trailer editor does apart from its widgets: the active trailers'
// IDs, the duplicate-ID test of Save (letter case ignored), and the refusal
// to delete a trailer used on trips.
//
// Works on the data module's TrailerTable; the delete check reads
// TripTrailerTable (on "TrailerKeyIdx") and TripTable (on its primary index),
// as the openers leave them.

#include "entry/master/master_editor.h"

#include <QStringList>

namespace ledgrix::entry {

class TrailerEditor final : public IdentifiedEditor {
public:
    explicit TrailerEditor(const data::GlobalPreferences* preferences);

    // Trailer types in list order, shown and stored. "Heavy Haul" is stored
    // as "A": "H" stays the code of "Hopper".
    static const QStringList& typeItems();
    static const QStringList& typeCodes();

    QString currentId() const override;
    void del() override;

    // The group box is enabled when groups come from the trailer.
    bool groupEnabled() const { return groupCodeFrom() == 1; }
    // The navigator's insert button: the fuel type at its first entry.
    void navigatorInserted();

protected:
    QString indexWhileOpen() const override { return QStringLiteral("TrailerIDIdx"); }
    void prepare() override;
    void setNewRowDefaults() override;
    QString listSql() const override;
    QString listKey(db::Dataset& row) const override;
    QString listFullMessage() const override;
    QString duplicateMessage() const override;
    void clearId() override;
};

}  // namespace ledgrix::entry
