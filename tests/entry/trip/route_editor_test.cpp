/*
 * Exercises the adding, numbering, renaming, deleting and saving of routes and their segments,
 * first through RouteEditor alone and then through the TEditRoute dialog with real key events.
 * Both work on the tables of the fixture's module, so a test can write a field straight into a
 * table and let the editor or the dialog save it. A test lines up each expected message box in
 * script before the step that raises it, and then reads the database by SQL to see what was really
 * stored. Segment entry follows an order: a current route, the segment page, add or edit, the
 * fields, save.
 */
#include "entry/trip/edit_route.h"
#include "entry/trip/route_editor.h"
#include "entry/routes_fixture.h"
#include "support/key_input.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>

namespace ledgrix::entry::test {
namespace {

using ui::Answer;
using ui::MessageKind;

// One refusal covers a zero number, a missing state and a lack of miles, so several cases below
// expect this same text.
const QString Refused = QStringLiteral(
    "A route segment must have a non-zero segment number, be assigned to a state and have miles in at least one "
    "of the miles columns");

// The parse result is dereferenced unchecked, so pass only well-formed decimals such as "10.5" or
// "-12".
ledgrix::Fixed miles(const char* text) { return *ledgrix::Fixed::parse(text); }

// The next number is the first multiple of ten strictly above the highest one: 9 gives 10, but 10
// itself gives 20, and 25 gives 30. A route with no segments counts as 0 and starts at 10, and a
// negative highest number also gives 10, not 0.
TEST(RouteEditorRules, NextSegmentNumber) {
    const std::pair<std::int64_t, std::int64_t> cases[] = {{0, 10}, {9, 10}, {10, 20}, {25, 30}, {35, 40}, {-5, 10}};
    for (const auto& [highest, next] : cases)
        EXPECT_EQ(RouteEditor::nextSegmentNumber(highest), next) << highest;
}

// Each refused row breaks one condition: no miles at all, an empty state, a state of one letter,
// number zero. The last row pairs 5 with -5 and is refused although one column holds positive
// miles.
TEST(RouteEditorRules, SegmentAcceptable) {
    struct Case {
        const char* state;
        const char* taxableLoaded;
        const char* nonTaxableEmpty;
        std::int64_t segment;
        bool accepted;
    } const cases[] = {
        {"IA", "1", "0", 10, true},  {"IA", "0", "0.5", 10, true}, {"IA", "0", "0", 10, false},
        {"", "5", "0", 10, false},   {"I", "5", "0", 10, false},   {"IA", "5", "0", 0, false},
        {"IA", "5", "-5", 10, false},
    };
    // Two of the miles columns are filled here, one taxable and one non-taxable; the "0.5" row
    // shows that a fraction of a mile in the non-taxable one is enough.
    for (const Case& c : cases) {
        SegmentEntry e;
        e.stateId = QString::fromLatin1(c.state);
        e.taxableLoaded = miles(c.taxableLoaded);
        e.nonTaxableEmpty = miles(c.nonTaxableEmpty);
        e.segment = c.segment;
        EXPECT_EQ(RouteEditor::segmentAcceptable(e), c.accepted) << c.state << " " << c.taxableLoaded;
    }
}

// Helpers named store... write by SQL, past the editor's checks, to set up what is already in the
// database. newRoute and typeSegment go through the editor or its tables, as an entry in progress
// does.
class RouteEditorTest : public RoutesTest {
protected:
    void storeRoute(const char* key) { exec("INSERT INTO zynroute (RouteKey) VALUES (?)", {key}); }
    // The defaults, 10 miles in state IA, make a segment the editor would accept, so a test names
    // just the route and number it cares about.
    void storeSegment(const char* key, int number, int taxableLoaded = 10) {
        exec("INSERT INTO zynrouteseg (RouteKey, RouteSegment, TaxableMilesLoaded, StateID) VALUES (?,?,?,?)",
             {key, number, taxableLoaded, "IA"});
    }
    // A failed ASSERT inside a helper ends the helper, not the test that called it; the failure is
    // still reported, but the test runs on with whatever route is current.
    void goTo(const char* key) { ASSERT_TRUE(module.RouteTable.findKey({db::Value(key)})); }
    // Leaves the new route saved and current, so the caller can go straight on to its segments.
    void newRoute(const char* key) {
        editor.addRoute();
        set(module.RouteTable, "RouteKey", key);
        ASSERT_TRUE(editor.saveRoute());
    }
    // Writes to the table's fields and not to the input controls, so a segment must already be in
    // insert or edit. The number is left alone: it stays as the editor proposed it unless the test
    // sets it.
    void typeSegment(const char* state, const char* taxableLoaded, const char* taxableEmpty = "0") {
        db::Table& s = module.RouteSegmentTable;
        set(s, "StateID", db::Value(QString::fromLatin1(state)));
        set(s, "TaxableMilesLoaded", miles(taxableLoaded));
        set(s, "TaxableMilesEmpty", miles(taxableEmpty));
    }
    // Counts stored rows, so a segment still being entered is not among them.
    std::int64_t segmentsOf(const char* key) {
        return count("SELECT count(*) FROM zynrouteseg WHERE RouteKey = ?", {key});
    }

