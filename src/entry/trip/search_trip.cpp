/*
 * Builds the trip search dialog and passes each search to TripSearch, showing the result from the
 * data module's TripQuery in a grid and a navigator. The constructor only lays out and connects
 * the widgets; the first show fills the lists and runs the initial query. A search handler reads
 * its boxes, asks TripSearch, and shows the list again only when that returns true, so a refused
 * search leaves the previous list standing. The dialog borrows the truck table's index while it is
 * open, and both ways of closing it detach the views and put that index back.
 */
#include "entry/trip/search_trip.h"

#include "platform/ui/app_services.h"
#include "platform/ui/catch_up.h"
#include "platform/ui/control_helpers.h"
#include "platform/ui/dataset_model.h"
#include "platform/ui/dataset_navigator.h"
#include "platform/ui/date_texts.h"
#include "platform/ui/field_text.h"
#include "platform/ui/message_service.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <optional>
#include <utility>

namespace ledgrix::entry {

namespace {

QLineEdit* dateBox(QWidget* parent, const char* name) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    // The expected form of a date is shown as a placeholder, so the box's text stays empty until
    // something is typed and datesIn can tell an untouched box.
    edit->setPlaceholderText(ui::longDateFormat());
    return edit;
}

// The dates of a group's two boxes, typed as every date box takes them
// ("10/01/2026", "10/1/26", "10012026"); an empty box gives the empty date,
// which the search tells. Text that is no date is told here, naming its box,
// and the focus is left in it: nullopt.
std::optional<std::pair<ledgrix::Date, ledgrix::Date>> datesIn(QLineEdit* start, QLineEdit* end) {
    // Both start as the empty date, and a box left blank keeps it. With only a start date typed,
    // the result is that date paired with an empty one, and the search decides what to make of it.
    ledgrix::Date dates[2];
    const std::pair<QLineEdit*, const char*> boxes[] = {{start, "Start Date"}, {end, "End Date"}};
    for (int i = 0; i < 2; ++i) {
        const QString typed = boxes[i].first->text().trimmed();
        if (typed.isEmpty())
            continue;
        const std::optional<ledgrix::Date> date = ui::dateFormat().parseFullDate(typed);
        // The first bad box ends the check, so the clerk gets one message at a time and the focus
        // lands in the box it names.
        if (!date) {
            ui::showError(ui::invalidValueMessage(db::FieldType::Date, typed, QString::fromLatin1(boxes[i].second)));
            boxes[i].first->setFocus();
            return std::nullopt;
        }
        dates[i] = *date;
    }
    return std::pair(dates[0], dates[1]);
}

// One "by ... / Date Range" group: a labelled box, two date boxes, a button.
QGroupBox* rangeGroup(QWidget* parent, const QString& title, const QString& label, QComboBox* combo,
                      QLineEdit* start, QLineEdit* end, QPushButton* search) {
    auto* group = new QGroupBox(title, parent);
    // The boxes and the button arrive as children of the dialog. Adding them to a layout installed
    // on the group makes Qt reparent them to the group, which then owns them.
    auto* grid = new QGridLayout(group);
    ui::addLabelledField(grid, 0, label, combo);
    grid->addWidget(new QLabel(QStringLiteral("Start Date"), group), 1, 0);
    grid->addWidget(start, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("End Date"), group), 2, 0);
    grid->addWidget(end, 2, 1);
    grid->addWidget(search, 3, 1);
    return group;
}

}  // namespace

