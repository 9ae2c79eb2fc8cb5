// The route editor closes on the first click of the route page's "&Close",
// whatever the clerk did before: nothing, typing in the grid, moving to
// another row, or leaving an entry half typed. The segment page's "&Close"
// goes back to the routes and keeps the segment typed.
#include "entry/master/company_editor.h"
#include "entry/trip/edit_route.h"
#include "entry/routes_fixture.h"

#include <QApplication>
#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <functional>

#include "support/grid_check.h"
#include "support/key_input.h"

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
        {"back from the segment page",
         [](TEditRoute& d) {
             d.RouteEdit->setCurrentIndex(1);
             QTest::mouseClick(d.rsCloseBtn, Qt::LeftButton);
         }},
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

TEST_P(RouteCloseTest, SegmentPageCloseGoesBackToTheRoutesKeepingTheSegmentTyped) {
    TEditRoute dialog;
    ledgrix::test::showActive(dialog);
    const auto ctrl = [](Qt::Key key) { ledgrix::test::clickKey(QApplication::focusWidget(), key, Qt::ControlModifier); };
    const auto typeAndTab = [](const char* text) {
        QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(text));
        ledgrix::test::clickKey(QApplication::focusWidget(), Qt::Key_Tab);
    };
    const auto startSegment = [&] {
        QTabBar* tabs = dialog.RouteEdit->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(1).center());
        ASSERT_EQ(1, dialog.RouteEdit->currentIndex());
        if (!GetParam())
            ctrl(Qt::Key_A);
        ASSERT_TRUE(dialog.editor().segmentInserting());
        ASSERT_EQ(dialog.routeSegStateLookup, QApplication::focusWidget());
    };
    const auto routesShown = [&] {
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(0, dialog.RouteEdit->currentIndex());
        EXPECT_EQ(&module.RouteTable, &dialog.routeGrid->datasetModel()->dataset());
        EXPECT_EQ(2, dialog.routeGrid->model()->rowCount());
        EXPECT_FALSE(module.RouteSegmentTable.filtered());
    };

    // A whole segment typed and not saved is stored by Close.
    ledgrix::test::moveFocus(dialog.routeGrid);
    startSegment();
    typeAndTab("IA");
    typeAndTab("EAST");
    typeAndTab("55");
    QTest::mouseClick(dialog.rsCloseBtn, Qt::LeftButton);
    routesShown();
    EXPECT_FALSE(dialog.editor().segmentEditing());
    EXPECT_EQ(1, count("SELECT count(*) FROM zynrouteseg WHERE RouteKey = 'I80' AND RouteSegment = 10 AND "
                       "StateID = 'IA' AND SegmentDesc = 'EAST' AND TaxableMilesLoaded = 55"));
    script.verify();

    // A segment Save would refuse is neither stored nor dropped: it stays to be mended.
    ledgrix::test::moveFocus(dialog.routeGrid);
    startSegment();
    ledgrix::test::clickKey(QApplication::focusWidget(), Qt::Key_Tab);
    typeAndTab("WEST");
    script.expect(ui::MessageKind::Error, "A route segment must have a non-zero segment number, be assigned to a "
                                          "state and have miles in at least one of the miles columns");
    QTest::mouseClick(dialog.rsCloseBtn, Qt::LeftButton);
    script.verify();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(1, dialog.RouteEdit->currentIndex());
    EXPECT_TRUE(dialog.editor().segmentInserting());
    EXPECT_EQ(QStringLiteral("WEST"), dialog.RouteSegDescEdit->text());
    EXPECT_EQ(1, count("SELECT count(*) FROM zynrouteseg"));

    // Mended, it is stored by Close too; the route page's Close then ends the dialog.
    ledgrix::test::moveFocus(dialog.routeSegStateLookup);
    dialog.routeSegStateLookup->view()->keyboardSearch(QString());  // a new search, as after a pause in typing
    typeAndTab("IL");
    ledgrix::test::moveFocus(dialog.NonTaxableEmptyEdit);
    QTest::keyClicks(dialog.NonTaxableEmptyEdit, "12");
    QTest::mouseClick(dialog.rsCloseBtn, Qt::LeftButton);
    routesShown();
    EXPECT_EQ(1, count("SELECT count(*) FROM zynrouteseg WHERE RouteKey = 'I80' AND RouteSegment = 20 AND "
                       "StateID = 'IL' AND SegmentDesc = 'WEST' AND NonTaxableMilesEmpty = 12"));
    QTest::mouseClick(dialog.closeBtn, Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
}

// Both lists of the grid, the routes and a route's segments, show every
// title and value whole.
TEST_P(RouteCloseTest, GridShowsRoutesAndSegmentsWhole) {
    exec("INSERT INTO zynrouteseg (RouteKey, RouteSegment, StateID, TaxableMilesLoaded, TaxableMilesEmpty, "
         "NonTaxableMilesLoaded, NonTaxableMilesEmpty, SegmentDesc) VALUES "
         "('I80', 10, 'NE', 1455.5, 0, 12.25, 0, 'OMAHA TO NORTH PLATTE'), ('I80', 20, 'WY', 1234.75, 100, 0, 0, 'CHEYENNE')");
    TEditRoute dialog;
    ledgrix::test::showActive(dialog);
    QApplication::processEvents();
    EXPECT_EQ("", ledgrix::test::wholeGridProblems(dialog).join(QLatin1Char('\n')).toStdString());
    QTabBar* tabs = dialog.RouteEdit->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(1).center());
    ASSERT_EQ(1, dialog.RouteEdit->currentIndex());
    QApplication::processEvents();
    EXPECT_EQ(GetParam() ? 3 : 2, dialog.routeGrid->model()->rowCount());
    EXPECT_EQ("", ledgrix::test::wholeGridProblems(dialog).join(QLatin1Char('\n')).toStdString());
    EXPECT_LE(dialog.width(), 1280);
    dialog.reject();
}

INSTANTIATE_TEST_SUITE_P(AutoInsert, RouteCloseTest, ::testing::Bool());

}  // namespace
}  // namespace ledgrix::entry::test
