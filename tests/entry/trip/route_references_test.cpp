// Two programs on the route editor's segment page of I70W, on a local disk
// and on a network file system: another program deletes I70W (its segments
// stay, as a route's delete leaves them). A segment saved afterwards, edited
// or new, is refused naming the route, and nothing is stored under the
// deleted route or without a route.
#include "entry/trip/edit_route.h"
#include "entry/routes_fixture.h"
#include "entry/two_clerks.h"
#include "support/file_system_type.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>

namespace ledgrix::entry::test {
namespace {

using ui::Answer;
using ui::MessageKind;

const QString RouteGone = QStringLiteral(
    "Route I70W was deleted by another user while you were working on this segment. Your changes were not saved. "
    "A deleted route's segments cannot be changed or added to: cancel this segment.");

class RouteReferencesTest : public ledgrix::test::JournalModeParam, public RoutesTest {
protected:
    RouteReferencesTest() {
        exec("INSERT INTO zynroute (RouteKey) VALUES ('I70W'), ('I80E')");
        exec("INSERT INTO zynrouteseg (RouteKey, RouteSegment, StateID, TaxableMilesLoaded) VALUES "
             "('I70W', 10, 'OH', 100), ('I70W', 20, 'IN', 100)");
    }
    // The dialog on the segment page of I70W.
    void openOnI70W(TEditRoute& dialog) {
        ledgrix::test::showActive(dialog);
        ledgrix::test::moveFocus(dialog.RouteKeyEdit);
        ctrl(Qt::Key_PageDown);
        ASSERT_EQ(dialog.RouteEdit->currentIndex(), 1);
    }
    void deleteI70WElsewhere() {
        ledgrix::test::commitAsAnotherProgram(m_data.dataDir(),
                                              QStringLiteral("DELETE FROM zynroute WHERE RouteKey = 'I70W'"));
    }
    // Types `miles` over the Taxable Loaded miles.
    static void typeMiles(TEditRoute& dialog, const char* miles) {
        ASSERT_TRUE(tabTo(dialog.TaxableLoadedEdit));
        dialog.TaxableLoadedEdit->selectAll();
        ledgrix::test::clickKeys(dialog.TaxableLoadedEdit, QString::fromLatin1(miles));
    }
    // The stored segments, "RouteKey Segment Miles" in key order ("-" for no route).
    QStringList storedSegments() {
        auto s = bound("SELECT coalesce(nullif(RouteKey, ''), '-') || ' ' || RouteSegment || ' ' || "
                       "CAST(TaxableMilesLoaded AS INTEGER) FROM zynrouteseg ORDER BY RouteKey, RouteSegment");
        QStringList rows;
        while (s->step())
            rows << s->column(0).toString();
        return rows;
    }
    const QStringList stored{QStringLiteral("I70W 10 100"), QStringLiteral("I70W 20 100")};
};

// The other program deletes I70W while this clerk edits segment 10, then
// the clerk cancels and adds a segment: both saves are refused.
TEST_P(RouteReferencesTest, AnEditedOrNewSegmentOfARouteDeletedMeanwhileIsRefused) {
    TEditRoute dialog;
    openOnI70W(dialog);
    ctrl(Qt::Key_E);
    typeMiles(dialog, "150");
    deleteI70WElsewhere();
    script.expect(MessageKind::Error, RouteGone);
    ctrl(Qt::Key_S);
    script.verify();
    EXPECT_EQ(storedSegments(), stored);

    script.expect(MessageKind::Confirmation, QStringLiteral("Cancel entry"), Answer::Yes);
    ctrl(Qt::Key_X);
    script.verify();
    ctrl(Qt::Key_A);
    ASSERT_TRUE(module.RouteSegmentTable.state() == db::Dataset::State::Insert);
    ledgrix::test::clickKeys(dialog.routeSegStateLookup, QStringLiteral("OH"));
    typeMiles(dialog, "40");
    script.expect(MessageKind::Error, RouteGone);
    ctrl(Qt::Key_S);
    script.verify();
    EXPECT_EQ(storedSegments(), stored);
    dialog.reject();
}

// The clerk has added segment 30 when the other program deletes I70W: Save
// is refused with the box, and segment 30 is stored nowhere.
TEST_P(RouteReferencesTest, ASegmentAddedBeforeTheRouteWasDeletedIsRefused) {
    TEditRoute dialog;
    openOnI70W(dialog);
    ctrl(Qt::Key_A);
    ASSERT_EQ(dialog.RouteSegNumberEdit->text(), QStringLiteral("30"));
    ledgrix::test::clickKeys(dialog.routeSegStateLookup, QStringLiteral("OH"));
    typeMiles(dialog, "40");
    deleteI70WElsewhere();
    script.expect(MessageKind::Error, RouteGone);
    ctrl(Qt::Key_S);
    script.verify();
    EXPECT_EQ(storedSegments(), stored);
    dialog.reject();
}

INSTANTIATE_TEST_SUITE_P(JournalModes, RouteReferencesTest,
                         ::testing::Values(db::JournalMode::WriteAheadLog, db::JournalMode::RollbackJournal),
                         ledgrix::test::journalModeName);

}  // namespace
}  // namespace ledgrix::entry::test