// TripSearch gets the same data module whose TripQuery showList puts on the screen.
TSearchTrip::TSearchTrip(data::TzynDataModule& module, QWidget* owner)
    : QDialog(owner), m_module(module), m_search(module) {
    setObjectName(QStringLiteral("SearchTrip"));
    setWindowTitle(QStringLiteral("Search for Trip"));
    auto* layout = new QHBoxLayout(this);

    auto* left = new QVBoxLayout;
    TripGrid = new ui::DatasetGrid(this);
    TripGrid->setObjectName(QStringLiteral("TripGrid"));
    // Whole rows are selected because the choice is a trip, whichever cell was clicked.
    TripGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBNavigator1 = new ui::DatasetNavigator(this);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    DBNavigator1->setVisibleButtons(ui::DatasetNavigator::moveButtons());
    left->addWidget(TripGrid);
    left->addWidget(DBNavigator1);
    // The stretch factors 3 here and 2 for the search side give the trip list three fifths of the
    // spare width.
    layout->addLayout(left, 3);

    auto* right = new QVBoxLayout;
    auto* specific = new QGroupBox(QStringLiteral("Search for Specific Trip"), this);
    auto* sgrid = new QGridLayout(specific);
    ISearchField = new QLineEdit(QStringLiteral("0"), specific);
    ISearchField->setObjectName(QStringLiteral("ISearchField"));
    searchByTripBtn = ui::plainButton(specific, QStringLiteral("searchByTripBtn"), QStringLiteral("&Search"));
    IDSearchField = new QLineEdit(specific);
    IDSearchField->setObjectName(QStringLiteral("IDSearchField"));
    searchByTripIdBtn = ui::plainButton(specific, QStringLiteral("searchByTripIdBtn"), QStringLiteral("S&earch"));
    ui::addLabelledField(sgrid, 0, QStringLiteral("Trip &Number:"), ISearchField);
    sgrid->addWidget(searchByTripBtn, 0, 2);
    ui::addLabelledField(sgrid, 1, QStringLiteral("Trip &ID:"), IDSearchField);
    sgrid->addWidget(searchByTripIdBtn, 1, 2);
    right->addWidget(specific);

    TruckListCombo = new QComboBox(this);
    TruckListCombo->setObjectName(QStringLiteral("TruckListCombo"));
    TruckListCombo->setMaxVisibleItems(8);
    TSrchStDate = dateBox(this, "TSrchStDate");
    TSrchEnDate = dateBox(this, "TSrchEnDate");
    searchByTractorBtn = ui::plainButton(this, QStringLiteral("searchByTractorBtn"), QStringLiteral("Se&arch"));
    right->addWidget(rangeGroup(this, QStringLiteral("Search by Tractor / Date Range"), QStringLiteral("Tract&or:"),
                                TruckListCombo, TSrchStDate, TSrchEnDate, searchByTractorBtn));

    DriverListCombo = new QComboBox(this);
    DriverListCombo->setObjectName(QStringLiteral("DriverListCombo"));
    DSrchStDate = dateBox(this, "DSrchStDate");
    DSrchEnDate = dateBox(this, "DSrchEnDate");
    searchByDriverBtn = ui::plainButton(this, QStringLiteral("searchByDriverBtn"), QStringLiteral("Searc&h"));
    right->addWidget(rangeGroup(this, QStringLiteral("Search by Driver / Date Range"), QStringLiteral("&Driver:"),
                                DriverListCombo, DSrchStDate, DSrchEnDate, searchByDriverBtn));

    TrailerListCombo = new QComboBox(this);
    TrailerListCombo->setObjectName(QStringLiteral("TrailerListCombo"));
    TrSrchStDate = dateBox(this, "TrSrchStDate");
    TrSrchEnDate = dateBox(this, "TrSrchEnDate");
    // Each Search its own letter of "Search", the last two labels and Reset other letters of theirs.
    searchByTrailerBtn = ui::plainButton(this, QStringLiteral("searchByTrailerBtn"), QStringLiteral("Sea&rch"));
    right->addWidget(rangeGroup(this, QStringLiteral("Search by Trailer / Date Range"), QStringLiteral("Trai&ler:"),
                                TrailerListCombo, TrSrchStDate, TrSrchEnDate, searchByTrailerBtn));

    auto* buttons = new QHBoxLayout;
    // The shortcut letters now in use are S, E, A, H and R for the searches, N, I, O, D and L for
    // the labels, and T and C for these buttons. Any letter added has to differ from all of them,
    // or Alt with that letter no longer triggers a single control.
    CloseBtn = ui::plainButton(this, QStringLiteral("CloseBtn"), QStringLiteral("Select and &Close"));
    resetSearchBtn = ui::plainButton(this, QStringLiteral("resetSearchBtn"), QStringLiteral("Rese&t Search"));
    BitBtn1 = ui::plainButton(this, QStringLiteral("BitBtn1"), QStringLiteral("Close"));
    buttons->addWidget(CloseBtn);
    buttons->addWidget(resetSearchBtn);
    buttons->addWidget(BitBtn1);
    right->addLayout(buttons);
    right->addStretch();
    layout->addLayout(right, 2);

    connect(searchByTripBtn, &QPushButton::clicked, this, [this] { searchByTripBtnClick(); });
    connect(searchByTripIdBtn, &QPushButton::clicked, this, [this] { searchByTripIdBtnClick(); });
    connect(searchByTractorBtn, &QPushButton::clicked, this, [this] { searchByTractorBtnClick(); });
    connect(searchByDriverBtn, &QPushButton::clicked, this, [this] { searchByDriverBtnClick(); });
    connect(searchByTrailerBtn, &QPushButton::clicked, this, [this] { searchByTrailerBtnClick(); });
    connect(resetSearchBtn, &QPushButton::clicked, this, [this] { resetSearchBtnClick(); });
    connect(CloseBtn, &QPushButton::clicked, this, [this] { CloseBtnClick(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(TripGrid, &QAbstractItemView::doubleClicked, this, [this] { CloseBtnClick(); });
    // The activated signal comes only from a choice made by the user, not from setCurrentIndex in
    // code, so filling or resetting the box doesn't move the master table. Drivers need no such
    // link, since the driver search takes its key from the chosen entry's text.
    connect(TruckListCombo, &QComboBox::activated, this,
            [this] { followMasterCombo(TruckListCombo, m_module.TruckTable, "TruckId"); });
    connect(TrailerListCombo, &QComboBox::activated, this,
            [this] { followMasterCombo(TrailerListCombo, m_module.TrailerTable, "TrailerID"); });
    // Enter in a search box runs the Search beside it: that button is the
    // dialog's default while its box has the focus.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        searchByTripBtn->setDefault(now == ISearchField);
        searchByTripIdBtn->setDefault(now == IDSearchField);
    });
    resize(960, 600);
}

TSearchTrip::~TSearchTrip() = default;

void TSearchTrip::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A dialog can receive several show events. Running FormShow again would save TruckIdIdx as
    // the index to go back to, and the truck table's former order would be lost.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TSearchTrip::fillMasterCombo(QComboBox* combo, db::Table& table, const char* idField) {
    combo->clear();
    // A closed table leaves the box empty and is not opened here.
    if (!table.active())
        return;
    // Walking the table moves its current row, so attached controls are held still until this
    // object goes out of scope, after the old row has been restored.
    db::Dataset::ControlsDisabled quiet(table);
    const bool hadRow = !table.isEmpty();
    // The value 0 is only a filler for an empty table; hadRow guards the way back. The validity
    // test covers a bookmark that can no longer be used after the walk.
    const db::Bookmark kept = hadRow ? table.bookmark() : 0;
    for (table.first(); !table.eof(); table.next())
        combo->addItem(table.field(QString::fromLatin1(idField)).asString());
    if (hadRow && table.bookmarkValid(kept))
        table.gotoBookmark(kept);
    // Qt selects the first item added to an empty box, so the selection is taken off again and the
    // box shows no choice.
    combo->setCurrentIndex(-1);
}

