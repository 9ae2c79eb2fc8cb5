// The route editor closes on the first click of "&Close", on either page,
// whatever the clerk did before: nothing, typing in the grid, moving to
// another row, leaving an entry half typed, or working on the segments.
#include "entry/company_editor.h"
#include "entry/edit_route.h"
#include "entry/routes_fixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <functional>

namespace ledgrix::entry::test {
namespace {

class RouteCloseTest : public RoutesTest, public ::testing::WithParamInterface<bool> {
protected:
    RouteCloseTest() {
        prefs.DataEntryAutoInsert = GetParam();
        setGlobalPreferencesTarget(&prefs);
        exec("INSERT INTO zynroute (RouteKey, Description) VALUES ('I80', 'WEST')");
        exec("INSERT INTO zynroute (RouteKey, Description) VALUES ('US30', 'EAST')");
    }
    ~RouteCloseTest() override { setGlobalPreferencesTarget(nullptr); }

    // Clicks the cell as the mouse does.
    static void clickCell(ui::DatasetGrid& grid, int row, int column) {
        const QRect cell = grid.visualRect(grid.model()->index(row, column));
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    }
};

struct Scenario {
    const char* what;
    std::function<void(TEditRoute&)> steps;
    QPushButton* TEditRoute::*close = &TEditRoute::closeBtn;
};

TEST_P(RouteCloseTest, OneClickOnCloseClosesTheDialog) {
    const Scenario scenarios[] = {
        {"untouched", [](TEditRoute&) {}},
        {"typed in the grid",
         [](TEditRoute& d) {
             clickCell(*d.routeGrid, 0, 2);
             QTest::keyClicks(d.routeGrid->focusWidget() ? d.routeGrid->focusWidget() : d.routeGrid, "NORTH");
         }},
        {"moved to another row", [](TEditRoute& d) { clickCell(*d.routeGrid, 1, 0); }},
        {"a key half typed", [](TEditRoute& d) { QTest::keyClicks(d.RouteKeyEdit, "US6"); }},
        {"on the segment page", [](TEditRoute& d) { d.RouteEdit->setCurrentIndex(1); }, &TEditRoute::rsCloseBtn},
        {"a segment half typed",
         [](TEditRoute& d) {
             d.RouteEdit->setCurrentIndex(1);
             QTest::keyClicks(d.RouteSegDescEdit, "EAST");
         },
         &TEditRoute::rsCloseBtn},
    };
    for (const Scenario& s : scenarios) {
        SCOPED_TRACE(s.what);
        TEditRoute dialog;
        dialog.show();
        // Active as on screen, so clicks move the focus and the left control hears of it.
        QApplication::setActiveWindow(&dialog);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        s.steps(dialog);
        QTest::mouseClick(dialog.*s.close, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_FALSE(module.RouteSegmentTable.filtered());
        script.verify();
    }
}

INSTANTIATE_TEST_SUITE_P(AutoInsert, RouteCloseTest, ::testing::Bool());

}  // namespace
}  // namespace ledgrix::entry::test
