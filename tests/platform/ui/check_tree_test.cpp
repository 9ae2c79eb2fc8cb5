// A check tree filled from stored rows follows what another program saves:
// it fills itself again keeping the clerk's ticks on the nodes still there,
// drops the nodes gone, adds new ones once, and never tells the refill as
// the clerk's own checking.

#include "platform/db/errors.h"
#include "platform/ui/catch_up.h"
#include "platform/ui/check_tree.h"
#include "support/db_fixture.h"
#include "support/key_input.h"

#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidgetItem>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <vector>

namespace ledgrix::ui::test {
namespace {

QStringList texts(const CheckTree& tree) {
    QStringList out;
    for (const QTreeWidgetItem* node : tree.nodes()) out << node->text(0);
    return out;
}

QString currentText(const CheckTree& tree) { return tree.currentItem() ? tree.currentItem()->text(0) : QString(); }

// A tree over the table "unit" (key, name), by name, in a window of its own.
class StoredTreeTest : public ledgrix::test::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        shellWrite(QStringLiteral("CREATE TABLE unit (UnitKey INTEGER PRIMARY KEY, Name TEXT);"
                                  "INSERT INTO unit VALUES (1, 'ALPHA'), (2, 'BRAVO'), (3, 'CHARLIE'), "
                                  "(4, 'DELTA')"));
        (new QVBoxLayout(&window))->addWidget(tree);
        QObject::connect(tree, &CheckTree::nodeStateChanged, [this] { ++userChanges; });
        QObject::connect(tree, &CheckTree::refilled, [this] { ++refills; });
        tree->fillBy([this](CheckTree& t) {
            auto rows = database().prepare(QStringLiteral("SELECT UnitKey, Name FROM unit ORDER BY Name"));
            while (rows->step()) t.addNode(rows->column(1).toString(), static_cast<int>(rows->column(0).toInt()));
        });
    }
    void TearDown() override {
        window.close();
        DbTest::TearDown();
    }
    void otherProgram(const char* sql) { ledgrix::test::commitAsAnotherProgram(dataDir(), QString::fromUtf8(sql)); }
    QTreeWidgetItem* node(const QString& text) const {
        const auto found = tree->findItems(text, Qt::MatchExactly);
        return found.isEmpty() ? nullptr : found.first();
    }

    QWidget window;
    CheckTree* tree = new CheckTree(&window);
    int userChanges = 0;
    int refills = 0;
};

TEST_F(StoredTreeTest, AnotherProgramsSaveRefillsTheTreeKeepingTheClerksTicks) {
    node("BRAVO")->setCheckState(0, Qt::Unchecked);  // as the clerk's click does
    node("DELTA")->setCheckState(0, Qt::Unchecked);
    ASSERT_EQ(2, userChanges);

    otherProgram("DELETE FROM unit WHERE UnitKey = 4;"
                 "UPDATE unit SET Name = 'BRAVO 2' WHERE UnitKey = 2;"
                 "INSERT INTO unit VALUES (5, 'ECHO'), (6, 'AARDVARK')");
    catchUpWithOthers();
    EXPECT_EQ((QStringList{"AARDVARK", "ALPHA", "BRAVO 2", "CHARLIE", "ECHO"}), texts(*tree));
    // The renamed tractor keeps its tick by its key; new ones come checked.
    EXPECT_EQ((QList<Qt::CheckState>{Qt::Checked, Qt::Checked, Qt::Unchecked, Qt::Checked, Qt::Checked}),
              tree->checkStates());
    EXPECT_EQ((QVariantList{6, 1, 3, 5}), tree->checkedData());
    EXPECT_EQ(2, userChanges);  // the refill is not the clerk's checking
    EXPECT_EQ(1, refills);

    catchUpWithOthers();  // nothing new saved
    tree->refill();       // and a refill without news
    EXPECT_EQ((QStringList{"AARDVARK", "ALPHA", "BRAVO 2", "CHARLIE", "ECHO"}), texts(*tree));
    EXPECT_EQ(2, refills);
    EXPECT_EQ(2, userChanges);
}

TEST_F(StoredTreeTest, TheClerksKeysCatchUpBeforeTheyMove) {
    ledgrix::test::showActive(window);
    ledgrix::test::moveFocus(tree);
    tree->setCurrentItem(node("BRAVO"));
    otherProgram("DELETE FROM unit WHERE UnitKey = 3; INSERT INTO unit VALUES (7, 'BRAVISSIMO')");
    QTest::keyClick(tree, Qt::Key_Down);
    EXPECT_EQ((QStringList{"ALPHA", "BRAVISSIMO", "BRAVO", "DELTA"}), texts(*tree));
    EXPECT_EQ(QStringLiteral("DELTA"), currentText(*tree));  // the node after BRAVO as stored now
    QTest::keyClick(tree, Qt::Key_Space);
    EXPECT_EQ(Qt::Unchecked, node("DELTA")->checkState(0));
    EXPECT_EQ(1, userChanges);
    EXPECT_EQ(1, refills);
}

