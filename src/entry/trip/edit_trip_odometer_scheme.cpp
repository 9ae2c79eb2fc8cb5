/*
 * Runs the odometer grid as a keyboard-driven editor over the model m_odo. The QTableWidget never
 * edits by itself: odoKeyPress() takes each key, writes the accepted text to the model and then to
 * the widget, while odoTab() checks the cell being left and picks the next one. Operations that
 * may change several cells end in showOdoCells(), which redraws everything from the model. Two
 * flags are shared: m_freshCell makes the first key typed in a cell replace its text, and
 * m_showingCells keeps a redraw from counting as a move. The host's OdoGridModified blocks Escape
 * and Close while it is set.
 */
#include "entry/trip/edit_trip_mileage_page.h"
#include "entry/trip/mileage_page_parts.h"

#include "data/data_module.h"
#include "platform/ui/app_services.h"
#include "platform/ui/control_helpers.h"
#include "platform/ui/dataset_model.h"
#include "platform/ui/field_binding.h"
#include "platform/ui/field_text.h"
#include "platform/ui/message_service.h"
#include "platform/ui/status_bar_target.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTabBar>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>


namespace ledgrix::entry {

using namespace mileage_page;

void MileagePage::buildOdometerPage() {
    PageOdometerScheme = new QWidget(Mileage);
    PageOdometerScheme->setObjectName(QStringLiteral("PageOdometerScheme"));
    Mileage->addTab(PageOdometerScheme, QStringLiteral("Odometer"));
    auto* box = new QVBoxLayout(PageOdometerScheme);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Total miles:"), PageOdometerScheme));
    totalOdoMiles = label(PageOdometerScheme, "totalOdoMiles");
    top->addWidget(totalOdoMiles);
    top->addWidget(new QLabel(QStringLiteral("Remaining miles:"), PageOdometerScheme));
    remainingOdoMiles = label(PageOdometerScheme, "remainingOdoMiles");
    top->addWidget(remainingOdoMiles);
    top->addStretch(1);
    gridLocked = label(PageOdometerScheme, "gridLocked");
    top->addWidget(gridLocked);
    box->addLayout(top);

    auto* heads = new QHBoxLayout;
    // Indexed by column number together with columnCaption(), so it needs one name for each
    // column, in OdoColumn order.
    const char* names[] = {"statelabel", "endmeterlabel", "tmllabel", "tmelabel", "ntmllabel", "ntmelabel"};
    for (int c = 0; c < OdometerGrid::ColumnCount; ++c) {
        auto* head = new QPushButton(OdometerGrid::columnCaption(static_cast<OdoColumn>(c)), PageOdometerScheme);
        head->setObjectName(QString::fromLatin1(names[c]));
        head->setFlat(true);
        // Clicking a heading for its help text leaves the focus in the grid, and Tab never stops
        // on the headings.
        head->setFocusPolicy(Qt::NoFocus);
        connect(head, &QPushButton::clicked, this,
                [c] { ui::showInformation(OdometerGrid::columnHelp(static_cast<OdoColumn>(c))); });
        heads->addWidget(head);
    }
    box->addLayout(heads);

    odoGrid = new QTableWidget(1, OdometerGrid::ColumnCount, PageOdometerScheme);
    odoGrid->setObjectName(QStringLiteral("odoGrid"));
    odoGrid->horizontalHeader()->hide();
    odoGrid->verticalHeader()->hide();
    odoGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    odoGrid->verticalHeader()->setDefaultSectionSize(18);
    odoGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);  // keys are typed into the cells here
    odoGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    // The table's own Tab handling would step to the next cell without the checks in odoTab().
    odoGrid->setTabKeyNavigation(false);
    odoGrid->installEventFilter(this);
    // Catches moves made by mouse and arrow keys as well, which do not pass through odoMoveTo().
    connect(odoGrid, &QTableWidget::currentCellChanged, this,
            [this](int row, int column, int, int) { odoCellEntered(row, column); });
    box->addWidget(odoGrid, 1);
    box->addWidget(new QLabel(QStringLiteral("Pressing CTRL-X before saving will clear the grid and start over on "
                                             "mileage entries"),
                              PageOdometerScheme));

