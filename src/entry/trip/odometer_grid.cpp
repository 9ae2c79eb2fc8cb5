/*
 * Holds a trip's mileage as rows of text cells and turns them into stored lines and back. As the
 * cursor moves, selectCell proposes readings and miles and leaves working figures in
 * m_remainingBefore and m_rowMilesWorking, which later cells and remainingAfterLastRow read, so a
 * row is meant to be entered from left to right. save runs checkForSave, then SaveOdoGrid, which
 * hands the rows to replaceTripLines together with the base that startFrom keeps in m_storedLines
 * to detect another program's changes. A successful load or save locks the grid against typing,
 * and ClearOdoGrid opens it again.
 */
#include "entry/trip/odometer_grid.h"

#include "platform/db/database.h"
#include "platform/db/errors.h"
#include "platform/ui/message_service.h"


namespace ledgrix::entry {

namespace {

constexpr int col(OdoColumn c) { return static_cast<int>(c); }

}  // namespace

OdometerGrid::OdometerGrid(TripEntryState& state, const data::GlobalPreferences& preferences)
    : m_state(state), m_preferences(preferences) {
    // Gives the grid its first empty row. With no trip key and no earlier trip, ClearOdoGrid skips
    // startFrom, so construction reads nothing from the tables.
    ClearOdoGrid();
}

QString OdometerGrid::cell(int column, int row) const {
    // Out-of-range positions read as empty text, which CellToAmount turns into 0, so the sums and
    // checks need no bounds tests of their own.
    if (row < 0 || row >= rowCount() || column < 0 || column >= ColumnCount)
        return QString();
    return m_rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
}

void OdometerGrid::setCell(int column, int row, const QString& text) {
    if (m_locked || row < 0 || row >= rowCount() || column < 0 || column >= ColumnCount)
        return;
    m_rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = text;
    // Set even when the text is unchanged, and also by a proposal written through PutIntoCell.
    // Code that fills or empties m_rows directly leaves the flag alone.
    m_state.OdoGridModified = true;
}

void OdometerGrid::appendRow() { m_rows.emplace_back(); }

bool OdometerGrid::PutIntoCell(int column, int row, const QString& text) {
    // A row number out of range is refused here too, because its State reads as empty.
    if (m_locked || column == col(OdoColumn::State) || cell(col(OdoColumn::State), row).isEmpty() ||
        !cell(column, row).isEmpty())
        return false;
    setCell(column, row, text);
    return true;
}

// The amounts are fixed point, so checkForSave can compare this sum with a difference of readings
// for exact equality.
ledgrix::Fixed OdometerGrid::rowMiles(int row) const {
    return amount(col(OdoColumn::Tml), row) + amount(col(OdoColumn::Tme), row) + amount(col(OdoColumn::Ntml), row) +
           amount(col(OdoColumn::Ntme), row);
}

void OdometerGrid::selectCell(int column, int row, const data::TripRecord& trip) {
    if (m_locked || column == col(OdoColumn::State) || cell(col(OdoColumn::State), row).isEmpty())
        return;
    const ledgrix::Fixed total = trip.EndOdometer - trip.StartOdometer;
    switch (static_cast<OdoColumn>(column)) {
    case OdoColumn::EndMeter: {
        ledgrix::Fixed remaining = total;
        // Miles still open before this row. For a trip from 1000 to 1500 whose row 0 holds 200
        // miles, entering End Meter in row 1 gives 500 - 200 = 300. The loop also takes in the row
        // itself, which adds nothing while its mile cells are blank.
        if (row > 0)
            for (int r = 0; r < rowCount(); ++r)
                remaining -= rowMiles(r);
        m_remainingBefore = remaining;
        m_rowMilesWorking = remaining;
        // Proposes the trip's final reading, as if this were the last state; text already in the
        // cell is kept.
        PutIntoCell(column, row, plainNumber(trip.EndOdometer));
        break;
    }
    case OdoColumn::Tml: {
        // The row's miles run from the reading before it: with readings 1200 and 1500 in rows 0
        // and 1, row 1 gets 300, while row 0 counts from the trip's start. This replaces the
        // figure set on entering End Meter.
        const ledgrix::Fixed previous =
            row == 0 ? trip.StartOdometer : amount(col(OdoColumn::EndMeter), row - 1);
        m_rowMilesWorking = amount(col(OdoColumn::EndMeter), row) - previous;
        PutIntoCell(column, row, plainNumber(m_rowMilesWorking));
        break;
    }
    default: {
        // Proposes what the row still lacks. With 200 working miles and 150 typed under TML,
        // entering TME writes 50; after that the row is full and NTML and NTME get no proposal.
        const ledgrix::Fixed entered = rowMiles(row);
        if (m_rowMilesWorking > entered)
            PutIntoCell(column, row, plainNumber(m_rowMilesWorking - entered));
        break;
    }
    }
}

bool OdometerGrid::checkEndMeter(int row, ledgrix::Fixed startOdometer, ledgrix::Fixed endOdometer) {
    const ledgrix::Fixed reading = amount(col(OdoColumn::EndMeter), row);
    // Both ends are allowed. An empty cell counts as 0, so it is refused whenever the trip starts
    // above 0.
    if (reading >= startOdometer && reading <= endOdometer)
        return true;
    ui::showError(QStringLiteral("The End Meter reading must be between ") + plainNumber(startOdometer) +
                  QStringLiteral(" and ") + plainNumber(endOdometer));
    if (!m_locked && row >= 0 && row < rowCount())
        m_rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(col(OdoColumn::EndMeter))].clear();
    return false;
}

