// Two clerks on one trip, keyed as a clerk keys the trip dialog: "another
// program" is a second connection that commits while the dialog is open. A
// save of the trip header never writes an older end odometer back over the
// one the other clerk saved; the clerk is told and decides.

#include "entry/trip/edit_trip.h"
#include "entry/trip/edit_trip_header_page.h"
#include "entry/trip_dialog_fixture.h"
#include "support/trip_data_builder.h"

#include <QPlainTextEdit>
#include <QTest>

namespace ledgrix::entry::test {
namespace {

using TripTwoClerksTest = TripDialogTest;

TEST_F(TripTwoClerksTest, ATripSavedByAnotherClerkMeanwhileKeepsItsEndOdometer) {
    storeMasterData();
    TripDataBuilder()
        .add(tables::Trip, {{"TripKey", 1}, {"TripID", "A1"}, {"TruckNo", 1}, {"StartDate", isoDate("2026-03-01")},
                            {"EndDate", isoDate("2026-03-05")}, {"StartOdometer", 250000}, {"EndOdometer", 250900}})
        .add(tables::TripDriver, {{"TripDriverNo", 101}, {"TripKey", 1}, {"DriverKey", 1}})
        .add(tables::TripTrailer, {{"TripTrailerNo", 101}, {"TripKey", 1}, {"TrailerKey", 1}});
    toFirstRows();
    TEditTrip dialog;
    TripHeaderPage& trip = openOnTripId(dialog);
    key(Qt::Key_E, Qt::ControlModifier);
    ASSERT_TRUE(tabTo(trip.EditComment));
    QTest::keyClicks(focus(), QStringLiteral("LATE"));
    ledgrix::test::commitAsAnotherProgram(m_data.dataDir(),
        QStringLiteral("UPDATE zyntrip SET EndOdometer = 250950 WHERE TripKey = 1"));

    script.expect(MessageKind::Error,
                  QStringLiteral("Another user changed this trip while you were editing it: Ending Odometer is now "
                                 "250950. Your changes were not saved. The trip now shows what is stored, with your "
                                 "changes on top: press Save again to keep them, or Cancel to drop them."));
    key(Qt::Key_S, Qt::ControlModifier);
    script.verify();
    EXPECT_EQ(rows("SELECT EndOdometer, coalesce(Comment, '-') FROM zyntrip"), QStringList{QStringLiteral("250950 -")});
    EXPECT_EQ(trip.EditComment->toPlainText(), QStringLiteral("LATE"));

    key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(module.TripTable.state(), db::Dataset::State::Browse);
    EXPECT_EQ(rows("SELECT EndOdometer, Comment FROM zyntrip"), QStringList{QStringLiteral("250950 LATE")});
    dialog.done(QDialog::Accepted);
}

}  // namespace
}  // namespace ledgrix::entry::test
