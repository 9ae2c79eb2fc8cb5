// Two clerks on the trip dialog, keyed as a clerk keys it, on a data set on a
// local disk and on a network file system: "another program" is a second
// connection that commits while the dialog is open. A save never stores a
// row naming a driver, trailer or tractor the other clerk deleted meanwhile,
// and a save refused for the other clerk's change leaves nothing of what it
// rolled back on the screen or in what the lists began from. A line of a
// trip another process deleted is refused, never stored, and the page then
// shows a stored trip whole, or the Trip page when no trip is left.

#include "entry/trip/edit_trip.h"
#include "entry/trip/edit_trip_header_page.h"
#include "entry/trip/edit_trip_lines_pages.h"
#include "entry/trip/edit_trip_mileage_page.h"
#include "entry/trip_dialog_fixture.h"
#include "support/file_system_type.h"
#include "support/other_programs.h"
#include "support/trip_data_builder.h"

#include "platform/ui/dataset_model.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include <functional>
#include <initializer_list>

namespace ledgrix::entry::test {
namespace {

using data::TripPage;

class TripRecordsGoneTest : public ledgrix::test::JournalModeParam, public TripDialogTest {
protected:
    static QStringList items(const QComboBox* box) {
        QStringList texts;
        for (int i = 0; i < box->count(); ++i)
            texts << box->itemText(i);
        return texts;
    }
    static QStringList column(const QTableWidget* grid, int count) {
        QStringList cells;
        for (int row = 0; row < count; ++row)
            cells << (grid->item(row, 0) ? grid->item(row, 0)->text() : QString());
        return cells;
    }
    void otherProgram(const char* sql) {
        ledgrix::test::commitAsAnotherProgram(m_data.dataDir(), QString::fromUtf8(sql));
    }
    // Another program, a process of its own, commits `statements` on the data set.
    void otherProcess(const QStringList& statements) {
        QStringList arguments = QStringList{m_data.dataDir()} + statements;
        if (GetParam() == db::JournalMode::RollbackJournal)
            arguments.prepend(QStringLiteral("--network"));
        const ledgrix::test::OtherProgramResult result = ledgrix::test::runOtherProgram(arguments);
        ASSERT_TRUE(result.ok) << result.error.toStdString();
    }
    // The Mileage page grid's lines as "State Miles Loaded", top to bottom.
    static QStringList shownLines(const MileagePage& page) {
        QStringList lines;
        const QAbstractItemModel* model = page.MileageGrid->model();
        for (int row = 0; row < model->rowCount(); ++row)
            lines << model->index(row, 1).data().toString() + u' ' + model->index(row, 2).data().toString();
        return lines;
    }
    // BAKER and NEWMAN, trailers R200 and R502, tractors T100 and T202; with
    // `trip`, trip A1 on T100 with BAKER and R200.
    void store(bool trip) {
        TripDataBuilder builder;
        builder.add(tables::Driver, {{"DriverKey", 1}, {"FirstName", "ANN"}, {"LastName", "BAKER"}, {"ActiveFlag", "Y"}})
            .add(tables::Driver, {{"DriverKey", 2}, {"FirstName", "TOM"}, {"LastName", "NEWMAN"}, {"ActiveFlag", "Y"}})
            .add(tables::Trailer, {{"TrailerKey", 1}, {"TrailerID", "R200"}, {"ActiveFlag", "Y"}})
            .add(tables::Trailer, {{"TrailerKey", 2}, {"TrailerID", "R502"}, {"ActiveFlag", "Y"}})
            .add(tables::Truck, {{"TruckKey", 2}, {"TruckID", "T202"}, {"ActiveFlag", "Y"}});
        if (trip)
            builder.add(tables::Truck, {{"TruckKey", 1}, {"TruckID", "T100"}, {"ActiveFlag", "Y"}})
                .add(tables::Trip, {{"TripKey", 1}, {"TripID", "A1"}, {"TruckNo", 1},
                                    {"StartDate", isoDate("2026-03-01")}, {"EndDate", isoDate("2026-03-05")}})
                .add(tables::TripDriver, {{"TripDriverNo", 101}, {"TripKey", 1}, {"DriverKey", 1}})
                .add(tables::TripTrailer, {{"TripTrailerNo", 101}, {"TripKey", 1}, {"TrailerKey", 1}});
        toFirstRows();
    }
    // Trips 1 to 3 in a row on tractor 1, trip 2 with an IA line of 100
    // miles and an NE line of 40, trip 3 with a PA line of 250.
    void storeThreeTrips() {
        TripDataBuilder builder;
        for (int key = 1; key <= 3; ++key) {
            const QString start = QStringLiteral("2026-03-%1").arg(key * 3 - 2, 2, 10, QLatin1Char('0'));
            const QString end = QStringLiteral("2026-03-%1").arg(key * 3, 2, 10, QLatin1Char('0'));
            builder.add(tables::Trip, {{"TripKey", key}, {"TripID", QStringLiteral("A%1").arg(key)}, {"TruckNo", 1},
                                       {"StartDate", isoDate(start.toLatin1().constData())},
                                       {"EndDate", isoDate(end.toLatin1().constData())}});
        }
        builder
            .add(tables::TripMileage, {{"MileKey", 1}, {"TripKey", 2}, {"ItemDate", isoDate("2026-03-04")},
                                       {"StateID", "IA"}, {"MileageScheme", "M"}, {"TaxableMilesLoaded", 100}})
            .add(tables::TripMileage, {{"MileKey", 2}, {"TripKey", 2}, {"ItemDate", isoDate("2026-03-05")},
                                       {"StateID", "NE"}, {"MileageScheme", "M"}, {"TaxableMilesLoaded", 40}})
            .add(tables::TripMileage, {{"MileKey", 3}, {"TripKey", 3}, {"ItemDate", isoDate("2026-03-07")},
                                       {"StateID", "PA"}, {"MileageScheme", "M"}, {"TaxableMilesLoaded", 250}});
        toFirstRows();
    }
    // Trip 2's driver BAKER, and a trip code for each kind of line.
    void storeCrewAndCodes() {
        TripDataBuilder()
            .add(tables::TripDriver, {{"TripDriverNo", 201}, {"TripKey", 2}, {"DriverKey", 1}})
            .add(tables::ItemCode, {{"ItemCode", "TF"}, {"ItemCodeDesc", "Tractor Fuel"}, {"ItemCodeCategory", "F"}})
            .add(tables::ItemCode, {{"ItemCode", "TOLL"}, {"ItemCodeDesc", "Tolls"}, {"ItemCodeCategory", "V"}})
            .add(tables::ItemCode, {{"ItemCode", "LH"}, {"ItemCodeDesc", "Line Haul"}, {"ItemCodeCategory", "R"}});
        toFirstRows();
    }
    // Trips 1 to 3 afresh (storeThreeTrips, storeCrewAndCodes), with an IA
    // fuel line of 80 gallons for each trip of `fuelTrips`.
    void storeTripsAfresh(std::initializer_list<int> fuelTrips) {
        for (const char* table : {"zynTripMileage", "zynTripFuel", "zynTripExpense", "zynTripRevenue",
                                  "zyntripdriver", "zynItemCode", "zyntrip"})
            exec(QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(table)).toUtf8().constData());
        storeThreeTrips();
        storeCrewAndCodes();
        for (const int trip : fuelTrips)
            TripDataBuilder().add(tables::TripFuel, {{"FuelEntryKey", trip}, {"TripKey", trip}, {"DriverKey", 1},
                                                     {"StateID", "IA"}, {"LogDate", isoDate("2026-03-05")},
                                                     {"FuelQuantity", 80}, {"ItemCode", "TF"}});
        toFirstRows();
    }
    // The dialog open on trip 2 with the page `pagesOn` Ctrl+PgDn presses
    // after the Trip page shown.
    void openOnTrip2(TEditTrip& dialog, int pagesOn) {
        prefs.SkipOdometerOnTrip = true;
        open(dialog);
        dialog.PageTripItems->TripIDEdit->setFocus();
        key(Qt::Key_Down, Qt::ControlModifier);
        ASSERT_EQ(module.CurrentTrip.TripKey, 2);
        for (int i = 0; i < pagesOn; ++i)
            key(Qt::Key_PageDown, Qt::ControlModifier);
    }
    // The "Trip Number: ..." label of the page shown.
    static QString tripNumberShown(const TEditTrip& dialog) {
        for (const QLabel* label : dialog.page(dialog.activePage())->findChildren<QLabel*>())
            if (label->text().startsWith(QStringLiteral("Trip Number: ")))
                return label->text();
        return QStringLiteral("(none)");
    }
    static const QStringList& deleteTrip2() {
        static const QStringList statements{
            QStringLiteral("DELETE FROM zynTripMileage WHERE TripKey = 2"),
            QStringLiteral("DELETE FROM zynTripFuel WHERE TripKey = 2"),
            QStringLiteral("DELETE FROM zynTripExpense WHERE TripKey = 2"),
            QStringLiteral("DELETE FROM zynTripRevenue WHERE TripKey = 2"),
            QStringLiteral("DELETE FROM zyntripdriver WHERE TripKey = 2"),
            QStringLiteral("DELETE FROM zyntrip WHERE TripKey = 2")};
        return statements;
    }
    // Trip A1 in Edit, NEWMAN and R502 added to its lists.
    TripHeaderPage& addNewmanAndR502(TEditTrip& dialog) {
        prefs.SkipOdometerOnTrip = true;
        open(dialog);
        TripHeaderPage& trip = *dialog.PageTripItems;
        trip.TripIDEdit->setFocus();
        key(Qt::Key_E, Qt::ControlModifier);
        EXPECT_TRUE(tabTo(trip.driverSelect));
        typed("NE");
        key(Qt::Key_Space);
        EXPECT_TRUE(tabTo(trip.trailerSelect));
        typed("R5");
        key(Qt::Key_Space);
        EXPECT_EQ(column(trip.SelectDriverGrid, 2), (QStringList{QStringLiteral("BAKER"), QStringLiteral("NEWMAN")}));
        EXPECT_EQ(column(trip.SelectTrailerGrid, 2), (QStringList{QStringLiteral("R200"), QStringLiteral("R502")}));
        return trip;
    }
};

// The other clerk deletes NEWMAN and R502 (no stored trip names them yet)
// while this clerk's unsaved trip holds them: Save stores nothing and says
// so, the lists drop them, and Save again stores the trip without them.
TEST_P(TripRecordsGoneTest, ACrewRowForADriverOrTrailerDeletedMeanwhileIsNeverStored) {
    store(true);
    TEditTrip dialog;
    TripHeaderPage& trip = addNewmanAndR502(dialog);
    otherProgram("DELETE FROM zyndriver WHERE DriverKey = 2; DELETE FROM zyntrailer WHERE TrailerKey = 2");
    script.expect(MessageKind::Error,
                  QStringLiteral("Driver NEWMAN, TOM and trailer R502 were deleted by another user while you were "
                                 "working on this trip. Your changes were not saved. The trip's lists no longer show "
                                 "what was deleted: press Save again to save the trip without it."));
    key(Qt::Key_S, Qt::ControlModifier);
    script.verify();
    EXPECT_EQ(rows("SELECT DriverKey FROM zyntripdriver"), QStringList{QStringLiteral("1")});
    EXPECT_EQ(rows("SELECT TrailerKey FROM zyntriptrailer"), QStringList{QStringLiteral("1")});
    EXPECT_EQ(module.TripTable.state(), db::Dataset::State::Edit);
    EXPECT_EQ(trip.SelectDriverGrid->rowCount(), 1);
    EXPECT_EQ(column(trip.SelectDriverGrid, 1), QStringList{QStringLiteral("BAKER")});
    EXPECT_EQ(column(trip.SelectTrailerGrid, 1), QStringList{QStringLiteral("R200")});

    key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(module.TripTable.state(), db::Dataset::State::Browse);
    EXPECT_EQ(rows("SELECT DriverKey FROM zyntripdriver"), QStringList{QStringLiteral("1")});
    EXPECT_EQ(rows("SELECT TrailerKey FROM zyntriptrailer"), QStringList{QStringLiteral("1")});
    dialog.done(QDialog::Accepted);
}

// The other clerk deletes the tractor of this clerk's unsaved new trip: no
// trip is stored on a tractor that no longer exists, and the box names the
// tractor by the ID the Tractor list showed, also when the list caught up
// (the window became active again) and no longer offers it.
TEST_P(TripRecordsGoneTest, ANewTripOnATractorDeletedMeanwhileIsNeverStored) {
    for (const bool activatedAgain : {false, true}) {
        SCOPED_TRACE(activatedAgain ? "the window active again before Save" : "Save at once");
        exec("DELETE FROM zyntruck");
        exec("DELETE FROM zyntrailer");
        exec("DELETE FROM zyndriver");
        store(false);
        TEditTrip dialog;
        TripHeaderPage& trip = openForANewTrip(dialog);
        key(Qt::Key_A, Qt::ControlModifier);
        typed("MINE");
        ASSERT_TRUE(tabTo(trip.TruckLookup));
        key(Qt::Key_Down);
        ASSERT_EQ(module.TripTable.field(QStringLiteral("TruckNo")).asInt(), 2);
        ASSERT_TRUE(keyDatesDriverAndTrailer(trip, "03062026", "03082026"));
        otherProgram("DELETE FROM zyntruck WHERE TruckKey = 2");
        if (activatedAgain) {
            QWidget other;
            open(other);
            open(dialog);
            ASSERT_EQ(items(trip.TruckLookup), QStringList());
        }
        script.expect(MessageKind::Error,
                      QStringLiteral("Tractor T202 was deleted by another user while you were working on this trip. "
                                     "Your changes were not saved. Choose another tractor, then press Save again."));
        key(Qt::Key_S, Qt::ControlModifier);
        script.verify();
        EXPECT_EQ(module.TripTable.state(), db::Dataset::State::Insert);
        EXPECT_EQ(count("SELECT count(*) FROM zyntrip"), 0);
        EXPECT_EQ(count("SELECT count(*) FROM zyntripdriver"), 0);
        EXPECT_EQ(count("SELECT count(*) FROM zyntriptrailer"), 0);
        // The Tractor list no longer offers the tractor deleted.
        EXPECT_EQ(items(trip.TruckLookup), QStringList());
        // The clerk drops the trip.
        script.expect(MessageKind::Confirmation, QStringLiteral("You are adding or editing a record. Save changes"),
                      ui::Answer::No);
        key(Qt::Key_X, Qt::ControlModifier);
        script.verify();
        dialog.done(QDialog::Accepted);
    }
}

// Another program adds tractor T303 and deletes T202 while this clerk's trip
// dialog shows trip A1: once the clerk steps into the Tractor list it offers
// T303 and no longer T202.
TEST_P(TripRecordsGoneTest, TheTractorListOffersATractorAnotherProgramAddedAndDropsOneItDeleted) {
    store(true);
    TEditTrip dialog;
    TripHeaderPage& trip = openForANewTrip(dialog);
    ASSERT_EQ(items(trip.TruckLookup), (QStringList{QStringLiteral("T100"), QStringLiteral("T202")}));
    otherProgram("INSERT INTO zyntruck (TruckKey, TruckID, ActiveFlag) VALUES (3, 'T303', 'Y'); "
                 "DELETE FROM zyntruck WHERE TruckKey = 2");
    ASSERT_TRUE(tabTo(trip.TruckLookup));
    EXPECT_EQ(items(trip.TruckLookup), (QStringList{QStringLiteral("T100"), QStringLiteral("T303")}));
    EXPECT_EQ(trip.TruckLookup->currentText(), QStringLiteral("T100"));  // trip A1's, as before
    dialog.done(QDialog::Accepted);
}

// Another program renames driver NEWMAN and trailer R502 while this clerk's
// unsaved trip holds them: the save stores the trip, and its lists then show
// them by their names as stored.
TEST_P(TripRecordsGoneTest, AfterTheSaveTheCrewShowsTheNamesAnotherProgramGave) {
    store(true);
    TEditTrip dialog;
    TripHeaderPage& trip = addNewmanAndR502(dialog);
    otherProgram("UPDATE zyndriver SET LastName = 'NEWMANN' WHERE DriverKey = 2; "
                 "UPDATE zyntrailer SET TrailerID = 'R503' WHERE TrailerKey = 2");
    key(Qt::Key_S, Qt::ControlModifier);
    script.verify();
    EXPECT_EQ(module.TripTable.state(), db::Dataset::State::Browse);
    EXPECT_EQ(rows("SELECT DriverKey FROM zyntripdriver ORDER BY DriverKey"),
              (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_EQ(column(trip.SelectDriverGrid, 2), (QStringList{QStringLiteral("BAKER"), QStringLiteral("NEWMANN")}));
    EXPECT_EQ(column(trip.SelectTrailerGrid, 2), (QStringList{QStringLiteral("R200"), QStringLiteral("R503")}));
    dialog.done(QDialog::Accepted);
}

// The other clerk changes the trip's End Date while this clerk adds R502: the
// save is refused for the End Date, and nothing it rolled back counts as
// stored. Save again is told nothing more and stores R502 with the trip.
TEST_P(TripRecordsGoneTest, ARefusedSaveLeavesNothingItRolledBack) {
    store(true);
    TEditTrip dialog;
    prefs.SkipOdometerOnTrip = true;
    TripHeaderPage& trip = openOnTripId(dialog);
    key(Qt::Key_E, Qt::ControlModifier);
    ASSERT_TRUE(tabTo(trip.trailerSelect));
    typed("R5");
    key(Qt::Key_Space);
    otherProgram("UPDATE zyntrip SET EndDate = '2026-03-09' WHERE TripKey = 1");
    script.expect(MessageKind::Error,
                  QStringLiteral("Another user changed this trip while you were editing it: End Date is now "
                                 "03/09/2026. Your changes were not saved. The trip now shows what is stored, with "
                                 "your changes on top: press Save again to keep them, or Cancel to drop them."));
    key(Qt::Key_S, Qt::ControlModifier);
    script.verify();
    EXPECT_EQ(rows("SELECT TrailerKey FROM zyntriptrailer"), QStringList{QStringLiteral("1")});
    EXPECT_EQ(column(trip.SelectTrailerGrid, 2), (QStringList{QStringLiteral("R200"), QStringLiteral("R502")}));

    key(Qt::Key_S, Qt::ControlModifier);
    script.verify();
    EXPECT_EQ(module.TripTable.state(), db::Dataset::State::Browse);
    EXPECT_EQ(rows("SELECT TrailerKey FROM zyntriptrailer ORDER BY TrailerKey"),
              (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_EQ(column(trip.SelectTrailerGrid, 2), (QStringList{QStringLiteral("R200"), QStringLiteral("R502")}));
    EXPECT_EQ(rows("SELECT EndDate FROM zyntrip"), QStringList{QStringLiteral("2026-03-09")});
    dialog.done(QDialog::Accepted);
}

// The other clerk deletes trip 2 as this clerk starts to edit its IA line,
// or as this clerk saves the edit: the edit is refused and nothing is
// written; the page then shows trip 3 whole, and the next edit changes trip
// 3's line, the trip the label names.
TEST_P(TripRecordsGoneTest, AfterALineOfADeletedTripThePageShowsAStoredTripWhole) {
    storeMasterData();
    const QString gone = QStringLiteral("The mileage line being edited is no longer in the data set; another user may "
                                        "have deleted it. The change was not saved.");
    const QString tripGone = QStringLiteral("Trip 2 was deleted by another user while you were working on this "
                                            "mileage line. Your changes were not saved. The dialog now shows what is "
                                            "stored.");
    for (const bool deletedBeforeSave : {false, true}) {
        SCOPED_TRACE(deletedBeforeSave ? "deleted before Save" : "deleted before Edit");
        exec("DELETE FROM zynTripMileage");
        exec("DELETE FROM zyntrip");
        storeThreeTrips();
        prefs.SkipOdometerOnTrip = true;
        TEditTrip dialog;
        open(dialog);
        dialog.PageTripItems->TripIDEdit->setFocus();
        key(Qt::Key_Down, Qt::ControlModifier);
        ASSERT_EQ(module.CurrentTrip.TripKey, 2);
        key(Qt::Key_PageDown, Qt::ControlModifier);
        ASSERT_EQ(dialog.activePage(), TripPage::Mileage);
        MileagePage& page = *dialog.PageMileageItems;
        ASSERT_EQ(page.msTripNumberLabel->text(), QStringLiteral("Trip Number: 2"));
        ASSERT_EQ(shownLines(page), (QStringList{QStringLiteral("IA 100"), QStringLiteral("NE 40")}));

        const QStringList deleteTrip2{QStringLiteral("DELETE FROM zynTripMileage WHERE TripKey = 2"),
                                      QStringLiteral("DELETE FROM zyntrip WHERE TripKey = 2")};
        if (deletedBeforeSave) {
            key(Qt::Key_E, Qt::ControlModifier);
            ASSERT_TRUE(tabTo(page.TMLEdit));
            typed("101");
            otherProcess(deleteTrip2);
            script.expect(MessageKind::Error, tripGone);
            key(Qt::Key_S, Qt::ControlModifier);
        } else {
            otherProcess(deleteTrip2);
            script.expect(MessageKind::Error, gone);
            key(Qt::Key_E, Qt::ControlModifier);
        }
        script.verify();
        EXPECT_EQ(rows("SELECT TripKey, StateID, TaxableMilesLoaded FROM zynTripMileage"),
                  QStringList{QStringLiteral("3 PA 250")});

        EXPECT_EQ(module.tripMileageTable.state(), db::Dataset::State::Browse);
        EXPECT_EQ(page.msTripNumberLabel->text(), QStringLiteral("Trip Number: 3"));
        EXPECT_EQ(page.msStartDateLabel->text(), QStringLiteral("Start Date: 03/07/2026"));
        EXPECT_EQ(shownLines(page), QStringList{QStringLiteral("PA 250")});
        key(Qt::Key_X, Qt::ControlModifier);
        EXPECT_EQ(page.msTripNumberLabel->text(), QStringLiteral("Trip Number: 3"));
        EXPECT_EQ(shownLines(page), QStringList{QStringLiteral("PA 250")});

        key(Qt::Key_E, Qt::ControlModifier);
        ASSERT_TRUE(tabTo(page.TMLEdit));
        typed("251");
        key(Qt::Key_S, Qt::ControlModifier);
        script.verify();
        EXPECT_EQ(rows("SELECT TripKey, StateID, TaxableMilesLoaded FROM zynTripMileage"),
                  QStringList{QStringLiteral("3 PA 251")});
        EXPECT_EQ(page.msTripNumberLabel->text(), QStringLiteral("Trip Number: 3"));
        // Save started the next line below it.
        EXPECT_EQ(shownLines(page), (QStringList{QStringLiteral("PA 251"), QStringLiteral(" ")}));
        dialog.done(QDialog::Accepted);
    }
}

// The other clerk deletes trip 2 while this clerk adds a line to it, on each
// line page: Save stores nothing and says so in the clerk's words, and the
// page then shows trip 3, its label and lines alike, with no line in edit.
TEST_P(TripRecordsGoneTest, ALineAddedToATripDeletedMeanwhileIsNeverStored) {
    struct Case {
        const char* page;
        int pagesOn;  // Ctrl+PgDn presses from the Trip page
        const char* table;
        const char* first;  // typed where Add leaves the focus: the state or code
        std::function<QLineEdit*(TEditTrip&)> amount;
        QString box;
    };
    const Case cases[] = {
        {"Mileage", 1, "zynTripMileage", "IA", [](TEditTrip& d) { return d.PageMileageItems->TMLEdit; },
         QStringLiteral("Trip 2 was deleted by another user while you were working on this mileage line. Your "
                        "changes were not saved. The dialog now shows what is stored.")},
        {"Fuel", 2, "zynTripFuel", "IA", [](TEditTrip& d) { return d.PageFuelExpense->FuelQuantityEdit; },
         QStringLiteral("Trip 2 was deleted by another user while you were working on this fuel line. Your changes "
                        "were not saved. The dialog now shows what is stored.")},
        {"Other Road Expenses", 3, "zynTripExpense", "T",
         [](TEditTrip& d) { return d.PageRoadExpense->ItemAmountEdit; },
         QStringLiteral("Trip 2 was deleted by another user while you were working on this expense line. Your "
                        "changes were not saved. The dialog now shows what is stored.")},
        {"Revenue", 4, "zynTripRevenue", "L", [](TEditTrip& d) { return d.PageRevenueItems->RevenueAmountEdit; },
         QStringLiteral("Trip 2 was deleted by another user while you were working on this revenue line. Your "
                        "changes were not saved. The dialog now shows what is stored.")},
    };
    storeMasterData();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        storeTripsAfresh({});
        TEditTrip dialog;
        openOnTrip2(dialog, c.pagesOn);
        ASSERT_EQ(tripNumberShown(dialog), QStringLiteral("Trip Number: 2"));
        key(Qt::Key_A, Qt::ControlModifier);
        typed(c.first);
        ASSERT_TRUE(tabTo(c.amount(dialog)));
        typed("50");
        otherProcess(deleteTrip2());
        script.expect(MessageKind::Error, c.box);
        key(Qt::Key_S, Qt::ControlModifier);
        script.verify();
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM %1 WHERE TripKey <> 3").arg(QString::fromLatin1(c.table))
                            .toUtf8()
                            .constData()),
                  0);
        EXPECT_EQ(tripNumberShown(dialog), QStringLiteral("Trip Number: 3"));
        for (const db::Table* lines : {&module.tripMileageTable, &module.TripFuelTable, &module.TripExpenseTable,
                                       &module.TripRevenueTable})
            EXPECT_EQ(lines->state(), db::Dataset::State::Browse) << lines->name().toStdString();
        dialog.done(QDialog::Accepted);
    }
}

// The other clerk deletes trip 2 while this clerk keys a line for it, and
// the clerk moves on in the list or searches a trip number, which saves the
// line on the way: nothing is stored for trip 2, and the box says why.
TEST_P(TripRecordsGoneTest, ALineSavedOnTheWayIsNeverStoredForATripDeletedMeanwhile) {
    storeMasterData();
    struct Move {
        const char* name;
        int pagesOn;  // Ctrl+PgDn presses from the Trip page
        std::function<QLineEdit*(TEditTrip&)> amount;
        std::function<QWidget*(TEditTrip&)> movesIn;
        const char* keys;  // typed there; none: a row up
        const char* what;  // the line in the box
        // A search shows trip 3 after the box; a move in the list, in the
        // middle of changing rows, leaves the line for Ctrl+X or Save.
        QString shownAfter;
        db::Dataset::State lineAfter;
    };
    const Move moves[] = {
        {"a row up in the fuel lines", 2, [](TEditTrip& d) { return d.PageFuelExpense->FuelQuantityEdit; },
         [](TEditTrip& d) { return d.PageFuelExpense->fuelGrid; }, nullptr, "fuel line",
         QStringLiteral("Trip Number: 2"), db::Dataset::State::Insert},
        {"a search of the fuel lines", 2, [](TEditTrip& d) { return d.PageFuelExpense->FuelQuantityEdit; },
         [](TEditTrip& d) { return d.PageFuelExpense->ISearchTextF; }, "3", "fuel line",
         QStringLiteral("Trip Number: 3"), db::Dataset::State::Browse},
        {"a row up in the mileage lines", 1, [](TEditTrip& d) { return d.PageMileageItems->TMLEdit; },
         [](TEditTrip& d) { return d.PageMileageItems->MileageGrid; }, nullptr, "mileage line",
         QStringLiteral("Trip Number: 2"), db::Dataset::State::Insert},
    };
    for (const Move& m : moves) {
        SCOPED_TRACE(m.name);
        storeTripsAfresh({2});
        TEditTrip dialog;
        openOnTrip2(dialog, m.pagesOn);
        key(Qt::Key_A, Qt::ControlModifier);
        typed("IA");
        ASSERT_TRUE(tabTo(m.amount(dialog)));
        typed("50");
        otherProcess(deleteTrip2());
        script.expect(MessageKind::Error,
                      QStringLiteral("Trip 2 was deleted by another user while you were working on this %1. Your "
                                     "changes were not saved. The dialog now shows what is stored.")
                          .arg(QString::fromLatin1(m.what)));
        ASSERT_TRUE(tabTo(m.movesIn(dialog)));
        if (m.keys)
            typed(m.keys);
        else
            key(Qt::Key_Up);
        script.verify();
        EXPECT_EQ(count("SELECT count(*) FROM zynTripFuel"), 0);
        EXPECT_EQ(count("SELECT count(*) FROM zynTripMileage WHERE TripKey = 2"), 0);
        EXPECT_EQ(tripNumberShown(dialog), m.shownAfter);
        EXPECT_EQ((m.pagesOn == 1 ? module.tripMileageTable : module.TripFuelTable).state(), m.lineAfter);
        // The clerk drops the line left for Ctrl+X: it can be stored nowhere.
        if (m.lineAfter == db::Dataset::State::Insert)
            key(Qt::Key_X, Qt::ControlModifier);
        script.verify();
        EXPECT_EQ(count("SELECT count(*) FROM zynTripFuel"), 0);
        EXPECT_EQ(count("SELECT count(*) FROM zynTripMileage WHERE TripKey = 2"), 0);
        dialog.done(QDialog::Accepted);
    }
}

// The other clerk deletes trip 2 while this clerk looks at one of its lines:
// Del says the trip was deleted instead of passing as done, and Edit that
// the line is gone; the page then shows trip 3 whole.
TEST_P(TripRecordsGoneTest, DelOrEditOfALineOfADeletedTripSaysItIsGone) {
    struct Case {
        const char* name;
        int pagesOn;  // Ctrl+PgDn presses from the Trip page
        Qt::Key key;  // with Ctrl
        QString question;  // Del's, answered Yes; none for Edit
        QString box;
    };
    const Case cases[] = {
        {"Del on the Mileage page", 1, Qt::Key_D, QStringLiteral("Delete the current mileage record - Are you sure?"),
         QStringLiteral("Trip 2 was deleted by another user while you were working on this mileage line. Your "
                        "changes were not saved. The dialog now shows what is stored.")},
        {"Del on the Fuel page", 2, Qt::Key_D, QStringLiteral("Delete the current fuel record - Are you sure?"),
         QStringLiteral("Trip 2 was deleted by another user while you were working on this fuel line. Your changes "
                        "were not saved. The dialog now shows what is stored.")},
        {"Edit on the Fuel page", 2, Qt::Key_E, QString(),
         QStringLiteral("The fuel line being edited is no longer in the data set; another user may have deleted it. "
                        "The change was not saved.")},
    };
    storeMasterData();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        storeTripsAfresh({2, 3});
        TEditTrip dialog;
        openOnTrip2(dialog, c.pagesOn);
        otherProcess(deleteTrip2());
        if (!c.question.isEmpty())
            script.expect(MessageKind::Warning, c.question, ui::Answer::Yes);
        script.expect(MessageKind::Error, c.box);
        key(c.key, Qt::ControlModifier);
        script.verify();
        EXPECT_EQ(tripNumberShown(dialog), QStringLiteral("Trip Number: 3"));
        EXPECT_EQ(rows("SELECT TripKey, StateID, TaxableMilesLoaded FROM zynTripMileage"),
                  QStringList{QStringLiteral("3 PA 250")});
        EXPECT_EQ(rows("SELECT TripKey FROM zynTripFuel"), QStringList{QStringLiteral("3")});
        EXPECT_EQ(module.TripFuelTable.state(), db::Dataset::State::Browse);
        if (c.pagesOn == 1) {
            EXPECT_EQ(shownLines(*dialog.PageMileageItems), QStringList{QStringLiteral("PA 250")});
        }
        dialog.done(QDialog::Accepted);
    }
}

// The other clerk deletes the only trip while this clerk edits its line: after
// the box the dialog is back on its Trip page, not on a detail page of no
// trip, and no page change is refused for want of a trip.
TEST_P(TripRecordsGoneTest, AfterTheOnlyTripIsDeletedTheDialogShowsItsTripPage) {
    storeMasterData();
    storeThreeTrips();
    exec("DELETE FROM zynTripMileage WHERE TripKey <> 2");
    exec("DELETE FROM zyntrip WHERE TripKey <> 2");
    TEditTrip dialog;
    prefs.SkipOdometerOnTrip = true;
    open(dialog);
    ASSERT_EQ(module.CurrentTrip.TripKey, 2);
    dialog.PageTripItems->TripIDEdit->setFocus();
    key(Qt::Key_PageDown, Qt::ControlModifier);
    MileagePage& page = *dialog.PageMileageItems;
    ASSERT_EQ(page.msTripNumberLabel->text(), QStringLiteral("Trip Number: 2"));
    key(Qt::Key_E, Qt::ControlModifier);
    ASSERT_TRUE(tabTo(page.TMLEdit));
    typed("101");
    otherProcess(deleteTrip2());
    script.expect(MessageKind::Error, QStringLiteral("Trip 2 was deleted by another user while you were working on "
                                                     "this mileage line. Your changes were not saved. The dialog now "
                                                     "shows what is stored."));
    key(Qt::Key_S, Qt::ControlModifier);
    script.verify();
    EXPECT_EQ(dialog.activePage(), TripPage::Trip);
    EXPECT_EQ(count("SELECT count(*) FROM zynTripMileage"), 0);
    EXPECT_EQ(module.tripMileageTable.state(), db::Dataset::State::Browse);
    // From here on the detail pages wait for a trip, as on a data set without any.
    script.expect(MessageKind::Warning,
                  QStringLiteral("You must enter at least one trip before going to any of the trip detail pages"));
    key(Qt::Key_PageDown, Qt::ControlModifier);
    script.verify();
    EXPECT_EQ(dialog.activePage(), TripPage::Trip);
    dialog.done(QDialog::Accepted);
}

// The other clerk deletes trip 2 (and its lines with it), or only the line,
// while this clerk changes a line of trip 2: Save stores nothing, and the box
// says what was deleted, the trip when the trip went; the page then shows
// trip 3, and no line names trip 2.
TEST_P(TripRecordsGoneTest, ASaveOfALineChangedWhileItsTripWasDeletedSaysTheTripWasDeleted) {
    struct Case {
        const char* name;
        int pagesOn;  // Ctrl+PgDn presses from the Trip page
        std::function<QLineEdit*(TEditTrip&)> amount;
        QStringList deleted;  // what the other program deletes
        QString box;
        QString shownAfter;
    };
    const QStringList deleteFuelLine{QStringLiteral("DELETE FROM zynTripFuel WHERE TripKey = 2")};
    const Case cases[] = {
        {"the trip, under the Mileage page", 1, [](TEditTrip& d) { return d.PageMileageItems->TMLEdit; },
         deleteTrip2(),
         QStringLiteral("Trip 2 was deleted by another user while you were working on this mileage line. Your "
                        "changes were not saved. The dialog now shows what is stored."),
         QStringLiteral("Trip Number: 3")},
        {"the trip, under the Fuel page", 2, [](TEditTrip& d) { return d.PageFuelExpense->FuelQuantityEdit; },
         deleteTrip2(),
         QStringLiteral("Trip 2 was deleted by another user while you were working on this fuel line. Your changes "
                        "were not saved. The dialog now shows what is stored."),
         QStringLiteral("Trip Number: 3")},
        {"only the fuel line", 2, [](TEditTrip& d) { return d.PageFuelExpense->FuelQuantityEdit; }, deleteFuelLine,
         QStringLiteral("The fuel line being edited is no longer in the data set; another user may have deleted it. "
                        "The change was not saved."),
         QStringLiteral("Trip Number: 2")},
    };
    storeMasterData();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        storeTripsAfresh({2});
        TEditTrip dialog;
        openOnTrip2(dialog, c.pagesOn);
        key(Qt::Key_E, Qt::ControlModifier);
        ASSERT_TRUE(tabTo(c.amount(dialog)));
        typed("7");
        otherProcess(c.deleted);
        script.expect(MessageKind::Error, c.box);
        key(Qt::Key_S, Qt::ControlModifier);
        script.verify();
        EXPECT_EQ(count("SELECT count(*) FROM zynTripFuel"), 0);
        EXPECT_EQ(count("SELECT count(*) FROM zynTripMileage WHERE TripKey = 2"), c.deleted == deleteFuelLine ? 2 : 0);
        EXPECT_EQ(rows("SELECT TripKey, StateID, TaxableMilesLoaded FROM zynTripMileage WHERE TripKey = 3"),
                  QStringList{QStringLiteral("3 PA 250")});
        EXPECT_EQ(tripNumberShown(dialog), c.shownAfter);
        for (const db::Table* lines : {&module.tripMileageTable, &module.TripFuelTable})
            EXPECT_EQ(lines->state(), db::Dataset::State::Browse) << lines->name().toStdString();
        dialog.done(QDialog::Accepted);
    }
}

