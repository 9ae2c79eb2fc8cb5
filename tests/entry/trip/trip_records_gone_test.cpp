// Two clerks on the trip dialog, keyed as a clerk keys it, on a data set on a
// local disk and on a network file system: "another program" is a second
// connection that commits while the dialog is open. A save never stores a
// row naming a driver, trailer or tractor the other clerk deleted meanwhile,
// and a save refused for the other clerk's change leaves nothing of what it
// rolled back on the screen or in what the lists began from.

#include "entry/trip/edit_trip.h"
#include "entry/trip/edit_trip_header_page.h"
#include "entry/trip_dialog_fixture.h"
#include "support/file_system_type.h"
#include "support/trip_data_builder.h"

#include "platform/ui/dataset_model.h"

#include <QComboBox>
#include <QTableWidget>
#include <QTest>

namespace ledgrix::entry::test {
namespace {

class TripRecordsGoneTest : public ledgrix::test::JournalModeParam, public TripDialogTest {
protected:
    static QStringList column(const QTableWidget* grid, int count) {
        QStringList cells;
        for (int row = 0; row < count; ++row)
            cells << (grid->item(row, 0) ? grid->item(row, 0)->text() : QString());
        return cells;
    }
    void otherProgram(const char* sql) {
        ledgrix::test::commitAsAnotherProgram(m_data.dataDir(), QString::fromUtf8(sql));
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
// trip is stored on a tractor that no longer exists.
TEST_P(TripRecordsGoneTest, ANewTripOnATractorDeletedMeanwhileIsNeverStored) {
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
    script.expect(MessageKind::Error,
                  QStringLiteral("The tractor chosen was deleted by another user while you were working on this "
                                 "trip. Your changes were not saved. Choose another tractor, then press Save again."));
    key(Qt::Key_S, Qt::ControlModifier);
    script.verify();
    EXPECT_EQ(module.TripTable.state(), db::Dataset::State::Insert);
    EXPECT_EQ(count("SELECT count(*) FROM zyntrip"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM zyntripdriver"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM zyntriptrailer"), 0);
    dialog.done(QDialog::Accepted);
}

// The other clerk changes the trip's End Date while this clerk adds R502: the
// save is refused for the End Date, and nothing it rolled back counts as
// stored. Save again is told nothing more and stores R502 with the trip.
TEST_P(TripRecordsGoneTest, ARefusedSaveLeavesNothingItRolledBack) {
    store(true);
    TEditTrip dialog;
    prefs.SkipOdometerOnTrip = true;
    open(dialog);
    TripHeaderPage& trip = *dialog.PageTripItems;
    trip.TripIDEdit->setFocus();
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

INSTANTIATE_TEST_SUITE_P(JournalModes, TripRecordsGoneTest,
                         ::testing::Values(db::JournalMode::WriteAheadLog, db::JournalMode::RollbackJournal),
                         ledgrix::test::journalModeName);

}  // namespace
}  // namespace ledgrix::entry::test
