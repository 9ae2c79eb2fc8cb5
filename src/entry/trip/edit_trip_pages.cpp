/*
 * Builds three pages of the trip dialog: a recap of one trip's miles, costs and revenue, a
 * read-only list of trips with their related records, and a page of entry options with buttons
 * that open the master data editors. The pages work on the tables and queries of one shared data
 * module, so the cursor, index and filter set by one page are seen by the others. The list page
 * notes the current trip in TripListKey on entry, and the recap uses that key once and clears it.
 * Moves between trips go through TripEntryFlow, after which the recap is collected again and its
 * labels refilled by name.
 */
#include "entry/trip/edit_trip_pages.h"

#include "data/data_module.h"
#include "data/db_tools.h"
#include "data/guarded_save.h"
#include "entry/master/edit_driver.h"
#include "entry/master/edit_item_codes.h"
#include "entry/master/edit_trailer.h"
#include "entry/master/edit_truck.h"
#include "entry/master/edit_truck_stop_form.h"
#include "platform/db/dataset_editing.h"
#include "platform/ui/radio_group_box.h"
#include "entry/trip/trip_entry_flow.h"
#include "platform/ui/control_helpers.h"
#include "platform/ui/field_binding.h"
#include "platform/ui/message_service.h"
#include "platform/ui/status_bar_target.h"
#include "reports/trip_sheet_printer.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace ledgrix::entry {