TEST_F(StoredTreeTest, ItsWindowBecomingActiveAgainCatchesUp) {
    ledgrix::test::showActive(window);
    QWidget elsewhere;
    ledgrix::test::showActive(elsewhere);
    otherProgram("DELETE FROM unit WHERE UnitKey = 1");
    ledgrix::test::showActive(window);
    QApplication::processEvents();  // the watch catches up once the activation is over
    EXPECT_EQ((QStringList{"BRAVO", "CHARLIE", "DELTA"}), texts(*tree));
}

// Nodes as the fill gives them, in memory: the refill's matching itself (on
// a data set of its own, which the clerk's moves look at).
class TreeRefillTest : public ledgrix::test::DbTest {
protected:
    struct Row {
        QString parent;  // "" for a top-level node
        QString text;
        QVariant key;    // none: matched by text
    };
    TreeRefillTest() {
        tree.fillBy([this](CheckTree& t) {
            if (failNextFill) {
                failNextFill = false;
                throw db::DbError(QStringLiteral("database is locked"));
            }
            for (const Row& row : rows) {
                const auto parents = t.findItems(row.parent, Qt::MatchExactly);
                t.addNode(row.text, row.key, row.parent.isEmpty() || parents.isEmpty() ? nullptr : parents.first());
            }
        });
        QObject::connect(&tree, &CheckTree::refilled, [this] { ++refills; });
    }
    QTreeWidgetItem* child(const QString& parent, const QString& text) const {
        for (QTreeWidgetItem* node : tree.nodes())
            if (node->parent() && node->parent()->text(0) == parent && node->text(0) == text) return node;
        return nullptr;
    }

    std::vector<Row> rows;
    bool failNextFill = false;
    int refills = 0;
    CheckTree tree;
};

TEST_F(TreeRefillTest, NodesAreMatchedAlongTheirPathByDataOrText) {
    rows = {{"", "EAST", {}}, {"EAST", "T1", 1}, {"EAST", "T2", 2}, {"", "WEST", {}}, {"WEST", "T1", 1}};
    tree.refill();
    child("EAST", "T1")->setCheckState(0, Qt::Unchecked);
    tree.topLevelItem(0)->setExpanded(true);  // EAST open, WEST closed
    // The groups change places; the same key under each group stays apart.
    rows = {{"", "WEST", {}}, {"WEST", "T1", 1}, {"", "EAST", {}}, {"EAST", "T1", 1}, {"EAST", "T2", 2}};
    tree.refill();
    EXPECT_EQ(Qt::Unchecked, child("EAST", "T1")->checkState(0));
    EXPECT_EQ(Qt::Checked, child("EAST", "T2")->checkState(0));
    EXPECT_EQ(Qt::PartiallyChecked, child("EAST", "T1")->parent()->checkState(0));
    EXPECT_EQ(Qt::Checked, child("WEST", "T1")->checkState(0));
    EXPECT_TRUE(child("EAST", "T1")->parent()->isExpanded());
    EXPECT_FALSE(child("WEST", "T1")->parent()->isExpanded());
    EXPECT_EQ(5, tree.nodeCount());  // none twice
}

TEST_F(TreeRefillTest, TheCurrentNodeAndTheViewStayOnTheSameNodes) {
    for (int key = 1; key <= 60; ++key) rows.push_back({"", QStringLiteral("TRIP %1").arg(key), key});
    tree.refill();
    tree.resize(200, 120);
    tree.show();
    tree.setCurrentItem(tree.topLevelItem(29));  // TRIP 30
    tree.scrollToItem(tree.topLevelItem(19), QAbstractItemView::PositionAtTop);
    ASSERT_EQ(QStringLiteral("TRIP 20"), tree.itemAt(0, 0)->text(0));
    // A trip above the view goes, two new ones come first.
    rows.erase(rows.begin() + 4);
    rows.insert(rows.begin(), {{"", "TRIP 62", 62}, {"", "TRIP 61", 61}});
    tree.refill();
    EXPECT_EQ(QStringLiteral("TRIP 30"), currentText(tree));
    EXPECT_EQ(QStringLiteral("TRIP 20"), tree.itemAt(0, 0)->text(0));
    // The current node gone: the one now in its place.
    rows.erase(rows.begin() + 30);  // TRIP 30
    tree.refill();
    EXPECT_EQ(QStringLiteral("TRIP 31"), currentText(tree));
}

TEST_F(TreeRefillTest, RowsThatCannotBeReadNowLeaveTheNodesForTheNextMove) {
    rows = {{"", "A", 1}, {"", "B", 2}};
    tree.refill();
    tree.topLevelItem(1)->setCheckState(0, Qt::Unchecked);
    rows.push_back({"", "C", 3});
    failNextFill = true;
    tree.refill();
    EXPECT_EQ((QStringList{"A", "B"}), texts(tree));
    EXPECT_EQ((QVariantList{1}), tree.checkedData());
    EXPECT_EQ(1, refills);  // the failed one does not tell
    QTest::keyClick(&tree, Qt::Key_Home);  // the clerk's next move reads them
    EXPECT_EQ((QStringList{"A", "B", "C"}), texts(tree));
    EXPECT_EQ((QVariantList{1, 3}), tree.checkedData());
    EXPECT_EQ(2, refills);
}

}  // namespace
}  // namespace ledgrix::ui::test
