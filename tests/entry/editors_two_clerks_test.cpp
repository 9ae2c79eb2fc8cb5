// Two clerks on one record in the route, truck-stop, state agency, trip code
// and trailer editors, the tractor weight-distance rates, the pending tax
// rates and the trip's fuel, road expense and revenue lines, keyed as a
// clerk keys them: "another program" is a second connection to the data set
// that commits while the dialog is open. A save never writes over what the
// other saved (the clerk is told and decides), a record deleted meanwhile is
// not written again, an edit starts from what is stored, and the lists show
// the rows as stored.

#include "entry/master/edit_driver.h"
#include "entry/master/edit_item_codes.h"
#include "entry/rates/edit_rates.h"
#include "entry/trip/edit_route.h"
#include "entry/rates/edit_state.h"
#include "entry/master/edit_trailer.h"
#include "entry/trip/edit_trip.h"
#include "entry/rates/edit_update_rates.h"
#include "entry/trip/edit_trip_lines_pages.h"
#include "entry/rates/edit_truck_rates.h"
#include "entry/master/edit_truck_stop_form.h"
#include "entry/rates_fixture.h"
#include "entry/rates/pending_rate_set.h"
#include "entry/rates/rate_replicator.h"
#include "entry/rates/stored_rate_sets.h"
#include "entry/rates/replicate_tax_form.h"
#include "entry/trip_dialog_fixture.h"
#include "entry/rates/truck_rate_edit.h"
#include "entry/two_clerks.h"
#include "platform/ui/dataset_model.h"
#include "platform/ui/dataset_navigator.h"
#include "support/file_system_type.h"
#include "support/qt_printers.h"
#include "support/trip_data_builder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <functional>
#include <memory>