    auto* buttons = new QHBoxLayout;
    std::tie(osAddBtn, osEditBtn, osDelBtn, osSaveBtn) =
        ui::addEditButtons(PageOdometerScheme, buttons, QStringLiteral("os"));
    buttons->addStretch(1);
    connect(infoButton(PageOdometerScheme, buttons, "SpeedButton7Odometer"), &QPushButton::clicked, this,
            &MileagePage::SpeedButton7Click);
    odometerCloseBtn = ui::plainButton(PageOdometerScheme, buttons,
                                       QStringLiteral("odometerCloseBtn"), QStringLiteral("&Close"));
    connect(osAddBtn, &QPushButton::clicked, this, &MileagePage::osAddBtnClick);
    connect(osDelBtn, &QPushButton::clicked, this, &MileagePage::osDelBtnClick);
    connect(osSaveBtn, &QPushButton::clicked, this, &MileagePage::osSaveBtnClick);
    connect(odometerCloseBtn, &QPushButton::clicked, this, &MileagePage::odometerCloseBtnClick);
    box->addLayout(buttons);
    OdometerStatusBar = ui::newStatusBar(PageOdometerScheme, QStringLiteral("OdometerStatusBar"));
    box->addWidget(OdometerStatusBar);
    // This comes last because it writes to both odoGrid and gridLocked, which must exist by then.
    showOdoCells();
}

// ---- odometer grid

void MileagePage::clearOdoGrid() {
    m_odo.ClearOdoGrid(module().CurrentTrip.TripKey);
    showOdoCells();
}

