// The frame every report options dialog shares: the default quarter, the
// check-tree option rules, Print's problem box, and a run's tidy-up after a
// failure or a stop.
#include "report_fixture.h"

#include "platform/ui/check_tree.h"
#include "reports/report_options_frame.h"
#include "reports/report_problems.h"
#include "reports/selected_only_option.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>

namespace ledgrix::test {
namespace {

using reports::ReportOptionsFrame;
using reports::ReportProblems;
using reports::ReportRun;
using reports::SelectedOnlyOption;
using ui::MessageKind;

ledgrix::Date d(int y, int m, int dd) { return ledgrix::Date::fromYmd(y, m, dd); }

// In each case the expected range is the earlier of two quarters: the one holding the latest trip
// and the one before today's. For 20 August with a trip on 1 February those are January to March
// and April to June, so the trip's quarter is taken. A trip dated 1 May seen from 2 April lies in
// today's quarter, so January to March is taken.
TEST(DefaultQuarter, LatestTripDecidesBetweenItsQuarterAndThePreviousOne) {
    const struct {
        ledgrix::Date today, lastTrip, start, end;
    } cases[] = {
        // Latest trip in today's quarter: the quarter before today's.
        {d(2026, 3, 14), d(2026, 2, 1), d(2025, 10, 1), d(2025, 12, 31)},
        // Latest trip two quarters back: that trip's quarter.
        {d(2026, 8, 20), d(2026, 2, 1), d(2026, 1, 1), d(2026, 3, 31)},
        // Latest trip on the last day of the previous quarter: that quarter.
        {d(2026, 4, 2), d(2026, 3, 31), d(2026, 1, 1), d(2026, 3, 31)},
        // Latest trip after today: the quarter before today's.
        {d(2026, 4, 2), d(2026, 5, 1), d(2026, 1, 1), d(2026, 3, 31)},
    };
    for (const auto& c : cases) {
        const reports::DateRange range = reports::defaultQuarter(c.today, c.lastTrip);
        EXPECT_EQ(c.start, range.start);
        // The end is the quarter's last day itself, not the first day of the next one.
        EXPECT_EQ(c.end, range.end);
    }
}

TEST(ReportProblemsText, OneProblemALineEachWithItsSolution) {
    ReportProblems problems;
    // The start is one day after the end, which adds the first problem with its solution on the
    // same line.
    reports::checkDateOrder(problems, d(2026, 3, 2), d(2026, 3, 1));
    // NextLine puts a line break between problem and solution. Without a placement, as in the next
    // call, one space joins them.
    problems.add("Too many tractors are checked.", "Solution: Check at most 50 tractors.",
                 ReportProblems::Placement::NextLine);
    problems.add("No group is chosen.", "Choose a group.");
    EXPECT_EQ(QStringLiteral("The report start date must be earlier than the report end date. Solution: Change the "
                             "dates so that the start date is earlier than the end date.\r\n"
                             "Too many tractors are checked.\r\nSolution: Check at most 50 tractors.\r\n"
                             "No group is chosen. Solution: Choose a group."),
              problems.text());
    // A range of a single day passes: equal dates add no problem, so the count stays at 3.
    reports::checkDateOrder(problems, d(2026, 3, 1), d(2026, 3, 1));
    EXPECT_EQ(3, problems.count());
}

// A dialog made of the frame, a tree of three nodes and its option.
class OptionsDialog : public QDialog {
public:
    OptionsDialog() {
        setObjectName(QStringLiteral("testSetup"));
        frame = new ReportOptionsFrame(*this, ReportOptionsFrame::LongRun::Yes);
        tree = new ui::CheckTree(this);
        // Keys run against the order of the nodes: index 0 holds key 3, index 1 key 2 and index 2
        // key 1. A test can then tell a node's key from its position.
        for (int key = 3; key >= 1; --key)
            tree->addNode(QStringLiteral("Node %1").arg(key), key);
        option = new QCheckBox(QStringLiteral("Include only selected tractors"), this);
        // The selection is built from references to the tree and the check box, so both must be
        // made before it.
        selection = new SelectedOnlyOption(*tree, *option, SelectedOnlyOption::PartialCheck::KeepOption, this);
    }
    ReportOptionsFrame* frame;
    ui::CheckTree* tree;
    QCheckBox* option;
    SelectedOnlyOption* selection;
};

class OptionsFrame : public ReportTest {};

TEST_F(OptionsFrame, UncheckingSetsTheOptionAndCheckingEveryNodeClearsIt) {
    OptionsDialog dialog;
    QTreeWidgetItem* node = dialog.tree->nodes().at(1);
    node->setCheckState(0, Qt::Unchecked);
    EXPECT_TRUE(dialog.option->isChecked());
    // A second node is unchecked so that checking the first one again leaves the tree mixed
    // instead of full.
    dialog.tree->nodes().at(0)->setCheckState(0, Qt::Unchecked);
    // Cleared by hand while two nodes are unchecked. If checking a node in a mixed tree set the
    // option again, the next expectation would fail.
    dialog.option->setChecked(false);
    node->setCheckState(0, Qt::Checked);  // still mixed: this dialog keeps the option as it is
    EXPECT_FALSE(dialog.option->isChecked());
    dialog.tree->nodes().at(0)->setCheckState(0, Qt::Checked);
    EXPECT_FALSE(dialog.option->isChecked());
}

TEST_F(OptionsFrame, AllNoneAndInvert) {
    OptionsDialog dialog;
    // Set by hand while every node is checked, so that its clearing by invert() can be seen.
    dialog.option->setChecked(true);
    dialog.selection->invert();  // all checked before: none now, option cleared
    EXPECT_TRUE(dialog.tree->noneChecked());
    EXPECT_FALSE(dialog.option->isChecked());
    dialog.tree->nodes().at(0)->setCheckState(0, Qt::Checked);
    dialog.selection->invert();  // mixed before: option set
    EXPECT_EQ((QList<Qt::CheckState>{Qt::Unchecked, Qt::Checked, Qt::Checked}), dialog.tree->checkStates());
    EXPECT_TRUE(dialog.option->isChecked());
    // Keys come in the order of the tree, not sorted: nodes 1 and 2 are checked, which gives 2 and
    // then 1.
    EXPECT_EQ((db::Values{db::Value(2), db::Value(1)}), dialog.selection->checkedKeyValues());
    dialog.selection->all();
    EXPECT_TRUE(dialog.tree->allChecked());
    EXPECT_FALSE(dialog.option->isChecked());
    // all() has just cleared the option, so it is set again to show that none() clears it too.
    dialog.option->setChecked(true);
    dialog.selection->none();
    EXPECT_TRUE(dialog.tree->noneChecked());
    EXPECT_FALSE(dialog.option->isChecked());
}

TEST_F(OptionsFrame, EmptySelectionAndReversedDatesAreOneBoxAndNoQuery) {
    OptionsDialog dialog;
    dialog.selection->none();
    // This must follow none(), which clears the option, unlike unchecking a single node, which
    // sets it. An empty tree counts as a problem here because the option is on.
    dialog.option->setChecked(true);
    bool gathered = false;
    script.expect(MessageKind::Error,
                  "The report start date must be earlier than the report end date. Solution: Change the dates so that "
                  "the start date is earlier than the end date.\r\n"
                  "No tractors are selected. Solution: Check at least one of the tractors or clear the option "
                  "\"Include only selected tractors\".");
    dialog.frame->print([&](ReportRun&) {
        ReportProblems problems;
        reports::checkDateOrder(problems, d(2026, 3, 2), d(2026, 3, 1));
        dialog.selection->check(problems, dialog.selection->emptySelectionProblem(QStringLiteral("tractors")));
        // Both checks add to the same list before it is shown, so one box carries both texts. A
        // true result means the box was shown, and the early return keeps the gathering step from
        // being reached.
        if (problems.showIfAny())
            return;
        gathered = true;
    });
    EXPECT_FALSE(gathered);
    EXPECT_TRUE(dialog.frame->printBtn()->isEnabled());
}

TEST_F(OptionsFrame, FailingRunShowsItsReasonAndTidiesUp) {
    openTables({&module.TruckTable});
    addTruck(1, "A");
    addTruck(2, "B");
    // An index other than the one the run sets, so the check after the run can tell that the old
    // one came back.
    module.TruckTable.setIndexName(QStringLiteral("idxTruckKey"));
    module.TruckTable.last();
    OptionsDialog dialog;
    script.expect(MessageKind::Error, QStringLiteral("Disk full"));
    const bool completed = dialog.frame->print([&](ReportRun& run) {
        run.busy();
        // The filter, the index and the borrowed query all go through the run, which is how it
        // knows what to undo. After the failure the filter is off, the former index is back and
        // the query is closed and unprepared.
        run.setFilter(module.TruckTable, QStringLiteral("TruckID = 'A'"));
        run.setIndex(module.TruckTable, QStringLiteral("TruckIDIdx"));
        run.borrow(module.adhoc).setSql(QStringLiteral("select TruckID from \":zyn:zynTruck.db\""));
        module.adhoc.open();
        run.beginItems(2);
        run.step();
        EXPECT_FALSE(dialog.frame->printBtn()->isEnabled());
        EXPECT_FALSE(dialog.frame->closeBtn()->isEnabled());
        EXPECT_TRUE(dialog.frame->abortBtn()->isEnabled());
        // Thrown after one of two items, with the busy cursor on and the query open. print()
        // doesn't let the error out: it shows the text in an error box and returns false.
        throw db::DbError(QStringLiteral("Disk full"));
    });
    EXPECT_FALSE(completed);
    EXPECT_TRUE(dialog.frame->printBtn()->isEnabled());
    EXPECT_TRUE(dialog.frame->closeBtn()->isEnabled());
    EXPECT_FALSE(dialog.frame->abortBtn()->isEnabled());
    EXPECT_EQ(0, ui::BusyCursor::depth());
    EXPECT_FALSE(module.TruckTable.filtered());
    EXPECT_EQ(QStringLiteral("idxTruckKey"), module.TruckTable.indexName());
    EXPECT_FALSE(module.adhoc.active());
    EXPECT_FALSE(module.adhoc.prepared());
}

TEST_F(OptionsFrame, ConfirmedStopEndsSilently) {
    OptionsDialog dialog;
    script.expect(MessageKind::Confirmation, reports::StopReportConfirmText, ui::Answer::Yes);
    int built = 0;
    const bool completed = dialog.frame->print([&](ReportRun& run) {
        run.beginItems(3);
        for (int i = 0; i < 3; ++i) {
            // The first pass counts one item. In the second, Stop is clicked and answered Yes, and
            // control leaves the loop before the count is raised, so it stays at 1 and the third
            // pass never starts.
            if (i == 1)
                dialog.frame->abortBtn()->click();
            run.step();
            ++built;
        }
    });
    EXPECT_FALSE(completed);
    EXPECT_EQ(1, built);
    EXPECT_TRUE(dialog.frame->printBtn()->isEnabled());
}

TEST_F(OptionsFrame, EscClicksCloseUnlessARunHoldsIt) {
    OptionsDialog dialog;
    int closeClicks = 0;
    QObject::connect(dialog.frame->closeBtn(), &QPushButton::clicked, [&] { ++closeClicks; });
    const auto pressEsc = [&dialog] {
        // sendEvent delivers the key before it returns, so the click count can be checked right
        // after.
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(&dialog, &esc);
    };
    dialog.frame->print([&](ReportRun& run) {
        run.beginItems(1);
        pressEsc();
    });
    EXPECT_EQ(0, closeClicks);
    pressEsc();
    // The total is 1, not 2: the Esc pressed during the run was dropped, not kept until the run
    // ended.
    EXPECT_EQ(1, closeClicks);
}

}  // namespace
}  // namespace ledgrix::test