namespace ledgrix::entry::test {
namespace {

// What a control shows.
QString shown(const QWidget* w) {
    if (auto* line = qobject_cast<const QLineEdit*>(w)) return line->text();
    if (auto* memo = qobject_cast<const QPlainTextEdit*>(w)) return memo->toPlainText();
    if (auto* combo = qobject_cast<const QComboBox*>(w)) return combo->currentText();
    return QString();
}

// A text with a number's trailing zeros dropped: "45.00" and "45.0" read "45".
QString plain(QString text) {
    static const QRegularExpression zeros(QStringLiteral("(\\d)\\.0+\\b|(\\.\\d*[1-9])0+\\b"));
    return text.replace(zeros, QStringLiteral("\\1\\2"));
}

// The texts a grid shows in the column titled `title`, top to bottom, and
// the one of its marked row.
QStringList listed(const ui::DatasetGrid& grid, const QString& title) {
    const ui::DatasetModel& model = *grid.datasetModel();
    QStringList texts;
    for (int c = 0; c < model.columnCount(); ++c)
        if (model.headerData(c, Qt::Horizontal).toString() == title)
            for (int row = 0; row < model.rowCount(); ++row) texts << model.index(row, c).data().toString();
    return texts;
}
QString marked(const ui::DatasetGrid& grid, const QString& title) {
    const ui::DatasetModel& model = *grid.datasetModel();
    const QStringList texts = listed(grid, title);
    return model.currentRow() >= 0 && model.currentRow() < texts.size() ? texts.at(model.currentRow()) : QString();
}

// One master editor and one of its records, as the clerk keys them.
struct Editor {
    const char* name;
    std::function<std::unique_ptr<QDialog>()> open;
    // Brings the record up (a search, a page change) and gives the control
    // the clerk presses Ctrl+E in.
    std::function<QWidget*(QDialog&)> start;
    std::function<QWidget*(QDialog&)> box;       // where the clerk types `typed`
    std::function<QWidget*(QDialog&)> otherBox;  // shows the field the other program changes
    const char* what;                            // the record in the clerk's words
    const char* table;
    const char* where;                           // the record in `table`
    const char* field;
    const char* typed;
    const char* otherField;
    const char* otherValue;
    const char* otherChange;  // the change as the box tells it
    // The list beside the form: its grid, the column naming the record and
    // the box showing that name; what the other program deletes and adds,
    // and the names the list then shows.
    std::function<ui::DatasetGrid*(QDialog&)> grid;
    const char* column;
    std::function<QWidget*(QDialog&)> nameBox;
    const char* churn;
    QStringList afterChurn;
    // What the clerk does with the refused entry, with its box answered (the
    // editors and the line pages have dropped it themselves: a line page's
    // clerk leaves the page).
    std::function<void(ledgrix::test::ScopedMessageScript&)> dropEntry;
    const char* deleteAsk;  // Ctrl+D's question
};

void PrintTo(const Editor& e, std::ostream* os) { *os << e.name; }

template <class Dialog>
std::function<std::unique_ptr<QDialog>()> opens() {
    return [] { return std::make_unique<Dialog>(); };
}
template <class Dialog, class Control>
std::function<QWidget*(QDialog&)> control(Control* Dialog::*member) {
    return [member](QDialog& d) -> QWidget* { return static_cast<Dialog&>(d).*member; };
}
template <class Dialog>
std::function<ui::DatasetGrid*(QDialog&)> gridOf(ui::DatasetGrid* Dialog::*member) {
    return [member](QDialog& d) { return static_cast<Dialog&>(d).*member; };
}

// The route editor on its segment page, the first segment of the route current.
QWidget* segmentPage(QDialog& d) {
    auto& route = static_cast<TEditRoute&>(d);
    ledgrix::test::moveFocus(route.RouteKeyEdit);
    ctrl(Qt::Key_PageDown);
    return route.routeSegStateLookup;
}

// The trip code SCALE, which no trip line uses, searched for.
QWidget* scaleCode(QDialog& d) {
    auto& codes = static_cast<TEditItemCodes&>(d);
    ledgrix::test::moveFocus(codes.ISearchField);
    ledgrix::test::clickKeys(codes.ISearchField, QStringLiteral("SC"));
    return codes.ISearchField;
}

// A control of a line page of the trip dialog.
template <class Page, class Control>
std::function<QWidget*(QDialog&)> onPage(Page* TEditTrip::*page, Control* Page::*member) {
    return [page, member](QDialog& d) -> QWidget* { return static_cast<TEditTrip&>(d).*page->*member; };
}
template <class Page>
std::function<ui::DatasetGrid*(QDialog&)> gridOnPage(Page* TEditTrip::*page, ui::DatasetGrid* Page::*member) {
    return [page, member](QDialog& d) { return static_cast<TEditTrip&>(d).*page->*member; };
}

// The trip dialog turned by Ctrl+PgDn from the Trip page to `page`; the
// control of the page where the clerk stands.
template <class Page, class Control>
std::function<QWidget*(QDialog&)> turnTo(data::TripPage page, Page* TEditTrip::*pageMember, Control* Page::*first) {
    return [=](QDialog& d) -> QWidget* {
        auto& trip = static_cast<TEditTrip&>(d);
        ledgrix::test::moveFocus(trip.PageTripItems->TripIDEdit);
        for (int i = 0; i < 8 && trip.activePage() != page; ++i)
            ctrl(Qt::Key_PageDown);
        EXPECT_EQ(trip.activePage(), page);
        return trip.*pageMember->*first;
    };
}

// Ctrl+X in an editor after the box: the editor dropped the entry itself,
// so nothing is left to cancel and no "Cancel entry" comes.
void entryDropped(ledgrix::test::ScopedMessageScript&) { ctrl(Qt::Key_X); }
// Esc on a line page, where no line is in edit: the Trip page shows again.
void closeLinePage(ledgrix::test::ScopedMessageScript&) { ledgrix::test::clickKey(focus(), Qt::Key_Escape); }

const Editor editors[] = {
    {"Route", opens<TEditRoute>(), control(&TEditRoute::RouteKeyEdit), control(&TEditRoute::RouteDescEdit),
     control(&TEditRoute::RouteCommentsEdit), "route", "zynRoute", "RouteKey = 'I80E'", "Description",
     "CHICAGO TO TOLEDO", "Comments", "VIA JOLIET", "Comments is now VIA JOLIET", gridOf(&TEditRoute::routeGrid),
     "Route", control(&TEditRoute::RouteKeyEdit),
     "DELETE FROM zynRoute WHERE RouteKey = 'US30'; INSERT INTO zynRoute (RouteKey) VALUES ('I94')",
     {"I80E", "I90W", "I94"}, entryDropped,
     "Delete the current record - Are you sure?"},
    {"RouteSegment", opens<TEditRoute>(), segmentPage, control(&TEditRoute::RouteSegDescEdit),
     control(&TEditRoute::TaxableEmptyEdit), "route segment", "zynRouteSeg", "RouteKey = 'I80E' AND RouteSegment = 10",
     "SegmentDesc", "TRI-STATE TOLLWAY", "TaxableMilesEmpty", "12.5", "Taxable Empty is now 12.5",
     gridOf(&TEditRoute::routeGrid), "Segment", control(&TEditRoute::RouteSegNumberEdit),
     "DELETE FROM zynRouteSeg WHERE RouteKey = 'I80E' AND RouteSegment = 30; INSERT INTO zynRouteSeg (RouteKey, "
     "RouteSegment, StateID, TaxableMilesLoaded) VALUES ('I80E', 40, 'OH', 70), ('I90W', 15, 'WI', 5)",
     {"10", "20", "40"}, entryDropped,
     "Delete the current record - Are you sure?"},
    // A field named as the segment page labels it, beside its non-taxable twin.
    {"RouteSegmentTaxableLoaded", opens<TEditRoute>(), segmentPage, control(&TEditRoute::RouteSegDescEdit),
     control(&TEditRoute::TaxableLoadedEdit), "route segment", "zynRouteSeg",
     "RouteKey = 'I80E' AND RouteSegment = 10", "SegmentDesc", "TRI-STATE TOLLWAY", "TaxableMilesLoaded", "160",
     "Taxable Loaded is now 160", gridOf(&TEditRoute::routeGrid), "Segment", control(&TEditRoute::RouteSegNumberEdit),
     "DELETE FROM zynRouteSeg WHERE RouteKey = 'I80E' AND RouteSegment = 30; INSERT INTO zynRouteSeg (RouteKey, "
     "RouteSegment, StateID, TaxableMilesLoaded) VALUES ('I80E', 40, 'OH', 70), ('I90W', 15, 'WI', 5)",
     {"10", "20", "40"}, entryDropped,
     "Delete the current record - Are you sure?"},
    {"TruckStop", opens<TEditTruckStopForm>(), control(&TEditTruckStopForm::tsCityEdit),
     control(&TEditTruckStopForm::tsTruckStopEdit), control(&TEditTruckStopForm::tsCityEdit), "truck stop", "tscity",
     "TSCityKey = 1", "TruckStop", "PILOT 412", "City", "AMES WEST", "City is now AMES WEST",
     gridOf(&TEditTruckStopForm::RxDBGrid1), "City", control(&TEditTruckStopForm::tsCityEdit),
     "DELETE FROM tscity WHERE TSCityKey = 3; INSERT INTO tscity (TSCityKey, City, TruckStop, State) VALUES "
     "(4, 'HAMMOND', 'FLYING J', 'IN')",
     {"AMES", "DES MOINES", "HAMMOND"}, entryDropped,
     "Delete the current record - Are you sure?"},
    {"StateAgency", opens<TEditState>(), control(&TEditState::StateGrid), control(&TEditState::ContactEdit),
     control(&TEditState::PhoneEdit), "state tax agency", "zynState", "StateId = 'IA'", "Contact", "PAT",
     "Phone", "515-555-0100", "Phone is now 515-555-0100", gridOf(&TEditState::StateGrid), "State Id",
     control(&TEditState::StateIdEdit),
     "DELETE FROM zynState WHERE StateId = 'IN'; INSERT INTO zynState (StateId, TaxAgency) VALUES ('KY', 'Kentucky')",
     {"IA", "IL", "KY"}, entryDropped,
     "Delete the current record - Are you sure?"},
    // A drop-down's field by its label, its value as the drop-down shows it.
    {"StateAgencySurcharge", opens<TEditState>(), control(&TEditState::StateGrid), control(&TEditState::ContactEdit),
     control(&TEditState::fuelSurchargeCombo), "state tax agency", "zynState", "StateId = 'IA'", "Contact", "PAT",
     "FuelSurchargeTaxFlag", "Y", "Fuel Surcharge Tax is now Yes", gridOf(&TEditState::StateGrid), "State Id",
     control(&TEditState::StateIdEdit),
     "DELETE FROM zynState WHERE StateId = 'IN'; INSERT INTO zynState (StateId, TaxAgency) VALUES ('KY', 'Kentucky')",
     {"IA", "IL", "KY"}, entryDropped,
     "Delete the current record - Are you sure?"},
    {"TripCode", opens<TEditItemCodes>(), scaleCode, control(&TEditItemCodes::ItemCodeDescEdit),
     control(&TEditItemCodes::RzDBCheckBox1), "trip code", "zynItemCode", "ItemCode = 'SCALE'", "ItemCodeDesc",
     "WEIGH STATIONS", "TractorFuel", "1", "Tractor Fuel is now Yes", gridOf(&TEditItemCodes::RxDBGrid1), "Code",
     control(&TEditItemCodes::ItemCodeEdit),
     "DELETE FROM zynItemCode WHERE ItemCode = 'RF'; INSERT INTO zynItemCode (ItemCode, ItemCodeDesc, "
     "ItemCodeCategory) VALUES ('WASH', 'TRUCK WASH', 'V')",
     {"LH", "SCALE", "TF", "TOLL", "WASH"}, entryDropped,
     "Delete the current record - Are you sure?"},
    {"Trailer", opens<TEditTrailer>(), control(&TEditTrailer::TrailerIdEdit), control(&TEditTrailer::TrailerModelEdit),
     control(&TEditTrailer::TrailerMakeEdit), "trailer", "zynTrailer", "TrailerKey = 1", "Model", "FLATBED", "Make",
     "UTILITY", "Make is now UTILITY", gridOf(&TEditTrailer::RxDBGrid1), "Trailer ID",
     control(&TEditTrailer::TrailerIdEdit),
     "DELETE FROM zynTrailer WHERE TrailerKey = 3; INSERT INTO zynTrailer (TrailerKey, TrailerId, ActiveFlag) VALUES "
     "(4, 'R500', 'Y')",
     {"R200", "R300", "R500"}, entryDropped,
     "Delete the current record - Are you sure?"},
    {"FuelLine", opens<TEditTrip>(), turnTo(data::TripPage::Fuel, &TEditTrip::PageFuelExpense, &FuelPage::StateLookup),
     onPage(&TEditTrip::PageFuelExpense, &FuelPage::InvoiceNumberEdit),
     onPage(&TEditTrip::PageFuelExpense, &FuelPage::FuelDriverLookup), "fuel line", "zynTripFuel", "FuelEntryKey = 1",
     "InvoiceNumber", "A-17", "DriverKey", "2", "Driver is now LOPEZ, RAY",
     gridOnPage(&TEditTrip::PageFuelExpense, &FuelPage::fuelGrid), "Invoice",
     onPage(&TEditTrip::PageFuelExpense, &FuelPage::InvoiceNumberEdit),
     "DELETE FROM zynTripFuel WHERE FuelEntryKey = 3; INSERT INTO zynTripFuel (FuelEntryKey, TripKey, DriverKey, "
     "StateID, LogDate, FuelQuantity, InvoiceNumber) VALUES (4, 1, 1, 'IL', '2026-03-04', 80, 'F4'), (5, 2, 1, 'IL', "
     "'2026-03-07', 60, 'F5')",
     {"F1", "F2", "F4"}, closeLinePage,
     "Delete the current fuel record - Are you sure?"},
    {"ExpenseLine", opens<TEditTrip>(),
     turnTo(data::TripPage::RoadExpense, &TEditTrip::PageRoadExpense, &RoadExpensePage::ORECodeLookup),
     onPage(&TEditTrip::PageRoadExpense, &RoadExpensePage::DescriptionEdit),
     onPage(&TEditTrip::PageRoadExpense, &RoadExpensePage::ItemAmountEdit), "road expense line", "zynTripExpense",
     "ItemEntryKey = 1", "ItemDesc", "INDIANA TOLL ROAD", "ItemAmount", "45", "Amount is now 45.00",
     gridOnPage(&TEditTrip::PageRoadExpense, &RoadExpensePage::expenseGrid), "Description",
     onPage(&TEditTrip::PageRoadExpense, &RoadExpensePage::DescriptionEdit),
     "DELETE FROM zynTripExpense WHERE ItemEntryKey = 3; INSERT INTO zynTripExpense (ItemEntryKey, TripKey, ItemCode, "
     "ItemDesc, ItemDate, ItemAmount) VALUES (4, 1, 'TOLL', 'TOLL 4', '2026-03-04', 8)",
     {"TOLL 1", "TOLL 2", "TOLL 4"}, closeLinePage,
     "Delete the current expense record - Are you sure?"},
    {"RevenueLine", opens<TEditTrip>(),
     turnTo(data::TripPage::Revenue, &TEditTrip::PageRevenueItems, &RevenuePage::revItemCodeLookup),
     onPage(&TEditTrip::PageRevenueItems, &RevenuePage::revenueDescEdit),
     onPage(&TEditTrip::PageRevenueItems, &RevenuePage::RevenueAmountEdit), "revenue line", "zynTripRevenue",
     "RevenueKey = 1", "ItemDesc", "LOAD 4471", "RevenueAmount", "900", "Amount is now 900.00",
     gridOnPage(&TEditTrip::PageRevenueItems, &RevenuePage::revenueGrid), "Date",
     onPage(&TEditTrip::PageRevenueItems, &RevenuePage::RevenueDateEdit),
     "DELETE FROM zynTripRevenue WHERE RevenueKey = 3; INSERT INTO zynTripRevenue (RevenueKey, TripKey, ItemCode, "
     "ItemDate, RevenueAmount) VALUES (4, 1, 'LH', '2026-03-05', 200)",
     {"03/02/2026", "03/03/2026", "03/05/2026"}, closeLinePage,
     "Delete the current revenue record - Are you sure?"},
};

class EditorTwoClerksTest : public TripDialogTest, public ::testing::WithParamInterface<Editor> {
protected:
    EditorTwoClerksTest() {
        // The tables the state agency editor looks in before a delete, as a
        // data set in use holds them.
        for (const db::TableDef& def : {data::editTaxRateTableDef(), data::stateTruckRateTableDef(),
                                        data::taxCalculationTableDef(), data::stateCalculationTableDef()})
            m_data.database().createTable(def, db::Schema::Main, true);
        prefs.SkipOdometerOnTrip = true;
        TripDataBuilder()
            .add(tables::Driver, {{"DriverKey", 1}, {"FirstName", "ANN"}, {"LastName", "BAKER"}, {"ActiveFlag", "Y"}})
            .add(tables::Driver, {{"DriverKey", 2}, {"FirstName", "RAY"}, {"LastName", "LOPEZ"}, {"ActiveFlag", "Y"}})
            .add(tables::Truck, {{"TruckKey", 1}, {"TruckID", "T100"}, {"ActiveFlag", "Y"}})
            .add(tables::Trailer, {{"TrailerKey", 1}, {"TrailerId", "R200"}, {"Make", "GREAT DANE"},
                                   {"ActiveFlag", "Y"}})
            .add(tables::Trailer, {{"TrailerKey", 2}, {"TrailerId", "R300"}, {"ActiveFlag", "Y"}})
            .add(tables::Trailer, {{"TrailerKey", 3}, {"TrailerId", "R400"}, {"ActiveFlag", "Y"}})
            .add(tables::Trip, {{"TripKey", 1}, {"TripID", "A1"}, {"TruckNo", 1}, {"StartDate", isoDate("2026-03-01")},
                                {"EndDate", isoDate("2026-03-05")}})
            .add(tables::TripDriver, {{"TripDriverNo", 101}, {"TripKey", 1}, {"DriverKey", 1}})
            .add(tables::TripDriver, {{"TripDriverNo", 102}, {"TripKey", 1}, {"DriverKey", 2}})
            .add(tables::TripTrailer, {{"TripTrailerNo", 101}, {"TripKey", 1}, {"TrailerKey", 2}})
            .add(tables::ItemCode, {{"ItemCode", "TOLL"}, {"ItemCodeDesc", "TOLLS"}, {"ItemCodeCategory", "V"},
                                    {"ItemTaxable", false}, {"TractorFuel", false}})
            .add(tables::ItemCode, {{"ItemCode", "SCALE"}, {"ItemCodeDesc", "SCALE TICKETS"},
                                    {"ItemCodeCategory", "V"}, {"ItemTaxable", false}, {"TractorFuel", false}})
            .add(tables::ItemCode, {{"ItemCode", "LH"}, {"ItemCodeDesc", "LINE HAUL"}, {"ItemCodeCategory", "R"},
                                    {"ItemTaxable", false}, {"TractorFuel", false}})
            .add(tables::Route, {{"RouteKey", "I80E"}, {"Description", "CHICAGO EAST"}})
            .add(tables::Route, {{"RouteKey", "I90W"}})
            .add(tables::Route, {{"RouteKey", "US30"}})
            .add(tables::TsCity, {{"TSCityKey", 1}, {"TruckStop", "PILOT"}, {"City", "AMES"}, {"State", "IA"}})
            .add(tables::TsCity, {{"TSCityKey", 2}, {"TruckStop", "LOVES"}, {"City", "DES MOINES"}, {"State", "IA"}})
            .add(tables::TsCity, {{"TSCityKey", 3}, {"TruckStop", "TA"}, {"City", "GARY"}, {"State", "IN"}})
            .add(tables::StateTax, {{"StateId", "IA"}, {"TaxAgency", "Iowa Fuel Tax"}, {"WDTFlag", "N"}})
            .add(tables::StateTax, {{"StateId", "IL"}, {"TaxAgency", "Illinois Revenue"}, {"WDTFlag", "N"}})
            .add(tables::StateTax, {{"StateId", "IN"}, {"TaxAgency", "Indiana Revenue"}, {"WDTFlag", "N"}});
        TripDataBuilder lines;
        for (int n = 1; n <= 3; ++n) {
            const QString day = QStringLiteral("2026-03-0%1").arg(n + 1);
            lines.add(tables::RouteSeg, {{"RouteKey", "I80E"}, {"RouteSegment", n * 10}, {"StateID", "IL"},
                                         {"TaxableMilesLoaded", 50 * n}});
            lines.add(tables::TripFuel, {{"FuelEntryKey", n}, {"TripKey", 1}, {"DriverKey", 1}, {"StateID", "IL"},
                                         {"LogDate", isoDate(day.toLatin1().constData())}, {"FuelQuantity", 100},
                                         {"PricePerUnit", 3}, {"AmountPaid", 300}, {"TaxPaid", 0},
                                         {"ItemCode", "TF"}, {"InvoiceNumber", QStringLiteral("F%1").arg(n)}});
            lines.add(tables::TripExpense, {{"ItemEntryKey", n}, {"TripKey", 1}, {"ItemCode", "TOLL"},
                                            {"ItemDesc", QStringLiteral("TOLL %1").arg(n)},
                                            {"ItemDate", isoDate(day.toLatin1().constData())}, {"Quantity", 1},
                                            {"Rate", 30}, {"ItemAmount", 30}, {"DriverKey", 1}});
            lines.add(tables::TripRevenue, {{"RevenueKey", n}, {"TripKey", 1}, {"ItemCode", "LH"},
                                            {"ItemDate", isoDate(day.toLatin1().constData())}, {"Quantity", 1},
                                            {"Rate", 850}, {"RevenueAmount", 850}, {"DriverKey", 1}});
        }
        toFirstRows();
    }