    // Used by the tests that work without a dialog. A TEditRoute has an editor of its own, reached
    // through dialog.editor().
    RouteEditor editor{&prefs};
};

TEST_F(RouteEditorTest, SegmentsAddedEditedDeletedKeepTheTotals) {
    editor.show();
    newRoute("I80E");
    // A route still in entry would refuse this step, which is why newRoute saves first.
    ASSERT_TRUE(editor.leaveRoutePage());
    editor.enterSegmentPage();

    ASSERT_TRUE(editor.addSegment());
    EXPECT_EQ(editor.segNumberText().toStdString(), "10");
    typeSegment("IA", "100");
    ASSERT_TRUE(editor.saveSegment());
    // The next segment starts at once.
    EXPECT_TRUE(editor.segmentInserting());
    EXPECT_EQ(editor.segNumberText().toStdString(), "20");
    typeSegment("NE", "40", "10.5");
    ASSERT_TRUE(editor.saveSegment());
    EXPECT_EQ(editor.segNumberText().toStdString(), "30");
    // Drops segment 30, which the last save started, so that the totals below are those of the two
    // stored segments and the table is free to move.
    module.RouteSegmentTable.cancel();

    // 100 for segment 10 plus 40 and 10.5 for segment 20 make 150.5. No non-taxable miles exist
    // yet, so the taxable sum and the total are equal.
    RouteTotals t = editor.currentTotals();
    EXPECT_EQ(t.segments, 2);
    EXPECT_EQ(t.taxable(), miles("150.5"));
    EXPECT_EQ(t.total(), miles("150.5"));

    // Edit segment 10: non-taxable miles join it.
    module.RouteSegmentTable.first();
    ASSERT_EQ(module.RouteSegmentTable.field(QStringLiteral("RouteSegment")).asInt(), 10);
    editor.editSegment();
    set(module.RouteSegmentTable, "NonTaxableMilesLoaded", miles("20"));
    ASSERT_TRUE(editor.saveSegment());
    EXPECT_FALSE(editor.segmentEditing());  // an edited segment starts no new one
    t = editor.currentTotals();
    EXPECT_EQ(t.nonTaxable(), miles("20"));
    // The 150.5 taxable miles are unchanged and the 20 non-taxable ones come on top.
    EXPECT_EQ(t.total(), miles("170.5"));

    // Delete segment 20.
    module.RouteSegmentTable.last();
    ASSERT_EQ(module.RouteSegmentTable.field(QStringLiteral("RouteSegment")).asInt(), 20);
    // The answer has to be lined up before the call, because delSegment asks its question while it
    // runs.
    script.expect(MessageKind::Warning, QStringLiteral("Delete the current record - Are you sure?"), Answer::Yes);
    editor.delSegment();
    script.verify();
    t = editor.currentTotals();
    EXPECT_EQ(t.segments, 1);
    // Segment 10 alone remains: 100 taxable and 20 non-taxable miles.
    EXPECT_EQ(t.total(), miles("120"));
    EXPECT_EQ(segmentsOf("I80E"), 1);
}

// The highest number is taken per route: 35 in A1 leads to 40 although B2 already holds 500, and
// B2 goes on to 510. The gap between 20 and 35 in A1 is not filled.
TEST_F(RouteEditorTest, NextNumberFollowsTheHighestSegment) {
    storeRoute("A1");
    storeRoute("B2");
    for (int n : {10, 20, 35})
        storeSegment("A1", n);
    storeSegment("B2", 500);
    editor.show();
    struct Case {
        const char* route;
        const char* next;
    } const cases[] = {{"A1", "40"}, {"B2", "510"}};
    for (const Case& c : cases) {
        goTo(c.route);
        editor.enterSegmentPage();
        ASSERT_TRUE(editor.addSegment());
        EXPECT_EQ(editor.segNumberText().toStdString(), c.next);
        EXPECT_EQ(text(module.RouteSegmentTable, "RouteKey"), c.route);
        // The proposed segment is dropped before going back, so the next route is reached with no
        // entry open.
        module.RouteSegmentTable.cancel();
        editor.enterRoutePage();
    }
    // A route without segments starts at 10, whatever numbers the other routes have reached.
    editor.addRoute();
    set(module.RouteTable, "RouteKey", "C3");
    ASSERT_TRUE(editor.saveRoute());
    editor.enterSegmentPage();
    ASSERT_TRUE(editor.addSegment());
    EXPECT_EQ(editor.segNumberText().toStdString(), "10");
}

TEST_F(RouteEditorTest, AProposedNumberStoredMeanwhileByAnotherProgramGoesToTheNextFreeOne) {
    editor.show();
    newRoute("I80E");
    ASSERT_TRUE(editor.leaveRoutePage());
    editor.enterSegmentPage();
    // The number 10 is proposed here, before the other program writes its row. Adding the segment
    // after that row was stored would propose 20 at once and never meet the conflict.
    ASSERT_TRUE(editor.addSegment());
    ASSERT_EQ(editor.segNumberText().toStdString(), "10");
    typeSegment("IA", "100");
    // Another clerk's program stores segment 10 of the route meanwhile.
    ledgrix::test::OtherConnection other(m_data.dataDir());
    other.execute(QStringLiteral("INSERT INTO zynrouteseg (RouteKey, RouteSegment, TaxableMilesLoaded, StateID) "
                                 "VALUES ('I80E', 10, 7, 'NE')"));
    script.expect(MessageKind::Information, QStringLiteral("Segment 10 was given to a segment saved by another user "
                                                           "while this one was being entered.\r\nThis segment was "
                                                           "saved as segment 20."));
    ASSERT_TRUE(editor.saveSegment());
    EXPECT_EQ(segmentsOf("I80E"), 2);
    // The 7 miles show that the other clerk's row was not overwritten; the 100 typed here went to
    // segment 20.
    EXPECT_EQ(count("SELECT TaxableMilesLoaded FROM zynrouteseg WHERE RouteKey = 'I80E' AND RouteSegment = 10"), 7);
    EXPECT_EQ(count("SELECT TaxableMilesLoaded FROM zynrouteseg WHERE RouteKey = 'I80E' AND RouteSegment = 20"), 100);
    EXPECT_EQ(editor.segNumberText().toStdString(), "30");  // the next segment
}

TEST_F(RouteEditorTest, IncompleteSegmentsAreRefused) {
    storeRoute("A1");
    storeSegment("A1", 10);
    editor.show();
    goTo("A1");
    editor.enterSegmentPage();

    // Segment 10 is stored, so 20 is a free number and each case fails for one reason of its own.
    // The last case types the taken number 10 by hand: unlike a proposed number, it is refused and
    // not moved to the next free one.
    struct Case {
        const char* state;
        const char* taxableLoaded;
        const char* number;
        QString error;
    } const cases[] = {
        {"IA", "0", "20", Refused},
        {"", "12", "20", Refused},
        {"IA", "12", "0", Refused},
        {"IA", "-12", "20", QStringLiteral("You must enter a valid number in the Taxable Loaded field")},
        {"IA", "12", "2x", QStringLiteral("'2x' is not a valid integer value")},
        {"IA", "12", "10", QStringLiteral("This Route and Segment combination already exist.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        ASSERT_TRUE(editor.addSegment());
        typeSegment(c.state, c.taxableLoaded);
        // Set after typeSegment and as text, so that "2x" reaches the editor's own conversion to a
        // number.
        editor.setSegNumberText(QString::fromLatin1(c.number));
        script.expect(MessageKind::Error, c.error);
        EXPECT_FALSE(editor.saveSegment());
        script.verify();
        // The cancel runs just where the refused segment is still in entry, so that the next case
        // can add its own.
        if (editor.segmentEditing())
            module.RouteSegmentTable.cancel();
    }
    EXPECT_EQ(segmentsOf("A1"), 1);

    // An edited segment whose jurisdiction was cleared is refused as well.
    module.RouteSegmentTable.first();
    // The same rule has to hold on the edit path, where the row already exists; the count below
    // shows that the stored state is still IA.
    editor.editSegment();
    set(module.RouteSegmentTable, "StateID", db::Value());
    script.expect(MessageKind::Error, Refused);
    EXPECT_FALSE(editor.saveSegment());
    script.verify();
    EXPECT_EQ(count("SELECT count(*) FROM zynrouteseg WHERE StateID = 'IA'"), 1);
}

TEST_F(RouteEditorTest, RenameCarriesTheKeyToTheSegments) {
    storeRoute("I80E");
    storeRoute("I35N");
    for (int n : {10, 20})
        storeSegment("I80E", n);
    editor.show();

    goTo("I80E");
    // The key as it was before the edit is remembered here, since the segments still carry it when
    // the route is saved under its new one.
    editor.editRoute();
    EXPECT_EQ(editor.originalRouteKey().toStdString(), "I80E");
    set(module.RouteTable, "RouteKey", "I80W");
    ASSERT_TRUE(editor.saveRoute());
    EXPECT_EQ(segmentsOf("I80W"), 2);
    EXPECT_EQ(segmentsOf("I80E"), 0);
    // Once the rename is stored, the remembered key is cleared.
    EXPECT_TRUE(editor.originalRouteKey().isEmpty());

    // To a key already used: refused, the route and its segments as they were.
    goTo("I80W");
    editor.editRoute();
    set(module.RouteTable, "RouteKey", "I35N");
    script.expect(MessageKind::Error, QStringLiteral("This Route already exists."));
    EXPECT_FALSE(editor.saveRoute());
    script.verify();
    // A duplicate key ends the edit, whereas a rename that meets another clerk's segment, tested
    // next, keeps it open.
    EXPECT_FALSE(editor.routeEditing());
    EXPECT_EQ(count("SELECT count(*) FROM zynroute WHERE RouteKey = 'I80W'"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM zynroute"), 2);
    EXPECT_EQ(segmentsOf("I80W"), 2);
}

// A rename meets a segment another clerk added to the route meanwhile: the
// save writes nothing and says so, the route stays in its edit, and a second
// Save gives every stored segment the new key.
TEST_F(RouteEditorTest, ARenameMeetingAnotherClerksSegmentWritesNothing) {
    storeRoute("I80E");
    for (int n : {10, 20})
        storeSegment("I80E", n);
    TEditRoute dialog;
    ledgrix::test::showActive(dialog);
    QTest::keyClick(dialog.routeGrid, Qt::Key_E, Qt::ControlModifier);
    ASSERT_EQ(QApplication::focusWidget(), dialog.RouteKeyEdit);
    // End and Backspace turn I80E into I80, and the lower-case w typed next is stored as a
    // capital, giving I80W.
    QTest::keyClick(dialog.RouteKeyEdit, Qt::Key_End);
    QTest::keyClick(dialog.RouteKeyEdit, Qt::Key_Backspace);
    QTest::keyClicks(dialog.RouteKeyEdit, QStringLiteral("w"));
    // Committed after the edit began and before Save, which is what makes segment 30 a change the
    // editor has not seen.
    ledgrix::test::commitAsAnotherProgram(m_data.dataDir(),
        QStringLiteral("INSERT INTO zynrouteseg (RouteKey, RouteSegment, TaxableMilesLoaded, StateID) "
                       "VALUES ('I80E', 30, 5, 'IL')"));
    script.expect(MessageKind::Error,
                  QStringLiteral("Another user changed the segments of route I80E while you were working on it: the "
                                 "route segment 30 of route I80E was added. Your changes were not saved. The route "
                                 "keeps your change: press Save again to give the segments now stored the new key, "
                                 "or Ctrl+X to cancel."));
    QTest::keyClick(dialog.RouteKeyEdit, Qt::Key_S, Qt::ControlModifier);
    script.verify();
    // Neither half of the rename went through: the route keeps its old key, and so do all three
    // segments, the two first stored and the new one.
    EXPECT_EQ(count("SELECT count(*) FROM zynroute WHERE RouteKey = 'I80E'"), 1);
    EXPECT_EQ(segmentsOf("I80E"), 3);
    EXPECT_TRUE(dialog.editor().routeEditing());

    // The second Save takes segment 30 as known and expects no message, so all three segments move
    // to I80W.
    QTest::keyClick(dialog.RouteKeyEdit, Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(dialog.editor().routeEditing());
    EXPECT_EQ(count("SELECT count(*) FROM zynroute WHERE RouteKey = 'I80W'"), 1);
    EXPECT_EQ(segmentsOf("I80W"), 3);
    EXPECT_EQ(segmentsOf("I80E"), 0);
}

TEST_F(RouteEditorTest, PageAndRouteGuards) {
    editor.show();
    // No route is stored at this point, so a segment would have no key to belong to.
    script.expect(MessageKind::Error, QStringLiteral("You must enter a route before you can enter any segments."));
    EXPECT_FALSE(editor.addSegment());
    script.verify();

    editor.addRoute();
    set(module.RouteTable, "RouteKey", "X1");
    script.expect(MessageKind::Error,
                  QStringLiteral("You are currently adding or editing a Route record. You must save or cancel your "
                                 "entry before editing segments"));
    EXPECT_FALSE(editor.leaveRoutePage());
    script.verify();
    // The refusal leaves the typed route as it was, still waiting to be saved or cancelled.
    EXPECT_TRUE(editor.routeModified());

    script.expect(MessageKind::Confirmation, QStringLiteral("Cancel entry"), Answer::Yes);
    editor.cancelEntries();
    script.verify();
    EXPECT_FALSE(editor.routeEditing());
    // With the entry cancelled the page may be left even though no route exists; it is addSegment
    // that insists on one.
    EXPECT_TRUE(editor.leaveRoutePage());
}

// Segments are tied to a route by its key alone, so deleting the route leaves them stored, and a
// later route with the same key picks them up.
TEST_F(RouteEditorTest, DeletedRouteLeavesItsSegments) {
    storeRoute("R9");
    storeSegment("R9", 10);
    editor.show();
    goTo("R9");
    script.expect(MessageKind::Warning, QStringLiteral("Delete the current record - Are you sure?"), Answer::Yes);
    editor.delRoute();
    script.verify();
    EXPECT_EQ(count("SELECT count(*) FROM zynroute"), 0);
    EXPECT_EQ(segmentsOf("R9"), 1);
    // They show again under a new route of that key.
    newRoute("R9");
    EXPECT_EQ(editor.currentTotals().segments, 1);
}

TEST_F(RouteEditorTest, DialogAddsARouteAndASegment) {
    TEditRoute dialog;
    dialog.show();
    EXPECT_EQ(dialog.RouteEdit->currentIndex(), 0);
    // The click handlers are called directly, so this test covers their work and not the mouse or
    // the focus.
    dialog.AddBtnClick();
    set(module.RouteTable, "RouteKey", "US30");
    dialog.SaveBtnClick();
    ASSERT_FALSE(editor.routeEditing());

    dialog.RouteEdit->setCurrentIndex(1);
    dialog.rsAddBtnClick();
    EXPECT_EQ(dialog.RouteSegNumberEdit->text().toStdString(), "10");
    typeSegment("IA", "55");
    dialog.RouteSegNumberEdit->setText(QStringLiteral("15"));  // typed over the offered number
    dialog.rsSaveBtnClick();
    EXPECT_EQ(count("SELECT count(*) FROM zynrouteseg WHERE RouteKey = 'US30' AND RouteSegment = 15"), 1);
    // The next number follows the 15 that was stored and not the 10 that was offered: the first
    // multiple of ten above 15 is 20.
    EXPECT_EQ(dialog.RouteSegNumberEdit->text().toStdString(), "20");
    // Cancels the segment that Save started, so that closing the page finds no entry open.
    module.RouteSegmentTable.cancel();

    dialog.rsCloseBtnClick();
    EXPECT_EQ(dialog.RouteEdit->currentIndex(), 0);
    EXPECT_FALSE(module.RouteSegmentTable.filtered());
    dialog.closeBtnClick();
    EXPECT_FALSE(dialog.isVisible());
}

// The segment page's wider grid widens the dialog: standing at the screen's
// right edge, it moves back so that its right part and buttons stay on the screen.
TEST_F(RouteEditorTest, TheSegmentPageKeepsTheDialogOnTheScreen) {
    storeRoute("US30");
    storeSegment("US30", 10);
    // A long description makes the segment grid wider than the route grid, which the page turn
    // needs in order to widen the dialog.
    exec("UPDATE zynrouteseg SET SegmentDesc = 'COUNCIL BLUFFS TO DES MOINES BY WAY OF LINCOLN'");
    TEditRoute dialog;
    dialog.show();
    QApplication::processEvents();
    const QRect screen = dialog.screen()->availableGeometry();
    const int routePageWidth = dialog.frameGeometry().width();
    // QRect::right() is the last column inside the rectangle, hence the + 1. On a screen from 0 to
    // 1279, a dialog 800 wide goes to 480 and covers 480 to 1279, flush with the edge.
    dialog.move(screen.right() + 1 - routePageWidth, screen.top());
    QApplication::processEvents();

    QTest::keyClick(dialog.routeGrid, Qt::Key_PageDown, Qt::ControlModifier);
    ASSERT_EQ(dialog.RouteEdit->currentIndex(), 1);
    QApplication::processEvents();
    const QRect frame = dialog.frameGeometry();
    // Without this growth the checks after it would pass with nothing having had to move.
    EXPECT_GT(frame.width(), routePageWidth);  // the page turn widened it
    EXPECT_GE(frame.left(), screen.left());
    // On the screen, or as far left as it goes when it is wider than the screen.
    EXPECT_TRUE(frame.right() <= screen.right() || frame.left() == screen.left())
        << frame.left() << ".." << frame.right() << " on " << screen.left() << ".." << screen.right();
}

TEST_F(RouteEditorTest, CtrlKeysRunTheStepsOfThePageShown) {
    storeRoute("US30");
    TEditRoute dialog;
    dialog.show();
    // The keys go to the grid, which both pages share, so the page shown decides whether a route
    // or a segment is meant.
    const auto ctrl = [&](Qt::Key key) { QTest::keyClick(dialog.routeGrid, key, Qt::ControlModifier); };

    ctrl(Qt::Key_PageDown);
    ASSERT_EQ(dialog.RouteEdit->currentIndex(), 1);
    ctrl(Qt::Key_A);
    EXPECT_TRUE(dialog.editor().segmentEditing());
    EXPECT_FALSE(dialog.editor().routeEditing());
    EXPECT_EQ(dialog.RouteSegNumberEdit->text().toStdString(), "10");
    ctrl(Qt::Key_PageUp);  // not while a segment is entered
    EXPECT_EQ(dialog.RouteEdit->currentIndex(), 1);
    // The open segment has to be cancelled first, because Ctrl+PageUp was ignored while it was in
    // entry.
    script.expect(MessageKind::Confirmation, QStringLiteral("Cancel entry"), Answer::Yes);
    ctrl(Qt::Key_X);
    script.verify();
    EXPECT_FALSE(dialog.editor().segmentEditing());

    ctrl(Qt::Key_PageUp);
    ASSERT_EQ(dialog.RouteEdit->currentIndex(), 0);
    ctrl(Qt::Key_A);
    EXPECT_TRUE(dialog.editor().routeEditing());
    ctrl(Qt::Key_W);
    EXPECT_EQ(dialog.RouteEditStatusBar->currentMessage().toStdString(), "EditRoute");
    // Escape closes the dialog with a new route open but nothing typed in it: no question is
    // expected, and the count below shows that no empty route was stored.
    QTest::keyClick(dialog.RouteKeyEdit, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(count("SELECT count(*) FROM zynroute"), 1);
}

// The segment page keyed as a clerk does: Ctrl+A, then field by field with Tab.
class SegmentKeysTest : public RouteEditorTest {
protected:
    // Leaves each test in a new segment 10 of US30 with the focus in the state box. A failed
    // ASSERT here keeps the test body from running.
    void SetUp() override {
        storeRoute("US30");
        ledgrix::test::showActive(dialog);
        ctrl(Qt::Key_PageDown);
        ASSERT_EQ(dialog.RouteEdit->currentIndex(), 1);
        ctrl(Qt::Key_A);
        ASSERT_TRUE(dialog.editor().segmentInserting());
        ASSERT_EQ(focused(), dialog.routeSegStateLookup);
    }
    // Asked afresh for each key, so that typing follows the focus wherever Tab or a refusal has
    // put it.
    static QWidget* focused() { return QApplication::focusWidget(); }
    static void ctrl(Qt::Key key) { ledgrix::test::clickKey(focused(), key, Qt::ControlModifier); }
    static void type(const char* text) { ledgrix::test::clickKeys(focused(), QString::fromLatin1(text)); }
    static void tab() { ledgrix::test::pressTab(focused()); }
    std::int64_t stored(const char* state, int taxableLoaded) {
        return count("SELECT count(*) FROM zynrouteseg WHERE RouteKey = 'US30' AND StateID = ? AND "
                     "TaxableMilesLoaded = ?",
                     {state, taxableLoaded});
    }

    // Being a member of the derived class, it is built after the fixture's module and destroyed
    // before it.
    TEditRoute dialog;
};

TEST_F(SegmentKeysTest, ARefusedMileFieldTakesTheFocusAndTheCorrectionStaysThere) {
    type("IL");
    tab();
    EXPECT_EQ(focused(), dialog.RouteSegDescEdit);
    tab();
    ASSERT_EQ(focused(), dialog.TaxableLoadedEdit);
    type("-8");
    script.expect(MessageKind::Error, QStringLiteral("You must enter a valid number in the Taxable Loaded field"));
    ctrl(Qt::Key_S);
    script.verify();
    ASSERT_EQ(focused(), dialog.TaxableLoadedEdit);
    // The clerk's correction goes to the field named, not to the state.
    ledgrix::test::clickKey(focused(), Qt::Key_End);
    // Shift+Home from the end selects the whole text, so one Backspace clears "-8" before the new
    // number is typed.
    ledgrix::test::clickKey(focused(), Qt::Key_Home, Qt::ShiftModifier);
    ledgrix::test::clickKey(focused(), Qt::Key_Backspace);
    type("80");
    ctrl(Qt::Key_S);
    EXPECT_EQ(stored("IL", 80), 1);
    EXPECT_EQ(segmentsOf("US30"), 1);
}

// One letter is no state: leaving the box with it is refused with the box's
// own words, the focus and the letter staying; the whole code is then taken.
TEST_F(SegmentKeysTest, OneLetterIsNoStateAndTheWholeCodeIsTaken) {
    type("I");
    script.expect(MessageKind::Error,
                  QStringLiteral("'I' is not a state or province code: type a code of the state list in the State "
                                 "field"));
    tab();
    script.verify();
    QApplication::processEvents();
    ASSERT_EQ(focused(), dialog.routeSegStateLookup);
    EXPECT_EQ(dialog.routeSegStateLookup->currentText().toStdString(), "I");  // not completed to IA
    // The refused letter leaves the "I" in place, so the "l" typed next completes it to IL, in
    // capitals.
    type("X");  // no code goes on IX: refused as typed
    EXPECT_EQ(dialog.routeSegStateLookup->currentText().toStdString(), "I");
    type("l");
    EXPECT_EQ(dialog.routeSegStateLookup->currentText().toStdString(), "IL");
    tab();
    EXPECT_EQ(focused(), dialog.RouteSegDescEdit);
    tab();
    type("55");
    ctrl(Qt::Key_S);
    EXPECT_EQ(stored("IL", 55), 1);
    EXPECT_EQ(segmentsOf("US30"), 1);
}

// Save starts the next segment; Add then keeps it, with the focus in State
// and no box: what the clerk types lands whole, field by field.
TEST_F(SegmentKeysTest, SaveThenAddLeavesTheStateReadyForTheNextSegment) {
    // The opening check also tests the round before: after Ctrl+S and Ctrl+A the focus must be
    // back in the state box, or the next segment would be typed into the wrong field.
    const auto keySegment = [this](const char* state, const char* description, const char* miles) {
        ASSERT_EQ(focused(), dialog.routeSegStateLookup);
        type(state);
        tab();
        type(description);
        tab();
        type(miles);
        ctrl(Qt::Key_S);
        // Save has already started a segment, and Ctrl+A must neither ask about it nor start a
        // second one.
        ctrl(Qt::Key_A);
        QApplication::processEvents();
    };
    keySegment("IL", "I-80 TO JOLIET", "45");
    keySegment("IN", "I-74 TO INDY", "100");
    keySegment("KY", "I-64 TO LOU", "75");
    EXPECT_TRUE(dialog.editor().segmentInserting());
    // State, description and miles are matched together, so a first letter lost or a value landing
    // in the neighbouring field would bring the count below 3.
    EXPECT_EQ(count("SELECT count(*) FROM zynrouteseg WHERE RouteKey = 'US30' AND ((StateID = 'IL' AND SegmentDesc "
                    "= 'I-80 TO JOLIET' AND TaxableMilesLoaded = 45) OR (StateID = 'IN' AND SegmentDesc = 'I-74 TO "
                    "INDY' AND TaxableMilesLoaded = 100) OR (StateID = 'KY' AND SegmentDesc = 'I-64 TO LOU' AND "
                    "TaxableMilesLoaded = 75))"),
              3);
    EXPECT_EQ(segmentsOf("US30"), 3);
    // Segments 10, 20 and 30 are stored. Had Ctrl+A used up numbers of its own, this would be
    // higher than 40.
    EXPECT_EQ(dialog.RouteSegNumberEdit->text().toStdString(), "40");
}

TEST_F(SegmentKeysTest, AStateChosenFromTheListIsTaken) {
    type("I");
    ledgrix::test::clickKey(focused(), Qt::Key_Down);
    const std::string chosen = dialog.routeSegStateLookup->currentText().toStdString();
    // Which code the Down key picks is left open; it must be a whole one of two letters, and the
    // table must hold the same.
    EXPECT_EQ(chosen.size(), 2u);
    EXPECT_EQ(text(module.RouteSegmentTable, "StateID"), chosen);
}

// A number typed wrong still in its field: one Ctrl+S shows the field's own
// refusal and no other box, and the text stays for correction.
TEST_F(SegmentKeysTest, OneCtrlSOnANumberTypedWrongShowsTheFieldsOwnRefusal) {
    type("IL");
    tab();
    tab();
    ASSERT_EQ(focused(), dialog.TaxableLoadedEdit);
    type("7.7.7");
    script.expect(MessageKind::Error, QStringLiteral("'7.7.7' is not a valid number in the Taxable Loaded field"));
    ctrl(Qt::Key_S);
    script.verify();
    EXPECT_EQ(focused(), dialog.TaxableLoadedEdit);
    EXPECT_EQ(dialog.TaxableLoadedEdit->text().toStdString(), "7.7.7");
    EXPECT_EQ(segmentsOf("US30"), 0);
    // The refused segment is still in entry, so Ctrl+X asks before dropping it.
    script.expect(MessageKind::Confirmation, QStringLiteral("Cancel entry"), Answer::Yes);
    ctrl(Qt::Key_X);
}

// The segment grid shows the miles as typed, in one form on every row:
// stored, newly saved and edited alike.
TEST_F(SegmentKeysTest, TheSegmentGridShowsTheMilesAsTyped) {
    type("IL");
    tab();
    tab();
    type("105");
    tab();
    type("12.5");
    ctrl(Qt::Key_S);
    ASSERT_EQ(segmentsOf("US30"), 1);
    ASSERT_TRUE(dialog.editor().segmentInserting());
    type("IA");
    tab();
    tab();
    type("7");
    tab();
    // The zero is typed out, to show that it appears as "0" and not as a blank or with decimals.
    type("0");
    ctrl(Qt::Key_S);
    ASSERT_EQ(segmentsOf("US30"), 2);
    QAbstractItemModel& grid = *dialog.routeGrid->model();
    QStringList shown;
    for (int row = 0; row < grid.rowCount(); ++row)
        shown << grid.index(row, 2).data().toString() + u' ' + grid.index(row, 3).data().toString();
    // Save has started a third segment, which may have a row of its own, so the first two rows
    // alone are compared.
    EXPECT_EQ(shown.mid(0, 2), (QStringList{QStringLiteral("105 12.5"), QStringLiteral("7 0")}));
}

// Add, Edit, Del and Save of both pages carry access keys that no other
// caption of their page holds.
TEST_F(SegmentKeysTest, RouteAndSegmentButtonsHaveAccessKeysOfTheirOwn) {
    // The setup left the segment page showing, so its buttons are checked first, each against the
    // captions of the page it stands on.
    for (QPushButton* button : {dialog.rsAddBtn, dialog.rsEditBtn, dialog.rsDelBtn, dialog.rsSaveBtn}) {
        EXPECT_EQ(ledgrix::test::accessKeyFault(button), QString());
    }
    // The segment begun in the setup has to go before Ctrl+PageUp will turn back to the routes.
    script.expect(MessageKind::Confirmation, QStringLiteral("Cancel entry"), Answer::Yes);
    ctrl(Qt::Key_X);
    script.verify();
    ctrl(Qt::Key_PageUp);
    ASSERT_EQ(dialog.RouteEdit->currentIndex(), 0);
    for (QPushButton* button : {dialog.AddBtn, dialog.EditBtn, dialog.DelBtn, dialog.SaveBtn}) {
        EXPECT_EQ(ledgrix::test::accessKeyFault(button), QString());
    }
}

}  // namespace
}  // namespace ledgrix::entry::test
