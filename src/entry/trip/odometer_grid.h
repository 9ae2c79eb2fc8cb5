#pragma once
// The odometer scheme ("O") of mileage entry apart from its grid widget: the
// grid's cells, the proposals written as the cursor enters a cell, the checks
// of the keys and of Save, the transfer to and from the trip's mileage lines
// and the lock.
//
// Cells are texts, 6 columns: State, End Meter, TML, TME, NTML, NTME; rows
// count from 0 and there is always at least one. Amounts are read with
// CellToAmount (mileage_entry.h) and written as plain decimals.
// The grid's modified flag is the dialog's OdoGridModified (borrowed).
// Boxes go through the message service; lines are written through the data
// module's tripMileageTable, so its post rules fill the keys.

#include "data/data_module.h"
#include "data/utility_proc.h"
#include "entry/trip/mileage_entry.h"
#include "entry/trip/trip_page.h"
#include "platform/core/fixed.h"

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace ledgrix::entry {

enum class OdoColumn { State = 0, EndMeter = 1, Tml = 2, Tme = 3, Ntml = 4, Ntme = 5 };

class OdometerGrid {
public:
    static constexpr int ColumnCount = 6;

    OdometerGrid(TripEntryState& state, const data::GlobalPreferences& preferences);
    OdometerGrid(const OdometerGrid&) = delete;
    OdometerGrid& operator=(const OdometerGrid&) = delete;

    int rowCount() const { return static_cast<int>(m_rows.size()); }
    QString cell(int column, int row) const;
    // Typing: only while unlocked; marks the grid modified.
    void setCell(int column, int row, const QString& text);
    void appendRow();
    bool locked() const { return m_locked; }
    bool modified() const { return m_state.OdoGridModified; }

    // PutIntoCell with overwrite false: writes only while unlocked, outside the
    // State column, on a row with a State and into an empty cell. True when written.
    bool PutIntoCell(int column, int row, const QString& text);
    // The cursor enters (column, row): the proposal of that cell, if any.
    void selectCell(int column, int row, const data::TripRecord& trip);

    // Tab in the End Meter column: the reading must lie within the trip's
    // odometer pair. On a refusal shows the error, empties the cell and
    // returns false.
    bool checkEndMeter(int row, ledgrix::Fixed startOdometer, ledgrix::Fixed endOdometer);
    // Tab out of a mile column: a negative amount is refused with its box
    // (the cell keeps it); false then.
    bool checkMileCell(int column, int row) const;
    // Tab in the NTME column: the four mile cells must not add up to zero. On a
    // refusal shows the error, empties them and returns false.
    bool checkRowMiles(int row);
    // Tab lands in the State column: the remaining miles kept by the last End
    // Meter entry minus the four mile cells of the last row.
    ledgrix::Fixed remainingAfterLastRow() const;
    // The trip's total miles less the four mile cells of every row: what the
    // grid shows as remaining once it is loaded, emptied or saved.
    ledgrix::Fixed remainingMiles(const data::TripRecord& trip) const;

    // Save's checks. `failedRow` is where the cursor goes (row 0 unless a
    // total-miles check failed). Shows each box itself.
    enum class SaveCheck { NothingToSave, Failed, Passed };
    SaveCheck checkForSave(const data::TripRecord& trip, int& failedRow);
    // Save: the checks, then the transfer; the grid locks and the modified
    // flag clears only when the lines were stored. True then.
    bool save(const data::TripRecord& trip, int& cursorRow);
    // SaveOdoGrid: replaces the trip's mileage lines by one "O" line per grid
    // row holding a two-letter State, in one transaction. On a failure the
    // stored lines stay as they were, the failure is shown, false comes back.
    // When another program changed the trip's lines since the grid was
    // loaded or emptied, nothing is written: the box says what it did, the
    // grid keeps the clerk's rows and now starts from the stored lines, so
    // that a second Save replaces them.
    bool SaveOdoGrid(const data::TripRecord& trip);
    // LoadOdoGrid: one row per stored line of the trip (date, then key order),
    // locked. False (grid unlocked) when the lines could not be read.
    bool LoadOdoGrid(std::int32_t tripKey);
    // ClearOdoGrid: one empty row, unlocked. Leaves the modified flag alone.
    // With a trip, the grid starts from that trip's stored lines (what Save
    // and Del then check).
    void ClearOdoGrid(std::int32_t tripKey = 0);
    // Del: acts only while locked or modified; asks, then empties the grid,
    // deletes the trip's lines, clears the flag and unlocks. True when it did.
    bool deleteAll(std::int32_t tripKey);
    // Add: refused while locked. True when entry may start.
    bool add();
    // Alt+D on a locked grid: removes the row from the grid only.
    bool removeRow(int row);
    // A Save or Del refused for the trip deleted meanwhile: the grid's
    // typing is dropped and the trip table is on a stored trip again, which
    // the page shows as on entering; `tripLeft` is false when no trip is left.
    std::function<void(bool tripLeft)> storedTripShown;

    // The caption of a column's label above the grid ("End Meter", "TML").
    static QString columnCaption(OdoColumn column);
    // The column help of the labels above the grid.
    static QString columnHelp(OdoColumn column);

private:
    ledgrix::Fixed amount(int column, int row) const { return CellToAmount(cell(column, row)); }
    ledgrix::Fixed rowMiles(int row) const;
    void startFrom(std::int32_t tripKey);
    // Sets `tripGone` when the write is refused for the trip deleted meanwhile.
    StoredRowsCheck storedLinesCheck(std::int32_t tripKey, const QString& next, bool& tripGone);
    void setLocked(bool on) { m_locked = on; }

    TripEntryState& m_state;
    const data::GlobalPreferences& m_preferences;
    std::vector<std::array<QString, ColumnCount>> m_rows;
    bool m_locked = false;
    ledgrix::Fixed m_remainingBefore;  // remaining miles before the row being entered
    ledgrix::Fixed m_rowMilesWorking;  // miles of the row being entered
    // The trip's stored lines as the grid was loaded or emptied for it.
    std::int32_t m_linesTrip = 0;
    std::unique_ptr<db::LoadedRows> m_storedLines;
};

}  // namespace ledgrix::entry