    // The clerk's field and the other program's, as stored: "typed / other".
    QString stored() {
        const Editor& e = GetParam();
        db::Database other(m_data.dataDir());
        auto s = other.prepare(QStringLiteral("SELECT coalesce(%1, '-') || ' / ' || coalesce(%2, '-') FROM %3 WHERE %4")
                                   .arg(QString::fromLatin1(e.field), QString::fromLatin1(e.otherField),
                                        QString::fromLatin1(e.table), QString::fromLatin1(e.where)));
        return s->step() ? plain(s->column(0).toString()) : QStringLiteral("(none)");
    }
    QString both() const {
        const Editor& e = GetParam();
        return QString::fromLatin1(e.typed) + QStringLiteral(" / ") + QString::fromLatin1(e.otherValue);
    }
    void otherProgramChanges() {
        const Editor& e = GetParam();
        ledgrix::test::commitAsAnotherProgram(
            m_data.dataDir(), QStringLiteral("UPDATE %1 SET %2 = '%3' WHERE %4")
                                  .arg(QString::fromLatin1(e.table), QString::fromLatin1(e.otherField),
                                       QString::fromLatin1(e.otherValue), QString::fromLatin1(e.where)));
    }

    // The dialog shown, the record brought up and the clerk's Ctrl+E.
    std::unique_ptr<QDialog> startEdit() {
        const Editor& e = GetParam();
        std::unique_ptr<QDialog> dialog = e.open();
        ledgrix::test::showActive(*dialog);
        ledgrix::test::moveFocus(e.start(*dialog));
        ctrl(Qt::Key_E);
        return dialog;
    }
    // The clerk's change and the other program's meet at `leave` (Save, a
    // move off the record): nothing is written and the box tells; the form
    // shows both changes, and Save again keeps both.
    void changesMeetAt(const std::function<void(QDialog&)>& leave) {
        const Editor& e = GetParam();
        std::unique_ptr<QDialog> dialog = startEdit();
        const QString before = stored();
        typeChange(*dialog);
        otherProgramChanges();
        script.expect(MessageKind::Error,
                      changedBox(QString::fromLatin1(e.what), QString::fromLatin1(e.otherChange)));
        leave(*dialog);
        script.verify();
        EXPECT_EQ(stored(),
                  before.section(u'/', 0, 0) + QStringLiteral("/ ") + QString::fromLatin1(e.otherValue));
        EXPECT_EQ(shown(e.box(*dialog)), QString::fromLatin1(e.typed));

        ctrl(Qt::Key_S);
        EXPECT_EQ(stored(), both());
        dialog->done(QDialog::Accepted);
    }
    // Types the clerk's change into its box.
    void typeChange(QDialog& dialog) {
        const Editor& e = GetParam();
        EXPECT_TRUE(tabTo(e.box(dialog))) << (focus() ? focus()->objectName().toStdString() : "no focus");
        // The clerk marks what the box holds, and types over it.
        ledgrix::test::clickKey(focus(), Qt::Key_Home);
        ledgrix::test::clickKey(focus(), Qt::Key_End, Qt::ShiftModifier);
        ledgrix::test::clickKeys(focus(), QString::fromLatin1(e.typed));
    }
};

// (1) The other program changes one field while this clerk changes another:
// Save writes nothing and tells, the form shows both changes, and Save again
// keeps both.
TEST_P(EditorTwoClerksTest, ASaveMeetingAnotherClerksChangeKeepsIt) {
    changesMeetAt([](QDialog&) { ctrl(Qt::Key_S); });
}

// (2) The other program deletes the record: Save is refused with the
// existing text and writes nothing.
TEST_P(EditorTwoClerksTest, ASaveOfARecordDeletedMeanwhileIsRefused) {
    const Editor& e = GetParam();
    std::unique_ptr<QDialog> dialog = startEdit();
    const QString name = shown(e.nameBox(*dialog));
    typeChange(*dialog);
    ledgrix::test::commitAsAnotherProgram(m_data.dataDir(), QStringLiteral("DELETE FROM %1 WHERE %2")
                                                                 .arg(QString::fromLatin1(e.table),
                                                                      QString::fromLatin1(e.where)));
    script.expect(MessageKind::Error, goneBox(QString::fromLatin1(e.what)));
    ctrl(Qt::Key_S);
    script.verify();
    EXPECT_EQ(stored(), QStringLiteral("(none)"));
    e.dropEntry(script);
    script.verify();
    EXPECT_EQ(stored(), QStringLiteral("(none)"));
    if (!e.grid(*dialog)->datasetModel())
        e.start(*dialog);  // the line page was left: the clerk turns to it again
    const ui::DatasetGrid& grid = *e.grid(*dialog);
    const QString column = QString::fromLatin1(e.column);
    EXPECT_FALSE(listed(grid, column).contains(name)) << listed(grid, column).join(u',').toStdString();
    EXPECT_EQ(marked(grid, column), shown(e.nameBox(*dialog)));
    dialog->done(QDialog::Accepted);
}

// (3) The other program saved after the screen showed the record: Ctrl+E
// shows what is stored before the clerk types, and Save keeps it.
TEST_P(EditorTwoClerksTest, AnEditStartsFromWhatIsStored) {
    const Editor& e = GetParam();
    std::unique_ptr<QDialog> dialog = e.open();
    ledgrix::test::showActive(*dialog);
    ledgrix::test::moveFocus(e.start(*dialog));
    otherProgramChanges();
    ctrl(Qt::Key_E);
    if (qobject_cast<QLineEdit*>(e.otherBox(*dialog))) {
        EXPECT_EQ(plain(shown(e.otherBox(*dialog))), QString::fromLatin1(e.otherValue));
    }
    typeChange(*dialog);
    ctrl(Qt::Key_S);
    EXPECT_EQ(stored(), both());
    dialog->done(QDialog::Accepted);
}

// (4) The other program deletes one record and adds another while the list
// is shown: a move in the list shows each stored record once, and its marked
// row is the record the form shows.
TEST_P(EditorTwoClerksTest, TheListShowsTheRecordsAsStored) {
    const Editor& e = GetParam();
    std::unique_ptr<QDialog> dialog = e.open();
    ledgrix::test::showActive(*dialog);
    e.start(*dialog);
    ui::DatasetGrid* grid = e.grid(*dialog);
    ledgrix::test::moveFocus(grid);
    ledgrix::test::clickKey(grid, Qt::Key_Home, Qt::ControlModifier);
    ledgrix::test::clickKey(grid, Qt::Key_Down);
    ledgrix::test::commitAsAnotherProgram(m_data.dataDir(), QString::fromLatin1(e.churn));
    ledgrix::test::clickKey(grid, Qt::Key_Down);
    const QString column = QString::fromLatin1(e.column);
    EXPECT_EQ(listed(*grid, column), e.afterChurn);
    EXPECT_EQ(marked(*grid, column), shown(e.nameBox(*dialog)));
    ledgrix::test::clickKey(grid, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(marked(*grid, column), e.afterChurn.last());
    EXPECT_EQ(shown(e.nameBox(*dialog)), e.afterChurn.last());
    dialog->done(QDialog::Accepted);
}

// The other program changes the record while it is shown: Del deletes
// nothing and tells, the form shows the record as stored, and Del again
// deletes it.
TEST_P(EditorTwoClerksTest, ADeleteOfARecordChangedMeanwhileIsRefused) {
    const Editor& e = GetParam();
    std::unique_ptr<QDialog> dialog = e.open();
    ledgrix::test::showActive(*dialog);
    ledgrix::test::moveFocus(e.start(*dialog));
    const QString before = stored();
    otherProgramChanges();
    const QString what = QString::fromLatin1(e.what);
    script.expect(MessageKind::Warning, QString::fromLatin1(e.deleteAsk), Answer::Yes);
    script.expect(MessageKind::Error, QStringLiteral("Another user changed this %1 while it was shown: %2. It was not "
                                                     "deleted. The %1 now shows what is stored: press Del again to "
                                                     "delete it.")
                                          .arg(what, QString::fromLatin1(e.otherChange)));
    ctrl(Qt::Key_D);
    script.verify();
    EXPECT_EQ(stored(), before.section(u'/', 0, 0) + QStringLiteral("/ ") + QString::fromLatin1(e.otherValue));
    if (qobject_cast<QLineEdit*>(e.otherBox(*dialog))) {
        EXPECT_EQ(plain(shown(e.otherBox(*dialog))), QString::fromLatin1(e.otherValue));
    }

    script.expect(MessageKind::Warning, QString::fromLatin1(e.deleteAsk), Answer::Yes);
    ctrl(Qt::Key_D);
    script.verify();
    EXPECT_EQ(stored(), QStringLiteral("(none)"));
    dialog->done(QDialog::Accepted);
}

INSTANTIATE_TEST_SUITE_P(Editors, EditorTwoClerksTest, ::testing::ValuesIn(editors),
                         [](const ::testing::TestParamInfo<Editor>& p) { return std::string(p.param.name); });

// A move off the record while it holds a change (a move in the list, a
// search) saves it on the way as Save does, and the navigator's Post saves
// it as Save does: another clerk's change meanwhile is told in the form's
// words, nothing is written, and Save keeps both.
struct MoveOnTheWay {
    const char* name;
    const char* editor;  // the editor of `editors` it is keyed in
    std::function<void(QDialog&, const Editor&)> move;
};

// The clerk tabs to the list and goes a row down.
void rowDown(QDialog& dialog, const Editor& e) {
    ASSERT_TRUE(tabTo(e.grid(dialog)));
    ledgrix::test::clickKey(focus(), Qt::Key_Down);
}
// The clerk tabs to the search box `box` and types `text`.
std::function<void(QDialog&, const Editor&)> searchFor(const char* text, std::function<QWidget*(QDialog&)> box) {
    return [text, box](QDialog& dialog, const Editor&) {
        ASSERT_TRUE(tabTo(box(dialog)));
        ledgrix::test::clickKeys(focus(), QString::fromLatin1(text));
    };
}
// The clerk clicks the route editor's navigator's Post.
void postByNavigator(QDialog& dialog, const Editor&) {
    QTest::mouseClick(static_cast<TEditRoute&>(dialog).dbNav->button(ui::DatasetNavigator::Button::Post),
                      Qt::LeftButton);
}

// Editors whose label or shown value of the field tells the form's words
// from the stored table's own.
const MoveOnTheWay movesOnTheWay[] = {
    {"StateAgencyList", "StateAgencySurcharge", rowDown},
    {"StateAgencySearch", "StateAgencySurcharge", searchFor("I", control(&TEditState::iSearch))},
    {"FuelLineList", "FuelLine", rowDown},
    {"FuelLineSearch", "FuelLine", searchFor("2", onPage(&TEditTrip::PageFuelExpense, &FuelPage::ISearchTextF))},
    {"RouteSegmentList", "RouteSegmentTaxableLoaded", rowDown},
    {"RouteSegmentNavigatorPost", "RouteSegmentTaxableLoaded", postByNavigator},
};

// Each move's editor, under the move's name.
std::vector<Editor> movingEditors() {
    std::vector<Editor> moving;
    for (const MoveOnTheWay& m : movesOnTheWay)
        for (const Editor& e : editors)
            if (std::string(e.name) == m.editor) {
                moving.push_back(e);
                moving.back().name = m.name;
            }
    return moving;
}

const MoveOnTheWay& moveOf(const Editor& e) {
    return *std::find_if(std::begin(movesOnTheWay), std::end(movesOnTheWay),
                         [&e](const MoveOnTheWay& m) { return std::string(m.name) == e.name; });
}

// A master editor after the box of a record another program deleted while
// the clerk edited it: the deleted record leaves the grid, the editor is
// back in browse on a stored record, and Save has nothing left to save.
// Both journal modes.
struct GoneRecordCase {
    const char* name;
    std::function<std::unique_ptr<QDialog>()> open;
    std::function<QWidget*(QDialog&)> start;  // where the clerk brings the record up
    const char* search;                       // typed there first ("" for none)
    std::function<QWidget*(QDialog&)> box;    // where the clerk types
    const char* typed;
    const char* what;  // the record in the clerk's words
    const char* deleteSql;
    db::Table data::TzynDataModule::*rows;
    std::function<ui::DatasetGrid*(QDialog&)> grid;
    const char* column;
    std::function<QWidget*(QDialog&)> nameBox;
    const char* deleted;  // the name of the deleted record
};

const GoneRecordCase goneRecordCases[] = {
    {"DriverEdit", opens<TEditDriver>(), control(&TEditDriver::ISearchField), "LO", control(&TEditDriver::CityEdit),
     "HAMMOND", "driver", "DELETE FROM zyndriver WHERE DriverKey = 2", &data::TzynDataModule::DriverTable, gridOf(&TEditDriver::RxDBGrid1),
     "Last Name", control(&TEditDriver::LastNameEdit), "LOPEZ"},
    {"EditStateTax", opens<TEditState>(), control(&TEditState::StateGrid), "", control(&TEditState::ContactEdit),
     "PAT", "state tax agency", "DELETE FROM zynState WHERE StateId = 'IA'", &data::TzynDataModule::StateTable,
     gridOf(&TEditState::StateGrid), "State Id", control(&TEditState::StateIdEdit), "IA"},
};

class GoneRecordTest : public ledgrix::test::JournalModeParam, public TripDialogTest {
protected:
    GoneRecordTest() {
        TripDataBuilder()
            .add(tables::Driver, {{"DriverKey", 1}, {"FirstName", "ANN"}, {"LastName", "BAKER"}, {"ActiveFlag", "Y"}})
            .add(tables::Driver, {{"DriverKey", 2}, {"FirstName", "RAY"}, {"LastName", "LOPEZ"}, {"ActiveFlag", "Y"}})
            .add(tables::Driver, {{"DriverKey", 3}, {"FirstName", "ZED"}, {"LastName", "ZULU"}, {"ActiveFlag", "Y"}})
            .add(tables::StateTax, {{"StateId", "IA"}, {"TaxAgency", "Iowa Fuel Tax"}, {"WDTFlag", "N"}})
            .add(tables::StateTax, {{"StateId", "IL"}, {"TaxAgency", "Illinois Revenue"}, {"WDTFlag", "N"}});
        toFirstRows();
    }
};

TEST_P(GoneRecordTest, AfterTheGoneBoxTheEditorShowsWhatIsStored) {
    for (const GoneRecordCase& c : goneRecordCases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QDialog> dialog = c.open();
        ledgrix::test::showActive(*dialog);
        ledgrix::test::moveFocus(c.start(*dialog));
        if (*c.search)
            ledgrix::test::clickKeys(focus(), QString::fromLatin1(c.search));
        ASSERT_EQ(shown(c.nameBox(*dialog)), QString::fromLatin1(c.deleted));
        ctrl(Qt::Key_E);
        ASSERT_TRUE(tabTo(c.box(*dialog)));
        ledgrix::test::clickKeys(focus(), QString::fromLatin1(c.typed));
        ledgrix::test::commitAsAnotherProgram(m_data.dataDir(), QString::fromLatin1(c.deleteSql));

        script.expect(MessageKind::Error, goneBox(QString::fromLatin1(c.what)));
        ctrl(Qt::Key_S);
        script.verify();
        EXPECT_EQ((module.*c.rows).state(), db::Dataset::State::Browse);
        const ui::DatasetGrid& grid = *c.grid(*dialog);
        const QString column = QString::fromLatin1(c.column);
        EXPECT_FALSE(listed(grid, column).contains(QString::fromLatin1(c.deleted)))
            << listed(grid, column).join(u',').toStdString();
        // The form shows the stored record the grid marks, never the typing.
        EXPECT_NE(shown(c.nameBox(*dialog)), QString::fromLatin1(c.deleted));
        EXPECT_EQ(marked(grid, column), shown(c.nameBox(*dialog)));
        EXPECT_NE(shown(c.box(*dialog)), QString::fromLatin1(c.typed));

        ctrl(Qt::Key_S);  // nothing left to save: no box
        script.verify();
        dialog->done(QDialog::Accepted);
    }
}

INSTANTIATE_TEST_SUITE_P(JournalModes, GoneRecordTest,
                         ::testing::Values(db::JournalMode::WriteAheadLog, db::JournalMode::RollbackJournal),
                         ledgrix::test::journalModeName);

class MoveOnTheWayTwoClerksTest : public EditorTwoClerksTest {};

TEST_P(MoveOnTheWayTwoClerksTest, AMoveMeetingAnotherClerksChangeTellsItAsSaveDoes) {
    const Editor& e = GetParam();
    changesMeetAt([&e](QDialog& dialog) { moveOf(e).move(dialog, e); });
}

INSTANTIATE_TEST_SUITE_P(Editors, MoveOnTheWayTwoClerksTest, ::testing::ValuesIn(movingEditors()),
                         [](const ::testing::TestParamInfo<Editor>& p) { return std::string(p.param.name); });

// ---- a tractor's weight-distance rate, in its list and its rate dialog

class TruckRateTwoClerksTest : public RatesTest {
protected:
    TruckRateTwoClerksTest() {
        storeAgency("ID", {}, "T");
        storeTruck(1, "T1");
        exec(QStringLiteral("INSERT INTO StateTruckRate (StateId, TruckKey, TruckID, TaxYear, TaxQuarter, "
                            "EffectiveDate, EffectiveDateEnd, TaxRateLaden, TaxRateUnladen, WeightLaden, "
                            "WeightUnladen) VALUES ('ID', 1, 'T1', 2026, 1, ?, ?, '0.02', '0.01', 80000, 30000)"),
             {db::Value(day(2026, 1, 1)), db::Value(day(2026, 3, 31))});
        module.StateTable.first();
        module.TruckTable.open();
        list = std::make_unique<TEditTruckRates>();
        ledgrix::test::showActive(*list);
    }
    ~TruckRateTwoClerksTest() override {
        if (list && list->isVisible())
            list->reject();
        list.reset();
    }
    // The stored record: "laden rate / laden weight", or "(none)".
    QString stored() {
        db::Database other(m_data.dataDir());
        auto s = other.prepare(QStringLiteral("SELECT CAST(TaxRateLaden AS TEXT) || ' / ' || WeightLaden FROM "
                                              "StateTruckRate WHERE StateId = 'ID' AND TruckKey = 1"));
        return s->step() ? s->column(0).toString() : QStringLiteral("(none)");
    }
    void otherProgram(const char* sql) {
        ledgrix::test::commitAsAnotherProgram(m_data.dataDir(), QString::fromLatin1(sql));
    }
    static constexpr const char* otherWeight =
        "UPDATE StateTruckRate SET WeightLaden = 90000 WHERE StateId = 'ID' AND TruckKey = 1";
    // Edit opens the rate dialog on the record, and `keys` keys it: the
    // clerk types `rate` over the laden rate first.
    void editRate(const char* rate, const std::function<void(TTruckRateEdit&)>& keys) {
        script.expectModal(QStringLiteral("ledgrix::entry::TTruckRateEdit"), [rate, keys](QObject& o) {
            auto& d = static_cast<TTruckRateEdit&>(o);
            ledgrix::test::showActive(d);
            ledgrix::test::moveFocus(d.rateEdit);
            d.rateEdit->selectAll();
            ledgrix::test::clickKeys(d.rateEdit, QString::fromLatin1(rate));
            keys(d);
            return d.result();
        });
        QTest::mouseClick(list->EditBtn, Qt::LeftButton);
        script.verify();
    }
    QString listedWeight() {
        const QStringList weights = listed(*list->scrollRateGrid, QStringLiteral("Weight Laden"));
        return weights.join(u',');
    }

    std::unique_ptr<TEditTruckRates> list;
};

// Another clerk changes the laden weight while this one types a new laden
// rate: Update writes nothing and tells, the dialog shows the stored weight
// with the typed rate, and Update again keeps both.
TEST_F(TruckRateTwoClerksTest, AnUpdateMeetingAnotherClerksChangeKeepsIt) {
    editRate("0.03", [this](TTruckRateEdit& d) {
        otherProgram(otherWeight);
        script.expect(MessageKind::Error,
                      QStringLiteral("Another user changed this tractor weight-distance rate while you were working "
                                     "on it: the tractor weight-distance rate of T1 for quarter 1 of 2026: Weight "
                                     "Laden is now 90000. Your changes were not saved. The dialog now shows the rate "
                                     "as stored, with your changes on top: press Update again to keep them, or "
                                     "Cancel to drop them."));
        QTest::mouseClick(d.updateBtn, Qt::LeftButton);
        script.verify();
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(stored(), QStringLiteral("0.02 / 90000"));
        EXPECT_EQ(d.rateEdit->text(), QStringLiteral("0.03"));
        EXPECT_EQ(d.weightEdit->text(), QStringLiteral("90000"));
        QTest::mouseClick(d.updateBtn, Qt::LeftButton);
        EXPECT_FALSE(d.isVisible());
    });
    EXPECT_EQ(stored(), QStringLiteral("0.03 / 90000"));
    EXPECT_EQ(count(QStringLiteral("StateTruckRate")), 1);
    EXPECT_EQ(listedWeight(), QStringLiteral("90000"));
}

// Another clerk deletes the rate while this one edits it: Update is refused
// with the existing text and does not write it again.
TEST_F(TruckRateTwoClerksTest, AnUpdateOfARateDeletedMeanwhileIsRefused) {
    editRate("0.03", [this](TTruckRateEdit& d) {
        otherProgram("DELETE FROM StateTruckRate");
        script.expect(MessageKind::Error, goneBox(QStringLiteral("tractor weight-distance rate")));
        QTest::mouseClick(d.updateBtn, Qt::LeftButton);
    });
    EXPECT_EQ(stored(), QStringLiteral("(none)"));
    EXPECT_EQ(listedWeight(), QString());
}

// The list showed the rate before another clerk changed it: Edit opens the
// dialog on the rate as stored, and the list shows it so too.
TEST_F(TruckRateTwoClerksTest, AnEditStartsFromTheRateAsStored) {
    EXPECT_EQ(listedWeight(), QStringLiteral("80000"));
    otherProgram(otherWeight);
    editRate("0.03", [this](TTruckRateEdit& d) {
        EXPECT_EQ(d.weightEdit->text(), QStringLiteral("90000"));
        EXPECT_EQ(listedWeight(), QStringLiteral("90000"));
        QTest::mouseClick(d.updateBtn, Qt::LeftButton);
    });
    EXPECT_EQ(stored(), QStringLiteral("0.03 / 90000"));
}

// Del of a rate another clerk changed since the list showed it deletes
// nothing and tells; Del again deletes it.
TEST_F(TruckRateTwoClerksTest, ADeleteOfARateChangedMeanwhileIsRefused) {
    ledgrix::test::moveFocus(list->scrollRateGrid);
    otherProgram(otherWeight);
    script.expect(MessageKind::Confirmation, TruckRateEditor::deleteConfirmText(), Answer::Yes);
    script.expect(MessageKind::Error,
                  QStringLiteral("Another user changed this tractor weight-distance rate while it was shown: Weight "
                                 "Laden is now 90000. It was not deleted. The tractor weight-distance rate now shows "
                                 "what is stored: press Del again to delete it."));
    QTest::mouseClick(list->DelBtn, Qt::LeftButton);
    script.verify();
    EXPECT_EQ(stored(), QStringLiteral("0.02 / 90000"));
    EXPECT_EQ(listedWeight(), QStringLiteral("90000"));
    script.expect(MessageKind::Confirmation, TruckRateEditor::deleteConfirmText(), Answer::Yes);
    QTest::mouseClick(list->DelBtn, Qt::LeftButton);
    EXPECT_EQ(stored(), QStringLiteral("(none)"));
}

}  // namespace
}  // namespace ledgrix::entry::test

namespace ledgrix::entry::test {
namespace {

using ui::Answer;
using ui::MessageKind;

// ---- the pending tax rates, in the grid of their dialog

class PendingRatesTwoClerksTest : public RatesTest {
protected:
    PendingRatesTwoClerksTest() {
        module.StateTaxRateTable.open();
        module.EditTaxRateTable.open();
        int order = 1;
        for (const char* id : {"OH", "OR"}) {
            storeAgency(id, db::Value(1));
            exec(QStringLiteral("INSERT INTO EditTaxRate (StateId, TaxRate, TaxRateSetNo, IFTASortOrder) VALUES "
                                "(?, ?, 2, ?)"),
                 {db::Value(id), db::Value(rate("0.25")), db::Value(order++)});
        }
        ledgrix::test::showActive(dialog);
        QTest::mouseClick(dialog.setDateBtn, Qt::LeftButton);
    }
    // OR's rate and surcharge: "rate / surcharge" as stored in `table`.
    QString stored(const char* table) {
        db::Database other(m_data.dataDir());
        auto s = other.prepare(QStringLiteral("SELECT CAST(TaxRate AS TEXT) || ' / ' || coalesce(CAST(FuelSurchargeRate "
                                              "AS TEXT), '-') FROM %1 WHERE StateId = 'OR'")
                                   .arg(QString::fromLatin1(table)));
        return s->step() ? s->column(0).toString() : QStringLiteral("(none)");
    }
    // What the grid shows of OR: "rate / surcharge".
    QString shownOfOregon() {
        const QStringList states = listed(*dialog.RateGrid, QStringLiteral("State"));
        const int row = static_cast<int>(states.indexOf(QStringLiteral("OR")));
        if (row < 0)
            return QStringLiteral("(none)");
        return plain(listed(*dialog.RateGrid, QStringLiteral("Rate")).at(row)) + QStringLiteral(" / ") +
               plain(listed(*dialog.RateGrid, QStringLiteral("Surcharge")).at(row));
    }
    // The clerk goes down to OR and types its rate, the cell still open.
    void typeOregonRate(const char* typed) {
        ui::DatasetGrid* grid = dialog.RateGrid;
        ledgrix::test::moveFocus(grid);
        ledgrix::test::clickKey(grid, Qt::Key_Down);
        const QString text = QString::fromLatin1(typed);
        ledgrix::test::clickKey(grid, Qt::Key_0, Qt::NoModifier, text.left(1));
        ledgrix::test::clickKeys(QApplication::focusWidget(), text.mid(1));
    }
    static QString changedSetBox(const QString& changes) {
        return QStringLiteral("Another user changed the pending tax rates while you were working on it: %1. Your "
                              "changes were not saved. The grid now shows the pending rates as stored: check them "
                              "and press Update again.")
            .arg(changes);
    }
    void update(const char* done) {
        script.expect(MessageKind::Confirmation, PendingRateSet::updateConfirmText(), Answer::Yes);
        script.expect(MessageKind::Information, QString::fromLatin1(done));
        QTest::mouseClick(dialog.updateBtn, Qt::LeftButton);
        script.verify();
    }