bool OdometerGrid::checkMileCell(int column, int row) const {
    // Zero and empty pass, since a row need not use all four columns; checkRowMiles looks at the
    // sum.
    if (!(amount(column, row) < ledgrix::Fixed()))
        return true;
    ui::showError(milesRefusedMessage(columnCaption(static_cast<OdoColumn>(column))));
    return false;
}

bool OdometerGrid::checkRowMiles(int row) {
    if (!rowMiles(row).isZero())
        return true;
    ui::showError(QStringLiteral("You must enter miles in one of the mileage columns"));
    if (!m_locked && row >= 0 && row < rowCount())
        for (int c = col(OdoColumn::Tml); c <= col(OdoColumn::Ntme); ++c)
            m_rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(c)].clear();
    return false;
}

// Relies on m_remainingBefore from the latest entry into an End Meter cell; remainingMiles works
// the figure out afresh from all rows instead.
ledgrix::Fixed OdometerGrid::remainingAfterLastRow() const { return m_remainingBefore - rowMiles(rowCount() - 1); }

ledgrix::Fixed OdometerGrid::remainingMiles(const data::TripRecord& trip) const {
    ledgrix::Fixed remaining = trip.EndOdometer - trip.StartOdometer;
    for (int r = 0; r < rowCount(); ++r)
        remaining -= rowMiles(r);
    return remaining;
}

// Walks the rows in order, comparing each two-letter row's miles with the distance from the
// previous such row's reading. Rows with any other State length are skipped without moving
// `previous`, though their mile cells must still not be negative.
OdometerGrid::SaveCheck OdometerGrid::checkForSave(const data::TripRecord& trip, int& failedRow) {
    failedRow = 0;
    if (!m_state.OdoGridModified) {
        ui::showWarning(QStringLiteral("There is nothing to save"));
        return SaveCheck::NothingToSave;
    }
    ledgrix::Fixed remaining = trip.EndOdometer - trip.StartOdometer;
    ledgrix::Fixed previous = trip.StartOdometer;
    bool failed = false;
    for (int r = 0; r < rowCount(); ++r) {
        const QString state = cell(col(OdoColumn::State), r);
        for (int c = col(OdoColumn::Tml); c <= col(OdoColumn::Ntme); ++c)
            if (!checkMileCell(c, r)) {
                failedRow = r;
                return SaveCheck::Failed;
            }
        if (state.size() == 2) {
            const ledgrix::Fixed endMeter = amount(col(OdoColumn::EndMeter), r);
            if (endMeter - previous != rowMiles(r)) {
                ui::showError(QStringLiteral("The total miles for state ") + state +
                              QStringLiteral(" do not match the odometer readings"));
                failedRow = r;
                return SaveCheck::Failed;
            }
            // These differences add up to the last counted reading less the trip's start, so
            // `remaining` reaches zero only when that reading equals the trip's end. For 1000 to
            // 1500 with readings 1200 and 1500: 500 - 200 - 300 = 0.
            remaining -= endMeter - previous;
            previous = endMeter;
        } else if (r == 0 && state.size() == 1) {
            ui::showError(QStringLiteral("You must enter a two character state or province abbreviation"));
            m_rows[0][static_cast<std::size_t>(col(OdoColumn::State))].clear();
            // The loop goes on after this, so a later row can still show its own box and set
            // `failedRow`.
            failed = true;
        }
    }
    if (failed)
        return SaveCheck::Failed;
    if (!remaining.isZero()) {
        ui::showError(QStringLiteral("The total miles entered for all states does not match the odometer readings"));
        return SaveCheck::Failed;
    }
    return SaveCheck::Passed;
}

