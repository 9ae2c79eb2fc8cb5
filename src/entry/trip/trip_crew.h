#pragma once
// The trip's drivers and trailers as the Trip page edits them: the Selected
// Drivers and Selected Trailers lists held in memory (loaded from the trip's
// stored rows, written back whole by Save or Close), the selection lists of
// active drivers and trailers (the data module's DriverTable and TrailerTable)
// with their type-ahead, adding and removing rows. A trip has any number of
// drivers and at most three trailers; each stands at most once in its list.

#include "data/data_module.h"
#include "data/guarded_save.h"
#include "entry/trip/trip_page.h"
#include "platform/db/loaded_rows.h"

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ledgrix::entry {

// A Selected list held in memory: four text columns per row (names and the
// key as decimal text in column 3), its row counter in the tag. A list with
// a count of 0 still has one empty row, as its grid shows it.
class PickRows final : public data::PickGrid {
public:
    PickRows();

    int tag() const override { return m_tag; }
    void setTag(int tag) override { m_tag = tag; }
    void setColumnCount(int count) override;
    void setRowCount(int count) override;
    void setColumnWidth(int column, int width) override;
    void setRowHeight(int, int) override {}
    QString cell(int column, int row) const override;
    void setCell(int column, int row, const QString& text) override;

    int rowCount() const { return static_cast<int>(m_rows.size()); }
    int columnWidth(int column) const;
    // The key in column 3 of `row`; 0 when the cell holds none.
    std::int32_t keyAt(int row) const;
    // Keys of the rows in use, in list order.
    std::vector<std::int32_t> keys() const;
    // One empty row, count 0, the given column widths.
    void clear(const std::array<int, 4>& widths);
    // Removes row `row` of those in use: the rows below move up; the only row
    // is emptied instead, leaving the count 0.
    void removeRow(int row);

private:
    std::vector<std::array<QString, 4>> m_rows;
    std::array<int, 4> m_widths{};
    int m_tag = 0;
};

class TripCrew {
public:
    // Column widths of the lists of a new trip.
    static constexpr std::array<int, 4> NewTripDriverWidths{70, 70, 60, 40};
    static constexpr std::array<int, 4> NewTripTrailerWidths{60, 60, 40, 30};
    static constexpr int MaxTrailers = 3;

    TripCrew(data::TzynDataModule& module, TripEntryState& state);
    TripCrew(const TripCrew&) = delete;
    TripCrew& operator=(const TripCrew&) = delete;

    PickRows& drivers() { return m_drivers; }
    PickRows& trailers() { return m_trailers; }
    const PickRows& drivers() const { return m_drivers; }
    const PickRows& trailers() const { return m_trailers; }

    // Both lists from the trip's stored rows, which the lists then start
    // from; both changed flags cleared.
    void load(std::int32_t tripKey);
    // Both lists emptied for a new trip.
    void clearForNewTrip();
    // The stored rows the changed lists of trip `tripKey` were loaded from,
    // for the guarded save that writes them anew; none when no list loaded
    // for the trip changed.
    std::optional<data::BaseRows> changedLists(std::int32_t tripKey);
    // Inside the caller's write transaction, before anything of the trip is
    // written (the lists' own rows are checked by the guarded save over
    // changedLists): throws db::RowGone naming every driver and trailer of a
    // changed list that is no longer stored (the trip's rows would name them).
    void checkChanged();
    // Then replaces the stored rows of each changed list by the list.
    void writeChanged(std::int32_t tripKey);
    // After a refused save: the drivers and trailers no longer stored
    // leave the lists (the lists stay changed).
    void dropDeleted();
    // After the save: the lists start from the rows now stored (a new trip's
    // are read for it).
    void saved(std::int32_t tripKey);
    // The listed drivers and trailers by their names as stored now (another
    // program renamed one); the lists stay as they are otherwise.
    void showStoredNames();
    // After a save refused by ChangedByOthers: each changed list shows the
    // trip's stored rows with the clerk's additions and removals on top, and
    // starts from the stored rows, so that a second Save keeps them.
    void takeInStored(std::int32_t tripKey);

    // The driver (trailer) current in the selection list joins the trip.
    // False (after its error box) when refused.
    bool addDriver();
    bool addTrailer();
    // Removes `row` of the Selected list after asking; false when nothing changed.
    bool removeDriver(int row, std::int32_t tripKey);
    bool removeTrailer(int row);

    // Type-ahead of a selection list: a capital letter or digit appended, or
    // the last character taken off; the table goes to the nearest row at or
    // after the text in its name order (the first row for an empty text).
    enum class List { Drivers, Trailers };
    void typeAhead(List list, QChar typed);
    void backspace(List list);
    void resetSearch(List list);
    const QString& searchText(List list) const;
    // "Searching for: " and the text, or "" for an empty text.
    QString searchLabel(List list) const;

    // A list change: the trip navigator is disabled (the page binds it).
    std::function<void()> onListChanged;

private:
    void appendRow(PickRows& rows, db::Table& master, const QStringList& columns, const QString& orderIndex,
                   std::int32_t key);
    void search(List list);
    void changed(bool& flag);

    // The stored rows of the trip that a list was loaded from.
    struct LoadedList {
        std::int32_t tripKey = 0;
        std::unique_ptr<db::LoadedRows> rows;
        std::vector<std::int32_t> keys() const;
    };
    void loadStored(LoadedList& list, db::Table& detail, const QString& keyField, std::int32_t tripKey);
    void mergeStored(PickRows& rows, LoadedList& list, db::Table& master, const QStringList& columns,
                     const QString& orderIndex, bool& changedFlag, std::int32_t tripKey);

    data::TzynDataModule& m_module;
    TripEntryState& m_state;
    PickRows m_drivers;
    PickRows m_trailers;
    LoadedList m_storedDrivers;
    LoadedList m_storedTrailers;
};

}  // namespace ledgrix::entry