    TEditRates dialog;
};

// Another clerk changes OR's surcharge while this one types OR's rate:
// Update writes nothing and tells, the grid shows both, and Update again
// writes both.
TEST_F(PendingRatesTwoClerksTest, AnUpdateMeetingAnotherClerksSurchargeKeepsIt) {
    typeOregonRate("0.31");
    ledgrix::test::commitAsAnotherProgram(m_data.dataDir(),
        QStringLiteral("UPDATE EditTaxRate SET FuelSurchargeRate = 0.05 WHERE StateId = 'OR'"));
    script.expect(MessageKind::Error,
                  gridChangedBox(QStringLiteral("pending tax rate"), QStringLiteral("Surcharge is now 0.05")));
    QTest::mouseClick(dialog.updateBtn, Qt::LeftButton);
    script.verify();
    EXPECT_EQ(stored("EditTaxRate"), QStringLiteral("0.25 / 0.05"));
    EXPECT_EQ(stored("StateTaxRate"), QStringLiteral("(none)"));
    EXPECT_EQ(shownOfOregon(), QStringLiteral("0.31 / 0.05"));
    update("Update complete: 2 records updated");
    EXPECT_EQ(stored("StateTaxRate"), QStringLiteral("0.31 / 0.05"));
}

// Another clerk changes OR's surcharge while this one types OR's rate, and
// the clerk leaves the row: the box names the grid's column and tells what
// this grid does; the row keeps the typing over the stored surcharge, and
// leaving it again writes both.
TEST_F(PendingRatesTwoClerksTest, LeavingARowMeetingAnotherClerksChangeTellsItInTheGridsWords) {
    typeOregonRate("0.31");
    ledgrix::test::clickKey(QApplication::focusWidget(), Qt::Key_Return);
    ledgrix::test::commitAsAnotherProgram(m_data.dataDir(),
        QStringLiteral("UPDATE EditTaxRate SET FuelSurchargeRate = 0.05 WHERE StateId = 'OR'"));
    script.expect(MessageKind::Error,
                  QStringLiteral("Another user changed this pending tax rate while you were editing it: Surcharge is "
                                 "now 0.05. Your changes were not saved. The pending tax rate now shows what is "
                                 "stored, with your changes on top: leave the row again to keep them, or press Esc "
                                 "to drop them."));
    ledgrix::test::clickKey(dialog.RateGrid, Qt::Key_Up);
    script.verify();
    EXPECT_EQ(stored("EditTaxRate"), QStringLiteral("0.25 / 0.05"));
    EXPECT_EQ(shownOfOregon(), QStringLiteral("0.31 / 0.05"));
    ledgrix::test::clickKey(dialog.RateGrid, Qt::Key_Up);
    EXPECT_EQ(stored("EditTaxRate"), QStringLiteral("0.31 / 0.05"));
}

// Another clerk changes OR's rate while this one types over it: the rate
// typed is not written over the other's unseen; told, the clerk decides.
TEST_F(PendingRatesTwoClerksTest, ARateTypedOverAnotherClerksRateIsNotWrittenUnseen) {
    typeOregonRate("0.31");
    ledgrix::test::commitAsAnotherProgram(m_data.dataDir(),
        QStringLiteral("UPDATE EditTaxRate SET TaxRate = 0.27 WHERE StateId = 'OR'"));
    script.expect(MessageKind::Error, gridChangedBox(QStringLiteral("pending tax rate"),
                                                     QStringLiteral("Rate is now 0.27 (you typed 0.31)")));
    QTest::mouseClick(dialog.updateBtn, Qt::LeftButton);
    script.verify();
    EXPECT_EQ(stored("EditTaxRate"), QStringLiteral("0.27 / -"));
    EXPECT_EQ(stored("StateTaxRate"), QStringLiteral("(none)"));
    update("Update complete: 2 records updated");
    EXPECT_EQ(stored("StateTaxRate"), QStringLiteral("0.31 / -"));
}

// Another clerk deletes OR's pending rate while this one types it: Update is
// refused with the existing text, the grid no longer shows OR, and nothing
// of OR is written. The deletion is told once: Update again writes the rest.
TEST_F(PendingRatesTwoClerksTest, AnUpdateOfAPendingRateDeletedMeanwhileIsRefused) {
    typeOregonRate("0.31");
    ledgrix::test::commitAsAnotherProgram(m_data.dataDir(), QStringLiteral("DELETE FROM EditTaxRate WHERE StateId = 'OR'"));
    script.expect(MessageKind::Error, goneBox(QStringLiteral("pending tax rate")));
    QTest::mouseClick(dialog.updateBtn, Qt::LeftButton);
    script.verify();
    EXPECT_EQ(stored("EditTaxRate"), QStringLiteral("(none)"));
    EXPECT_EQ(shownOfOregon(), QStringLiteral("(none)"));
    update("Update complete: 1 records updated");
    EXPECT_EQ(stored("StateTaxRate"), QStringLiteral("(none)"));
}

// The grid showed OR's rate before another clerk changed it: the key that
// opens the cell shows the rate as stored.
TEST_F(PendingRatesTwoClerksTest, ACellOpenedForTypingShowsTheRateAsStored) {
    ui::DatasetGrid* grid = dialog.RateGrid;
    ledgrix::test::moveFocus(grid);
    ledgrix::test::clickKey(grid, Qt::Key_Down);
    ledgrix::test::commitAsAnotherProgram(m_data.dataDir(),
        QStringLiteral("UPDATE EditTaxRate SET TaxRate = 0.27 WHERE StateId = 'OR'"));
    ledgrix::test::clickKey(grid, Qt::Key_F2);
    auto* cell = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(plain(cell->text()), QStringLiteral("0.27"));
    EXPECT_EQ(shownOfOregon(), QStringLiteral("0.27 / "));
}

// Update refused for another clerk's rate: the grid then shows the rates as
// stored, as its box says.
TEST_F(PendingRatesTwoClerksTest, AnUpdateRefusedForAnotherClerksRateShowsTheRatesAsStored) {
    EXPECT_EQ(shownOfOregon(), QStringLiteral("0.25 / "));
    ledgrix::test::commitAsAnotherProgram(m_data.dataDir(),
        QStringLiteral("UPDATE EditTaxRate SET TaxRate = 0.27 WHERE StateId = 'OR'"));
    script.expect(MessageKind::Confirmation, PendingRateSet::updateConfirmText(), Answer::Yes);
    script.expect(MessageKind::Error, changedSetBox(QStringLiteral("the pending tax rate OR: Rate is now 0.27")));
    QTest::mouseClick(dialog.updateBtn, Qt::LeftButton);
    script.verify();
    EXPECT_EQ(shownOfOregon(), QStringLiteral("0.27 / "));
}


// A stored set copied for correction: another clerk changes the surcharge of
// the copied OR row while this one types its rate. The write-back writes
// nothing and tells; pressed again it writes both.
TEST_F(PendingRatesTwoClerksTest, AWriteBackMeetingAnotherClerksSurchargeKeepsIt) {
    dialog.reject();
    exec(QStringLiteral("DELETE FROM EditTaxRate"));
    storeRate("OR", 2008, 1, day(2008, 1, 1), day(2008, 3, 31), "0.24", 3);
    TeditUpdateRates sets;
    ledgrix::test::showActive(sets);
    sets.taxSetList->setCurrentRow(0);
    QTest::mouseClick(sets.editSetBtn, Qt::LeftButton);
    ui::DatasetGrid* grid = sets.editTaxRateGrid;
    ledgrix::test::moveFocus(grid);
    for (int column = 0; column < 4; ++column)  // over to Rate
        ledgrix::test::clickKey(grid, Qt::Key_Right);
    ledgrix::test::clickKey(grid, Qt::Key_0, Qt::NoModifier, QStringLiteral("0"));
    ledgrix::test::clickKeys(QApplication::focusWidget(), QStringLiteral(".31"));
    ledgrix::test::commitAsAnotherProgram(m_data.dataDir(),
        QStringLiteral("UPDATE EditTaxRate SET FuelSurchargeRate = 0.05 WHERE StateId = 'OR'"));
    script.expect(MessageKind::Error,
                  gridChangedBox(QStringLiteral("pending tax rate"), QStringLiteral("Surcharge is now 0.05")));
    QTest::mouseClick(sets.updateBtn, Qt::LeftButton);
    script.verify();
    EXPECT_EQ(stored("StateTaxRate"), QStringLiteral("0.24 / -"));
    QTest::mouseClick(sets.updateBtn, Qt::LeftButton);
    EXPECT_EQ(stored("StateTaxRate"), QStringLiteral("0.31 / 0.05"));
    sets.reject();
}

// ---- Clear and the stored-set correction's Update, in both rate dialogs

// The pending rates as stored, "OH 0.25,OR 0.27" in jurisdiction order, read
// through a connection of its own.
QString storedPendingRates(const QString& dataDir) {
    db::Database other(dataDir);
    auto s = other.prepare(QStringLiteral("SELECT StateId, TaxRate FROM EditTaxRate ORDER BY StateId"));
    QStringList rows;
    while (s->step())
        rows << s->column(0).toString() + u' ' + plain(QString::fromStdString(s->column(1).toFixed().toString(4)));
    return rows.join(u',');
}

// What a rate grid shows, in the same form.
QString shownRates(const ui::DatasetGrid& grid) {
    const QStringList states = listed(grid, QStringLiteral("State"));
    const QStringList rates = listed(grid, QStringLiteral("Rate"));
    QStringList rows;
    for (int i = 0; i < states.size(); ++i)
        rows << states.at(i) + u' ' + plain(rates.at(i));
    return rows.join(u',');
}

QString clearRefusedBox(const QString& changes) {
    return QStringLiteral("Another user changed the pending tax rates while you were working on it: %1. Your changes "
                          "were not saved. Nothing was removed: the grid now shows the pending rates as stored; press "
                          "Clear again to remove them.")
        .arg(changes);
}

// Another clerk's change to the pending rates OH and OR (both 0.25) while
// the dialog shows them.
struct PendingChange {
    const char* name;
    const char* sql;
    const char* told;  // the changes as the box names them
    const char* rows;  // the pending rates as stored and shown afterwards
};
const PendingChange pendingChanges[] = {
    {"Added", "INSERT INTO EditTaxRate (StateId, TaxRate, TaxRateSetNo, IFTASortOrder) VALUES ('WA', 0.37, 3, 3)",
     "the pending tax rate WA was added", "OH 0.25,OR 0.25,WA 0.37"},
    {"Changed", "UPDATE EditTaxRate SET TaxRate = 0.27 WHERE StateId = 'OR'",
     "the pending tax rate OR: Rate is now 0.27", "OH 0.25,OR 0.27"},
    {"Deleted", "DELETE FROM EditTaxRate WHERE StateId = 'OR'", "the pending tax rate OR was removed", "OH 0.25"},
};
std::string changeName(const ::testing::TestParamInfo<PendingChange>& info) { return info.param.name; }

class PendingClearTwoClerksTest : public PendingRatesTwoClerksTest,
                                  public ::testing::WithParamInterface<PendingChange> {
protected:
    void clear(const QString& refused = QString()) {
        script.expect(MessageKind::Confirmation, PendingRateSet::clearConfirmText(), Answer::Yes);
        if (refused.isEmpty())
            script.expect(MessageKind::Information, PendingRateSet::removedText());
        else
            script.expect(MessageKind::Error, refused);
        QTest::mouseClick(dialog.BitBtn1, Qt::LeftButton);
        script.verify();
    }
};

// Clear meeting another clerk's pending rate removes nothing and tells; the
// grid shows the rates as stored, and Clear again removes them.
TEST_P(PendingClearTwoClerksTest, AClearMeetingAnotherClerksRateRemovesNothing) {
    ledgrix::test::commitAsAnotherProgram(m_data.dataDir(), QString::fromLatin1(GetParam().sql));
    clear(clearRefusedBox(QString::fromLatin1(GetParam().told)));
    EXPECT_EQ(storedPendingRates(m_data.dataDir()), QString::fromLatin1(GetParam().rows));
    EXPECT_EQ(shownRates(*dialog.RateGrid), QString::fromLatin1(GetParam().rows));
    clear();
    EXPECT_EQ(count(QStringLiteral("EditTaxRate")), 0);
}

INSTANTIATE_TEST_SUITE_P(Changes, PendingClearTwoClerksTest, ::testing::ValuesIn(pendingChanges), changeName);

// A clerk alone, with a rate typed and the set dated, meets only the Clear's own boxes.
TEST_F(PendingRatesTwoClerksTest, AClearAloneRemovesTheRates) {
    typeOregonRate("0.31");
    script.expect(MessageKind::Confirmation, PendingRateSet::clearConfirmText(), Answer::Yes);
    script.expect(MessageKind::Information, PendingRateSet::removedText());
    QTest::mouseClick(dialog.BitBtn1, Qt::LeftButton);
    script.verify();
    EXPECT_EQ(count(QStringLiteral("EditTaxRate")), 0);
}

// The stored set 3 (OH and OR at 0.25) copied for correction with "Edit Set".
class StoredSetTwoClerksTest : public RatesTest {
protected:
    StoredSetTwoClerksTest() {
        module.StateTaxRateTable.open();
        module.EditTaxRateTable.open();
        for (const char* id : {"OH", "OR"})
            storeRate(id, 2008, 1, day(2008, 1, 1), day(2008, 3, 31), "0.25", 3);
        ledgrix::test::showActive(first);
        QListWidget* list = first.taxSetList;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
        QTest::mouseClick(first.editSetBtn, Qt::LeftButton);
    }
    // The dialog closed and shown again over the set it copied.
    void showAgain() {
        first.reject();
        second = std::make_unique<TeditUpdateRates>();  // made now: the latest one made is the one the rules reach
        dialog = second.get();
        ledgrix::test::showActive(*second);
    }
    // The clerk goes down to the `row`th jurisdiction and types its rate, the cell still open.
    void typeRate(int row, const char* typed) {
        ui::DatasetGrid* grid = dialog->editTaxRateGrid;
        ledgrix::test::moveFocus(grid);
        ledgrix::test::clickKey(grid, Qt::Key_Home, Qt::ControlModifier);
        for (int i = 0; i < row; ++i)
            ledgrix::test::clickKey(grid, Qt::Key_Down);
        for (int column = 0; column < 4; ++column)  // over to Rate
            ledgrix::test::clickKey(grid, Qt::Key_Right);
        const QString text = QString::fromLatin1(typed);
        ledgrix::test::clickKey(grid, Qt::Key_0, Qt::NoModifier, text.left(1));
        ledgrix::test::clickKeys(QApplication::focusWidget(), text.mid(1));
    }
    // The rate record of `id`: "rate / surcharge", read through a connection of its own.
    QString storedRecord(const char* id) {
        db::Database other(m_data.dataDir());
        auto s = other.prepare(QStringLiteral("SELECT CAST(TaxRate AS TEXT) || ' / ' || coalesce(CAST(FuelSurchargeRate "
                                              "AS TEXT), '-') FROM StateTaxRate WHERE StateId = ?"));
        s->bind(1, db::Value(QString::fromLatin1(id)));
        return s->step() ? s->column(0).toString() : QStringLiteral("(none)");
    }