// Changes only how the lock looks: whole rows are selected when locked, single cells otherwise.
// Typing is refused separately, in odoKeyPress().
void MileagePage::ShowGridState(bool locked) {
    gridLocked->setText(locked ? QStringLiteral("Locked") : QStringLiteral("Unlocked"));
    gridLocked->setStyleSheet(locked ? QStringLiteral("color: red") : QStringLiteral("color: navy"));
    odoGrid->setSelectionBehavior(locked ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
}

// Rebuilds each cell from the model. setItem() deletes the item it replaces, so an item pointer
// fetched before this call must not be used after it.
void MileagePage::showOdoCells() {
    m_showingCells = true;
    {
        // Shrinking the row count can move the current cell. With the signals blocked, that does
        // not reach odoCellEntered() and select a cell in the model halfway through the redraw.
        const QSignalBlocker quiet(odoGrid);
        odoGrid->setRowCount(m_odo.rowCount());
        for (int r = 0; r < m_odo.rowCount(); ++r)
            for (int c = 0; c < OdometerGrid::ColumnCount; ++c)
                odoGrid->setItem(r, c, textItem(m_odo.cell(c, r), false));
    }
    m_showingCells = false;
    ShowGridState(m_odo.locked());
}

// The distance comes from the trip's odometers and not from the grid: a start of 1000 and an end
// of 1450 show 450.
void MileagePage::showOdoTotal() {
    const data::TripRecord& trip = module().CurrentTrip;
    totalOdoMiles->setText(plainNumber(trip.EndOdometer - trip.StartOdometer));
}

void MileagePage::showOdoRemaining() {
    remainingOdoMiles->setText(plainNumber(m_odo.remainingMiles(module().CurrentTrip)));
}

// Entering a cell makes it fresh before anything else is decided. The text is read back after
// selectCell(), so that a value the model fills in on entry shows in the widget.
void MileagePage::odoCellEntered(int row, int column) {
    m_freshCell = true;
    if (m_showingCells || row < 0 || column < 0)
        return;
    m_odo.selectCell(column, row, module().CurrentTrip);
    if (auto* item = odoGrid->item(row, column))
        item->setText(m_odo.cell(column, row));
}

void MileagePage::odoMoveTo(int row, int column) {
    odoGrid->setCurrentCell(row, column);
    // currentCellChanged is not emitted when the target is already the current cell, as it may be
    // after a redraw, so entry is run explicitly. A real move therefore runs it twice.
    odoCellEntered(row, column);
}

// Works in three steps: refuse or leave early, check the cell being left, then step to the next
// cell. Returning false means the Tab was used up in the grid, even if the cursor did not move.
bool MileagePage::odoTab(bool backward) {
    const int row = odoGrid->currentRow();
    const int column = odoGrid->currentColumn();
    const auto col = static_cast<OdoColumn>(column);
    // A locked grid takes no entry; Shift+Tab from its first cell goes back out of it.
    if (m_odo.locked() || (backward && row <= 0 && column <= 0))
        return true;
    // With "T" in the cell a forward Tab stays put, as it does with an empty State above the last
    // row. Shift+Tab skips this test.
    if (col == OdoColumn::State && !backward && m_odo.cell(column, row).size() < 2)
        return m_odo.cell(column, row).isEmpty() && row == m_odo.rowCount() - 1;  // an unstarted last row: done
    // An end meter that has been typed is checked in both directions, against the odometers in
    // TripTable and not those in CurrentTrip. If it fails, a forward Tab stays in the cell while
    // Shift+Tab still moves back.
    if (col == OdoColumn::EndMeter && !m_odo.locked() && !m_odo.cell(column, row).isEmpty()) {
        db::Table& t = module().TripTable;
        if (!m_odo.checkEndMeter(row, t.field(QStringLiteral("StartOdometer")).asFixed(),
                                 t.field(QStringLiteral("EndOdometer")).asFixed())) {
            showOdoCells();
            if (!backward)
                return false;
        }
    }
    if (col >= OdoColumn::Tml && !backward && !m_odo.locked() && !m_odo.checkMileCell(column, row))
        return false;  // the negative stays in its cell for correction
    int nextRow = row;
    int nextColumn = column;
    if (col == OdoColumn::Ntme && !backward && !m_odo.locked() && !m_odo.checkRowMiles(row)) {
        showOdoCells();
        // The step below adds one to this, so the cursor lands in column 1 of the same row. The
        // end of the row is not reached, and no row is appended.
        nextColumn = 0;  // the Tab carries on from the row's State cell
    }
    if (backward) {
        // Going back from column 0 of row 2 leads to the last column of row 1.
        if (--nextColumn < 0) {
            nextColumn = OdometerGrid::ColumnCount - 1;
            nextRow = nextRow > 0 ? nextRow - 1 : m_odo.rowCount() - 1;
        }
        odoMoveTo(nextRow, nextColumn);
        return false;
    }
    bool wrapped = false;
    if (++nextColumn >= OdometerGrid::ColumnCount) {
        nextColumn = 0;
        if (++nextRow >= m_odo.rowCount()) {
            nextRow = 0;
            wrapped = true;
        }
    }
    // Column 0 here means a row has just been finished, which is when the remaining miles are
    // worked out again. If 150 are left after the last row, a new row is appended and its State
    // cell entered. If rows still follow, the cursor moves to the next one whatever is left.
    if (nextColumn == 0) {
        const ledgrix::Fixed remaining = m_odo.remainingAfterLastRow();
        remainingOdoMiles->setText(plainNumber(remaining));
        if (wrapped && remaining > ledgrix::Fixed()) {
            m_odo.appendRow();
            showOdoCells();
            nextRow = m_odo.rowCount() - 1;
        } else if (wrapped) {
            return true;  // every mile is entered: Tab goes on to Save
        }
    }
    odoMoveTo(nextRow, nextColumn);
    return false;
}

void MileagePage::odoCancelEntry() {
    if (ui::confirm(QStringLiteral("Cancel entry")) != ui::Answer::Yes)
        return;
    // Cleared as soon as the user answers Yes, so Escape and Close work again. The remaining miles
    // are shown after the grid is emptied because they are computed from it.
    host().state().OdoGridModified = false;
    clearOdoGrid();
    showOdoRemaining();
    odoMoveTo(0, 0);
}

// Returns true when the key is used up here and false when it should go on to the table or the
// dialog.
bool MileagePage::odoKeyPress(QKeyEvent& key) {
    const int row = odoGrid->currentRow();
    const int column = odoGrid->currentColumn();
    const bool backward = key.key() == Qt::Key_Backtab || (key.modifiers() & Qt::ShiftModifier);
    if ((key.key() == Qt::Key_Tab || key.key() == Qt::Key_Backtab) && (key.modifiers() & Qt::ControlModifier)) {
        // Ctrl+Tab turns the scheme page from inside the grid as from any
        // other control of the page; the page change keeps typing not saved.
        const int pages = Mileage->count();
        // Adding pages - 1 steps back without going negative: with three pages, page 0 gives (0 +
        // 2) % 3 = 2, and forward from page 2 gives 3 % 3 = 0.
        Mileage->setCurrentIndex((Mileage->currentIndex() + (backward ? pages - 1 : 1)) % pages);
        return true;
    }
    if (key.key() == Qt::Key_Tab || key.key() == Qt::Key_Backtab)
        return !odoTab(backward);
    if (key.modifiers() == Qt::ControlModifier && key.key() == Qt::Key_X) {
        odoCancelEntry();
        return true;
    }
    // Escape is swallowed while there are unsaved entries, so it cannot close the dialog over
    // them.
    if (key.key() == Qt::Key_Escape)
        return host().state().OdoGridModified;
    const QString typed = key.text();
    // Arrow keys carry no text and go on to the table, which moves the current cell itself.
    if (typed.isEmpty() || row < 0 || column < 0 || (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    if (m_odo.locked())
        return true;
    // In a fresh cell holding 12500, typing 7 gives "7", and a following 5 gives "75".
    const QString current = m_freshCell ? QString() : m_odo.cell(column, row);
    const QChar ch = typed.at(0);
    QChar accepted;
    switch (static_cast<OdoColumn>(column)) {
    case OdoColumn::State:
        accepted = data::UtilityProcForm().ValidState(ch, current);
        if (accepted.isNull() && ch.isPrint())
            ui::showError(unknownStateMessage(current + ch));
        break;
    case OdoColumn::EndMeter: accepted = ch; break;
    default:
        // Miles cannot be typed until the row has a state; the key is swallowed without a message.
        if (m_odo.cell(0, row).isEmpty())
            return true;
        accepted = data::TUtilityProcForm::ValidReal(ch, current, 1);
        break;
    }
    if (accepted.isNull())
        return true;
    QString text = current;
    // Character 8 is Backspace. On a fresh cell the text is already empty here, so it clears the
    // whole cell. Other control characters, such as Enter, change nothing.
    if (accepted == QChar(8))
        text.chop(1);
    else if (accepted.isPrint())
        text += accepted;
    else
        return true;
    // Reached only for an accepted key, so a refused one leaves the old text in place and the cell
    // still fresh.
    m_freshCell = false;
    m_odo.setCell(column, row, text);
    odoGrid->item(row, column)->setText(text);
    return true;
}

void MileagePage::osAddBtnClick() {
    if (m_odo.add())
        odoGrid->setFocus();
}

void MileagePage::osDelBtnClick() {
    if (!m_odo.deleteAll(module().CurrentTrip.TripKey)) {
        showOdoCells();  // the lines stored, when another user changed them
        return;
    }
    showOdoCells();
    showOdoRemaining();
    odoMoveTo(0, 0);
    odoGrid->setFocus();
}

// save() reports a row through its second argument. If it fails with entries still unsaved, the
// cursor goes to the first cell of that row; otherwise it is left where it is.
void MileagePage::osSaveBtnClick() {
    int row = 0;
    const bool saved = m_odo.save(module().CurrentTrip, row);
    showOdoCells();
    if (saved)
        showOdoRemaining();
    else if (host().state().OdoGridModified)
        odoMoveTo(row, 0);
}

void MileagePage::odometerCloseBtnClick() {
    if (host().state().OdoGridModified) {
        ui::showWarning(QStringLiteral("You are currently editing or adding a record. You cannot leave this page until "
                                       "you click Save to save this record, or type Ctrl-X to cancel the edit."));
        odoGrid->setFocus();
        return;
    }
    host().returnToTripPage();
}

}  // namespace ledgrix::entry
