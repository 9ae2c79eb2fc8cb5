// Two clerks on one trip, keyed as a clerk keys the trip dialog: "another
// program" is a second connection that commits while the dialog is open. A
// save of the trip header never writes an older end odometer back over the
// one the other clerk saved, nor drops a driver the other clerk added while
// the crew was being read; the clerk is told and decides.

#include "entry/trip/edit_trip.h"
#include "entry/trip/edit_trip_header_page.h"
#include "entry/trip_dialog_fixture.h"
#include "platform/ui/dataset_model.h"
#include "support/trip_data_builder.h"

#include <QPlainTextEdit>
#include <QTest>

namespace ledgrix::entry::test {
namespace {

using ledgrix::test::TripDataBuilder;
using ui::MessageKind;
namespace tables = data::tables;

class TripTwoClerksTest : public TripDialogTest {
protected:
    static bool tabTo(QWidget* w, int limit = 40) {
        for (int i = 0; i < limit && focus() != w; ++i)
            QTest::keyClick(focus(), Qt::Key_Tab);
        return focus() == w;
    }
};

TEST_F(TripTwoClerksTest, ATripSavedByAnotherClerkMeanwhileKeepsItsEndOdometer) {
    storeMasterData();
    TripDataBuilder()
        .add(tables::Trip, {{"TripKey", 1}, {"TripID", "A1"}, {"TruckNo", 1}, {"StartDate", isoDate("2026-03-01")},
                            {"EndDate", isoDate("2026-03-05")}, {"StartOdometer", 250000}, {"EndOdometer", 250900}})
        .add(tables::TripDriver, {{"TripDriverNo", 101}, {"TripKey", 1}, {"DriverKey", 1}})
        .add(tables::TripTrailer, {{"TripTrailerNo", 101}, {"TripKey", 1}, {"TrailerKey", 1}});
    toFirstRows();
    TEditTrip dialog;
    open(dialog);
    TripHeaderPage& trip = *dialog.PageTripItems;
    trip.TripIDEdit->setFocus();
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

// Another program adds LOPEZ to the trip's crew while the dialog reads the
// crew onto the screen. The screen does not show LOPEZ; the save of the
// clerk's own change to the crew must not take LOPEZ's absence for the
// clerk's removal of him: it is told, and LOPEZ stays stored.
TEST_F(TripTwoClerksTest, ADriverAddedWhileTheCrewIsReadIsToldNotDropped) {
    storeMasterData();
    TripDataBuilder()
        .add(tables::Driver, {{"DriverKey", 2}, {"FirstName", "RAY"}, {"LastName", "LOPEZ"}, {"ActiveFlag", "Y"}})
        .add(tables::Driver, {{"DriverKey", 3}, {"FirstName", "LI"}, {"LastName", "CHEN"}, {"ActiveFlag", "Y"}})
        .add(tables::Trip, {{"TripKey", 1}, {"TripID", "A1"}, {"TruckNo", 1}, {"StartDate", isoDate("2026-03-01")},
                            {"EndDate", isoDate("2026-03-05")}})
        .add(tables::TripDriver, {{"TripDriverNo", 101}, {"TripKey", 1}, {"DriverKey", 1}});
    toFirstRows();
    // The other program's commit lands while the crew's rows are walked for the screen.
    bool armed = true;
    const db::Dataset::Handler rule = module.TripDriverTable.afterScroll;
    module.TripDriverTable.afterScroll = [&](db::Dataset& ds) {
        if (rule)
            rule(ds);
        if (armed && ds.filtered()) {
            armed = false;
            ledgrix::test::commitAsAnotherProgram(
                m_data.dataDir(), QStringLiteral("INSERT INTO zyntripdriver (TripDriverNo, TripKey, DriverKey) "
                                                 "VALUES (102, 1, 2)"));
        }
    };
    TEditTrip dialog;
    open(dialog);
    ASSERT_FALSE(armed);
    TripHeaderPage& trip = *dialog.PageTripItems;
    trip.TripIDEdit->setFocus();
    key(Qt::Key_E, Qt::ControlModifier);
    ASSERT_TRUE(tabTo(trip.driverSelect));
    QTest::keyClicks(focus(), QStringLiteral("CH"));
    key(Qt::Key_Space);
    script.expect(MessageKind::Error,
                  QStringLiteral("Another user changed the drivers or trailers of trip 1 while you were working on "
                                 "it: the trip driver LOPEZ, RAY was added. Your changes were not saved. The lists "
                                 "now show what is stored, with your changes on top: press Save again to keep them, "
                                 "or Cancel to drop them."));
    key(Qt::Key_S, Qt::ControlModifier);
    script.verify();
    EXPECT_EQ(rows("SELECT DriverKey FROM zyntripdriver ORDER BY DriverKey"),
              (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    module.TripDriverTable.afterScroll = rule;
    dialog.done(QDialog::Accepted);
}

}  // namespace
}  // namespace ledgrix::entry::test