    TeditUpdateRates first;
    std::unique_ptr<TeditUpdateRates> second;
    TeditUpdateRates* dialog = &first;
};

class StoredSetClearTwoClerksTest : public StoredSetTwoClerksTest,
                                    public ::testing::WithParamInterface<PendingChange> {};

// The same in the stored-set dialog, whose Clear asks nothing when no rate was typed.
TEST_P(StoredSetClearTwoClerksTest, AClearMeetingAnotherClerksRateRemovesNothing) {
    ledgrix::test::commitAsAnotherProgram(m_data.dataDir(), QString::fromLatin1(GetParam().sql));
    script.expect(MessageKind::Error, clearRefusedBox(QString::fromLatin1(GetParam().told)));
    QTest::mouseClick(first.clearBtn, Qt::LeftButton);
    script.verify();
    EXPECT_EQ(storedPendingRates(m_data.dataDir()), QString::fromLatin1(GetParam().rows));
    EXPECT_EQ(shownRates(*first.editTaxRateGrid), QString::fromLatin1(GetParam().rows));
    QTest::mouseClick(first.clearBtn, Qt::LeftButton);
    EXPECT_EQ(count(QStringLiteral("EditTaxRate")), 0);
}

INSTANTIATE_TEST_SUITE_P(Changes, StoredSetClearTwoClerksTest, ::testing::ValuesIn(pendingChanges), changeName);

// A clerk alone who typed a rate meets only the warning of the Clear.
TEST_F(StoredSetTwoClerksTest, AClearAloneRemovesTheRates) {
    typeRate(1, "0.31");
    script.expect(MessageKind::Warning,
                  "Warning! This data has been modified but not saved. If you clear it now you will lose any "
                  "changes you have made. Are you certain you want to clear this data?",
                  Answer::Yes);
    QTest::mouseClick(first.clearBtn, Qt::LeftButton);
    script.verify();
    EXPECT_EQ(count(QStringLiteral("EditTaxRate")), 0);
}

// Alone, Update writes the rate typed, and again after a second typing,
// with no box.
TEST_F(StoredSetTwoClerksTest, AnUpdateAloneWritesTheRateTyped) {
    typeRate(1, "0.31");
    QTest::mouseClick(first.updateBtn, Qt::LeftButton);
    EXPECT_EQ(storedRecord("OR"), QStringLiteral("0.31 / -"));
    typeRate(1, "0.32");
    QTest::mouseClick(first.updateBtn, Qt::LeftButton);
    EXPECT_EQ(storedRecord("OR"), QStringLiteral("0.32 / -"));
    EXPECT_EQ(first.statusLabel->text(), QStringLiteral("Unmodified"));
}

// Set copied in this show, or in an earlier show of the dialog.
class StoredSetUpdateTwoClerksTest : public StoredSetTwoClerksTest, public ::testing::WithParamInterface<bool> {};

// Another clerk changes the stored OH rate and OR's rate and surcharge while
// this one types OR's rate: Update writes nothing and tells; the grid shows
// the other's OH rate and this clerk's OR rate; Update again writes this
// clerk's rate and keeps the other's surcharge and OH rate.
TEST_P(StoredSetUpdateTwoClerksTest, AnUpdateMeetingAnotherClerksStoredRatesWritesNothing) {
    if (GetParam())
        showAgain();
    typeRate(1, "0.31");
    ledgrix::test::commitAsAnotherProgram(
        m_data.dataDir(), QStringLiteral("UPDATE StateTaxRate SET TaxRate = 0.4 WHERE StateId = 'OH'; "
                                         "UPDATE StateTaxRate SET TaxRate = 0.27, FuelSurchargeRate = 0.05 "
                                         "WHERE StateId = 'OR'"));
    script.expect(MessageKind::Error,
                  QStringLiteral("Another user changed the rates of this set while you were working on it: the tax "
                                 "rate OH from 01/01/2008: Rate is now 0.4; the tax rate OR from 01/01/2008: Rate is "
                                 "now 0.27, Surcharge is now 0.05. Your changes were not saved. "
                                 "Nothing was written: the grid now shows the other user's rates wherever you had not "
                                 "changed them; press Update again to write your rates over the stored ones."));
    QTest::mouseClick(dialog->updateBtn, Qt::LeftButton);
    script.verify();
    EXPECT_EQ(storedRecord("OR"), QStringLiteral("0.27 / 0.05"));
    EXPECT_EQ(shownRates(*dialog->editTaxRateGrid), QStringLiteral("OH 0.4,OR 0.31"));
    EXPECT_EQ(dialog->statusLabel->text(), QStringLiteral("Modified"));
    QTest::mouseClick(dialog->updateBtn, Qt::LeftButton);
    EXPECT_EQ(storedRecord("OR"), QStringLiteral("0.31 / 0.05"));
    EXPECT_EQ(storedRecord("OH"), QStringLiteral("0.4 / -"));
    EXPECT_EQ(dialog->statusLabel->text(), QStringLiteral("Unmodified"));
}

std::string copiedWhen(const ::testing::TestParamInfo<bool>& copied) {
    return copied.param ? "InAnEarlierShow" : "InThisShow";
}
INSTANTIATE_TEST_SUITE_P(Copied, StoredSetUpdateTwoClerksTest, ::testing::Bool(), copiedWhen);

// ---- Replicate, over the rates it shows

class ReplicateTwoClerksTest : public RatesTest {
protected:
    ReplicateTwoClerksTest() {
        storeTwoAgenciesOnOneSet();
        ledgrix::test::showActive(dialog);
    }
    QString shownRates() {
        QStringList rates;
        for (const QString& r : listed(*dialog.RxDBGrid1, QStringLiteral("Tax Rate")))
            rates << plain(r);
        return rates.join(u',');
    }
    TReplicateTaxForm dialog;
};

// Another clerk changes a rate the dialog shows: Go replicates nothing, the
// grid then shows the rates as stored, as its box says, and Go again
// replicates them.
TEST_F(ReplicateTwoClerksTest, GoMeetingAnotherClerksRateShowsTheRatesAsStored) {
    EXPECT_EQ(shownRates(), QStringLiteral("0.24,0.37"));
    ledgrix::test::commitAsAnotherProgram(m_data.dataDir(),
        QStringLiteral("UPDATE StateTaxRate SET TaxRate = 0.26 WHERE StateId = 'OR'"));
    script.expect(MessageKind::Error,
                  QStringLiteral("Another user changed the tax rates, the state tax agencies or the pending tax "
                                 "rates while you were working on it: the tax rate OR from 10/01/2008: Tax Rate is now "
                                 "0.26. Your changes were not saved. Nothing was replicated: check the rates shown "
                                 "and press Go again."));
    QTest::mouseClick(dialog.GoBtn, Qt::LeftButton);
    script.verify();
    EXPECT_EQ(count(QStringLiteral("EditTaxRate")), 0);
    EXPECT_EQ(shownRates(), QStringLiteral("0.26,0.37"));
}
}  // namespace
}  // namespace ledgrix::entry::test