namespace {

// The object name is more than a label for the widget: editDriversBtnClick picks the editor to
// open by the name of the clicked button, so renaming a button here means changing that method
// too.
QPushButton* pushButton(QWidget* parent, const char* name, const char* caption) {
    return ui::plainButton(parent, QString::fromLatin1(name), QString::fromUtf8(caption));
}

// A null dataset is a normal argument: listGrid passes one to get a grid that stays detached until
// attachGrids gives it its data.
ui::DatasetGrid* readOnlyGrid(QWidget* parent, const char* name, db::Dataset* dataset,
                              std::vector<ui::GridColumn> columns = {}) {
    auto* grid = new ui::DatasetGrid(parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setDataset(dataset, std::move(columns));
    grid->setEditable(false);
    return grid;
}

QWidget* titled(QWidget* parent, const char* title, QWidget* content) {
    auto* box = new QGroupBox(QString::fromUtf8(title), parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(4, 4, 4, 4);
    // Adding the content to the box's layout makes the box its Qt parent, whatever parent it was
    // created with, so the box deletes it from then on.
    layout->addWidget(content);
    return box;
}

// Names the label after its field, so TripKey gives "trTripKeyLabel". The binding supplies the
// text from the dataset, which is why these labels are not entered in m_labels and DisplaySummary
// does not touch them.
QLabel* boundLabel(QWidget* parent, db::Dataset& dataset, const char* field, bool right) {
    auto* label = new QLabel(parent);
    label->setObjectName(QStringLiteral("tr") + QString::fromLatin1(field) + QStringLiteral("Label"));
    if (right)
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    new ui::LabelBinding(label, dataset, QString::fromLatin1(field));
    return label;
}

// Sets a table's index while an editor is open and puts the old one back.
class IndexWhileOpen {
public:
    // A null or inactive table is accepted and makes the whole object do nothing, so callers need
    // not test the table first.
    IndexWhileOpen(db::Table* table, const QString& index) : m_table(table) {
        if (m_table && m_table->active()) {
            // The old name has to be read before the new one is set, as it is what the destructor
            // puts back.
            m_old = m_table->indexName();
            m_table->setIndexName(index);
        } else {
            // Forgetting the table marks that nothing was changed here. Without this, a table
            // opened while the editor runs would get the empty m_old as its index on the way out.
            m_table = nullptr;
        }
    }
    ~IndexWhileOpen() {
        // The table is asked again because the editor may have closed it in the meantime.
        if (m_table && m_table->active()) {
            // An exception leaving a destructor would end the program, so a failure to restore is
            // swallowed and the table keeps the index it has.
            try {
                m_table->setIndexName(m_old);
            } catch (const std::exception&) {
            }
        }
    }
    // A copy would restore the index a second time, possibly after someone else had set a new one.
    IndexWhileOpen(const IndexWhileOpen&) = delete;
    IndexWhileOpen& operator=(const IndexWhileOpen&) = delete;

private:
    db::Table* m_table;
    QString m_old;
};

// Runs one editor modally while hints are sent to that editor's own status bar. The bar is passed
// as a pointer to member, so the same template serves editor classes whose status bars have
// different names.
template <class Editor>
void showEditor(QWidget* owner, QStatusBar* Editor::*bar) {
    Editor editor(owner);
    ui::StatusBarTarget target(editor.*bar);
    data::TUtilityProcForm& utility = data::UtilityProcForm();
    // The call hands back the target set before, which is kept so that hints return to it when the
    // editor closes.
    ui::StatusTarget* previous = utility.setHintStatusBar(&target);
    // Puts the old hint target back on every way out, including an exception from the editor.
    // Locals are destroyed in reverse order, so restore runs before target and editor go; declared
    // earlier, it would leave the utility form pointing at a destroyed target for a moment.
    struct Restore {
        data::TUtilityProcForm& utility;
        ui::StatusTarget* previous;
        ~Restore() { utility.setHintStatusBar(previous); }
    } restore{utility, previous};
    ui::showModal(editor, [&editor] { return editor.exec(); });
}

}  // namespace

// ---------------------------------------------------------------- recap

QLabel* TripRecapPage::figure(const char* name) {
    auto* label = new QLabel(this);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The map from name to label is how DisplaySummary finds where each text goes. The lookup is
    // case-sensitive, so a name here must match the one in its table exactly, as with
    // "reeferRecapAverage" and its small r.
    m_labels.insert(QString::fromLatin1(name), label);
    return label;
}

// Gives an empty text for a name not in m_labels. That includes the labels made by boundLabel,
// such as "trTripKeyLabel", which are never entered there.
QString TripRecapPage::labelText(const QString& name) const {
    QLabel* label = m_labels.value(name);
    return label ? label->text() : QString();
}

TripRecapPage::TripRecapPage(TripDialogHost& host, TripEntryFlow& flow, QWidget* parent)
    : TripPageWidget(host, data::TripPage::TripRecap, parent), m_flow(flow) {
    setObjectName(QStringLiteral("PageTripRecap"));
    data::TzynDataModule& m = data::zynDataModule();
    auto* outer = new QVBoxLayout(this);
    auto* columns = new QHBoxLayout;
    outer->addLayout(columns, 1);

    auto* left = new QVBoxLayout;
    columns->addLayout(left, 1);
    auto* details = new QGroupBox(QStringLiteral("Trip Details"), this);
    auto* dg = new QGridLayout(details);
    // These rows follow the current record of TripTable through bindings, so they change as soon
    // as the cursor moves, while the figures elsewhere on the page wait for DisplaySummary.
    const struct {
        const char* caption;
        const char* field;
        bool right;
    } detailRows[] = {{"Trip Number", "TripKey", true},         {"Trip ID", "TripID", true},
                      {"Trip Start Date", "StartDate", false},  {"Trip End Date", "EndDate", false},
                      {"Starting Odometer", "StartOdometer", false}, {"Ending Odometer", "EndOdometer", false},
                      {"Group", "ItemGroup", false}};
    int row = 0;
    for (const auto& d : detailRows) {
        dg->addWidget(new QLabel(QString::fromUtf8(d.caption), details), row, 0);
        dg->addWidget(boundLabel(details, m.TripTable, d.field, d.right), row++, 1);
    }
    // The trip's own tractor, filled with the recap: the tractor table's row is the look-up's, not the trip's.
    dg->addWidget(new QLabel(QStringLiteral("Truck ID"), details), row, 0);
    // The loop above used rows 0 to 6 for its seven entries, so row is 7 here. The label goes into
    // m_labels because DisplaySummary sets its text from the summary's TruckNo.
    auto* truckId = new QLabel(details);
    truckId->setObjectName(QStringLiteral("trTruckIDLabel"));
    m_labels.insert(truckId->objectName(), truckId);
    dg->addWidget(truckId, row, 1);
    left->addWidget(details);

    auto* mileage = new QGroupBox(QStringLiteral("Mileage Details"), this);
    auto* mg = new QGridLayout(mileage);
    mg->addWidget(figure("totalMilesLabel"), 0, 0);
    // Created without text, since this caption is itself one of the recap texts and is filled in
    // by DisplaySummary.
    auto* entries = new QLabel(mileage);
    entries->setObjectName(QStringLiteral("tlmdTotalLabel"));
    m_labels.insert(entries->objectName(), entries);
    mg->addWidget(entries, 0, 1);
    // Each pair is a figure and its caption, and both are filled by DisplaySummary. That is why
    // the captions are entered in m_labels too, unlike the fixed ones for the odometer rows below.
    const char* const mileFigures[][2] = {{"tmlRecapLabel", "taxMilesLoadLabel"},
                                          {"tmeRecapLabel", "taxMilesEmptyLabel"},
                                          {"ntmlRecapLabel", "nontaxMilesLoadLabel"},
                                          {"ntmeRecapLabel", "nontaxMilesEmptyLabel"}};
    // Row 0 holds the total, so the four pairs take rows 1 to 4 and the two odometer rows follow
    // at 5 and 6.
    row = 1;
    for (const auto& f : mileFigures) {
        mg->addWidget(figure(f[0]), row, 0);
        auto* caption = new QLabel(mileage);
        caption->setObjectName(QString::fromLatin1(f[1]));
        m_labels.insert(caption->objectName(), caption);
        mg->addWidget(caption, row++, 1);
    }
    mg->addWidget(new QLabel(QStringLiteral("Miles from odometer"), mileage), row, 1);
    mg->addWidget(figure("odometerTotalMilesLabel"), row++, 0);
    mg->addWidget(new QLabel(QStringLiteral("Odometer vs. Detail"), mileage), row, 1);
    mg->addWidget(figure("odoVSdetailLabel"), row, 0);
    left->addWidget(mileage);

    auto* grids = new QHBoxLayout;
    trTrailerGrid = readOnlyGrid(this, "trTrailerGrid", &m.tripTrailerQuery);
    trDriverGrid = readOnlyGrid(this, "trDriverGrid", &m.tripDriverQuery);
    // Each column fits its values; the two lists share the room of the page's left half.
    for (ui::DatasetGrid* grid : {trTrailerGrid, trDriverGrid})
        grid->setShowsColumnsWhole(true, ui::roomBeside(*this, 0) / 3);
    grids->addWidget(titled(this, "Trailers", trTrailerGrid));
    grids->addWidget(titled(this, "Drivers", trDriverGrid));
    left->addLayout(grids, 1);

    auto* right = new QVBoxLayout;
    columns->addLayout(right, 1);
    auto* fuel = new QGroupBox(QStringLiteral("Fuel Expense Details"), this);
    auto* fg = new QGridLayout(fuel);
    fg->addWidget(new QLabel(QStringLiteral("Tractor"), fuel), 0, 1, Qt::AlignRight);
    fg->addWidget(new QLabel(QStringLiteral("Reefer"), fuel), 0, 2, Qt::AlignRight);
    // Each row gives the caption, then the names of the tractor and the reefer label. The names
    // are the keys DisplaySummary uses, so a misspelt one would leave its cell blank without any
    // error.
    const char* const fuelRows[][3] = {{"Purchases", "FuelRecapCount", "ReeferRecapCount"},
                                       {"Gallons", "FuelRecapGallons", "ReeferRecapGallons"},
                                       {"Amount", "FuelRecapAmount", "ReeferRecapAmount"},
                                       {"Average $/Gallon", "FuelRecapAverage", "reeferRecapAverage"}};
    // Row 0 is taken by the Tractor and Reefer headings.
    row = 1;
    for (const auto& f : fuelRows) {
        fg->addWidget(new QLabel(QString::fromUtf8(f[0]), fuel), row, 0);
        fg->addWidget(figure(f[1]), row, 1);
        fg->addWidget(figure(f[2]), row++, 2);
    }
    right->addWidget(fuel);

    // Makes a group of two captioned figures and appends it to the right column, so the order of
    // the calls below is the order on the page.
    const auto pairGroup = [&](const char* title, const char* first, const char* firstName, const char* second,
                               const char* secondName) {
        auto* group = new QGroupBox(QString::fromUtf8(title), this);
        auto* g = new QGridLayout(group);
        g->addWidget(new QLabel(QString::fromUtf8(first), group), 0, 0);
        g->addWidget(figure(firstName), 0, 1);
        g->addWidget(new QLabel(QString::fromUtf8(second), group), 1, 0);
        g->addWidget(figure(secondName), 1, 1);
        right->addWidget(group);
    };
    pairGroup("Other Road Expense Details", "Purchases", "oreCount", "Amount", "oreAmount");
    pairGroup("Total Expenses", "Purchases", "toteCount", "Amount", "toteAmount");
    pairGroup("Revenue Details", "Receipts", "revCount", "Amount", "revAmount");

    auto* profit = new QGroupBox(QStringLiteral("Trip Profitability"), this);
    auto* pg = new QGridLayout(profit);
    const char* const profitRows[][2] = {{"MPG", "trMPGlabel"},
                                         {"Revenue / Mile", "trRevPerMileLabel"},
                                         {"Cost / Mile", "trCostPerMileLabel"},
                                         {"Profit / Mile", "trTripProfLabel"}};
    row = 0;
    for (const auto& p : profitRows) {
        pg->addWidget(new QLabel(QString::fromUtf8(p[0]), profit), row, 0);
        pg->addWidget(figure(p[1]), row++, 1);
    }
    right->addWidget(profit);
    right->addStretch(1);

    auto* buttons = new QHBoxLayout;
    // The number given as which runs from 0 to 3 for first, prior, next and last. It indexes the
    // tables in jump and showAfterJump and decides in jumpBlocked which end of the list matters,
    // so these must be changed together.
    const auto jumpButton = [&](QToolButton*& b, const char* name, const char* caption, const char* tip, int which) {
        b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(QString::fromUtf8(caption));
        ui::setHint(b, QString::fromUtf8(tip));
        connect(b, &QToolButton::clicked, this, [this, which] { jump(which); });
        buttons->addWidget(b);
    };
    jumpButton(jumpBOFbtn, "jumpBOFbtn", "<<", "First Trip", 0);
    jumpButton(jumpPrevBtn, "jumpPrevBtn", "<", "Prior Trip", 1);
    jumpButton(jumpNextBtn, "jumpNextBtn", ">", "Next Trip", 2);
    jumpButton(jumpEOFBtn, "jumpEOFBtn", ">>", "Last Trip", 3);
    auto* calculator = new QToolButton(this);
    calculator->setObjectName(QStringLiteral("recapCalcBtn"));
    calculator->setText(QStringLiteral("Calc"));
    calculator->setStatusTip(QStringLiteral("A handy little calculator"));
    // The constructor's parameter named host hides the method of that name, so this-> is needed to
    // reach the method when the button is clicked.
    connect(calculator, &QToolButton::clicked, this, [this] { this->host().showCalculator(); });
    buttons->addWidget(calculator);
    buttons->addStretch(1);
    tripSheetBtn = pushButton(this, "tripSheetBtn", "TripSheet");
    connect(tripSheetBtn, &QPushButton::clicked, this, [this] { tripSheetBtnClick(); });
    buttons->addWidget(tripSheetBtn);
    recapBtnClose = pushButton(this, "recapBtnClose", "&Close");
    connect(recapBtnClose, &QPushButton::clicked, this, [this] { closeClick(); });
    buttons->addWidget(recapBtnClose);
    outer->addLayout(buttons);
    StatusBar1 = ui::newStatusBar(this, QStringLiteral("StatusBar1"));
    outer->addWidget(StatusBar1);
}

// Collects the figures of a trip and shows them. When nothing can be collected the user gets an
// error and the labels keep the texts of the last recap shown.
void TripRecapPage::DoSummary() {
    TripEntryState& state = host().state();
    const std::optional<data::TripSummary> summary =
        TripRecap::collect(data::DBTools(), data::zynDataModule(), state.TripListKey);
    // The key noted by TripListPage::enterPage serves for one recap. If the list was entered on
    // trip 42, the next call collects with 42 and later ones, such as those after a jump, pass 0.
    // It is cleared before the result is tested, so a failed attempt uses it up as well.
    state.TripListKey = 0;
    if (!summary) {
        ui::showError(TripRecap::failedText());
        return;
    }
    DisplaySummary(*summary);
}

void TripRecapPage::DisplaySummary(const data::TripSummary& summary) {
    data::TzynDataModule& m = data::zynDataModule();
    // The trailer and driver grids read from these queries, and leavePage closes the trailer one,
    // so they may be closed when a recap is shown. One that is already open is left as it is.
    if (!m.tripDriverQuery.active())
        m.tripDriverQuery.open();
    if (!m.tripTrailerQuery.active())
        m.tripTrailerQuery.open();
    const RecapTexts t = TripRecap::texts(summary);
    // Pairs each label name with a pointer into t, so t must stay alive until the loop below has
    // run. A new figure needs a field in RecapTexts, a row here and a label of the same name made
    // in the constructor.
    const std::pair<const char*, const QString*> shown[] = {
        {"FuelRecapCount", &t.FuelRecapCount},       {"FuelRecapGallons", &t.FuelRecapGallons},
        {"FuelRecapAmount", &t.FuelRecapAmount},     {"FuelRecapAverage", &t.FuelRecapAverage},
        {"ReeferRecapCount", &t.ReeferRecapCount},   {"ReeferRecapGallons", &t.ReeferRecapGallons},
        {"ReeferRecapAmount", &t.ReeferRecapAmount}, {"reeferRecapAverage", &t.reeferRecapAverage},
        {"odometerTotalMilesLabel", &t.odometerTotalMilesLabel}, {"odoVSdetailLabel", &t.odoVSdetailLabel},
        {"oreCount", &t.oreCount},                   {"oreAmount", &t.oreAmount},
        {"toteCount", &t.toteCount},                 {"toteAmount", &t.toteAmount},
        {"revCount", &t.revCount},                   {"revAmount", &t.revAmount},
        {"totalMilesLabel", &t.totalMilesLabel},     {"tlmdTotalLabel", &t.tlmdTotalLabel},
        {"tmlRecapLabel", &t.tmlRecapLabel},         {"tmeRecapLabel", &t.tmeRecapLabel},
        {"ntmlRecapLabel", &t.ntmlRecapLabel},       {"ntmeRecapLabel", &t.ntmeRecapLabel},
        {"taxMilesLoadLabel", &t.taxMilesLoadLabel}, {"taxMilesEmptyLabel", &t.taxMilesEmptyLabel},
        {"nontaxMilesLoadLabel", &t.nontaxMilesLoadLabel}, {"nontaxMilesEmptyLabel", &t.nontaxMilesEmptyLabel},
        {"trMPGlabel", &t.trMPGlabel},               {"trRevPerMileLabel", &t.trRevPerMileLabel},
        {"trCostPerMileLabel", &t.trCostPerMileLabel}, {"trTripProfLabel", &t.trTripProfLabel}};
    for (const auto& [name, text] : shown)
        if (QLabel* label = m_labels.value(QString::fromLatin1(name)))
            label->setText(*text);
    // Unlike the loop above, this does not test for a missing label: it relies on the constructor
    // having entered "trTruckIDLabel" in the map.
    m_labels.value(QStringLiteral("trTruckIDLabel"))->setText(TripRecap::tractorId(summary.TruckNo));
}

// The caller passes both ends in, because by the time this runs the trip cursor may no longer
// stand where the move left it.
void TripRecapPage::SetButtons(const QString& position, bool endReached, bool beginningReached) {
    const JumpButtons b = TripRecap::buttons(position, endReached, beginningReached);
    jumpBOFbtn->setEnabled(b.first);
    jumpPrevBtn->setEnabled(b.prior);
    jumpNextBtn->setEnabled(b.next);
    jumpEOFBtn->setEnabled(b.last);
}

// First and prior, 0 and 1, are blocked at the beginning of the trips; next and last, 2 and 3, at
// the end. The flow is asked at the time of the jump, so the answer does not depend on which
// buttons are enabled.
bool TripRecapPage::jumpBlocked(int which) const {
    return which < 2 ? m_flow.tripsAtBeginning() : m_flow.tripsAtEnd();
}

void TripRecapPage::jump(int which) {
    if (jumpBlocked(which))
        return;
    // Must stay in the order of the numbers given to the jump buttons: 0 is First, 1 Prior, 2 Next
    // and 3 Last.
    static const TripEntryFlow::Move moves[] = {TripEntryFlow::Move::First, TripEntryFlow::Move::Prior,
                                                TripEntryFlow::Move::Next, TripEntryFlow::Move::Last};
    m_flow.moveTrip(moves[which]);
    showAfterJump(which);
}

// Expects the move to have been made already and brings the page up to date with it. The buttons
// are set even when collecting the recap failed, so the user can still move on to another trip.
void TripRecapPage::showAfterJump(int which) {
    // Same order as the moves table in jump, so which = 1 gives "prev" here and Move::Prior there.
    static const char* const words[] = {"first", "prev", "next", "last"};
    // The ends as the move left them: collecting the recap moves the cursor again.
    const bool endReached = m_flow.tripsAtEnd();
    const bool beginningReached = m_flow.tripsAtBeginning();
    DoSummary();
    SetButtons(QString::fromLatin1(words[which]), endReached, beginningReached);
}

void TripRecapPage::tripSheetBtnClick() {
    data::TzynDataModule& m = data::zynDataModule();
    // Taken before printing, so that the same trip can be looked up again afterwards wherever the
    // printing leaves the table.
    const std::int32_t tripKey = m_flow.currentTripKey();
    reports::printTripSheetOf(tripKey, host().dialogWidget());
    // With a key of zero or less there is no trip to go back to, and the table stays where it is.
    if (tripKey > 0)
        m.TripTable.findKey({db::Value(tripKey)});
    // The page's two grids need these queries open, so any found closed after printing is opened
    // again.
    if (!m.tripDriverQuery.active())
        m.tripDriverQuery.open();
    if (!m.tripTrailerQuery.active())
        m.tripTrailerQuery.open();
}

// Closes the trailer query, which DisplaySummary opens again for the next recap, and resets the
// filters of the fuel, expense and revenue tables so that they do not carry over to other pages.
void TripRecapPage::leavePage() {
    data::TzynDataModule& m = data::zynDataModule();
    m.tripTrailerQuery.close();
    // The casts give the list one element type; the three tables need not be of the same class,
    // and the loop could not deduce a type from mixed pointers.
    for (db::Dataset* ds : {static_cast<db::Dataset*>(&m.TripFuelTable), static_cast<db::Dataset*>(&m.TripExpenseTable),
                            static_cast<db::Dataset*>(&m.TripRevenueTable)})
        if (ds->active())
            m.SetDSFilter(*ds, QString(), false);
}

// ---------------------------------------------------------------- trip list

TripListPage::TripListPage(TripDialogHost& host, TripEntryFlow& flow, QWidget* parent)
    : TripPageWidget(host, data::TripPage::TripList, parent), m_flow(flow) {
    setObjectName(QStringLiteral("PageTripList"));
    data::TzynDataModule& m = data::zynDataModule();
    auto* grid = new QGridLayout(this);
    // Titles the clerk reads: the ones given here, the others the captions of
    // their fields.
    RxDBGrid6 = listGrid("RxDBGrid6", &m.TripTable, data::tables::Trip);
    RxDBGrid10 = listGrid("RxDBGrid10", &m.TripRevenueTable, data::tables::TripRevenue,
                              {{QStringLiteral("ItemCode"), QStringLiteral("Trip Code")},
                               {QStringLiteral("ItemDate"), QStringLiteral("Date")},
                               {QStringLiteral("Quantity"), QString()},
                               {QStringLiteral("Rate"), QString()},
                               {QStringLiteral("RevenueAmount"), QStringLiteral("Amount")},
                               {QStringLiteral("RevenueKey"), QString()},
                               {QStringLiteral("TripKey"), QString()}});
    RxDBGrid7 = listGrid("RxDBGrid7", &m.TripFuelTable, data::tables::TripFuel,
                             {{QStringLiteral("StateId"), QStringLiteral("State")},
                              {QStringLiteral("LogDate"), QStringLiteral("Log Date")},
                              {QStringLiteral("FuelQuantity"), QStringLiteral("Quantity")},
                              {QStringLiteral("City"), QString()},
                              {QStringLiteral("AmountPaid"), QStringLiteral("Amount")},
                              {QStringLiteral("PricePerUnit"), QStringLiteral("Unit Price")},
                              {QStringLiteral("InvoiceNumber"), QStringLiteral("Invoice")},
                              {QStringLiteral("TripKey"), QString()},
                              {QStringLiteral("DriverKey"), QString()},
                              {QStringLiteral("TaxPaid"), QString()}});
    RxDBGrid11 = listGrid("RxDBGrid11", &m.TripExpenseTable, data::tables::TripExpense,
                              {{QStringLiteral("ItemCode"), QStringLiteral("Trip Code")},
                               {QStringLiteral("ItemDesc"), QStringLiteral("Description")},
                               {QStringLiteral("ItemAmount"), QStringLiteral("Amount")},
                               {QStringLiteral("ItemEntryKey"), QString()},
                               {QStringLiteral("TripKey"), QString()}});
    tldrivergrid = listGrid("tldrivergrid", &m.tripDriverQuery, data::tables::Driver);
    tltrailergrid = listGrid("tltrailergrid", &m.tripTrailerQuery, data::tables::Trailer);
    tlmileagegrid = listGrid("tlmileagegrid", &m.tripMileageTable, data::tables::TripMileage,
                                 {{QStringLiteral("StateID"), QStringLiteral("State")},
                                  {QStringLiteral("ItemDate"), QStringLiteral("Date")},
                                  {QStringLiteral("TaxableMilesLoaded"), QStringLiteral("TML"), nullptr, true},
                                  {QStringLiteral("TaxableMilesEmpty"), QStringLiteral("TME"), nullptr, true},
                                  {QStringLiteral("NonTaxableMilesLoaded"), QStringLiteral("NTML"), nullptr, true},
                                  {QStringLiteral("NonTaxableMilesEmpty"), QStringLiteral("NTME"), nullptr, true},
                                  {QStringLiteral("MileKey"), QString()},
                                  {QStringLiteral("TripKey"), QString()}});
    const ui::DatasetNavigator::Buttons navButtons =
        ui::DatasetNavigator::moveButtons() | ui::DatasetNavigator::Button::Cancel |
        ui::DatasetNavigator::Button::Refresh;
    // Puts a navigator above a grid. The navigator is tied to its dataset right here, while the
    // grid gets the same dataset later, when attachGrids runs.
    const auto navigated = [this, navButtons](ui::DatasetGrid* shown, const char* name, db::Dataset* dataset,
                                              ui::DatasetNavigator*& nav) {
        auto* box = new QWidget(this);
        auto* v = new QVBoxLayout(box);
        v->setContentsMargins(0, 0, 0, 0);
        nav = new ui::DatasetNavigator(box);
        nav->setObjectName(QString::fromLatin1(name));
        nav->setDataset(dataset);
        nav->setVisibleButtons(navButtons);
        v->addWidget(nav);
        v->addWidget(shown, 1);
        return box;
    };
    grid->addWidget(titled(this, "Trips", RxDBGrid6), 0, 0, 1, 2);
    grid->addWidget(titled(this, "Revenue", RxDBGrid10), 1, 0);
    grid->addWidget(titled(this, "Fuel", RxDBGrid7), 1, 1);
    grid->addWidget(titled(this, "Other Expenses", RxDBGrid11), 2, 0);
    grid->addWidget(titled(this, "Mileage", tlmileagegrid), 2, 1);
    grid->addWidget(titled(this, "Trailers", navigated(tltrailergrid, "trailerNav", &m.tripTrailerQuery, trailerNav)),
                    3, 0);
    grid->addWidget(titled(this, "Drivers", navigated(tldrivergrid, "driverNav", &m.tripDriverQuery, driverNav)), 3,
                    1);
}

// Makes the grid without data and records in m_grids what it is to show. The address of the table
// name is kept, so it must refer to an object that outlives the page, as the constants in
// data::tables do.
ui::DatasetGrid* TripListPage::listGrid(const char* name, db::Dataset* dataset, const data::tables::TableName& table,
                                        std::vector<ui::GridColumn> columns) {
    ui::DatasetGrid* grid = readOnlyGrid(this, name, nullptr);
    m_grids.push_back({grid, dataset, &table, std::move(columns)});
    return grid;
}

namespace {

// A key column shown as what it stands for; a key without an entry as itself.
std::function<QString(const db::Value&)> shownAs(const QHash<std::int32_t, QString>& texts) {
    // The hash is captured by value, because the function stays with the grid's column after the
    // local hashes of attachGrids are gone. A null key shows as blank, and key 7 without an entry
    // shows as "7".
    return [texts](const db::Value& v) {
        if (v.isNull())
            return QString();
        const auto key = static_cast<std::int32_t>(v.toInt());
        return texts.value(key, QString::number(key));
    };
}

}  // namespace

// Connects the grids to their datasets, or takes them off when on is false. The names of tractors
// and drivers are read once per call, so a name changed later appears the next time the page is
// entered.
void TripListPage::attachGrids(bool on) {
    const QHash<std::int32_t, QString> tractors = on ? m_flow.tractorIds() : QHash<std::int32_t, QString>();
    const QHash<std::int32_t, QString> drivers = on ? m_flow.driverNames() : QHash<std::int32_t, QString>();
    for (Shown& shown : m_grids) {
        // Works on a copy, so the recorded list stays as the constructor gave it. Filling that one
        // in would make an empty list look like a fixed one on the next entry.
        std::vector<ui::GridColumn> columns = shown.columns;
        // Field names are taken from an open dataset only; for a closed one the list stays empty.
        if (on && columns.empty() && shown.dataset->active())
            for (const QString& field : shown.dataset->fieldNames())
                columns.push_back({field, QString()});
        for (ui::GridColumn& column : columns) {
            if (column.title.isEmpty())
                column.title = data::fieldCaption(shown.table->file(), column.field);
            // Tables are told apart by address, which works because listGrid stored the address of
            // the very constant compared with here. Trips then show the tractor's ID instead of
            // its number, and fuel records below show the driver's name instead of the key.
            if (shown.table == &data::tables::Trip && column.field == QLatin1String("TruckNo"))
                column.shows = shownAs(tractors);
            if (shown.table == &data::tables::TripFuel && column.field == QLatin1String("DriverKey"))
                column.shows = shownAs(drivers);
        }
        shown.grid->setDataset(on ? shown.dataset : nullptr, columns);
        shown.grid->setEditable(false);
    }
}

// The current trip is noted first, both for the flow and for the next recap. The grids are
// attached last, so they are not yet on the datasets while enterTripList does its work.
void TripListPage::enterPage() {
    TripEntryState& state = host().state();
    state.TripListKey = m_flow.currentTripKey();
    m_flow.enterTripList(state.TripListKey);
    attachGrids(true);
}

void TripListPage::leavePage() {
    // Undoes enterPage in reverse: the grids let go of the datasets before the flow leaves the
    // list, so they do not follow what it does to them.
    attachGrids(false);
    m_flow.leaveTripList();
}

// ---------------------------------------------------------------- trip options

TripOptionsPage::TripOptionsPage(TripDialogHost& host, data::GlobalPreferences* preferences, QWidget* parent)
    : TripPageWidget(host, data::TripPage::TripOptions, parent), m_preferences(preferences) {
    setObjectName(QStringLiteral("PageTripOptions"));
    db::Table& company = data::zynDataModule().CompanyTable;
    auto* outer = new QVBoxLayout(this);
    auto* heading = new QLabel(QStringLiteral("Trip Options"), this);
    QFont headingFont = heading->font();
    headingFont.setBold(true);
    headingFont.setPointSize(headingFont.pointSize() + 2);
    heading->setFont(headingFont);
    outer->addWidget(heading);
    auto* columns = new QHBoxLayout;
    outer->addLayout(columns, 1);

    auto* left = new QVBoxLayout;
    columns->addLayout(left, 1);
    auto* input = new QGroupBox(QStringLiteral("Input Preferences"), this);
    input->setObjectName(QStringLiteral("inputPrefGrp"));
    auto* inputBox = new QVBoxLayout(input);
    // Makes a check box bound to a field of the company table. A click therefore changes the
    // record being edited, and BitBtn1Click is what posts it.
    const auto check = [&](QCheckBox*& box, const char* name, const char* caption, const char* field) {
        box = new QCheckBox(QString::fromUtf8(caption), input);
        box->setObjectName(QString::fromLatin1(name));
        new ui::CheckBinding(box, company, QString::fromLatin1(field));
        inputBox->addWidget(box);
    };
    check(NewTripNoEdit, "NewTripNoEdit", "Create new Trip # Automatically", "CreateTripNoAutomatically");
    check(SkipOdometerEdit, "SkipOdometerEdit", "Skip odometer reading entry fields", "SkipOdometerOnTrip");
    check(AutoInsertEdit, "AutoInsertEdit", "Auto insert in Trip Entry", "DataEntryAutoInsert");
    check(CheckFuelAgainstMileage, "CheckFuelAgainstMileage", "Check fuel against mileage entry",
          "ckFuelAgainstMileage");
    // The captions and the stored codes further down are matched by position: Mileage is M,
    // Odometer Leaving State is O and Route is R. Adding or moving a choice means changing both
    // lists.
    DefaultMileageEntryEdit = new ui::RadioGroupBox(
        QStringLiteral("Default Mileage Entry Type"),
        {QStringLiteral("Mileage"), QStringLiteral("Odometer Leaving State"), QStringLiteral("Route")}, input);
    DefaultMileageEntryEdit->setObjectName(QStringLiteral("DefaultMileageEntryEdit"));
    new ui::RadioGroupBinding(DefaultMileageEntryEdit->buttons(), company, QStringLiteral("DefaultMileageEntryType"),
                              {QStringLiteral("M"), QStringLiteral("O"), QStringLiteral("R")});
    inputBox->addWidget(DefaultMileageEntryEdit);
    BitBtn1 = pushButton(input, "BitBtn1", "Update Preferences");
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    inputBox->addWidget(BitBtn1);
    left->addWidget(input);

    auto* tripData = new QGroupBox(QStringLiteral("Trip Related Data"), this);
    tripData->setObjectName(QStringLiteral("tripDataGrp"));
    auto* dataBox = new QVBoxLayout(tripData);
    // The click handler captures the pointer itself, not the reference to the member, and passes
    // the button's object name on to choose the editor.
    const auto editorButton = [&](QPushButton*& b, const char* name, const char* caption) {
        b = pushButton(tripData, name, caption);
        connect(b, &QPushButton::clicked, this, [this, b] { editDriversBtnClick(b->objectName()); });
        dataBox->addWidget(b);
    };
    editorButton(editDriversBtn, "editDriversBtn", "Edit Drivers");
    editorButton(editTractorsBtn, "editTractorsBtn", "Edit Tractors");
    editorButton(editTrailersBtn, "editTrailersBtn", "Edit Trailers");
    editorButton(editTripCodesBtn, "editTripCodesBtn", "Edit Trip Codes");
    editorButton(editTruckStopsBtn, "editTruckStopsBtn", "Edit Truck Stops");
    left->addWidget(tripData);
    left->addStretch(1);

    auto* right = new QVBoxLayout;
    columns->addLayout(right, 1);
    auto* keyHelp = new QGroupBox(QStringLiteral("Edit Trip Key Help"), this);
    keyHelp->setObjectName(QStringLiteral("keyHelpGrp"));
    auto* keyBox = new QVBoxLayout(keyHelp);
    auto* keys = new QPlainTextEdit(keyHelp);
    keys->setObjectName(QStringLiteral("keyHelpMemo"));
    keys->setReadOnly(true);
    keys->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Without focus the box cannot take keys meant for the page; a focused text box would, for
    // instance, treat Ctrl A as Select All.
    keys->setFocusPolicy(Qt::NoFocus);
    keys->setPlainText(QStringLiteral("Ctrl A  : Add (trip, fuel, etc.)\nCtrl D  : Delete current item\n"
                                      "Ctrl E  : Edit current item\nCtrl S  : Save current item\n"
                                      "Ctrl X  : Cancel add or edit\nESC   : Close current page\n"
                                      "Ctrl -> : Last Trip\nAlt ->  : Next Trip\nCtrl <- : First Trip\n"
                                      "Alt <-  : Prior Trip\nCtrl PgUp : Prior Page\nCtrl PgDn : Next Page\n\n"
                                      "<- = Left Arrow\n-> = Right Arrow"));
    keyBox->addWidget(keys);
    right->addWidget(keyHelp, 2);
    auto* about = new QPlainTextEdit(this);
    about->setObjectName(QStringLiteral("RzMemo1"));
    about->setReadOnly(true);
    about->setFocusPolicy(Qt::NoFocus);
    about->setPlainText(QStringLiteral(
        "This page gathers options that are also found on several other screens of the program. Changing an "
        "option here is the same as changing it there.\n\nInput preferences are normally set once, when the "
        "program is installed, and changed only rarely."));
    right->addWidget(about, 1);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    toCloseBtn = pushButton(this, "toCloseBtn", "&Close");
    // closeClicked is looked up at each click, so it may be set after the page is built. While it
    // is empty the page's ordinary closing is used.
    connect(toCloseBtn, &QPushButton::clicked, this, [this] { closeClicked ? closeClicked() : closeClick(); });
    bottom->addWidget(toCloseBtn);
    outer->addLayout(bottom);
    toStatusBar = ui::newStatusBar(this, QStringLiteral("toStatusBar"));
    outer->addWidget(toStatusBar);
}

void TripOptionsPage::BitBtn1Click() {
    db::Table& company = data::zynDataModule().CompanyTable;
    // Posting is tried only for a record that is being edited and has really changed; otherwise
    // the save and the refresh of the preferences are skipped.
    const bool changed = db::isEditing(company) && company.modified();
    if (changed) {
        try {
            if (!data::GuardedSave(data::FieldWords(ui::formFields(*this, company))).post(company))
                return;  // told, or refused by a rule: the options stay as typed
        } catch (const db::DbError& e) {
            // The record is left as it is after an error, so the user can correct the options and
            // press the button again.
            ui::showError(e.message());
            return;
        }
        // Comes after the successful post, so the preferences in memory never take on values the
        // table refused. The pointer may be null, and then just the table is updated.
        if (m_preferences)
            data::TUtilityProcForm::SetGlobalPreferences(*m_preferences, company);
    }
    // Reached after a successful save and also when there was nothing to save, but not after a
    // failed one. The callback is optional.
    if (odometerFieldsChanged)
        odometerFieldsChanged();
}

// Opens the editor that belongs to the named button, ignoring case; a name that matches none does
// nothing. Each editor is modal, so this returns once it has been closed.
void TripOptionsPage::editDriversBtnClick(const QString& buttonName) {
    data::TzynDataModule& m = data::zynDataModule();
    QWidget* owner = host().dialogWidget();
    const auto is = [&](const char* name) { return buttonName.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
    if (is("editDriversBtn")) {
        // Declared before the editor is shown, so the old index comes back after the editor has
        // closed, even if it ends with an exception. The tractor and trailer branches work the
        // same way.
        IndexWhileOpen index(&m.TripDriverTable, QStringLiteral("DriverKeyIdx"));
        showEditor<TEditDriver>(owner, &TEditDriver::DriverStatusBar);
    } else if (is("editTractorsBtn")) {
        IndexWhileOpen index(&m.TripTable, QStringLiteral("TruckNoIdx"));
        showEditor<TEditTruck>(owner, &TEditTruck::TruckEditStatusBar);
    } else if (is("editTrailersBtn")) {
        // Unlike the index set through IndexWhileOpen, this change to the trip table is not undone
        // when the editor closes. The test keeps it away from a closed table.
        if (m.TripTable.active())
            m.TripTable.setIndexName(QString());
        IndexWhileOpen index(&m.TripTrailerTable, QStringLiteral("TrailerKeyIdx"));
        showEditor<TEditTrailer>(owner, &TEditTrailer::TrailerEditStatusBar);
    } else if (is("editTripCodesBtn")) {
        showEditor<TEditItemCodes>(owner, &TEditItemCodes::ItemCodeStatusBar);
    } else if (is("editTruckStopsBtn")) {
        showEditor<TEditTruckStopForm>(owner, &TEditTruckStopForm::tsStatusBar);
    }
}

}  // namespace ledgrix::entry