// A lookup box: the row picked becomes the table's current row.
void TSearchTrip::followMasterCombo(QComboBox* combo, db::Table& table, const char* idField) {
    // An index of -1 means nothing is chosen, and the table then stays on its row.
    if (combo->currentIndex() >= 0 && table.active())
        table.locate({QString::fromLatin1(idField)}, {db::Value(combo->currentText())});
}

void TSearchTrip::FormShow() {
    // The filler empties the box before adding, so running it again replaces the entries instead
    // of doubling them.
    ui::keepChoicesCaughtUp(DriverListCombo, [this] {
        DriverListCombo->clear();
        DriverListCombo->addItems(m_search.driverEntries());
        DriverListCombo->setCurrentIndex(-1);
    });
    db::Table& trucks = m_module.TruckTable;
    // The name is saved before the switch below, for the closing handlers to restore. The switch
    // in turn comes before the truck box is filled, because fillMasterCombo lists rows in the
    // order of the table's active index.
    m_savedTruckIndexName = trucks.active() ? trucks.indexName() : QString();
    if (trucks.active())
        trucks.setIndexName(QStringLiteral("TruckIdIdx"));
    ui::keepChoicesCaughtUp(TruckListCombo, [this] { fillMasterCombo(TruckListCombo, m_module.TruckTable, "TruckId"); });
    ui::keepChoicesCaughtUp(TrailerListCombo,
                            [this] { fillMasterCombo(TrailerListCombo, m_module.TrailerTable, "TrailerID"); });
    InitialQuery();
}