bool OdometerGrid::save(const data::TripRecord& trip, int& cursorRow) {
    if (checkForSave(trip, cursorRow) != SaveCheck::Passed)
        return false;
    if (!SaveOdoGrid(trip))
        return false;
    // Reached only once the lines are stored, so after a refusal the rows stay open for correction
    // and a second Save.
    m_state.OdoGridModified = false;
    setLocked(true);
    return true;
}

bool OdometerGrid::SaveOdoGrid(const data::TripRecord& trip) {
    // All lines of the grid carry this one date, so reading them back in row order rests on the
    // MileKey tie-break of readTripLines.
    const ledgrix::Date date = m_preferences.TaxCalculationDate == 1 ? trip.EndDate : trip.StartDate;
    std::vector<MileageLine> lines;
    for (int r = 0; r < rowCount(); ++r) {
        if (cell(col(OdoColumn::State), r).size() != 2)
            continue;  // a row the checks skipped is no line
        MileageLine line;
        line.itemDate = date;
        line.stateId = cell(col(OdoColumn::State), r);
        line.odometerReading = amount(col(OdoColumn::EndMeter), r);
        line.miles = {amount(col(OdoColumn::Tml), r), amount(col(OdoColumn::Tme), r),
                      amount(col(OdoColumn::Ntml), r), amount(col(OdoColumn::Ntme), r)};
        line.scheme = QStringLiteral("O");
        lines.push_back(line);
    }
    m_state.DetailEntryAllowed = true;
    bool tripGone = false;
    const StoredRowsCheck check = storedLinesCheck(
        trip.TripKey,
        QStringLiteral("The grid keeps your rows: press Save again to store them in place of the lines now stored, "
                       "or Ctrl+X to drop them."),
        tripGone);
    const bool saved = replaceTripLines(trip.TripKey, lines, check);
    // When the trip is gone, storedTripShown may already have moved the grid to another trip, and
    // renewing the base for the old key would undo that.
    if (!tripGone)
        startFrom(trip.TripKey);  // saved: the lines just stored; refused: the lines the other user stored
    return saved;
}

// Renews the base that the next Save or Del is compared with. The same trip's rows are reloaded in
// place, another trip's are loaded anew, and a key of 0 or less drops the base.
void OdometerGrid::startFrom(std::int32_t tripKey) {
    if (tripKey <= 0)
        m_storedLines.reset();
    else if (m_storedLines && m_linesTrip == tripKey)
        m_storedLines->reload();
    else
        m_storedLines = loadTripLines(tripKey);  // the rows of another trip are no base of this one
    m_linesTrip = tripKey;
}

// The result borrows m_storedLines by raw pointer and the caller's `tripGone` by reference, so it
// serves one write and must not outlive the calling method.
StoredRowsCheck OdometerGrid::storedLinesCheck(std::int32_t tripKey, const QString& next, bool& tripGone) {
    StoredRowsCheck check;
    if (m_storedLines && m_linesTrip == tripKey)
        check = {m_storedLines.get(), QStringLiteral("the mileage lines of trip %1").arg(tripKey), next,
                 mileageLineName(), {}};
    check.tripGone = [this, &tripGone](bool tripLeft) {
        tripGone = true;
        // Cleared before the page is told, so that its callback finds no pending typing for the
        // deleted trip.
        m_state.OdoGridModified = false;
        if (storedTripShown)
            storedTripShown(tripLeft);
    };
    return check;
}

