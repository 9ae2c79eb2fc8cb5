#pragma once
// What the truck-stop editor does apart from its widgets: the Add / Edit /
// Del / Save / Close steps over the data module's tsCityTable, the merge of
// truck stops entered twice, the build of the list from the fuel purchases
// and the emptying of the list. Boxes go through the message service.

#include "data/utility_proc.h"
#include "platform/db/dataset.h"

#include <QChar>
#include <QString>
#include <functional>

namespace ledgrix::entry {

class TruckStopEditor {
public:
    explicit TruckStopEditor(const data::GlobalPreferences* preferences);
    TruckStopEditor(const TruckStopEditor&) = delete;
    TruckStopEditor& operator=(const TruckStopEditor&) = delete;

    db::Table& table() const;
    bool autoInsert() const { return m_preferences && m_preferences->DataEntryAutoInsert; }
    bool editing() const;
    bool inserting() const;
    bool holdsChange() const { return editing() && table().modified(); }

    // The index the table had when the editor was opened.
    const QString& SavedCityIndexName() const { return m_savedIndexName; }

    // The editor is opened: the index is kept and "tsCityStateIdx" taken;
    // with auto insert a truck stop is started.
    void activate();
    bool add();
    void edit();
    void del();
    // True when the entry was stored.
    bool save();
    // Close: a change is saved (through Save's checks) or dropped after
    // "Save changes?", the kept index is put back. False when Save refused
    // the entry: the editor stays open.
    bool close();
    // Ctrl+X.
    void cancelEntry();
    void search(const QString& text);

    // Merges the truck stops equal to (city, state, truckStop) -- city and
    // name without regard to letter case -- into one new row when there are
    // two or more. True when a merge took place.
    static bool mergeDuplicates(const QString& city, const QString& state, const QString& truckStop);

    struct BuildResult {
        int added = 0;
        int total = 0;
    };
    // Adds each distinct truck stop of the fuel purchases that the list does
    // not hold yet (compared without regard to case); entries missing a
    // city, jurisdiction or name are passed over. All in one transaction.
    static BuildResult addFromFuel();
    // "Build from Fuel Table": confirmation, addFromFuel, the count shown.
    void rebuild();
    // "Empty": confirmation, every truck stop removed. True when emptied.
    bool empty();

    // An apostrophe typed into the truck-stop name is refused (with its
    // warning); true when `key` goes no further.
    static bool refuseTruckStopKey(QChar key);

    std::function<void()> focusTruckStop;
    // Puts the focus in the control of a field ("City", "State").
    std::function<void(const QString& field)> focusField;

private:
    void startNewEntry();
    void focus() const {
        if (focusTruckStop)
            focusTruckStop();
    }

    const data::GlobalPreferences* m_preferences;
    QString m_savedIndexName;
    bool m_active = false;
};

}  // namespace ledgrix::entry