// Every list keeps one set of titles, whichever search filled it.
void TSearchTrip::showList() {
    // The columns are built anew from the query's present fields each time, since different
    // searches may return different ones.
    std::vector<ui::GridColumn> columns;
    for (const QString& field : m_module.TripQuery.fieldNames())
        columns.push_back({field, TripSearch::columnTitle(field)});
    // Grid and navigator share one dataset, so a move in either changes the current row that the
    // other shows.
    TripGrid->setDataset(&m_module.TripQuery, columns);
    DBNavigator1->setDataset(&m_module.TripQuery);
}

void TSearchTrip::InitialQuery() {
    m_search.initialQuery();
    showList();
}

void TSearchTrip::searchByTripBtnClick() {
    // When the search returns false the grid isn't touched.
    if (m_search.byTripNumber(ISearchField->text()))
        showList();
}

void TSearchTrip::searchByTripIdBtnClick() {
    if (m_search.byTripId(IDSearchField->text()))
        showList();
}

void TSearchTrip::searchByTractorBtnClick() {
    db::Table& trucks = m_module.TruckTable;
    // The tractor comes from the truck table's current row, which followMasterCombo moves when one
    // is picked. A closed or empty table gives an empty ID, and the search is left to judge it.
    const QString truckId = trucks.active() && !trucks.isEmpty() ? trucks.field(QStringLiteral("TruckId")).asString()
                                                                 : QString();
    const auto dates = datesIn(TSrchStDate, TSrchEnDate);
    // The dates are tested first: if datesIn has already reported a bad one, the search isn't run
    // and no second message follows.
    if (dates && m_search.byTractor(truckId, dates->first, dates->second))
        showList();
}

void TSearchTrip::searchByDriverBtnClick() {
    // With no driver chosen the key is 0; otherwise TripSearch recovers it from the entry text,
    // whose form it supplied through driverEntries.
    const std::int32_t key =
        DriverListCombo->currentIndex() >= 0 ? TripSearch::driverKeyOf(DriverListCombo->currentText()) : 0;
    const auto dates = datesIn(DSrchStDate, DSrchEnDate);
    if (dates && m_search.byDriver(key, dates->first, dates->second))
        showList();
}

void TSearchTrip::searchByTrailerBtnClick() {
    db::Table& trailers = m_module.TrailerTable;
    // As for tractors, the current row of the master table decides, not the text in the box.
    const QString trailerId =
        trailers.active() && !trailers.isEmpty() ? trailers.field(QStringLiteral("TrailerID")).asString() : QString();
    const auto dates = datesIn(TrSrchStDate, TrSrchEnDate);
    if (dates && m_search.byTrailer(trailerId, dates->first, dates->second))
        showList();
}

void TSearchTrip::resetSearchBtnClick() {
    // The initial query replaces the list first, then the boxes are emptied, so no old criteria
    // remain beside a list they didn't produce.
    InitialQuery();
    for (QLineEdit* date : {TSrchStDate, TSrchEnDate, DSrchStDate, DSrchEnDate, TrSrchStDate, TrSrchEnDate})
        date->clear();
    DriverListCombo->setCurrentIndex(-1);
    TruckListCombo->setCurrentIndex(-1);
    TrailerListCombo->setCurrentIndex(-1);
    ISearchField->clear();
    IDSearchField->clear();
}

void TSearchTrip::CloseBtnClick() {
    // The views are detached before the selection and the index change, so neither the grid nor
    // the navigator follows the work done on the data module while the dialog closes. The trip is
    // selected next, and accept comes last, so the caller finds the trip table already moved.
    TripGrid->setDataset(nullptr);
    DBNavigator1->setDataset(nullptr);
    m_search.selectCurrent();
    if (m_module.TruckTable.active())
        m_module.TruckTable.setIndexName(m_savedTruckIndexName);
    accept();
}

void TSearchTrip::BitBtn1Click() {
    TripGrid->setDataset(nullptr);
    DBNavigator1->setDataset(nullptr);
    if (m_module.TruckTable.active())
        m_module.TruckTable.setIndexName(m_savedTruckIndexName);
    // The base class is called by name because this class's own reject goes to CloseBtnClick,
    // which would select the listed trip. This is the one way out that leaves the selection alone
    // and ends the dialog with the Rejected result.
    QDialog::reject();
}

// Esc (and closing the window) selects, as Select and Close does.
void TSearchTrip::reject() { CloseBtnClick(); }

}  // namespace ledgrix::entry