// A fuel line refused because its trip code was deleted meanwhile stays in
// its edit for the clerk to mend. Closing then (Esc on the page, or the
// dialog closed by the program) asks whether to save it, as a Close with an
// unsaved line asks: No drops it and the dialog closes with nothing stored;
// Yes is refused again, and the dialog stays on the line. Nothing throws.
TEST_P(TripRecordsGoneTest, ClosingWithALineASaveRefusedAsksAndStoresNothing) {
    struct Case {
        const char* name;
        bool byProgram;  // the dialog closed by the program, else Esc on the page
        ui::Answer save;
    };
    const Case cases[] = {{"Esc, not saved", false, ui::Answer::No},
                          {"Esc, saved", false, ui::Answer::Yes},
                          {"closed by the program, not saved", true, ui::Answer::No},
                          {"closed by the program, saved", true, ui::Answer::Yes}};
    const QString codeGone = QStringLiteral("Trip code TF was deleted by another user while you were working on this "
                                            "line. Your changes were not saved. Choose another trip code, then save "
                                            "the line again.");
    storeMasterData();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        storeTripsAfresh({});
        TEditTrip dialog;
        openOnTrip2(dialog, 2);
        key(Qt::Key_A, Qt::ControlModifier);
        typed("IA");
        ASSERT_TRUE(tabTo(dialog.PageFuelExpense->FuelQuantityEdit));
        typed("50");
        otherProgram("DELETE FROM zynItemCode WHERE ItemCode = 'TF'");
        script.expect(MessageKind::Error, codeGone);
        key(Qt::Key_S, Qt::ControlModifier);
        script.verify();
        ASSERT_EQ(module.TripFuelTable.state(), db::Dataset::State::Insert);

        script.expect(MessageKind::Confirmation, QStringLiteral("You are adding or editing a record. Save changes?"),
                      c.save);
        if (c.save == ui::Answer::Yes)
            script.expect(MessageKind::Error, codeGone);
        if (c.byProgram)
            EXPECT_NO_THROW(dialog.done(QDialog::Accepted));
        else
            key(Qt::Key_Escape);
        script.verify();
        EXPECT_EQ(count("SELECT count(*) FROM zynTripFuel"), 0);
        if (c.save == ui::Answer::Yes) {
            EXPECT_EQ(dialog.activePage(), TripPage::Fuel);
            EXPECT_TRUE(dialog.isVisible());
            EXPECT_EQ(module.TripFuelTable.state(), db::Dataset::State::Insert);
            module.TripFuelTable.cancel();
        } else {
            EXPECT_EQ(module.TripFuelTable.state(), db::Dataset::State::Browse);
            EXPECT_EQ(dialog.isVisible(), !c.byProgram);
            if (!c.byProgram) {
                EXPECT_EQ(dialog.activePage(), TripPage::Trip);
                key(Qt::Key_Escape);  // and Esc on the Trip page closes the dialog
                EXPECT_FALSE(dialog.isVisible());
            }
        }
        script.verify();
        if (dialog.isVisible())
            dialog.done(QDialog::Accepted);
    }
}

INSTANTIATE_TEST_SUITE_P(JournalModes, TripRecordsGoneTest,
                         ::testing::Values(db::JournalMode::WriteAheadLog, db::JournalMode::RollbackJournal),
                         ledgrix::test::journalModeName);

}  // namespace
}  // namespace ledgrix::entry::test