bool OdometerGrid::LoadOdoGrid(std::int32_t tripKey) {
    // The base first: another program's save between the two reads then
    // shows in the grid and reads as its change, never as the clerk's own.
    startFrom(tripKey);
    std::vector<MileageLine> lines;
    if (!readTripLines(tripKey, lines)) {
        setLocked(false);
        return false;
    }
    m_rows.clear();
    for (const MileageLine& line : lines)
        m_rows.push_back({line.stateId, plainNumber(line.odometerReading), plainNumber(line.miles[0]),
                          plainNumber(line.miles[1]), plainNumber(line.miles[2]), plainNumber(line.miles[3])});
    // Keeps the rule of at least one row for a trip without lines; remainingAfterLastRow and
    // checkForSave index on that basis.
    if (m_rows.empty())
        m_rows.emplace_back();
    setLocked(true);
    return true;
}

void OdometerGrid::ClearOdoGrid(std::int32_t tripKey) {
    m_rows.assign(1, {});
    setLocked(false);
    // Also runs for key 0 when an earlier trip was set, so that trip's base is dropped.
    if (tripKey > 0 || m_linesTrip != 0)
        startFrom(tripKey);
}

bool OdometerGrid::deleteAll(std::int32_t tripKey) {
    if (!m_locked && !m_state.OdoGridModified)
        return false;
    if (ui::confirm(QStringLiteral("Delete all mileage entries and start over?"), ui::Buttons::YesCancel) !=
        ui::Answer::Yes)
        return false;
    bool tripGone = false;
    // An empty list makes the replacement a plain deletion, under the same check for other
    // programs' changes as Save.
    const bool deleted = replaceTripLines(
        tripKey, {}, storedLinesCheck(tripKey, QStringLiteral("The grid now shows the lines stored."), tripGone));
    if (!deleted) {
        // Makes the box's words true by showing the stored lines. It is skipped when the trip is
        // gone, as the callback has already dealt with the page.
        if (!tripGone && m_storedLines && m_linesTrip == tripKey)
            LoadOdoGrid(tripKey);
        return false;
    }
    ClearOdoGrid(tripKey);
    m_state.OdoGridModified = false;
    m_state.DetailEntryAllowed = true;
    return true;
}

bool OdometerGrid::add() {
    if (m_locked) {
        ui::showError(QStringLiteral("You cannot add more mileage records.  To modify mileage data click Del and "
                                     "re-enter mileage"));
        return false;
    }
    // Only allows entry to start; no row is appended here.
    m_state.DetailEntryAllowed = true;
    return true;
}

bool OdometerGrid::removeRow(int row) {
    if (!m_locked || row < 0 || row >= rowCount())
        return false;
    // The last row must stay, as the rest of the class counts on there being one.
    if (rowCount() == 1) {
        ui::showError(QStringLiteral("You cannot remove this row"));
        return false;
    }
    if (ui::confirm(QStringLiteral("Remove the current row?"), ui::Buttons::YesCancel) != ui::Answer::Yes)
        return false;
    m_rows.erase(m_rows.begin() + row);
    return true;
}

QString OdometerGrid::columnCaption(OdoColumn column) {
    // The order must match the values of OdoColumn, which index this array.
    static const char* const captions[] = {"State", "End Meter", "TML", "TME", "NTML", "NTME"};
    return QString::fromLatin1(captions[col(column)]);
}

QString OdometerGrid::columnHelp(OdoColumn column) {
    switch (column) {
    case OdoColumn::State: return QStringLiteral("Enter the two character state abbreviation in this column");
    case OdoColumn::EndMeter: return QStringLiteral("Enter the odometer reading leaving the state in this column");
    case OdoColumn::Tml: return QStringLiteral("Enter Taxable Miles Loaded in this column");
    case OdoColumn::Tme: return QStringLiteral("Enter Taxable Miles Empty in this column");
    case OdoColumn::Ntml: return QStringLiteral("Enter NonTaxable Miles Loaded in this column");
    case OdoColumn::Ntme: return QStringLiteral("Enter NonTaxable Miles Empty in this column");
    }
    return QString();
}

}  // namespace ledgrix::entry
