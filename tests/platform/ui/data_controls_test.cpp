/*
 * Checks the widgets that show and change a dataset: bound edits, combos and check boxes, the grid
 * and its model, and the navigator, plus the check tree, which needs no dataset. The fixture opens
 * a table of three drivers, and tests drive both directions: moving or changing the table must
 * show in the widget, and acting on the widget must reach the table. A widget's change first puts
 * the row in edit state; it is kept by post and dropped by cancel. Message boxes are answered by a
 * script set up beforehand.
 */
#include "platform/ui/check_tree.h"
#include "platform/ui/dataset_model.h"
#include "platform/ui/dataset_navigator.h"
#include "platform/ui/field_binding.h"
#include "platform/ui/app_services.h"
#include "support/db_fixture.h"
#include "support/message_script.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QToolButton>
#include <QHeaderView>
#include <gtest/gtest.h>

using namespace ledgrix;
using namespace ledgrix::ui;
using ledgrix::test::dataSetAlias;
using State = db::Dataset::State;

namespace {

void ensureApplication() {
    // QApplication keeps a reference to argc and uses argv for its whole life, so both must be
    // static rather than locals.
    static int argc = 1;
    static char name[] = "ui_data_controls_test";
    static char* argv[] = {name, nullptr};
    // Never destroyed: Qt's own statics are gone by the time static objects die.
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
}

// Sends the key presses of `text` to the widget, as typing does.
void typeInto(QWidget& widget, const QString& text) {
    for (QChar c : text) {
        // The key code is 0 because a line edit inserts the event's text, whatever the code. One
        // event per character makes the binding react to each letter.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(&widget, &press);
    }
}

void pressKey(QWidget& widget, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&widget, &press);
}

class DataControlsTest : public test::DbTest {
protected:
    // The application must exist before a test creates its first widget. The date format and clock
    // set below belong to a shared service, so TearDown puts them back.
    void SetUp() override {
        ensureApplication();
        DbTest::SetUp();
        db::TableDef def;
        def.fileName = "zynDriver.db";
        def.fields = {db::longInt("DriverKey"), db::alpha("LastName", 20), db::date("Hired"),
                      db::money("Pay"), db::alpha("FuelType", 1), db::logical("Active")};
        def.indexes = {db::primaryIndex({"DriverKey"})};
        // Adams is first, Baker has a raw pay of 1234500, which is 123.45, and Clark has blanks in
        // all fields but key and name, to show how empty values appear.
        def.seedRows = {{1, "Adams", Date::fromYmd(2020, 1, 15), Fixed::fromInt(100), "D", true},
                        {2, "Baker", Date::fromYmd(2021, 6, 1), Fixed::fromRaw(1234500), "G", false},
                        {3, "Clark", Date(), db::Value(), db::Value(), db::Value()}};
        database().createTable(def);
        m_table = std::make_unique<db::Table>("DriverTable", "zynDriver.db", dataSetAlias());
        m_table->open();
        m_savedFormat = dateFormat().shortDateFormat();
        dateFormat().setShortDateFormat("mm/dd/yy");
        dateFormat().setClock([] { return DateTime{Date::fromYmd(2026, 5, 1), TimeOfDay{}}; });
    }
    void TearDown() override {
        dateFormat().setClock({});
        dateFormat().setShortDateFormat(m_savedFormat);
        // The table is closed and gone before the base fixture takes down its database, the
        // reverse of the order in SetUp.
        m_table.reset();
        DbTest::TearDown();
    }
    db::Table& table() { return *m_table; }
    // Reads the field of the current row, including a change not yet posted, so a test can look at
    // a value while the table is still in edit state.
    QString stored(const char* field) { return table().field(field).asString(); }

    std::unique_ptr<db::Table> m_table;
    QString m_savedFormat;
};

}  // namespace

TEST_F(DataControlsTest, EditShowsTheCurrentRowAndFollowsScrolls) {
    QLineEdit name, hired, pay;
    new EditBinding(&name, table(), "LastName");
    new EditBinding(&hired, table(), "Hired");
    new EditBinding(&pay, table(), "Pay");
    EXPECT_EQ(QString("Adams"), name.text());
    EXPECT_EQ(QString("01/15/20"), hired.text());
    EXPECT_EQ(QString("100.00"), pay.text());
    // The limit comes from the field's declared size, alpha("LastName", 20).
    EXPECT_EQ(20, name.maxLength());
    table().next();
    EXPECT_EQ(QString("Baker"), name.text());
    EXPECT_EQ(QString("123.45"), pay.text());
    table().last();
    EXPECT_EQ(QString("Clark"), name.text());
    EXPECT_EQ(QString(""), hired.text());
    // Closing the table leaves no current row, so the edit must go blank instead of keeping the
    // last name shown.
    table().close();
    EXPECT_EQ(QString(""), name.text());
}

TEST_F(DataControlsTest, TypingPutsTheRowInEditAndSetsTheField) {
    QLineEdit name;
    auto* binding = new EditBinding(&name, table(), "LastName");
    int written = 0;
    QObject::connect(binding, &FieldBinding::fieldWritten, [&] { ++written; });
    // With the old name selected, the first typed letter replaces it; otherwise "Young" would be
    // added to "Adams".
    name.selectAll();
    typeInto(name, "Young");
    EXPECT_EQ(State::Edit, table().state());
    EXPECT_EQ(QString("Young"), stored("LastName"));
    // The field is written at each keystroke, not on leaving: five letters give five signals.
    EXPECT_EQ(5, written);
    table().post();
    table().first();
    EXPECT_EQ(QString("Young"), stored("LastName"));
    EXPECT_EQ(QString("Young"), name.text());
}

TEST_F(DataControlsTest, FieldSetByCodeShowsInTheEdit) {
    QLineEdit name;
    new EditBinding(&name, table(), "LastName");
    table().edit();
    table().field("LastName").setValue(db::Value("Zimmer"));
    EXPECT_EQ(QString("Zimmer"), name.text());
    // Cancel drops the unposted "Zimmer", and the edit must follow back to the saved name without
    // the table moving.
    table().cancel();
    EXPECT_EQ(QString("Adams"), name.text());
}

TEST_F(DataControlsTest, UpperCaseEditTurnsLettersToCapitals) {
    QLineEdit name;
    auto* binding = new EditBinding(&name, table(), "LastName");
    // The capitals must reach the field as well as the display, so both are compared below.
    binding->setCharCase(EditBinding::CharCase::Upper);
    name.selectAll();
    typeInto(name, "mc");
    EXPECT_EQ(QString("MC"), name.text());
    EXPECT_EQ(QString("MC"), stored("LastName"));
}

TEST_F(DataControlsTest, TypedDateIsReadThroughTheShortDateFormat) {
    QLineEdit hired;
    new DateEditBinding(&hired, table(), "Hired");
    hired.selectAll();
    // The typed form is shorter than the field's own. The text stays as typed until Return, while
    // the field already holds the date 1977-03-07.
    typeInto(hired, "3/7/77");
    EXPECT_EQ(std::string("1977-03-07"), table().field("Hired").asDate().toIso());
    pressKey(hired, Qt::Key_Return);  // leaving shows the date in the field's own form
    EXPECT_EQ(QString("03/07/77"), hired.text());
}

TEST_F(DataControlsTest, TextThatIsNoDateIsRefusedOnLeaving) {
    QLineEdit hired;
    new EditBinding(&hired, table(), "Hired");
    test::ScopedMessageScript script;
    // The message is scripted before typing, so the answer is ready when Return brings up the
    // error. Typing itself only opens the edit state; the old date stays in the field.
    script.expect(MessageKind::Error, "'13/45/26' is not a valid date");
    hired.selectAll();
    typeInto(hired, "13/45/26");
    EXPECT_EQ(State::Edit, table().state());
    pressKey(hired, Qt::Key_Return);
    EXPECT_EQ(std::string("2020-01-15"), table().field("Hired").asDate().toIso());
    EXPECT_EQ(QString("13/45/26"), hired.text());  // kept for correction, never stored
}

TEST_F(DataControlsTest, EditOnAQueryIsReadOnly) {
    db::Query query("adhoc", dataSetAlias());
    // The descending order puts Clark first, which shows that the edit reads the query's row and
    // not the fixture table's.
    query.setSql("select LastName from zynDriver order by LastName desc");
    query.open();
    QLineEdit name;
    auto* binding = new EditBinding(&name, query, "LastName");
    EXPECT_EQ(QString("Clark"), name.text());
    // The binding and the widget must agree, so that typing cannot try to change a result that
    // takes no edits.
    EXPECT_TRUE(binding->readOnly());
    EXPECT_TRUE(name.isReadOnly());
}

TEST_F(DataControlsTest, ComboShowsItemsAndStoresValues) {
    QComboBox fuel;
    // The two lists run in parallel: the item at a position is shown and the value at the same
    // position is stored, so "D" selects Diesel at index 0.
    new ComboBinding(&fuel, table(), "FuelType", {"Diesel", "Gasoline", "Propane"}, {"D", "G", "P"});
    EXPECT_EQ(0, fuel.currentIndex());
    table().next();
    EXPECT_EQ(1, fuel.currentIndex());
    table().next();
    EXPECT_EQ(-1, fuel.currentIndex());  // blank
    // Setting the index from code does not send activated, so the test sends it as a user's choice
    // would. Index 2 stores "P".
    Q_EMIT fuel.activated(2);
    EXPECT_EQ(State::Edit, table().state());
    EXPECT_EQ(QString("P"), stored("FuelType"));
}

TEST_F(DataControlsTest, CheckBoxOnALogicalField) {
    QCheckBox active;
    new CheckBinding(&active, table(), "Active");
    EXPECT_TRUE(active.isChecked());
    table().next();
    EXPECT_FALSE(active.isChecked());
    // click() toggles the box as a user does, so Baker's false becomes true and the row goes into
    // edit state.
    active.click();
    EXPECT_EQ(State::Edit, table().state());
    EXPECT_TRUE(table().field("Active").asBool());
}

TEST_F(DataControlsTest, LookupComboListsAnotherDatasetAndStoresItsKey) {
    db::TableDef def;
    def.fileName = "zynTrip.db";
    def.fields = {db::longInt("TripKey"), db::longInt("DriverKey")};
    def.indexes = {db::primaryIndex({"TripKey"})};
    // Trip 10 has driver 2, so the combo must open on Baker at index 1.
    def.seedRows = {{10, 2}};
    database().createTable(def);
    db::Table trips("TripTable", "zynTrip.db", dataSetAlias());
    trips.open();
    QComboBox driver;
    // The first dataset and field receive the key; the second dataset supplies the list, by key
    // field and shown field.
    auto* binding = new LookupComboBinding(&driver, trips, "DriverKey", table(), "DriverKey", "LastName");
    ASSERT_EQ(3, driver.count());
    EXPECT_EQ(QString("Clark"), driver.itemText(2));
    EXPECT_EQ(1, driver.currentIndex());
    EXPECT_EQ(1, table().recNo());  // listing left the lookup table where it was
    // Choosing Clark at index 2 writes his key, 3, to the trip rather than the list position.
    Q_EMIT driver.activated(2);
    EXPECT_EQ(3, trips.field("DriverKey").asInt());
    EXPECT_EQ(3, binding->itemCount());
}

TEST_F(DataControlsTest, GridModelFollowsTheDataset) {
    // An empty title falls back to the field's name, and a field the table lacks still gets a
    // column, whose cells are blank.
    DatasetModel model(table(), {{"LastName", "Last Name"}, {"Pay", ""}, {"Missing", "Nothing"}});
    EXPECT_EQ(3, model.rowCount());
    EXPECT_EQ(3, model.columnCount());
    EXPECT_EQ(QVariant("Last Name"), model.headerData(0, Qt::Horizontal));
    EXPECT_EQ(QVariant("Pay"), model.headerData(1, Qt::Horizontal));
    EXPECT_EQ(QVariant("Baker"), model.data(model.index(1, 0)));
    EXPECT_EQ(QVariant("123.45"), model.data(model.index(1, 1)));
    EXPECT_EQ(QVariant(""), model.data(model.index(1, 2)));
    EXPECT_EQ(0, model.currentRow());

    table().last();
    EXPECT_EQ(2, model.currentRow());
    // Model rows count from 0, so row 1 is the second record, and the dataset itself moves there.
    ASSERT_TRUE(model.moveTo(1));
    EXPECT_EQ(QString("Baker"), stored("LastName"));

    table().edit();
    table().field("LastName").setValue(db::Value("Brown"));
    // The current row shows the edit buffer, so the new name appears before it is posted.
    EXPECT_EQ(QVariant("Brown"), model.data(model.index(1, 0)));
    table().post();

    table().append();
    // The row being added counts at once, at the end and marked "*". After posting it takes its
    // place by key, so key 0 puts Able in row 0.
    EXPECT_EQ(4, model.rowCount());
    EXPECT_EQ(QVariant("*"), model.headerData(3, Qt::Vertical));
    table().field("DriverKey").setValue(db::Value(0));
    table().field("LastName").setValue(db::Value("Able"));
    table().post();
    EXPECT_EQ(4, model.rowCount());
    EXPECT_EQ(QVariant("Able"), model.data(model.index(0, 0)));  // primary index order
    EXPECT_EQ(0, model.currentRow());

    table().setFilterText("LastName = 'B*'");
    table().setFiltered(true);
    // The filter leaves just Brown, the former Baker, and the model must shrink from four rows to
    // one.
    EXPECT_EQ(1, model.rowCount());
    EXPECT_EQ(QVariant("Brown"), model.data(model.index(0, 0)));
}

// A column of numbers shows every row with the decimals the most precise one
// needs (edited as stored), and each column opens at least as wide as its title.
TEST_F(DataControlsTest, GridNumberColumnsReadAlikeAndOpenWideEnoughForTheirTitles) {
    db::TableDef def;
    def.fileName = "zynTripFuel.db";
    def.fields = {db::longInt("FuelEntryKey"), db::number("PricePerUnit"), db::number("FuelQuantity")};
    def.indexes = {db::primaryIndex({"FuelEntryKey"})};
    // 3.899 needs three decimals, so 4 is shown as 4.000, and 1092.125 does the same for the
    // quantities. A blank price stays blank and is not padded to zero.
    def.seedRows = {{1, Fixed::fromInt(4), Fixed::fromInt(83)},
                    {2, *Fixed::parse("3.899"), *Fixed::parse("1092.125")},
                    {3, db::Value(), Fixed::fromInt(1)}};
    database().createTable(def);
    db::Table fuel("TripFuelTable", "zynTripFuel.db", dataSetAlias());
    fuel.open();
    DatasetGrid grid;
    const QString title = QStringLiteral("Unit Price Paid At The Pump");
    grid.setDataset(&fuel, {{"PricePerUnit", title}, {"FuelQuantity", "Quantity"}});
    const QAbstractItemModel& m = *grid.model();
    EXPECT_EQ(QVariant("4.000"), m.data(m.index(0, 0)));
    EXPECT_EQ(QVariant("3.899"), m.data(m.index(1, 0)));
    EXPECT_EQ(QVariant(""), m.data(m.index(2, 0)));
    EXPECT_EQ(QVariant("83.000"), m.data(m.index(0, 1)));
    EXPECT_EQ(QVariant("1.000"), m.data(m.index(2, 1)));
    // The edit role gives the value without the padding, so an editor does not open with decimals
    // nobody entered.
    EXPECT_EQ(QVariant("4"), m.data(m.index(0, 0), Qt::EditRole));
    // Strictly greater, because the bare text width leaves no room for the header's margins.
    EXPECT_GT(grid.columnWidth(0), grid.horizontalHeader()->fontMetrics().horizontalAdvance(title));
}

TEST_F(DataControlsTest, GridSelectionMovesTheDataset) {
    DatasetGrid grid;
    grid.setDataset(&table());
    // With no column list, the grid makes one column for each of the six fields.
    EXPECT_EQ(6, grid.model()->columnCount());
    grid.selectionModel()->setCurrentIndex(grid.model()->index(2, 0),
                                           QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Grid rows count from 0 and record numbers from 1, so row 2 is record 3. The move back to the
    // first record then tests the opposite direction.
    EXPECT_EQ(3, table().recNo());
    table().first();
    EXPECT_EQ(0, grid.currentIndex().row());
}

TEST_F(DataControlsTest, GridColumnsAreNoNarrowerThanTheirTitles) {
    DatasetGrid grid;
    grid.setDataset(&table(), {{QStringLiteral("LastName"), QStringLiteral("NonTaxable Miles Loaded Last Name")}});
    QHeaderView* header = grid.horizontalHeader();
    // The size hint is the header's own measure of what the title needs, margins included.
    EXPECT_GE(header->sectionSize(0), header->sectionSizeHint(0));
}

TEST_F(DataControlsTest, NavigatorEnablesWhatCanRunAndRunsIt) {
    DatasetNavigator nav;
    nav.setDataset(&table());
    auto enabled = [&](DatasetNavigator::Button b) { return nav.button(b)->isEnabled(); };
    using B = DatasetNavigator::Button;
    // On the first row there is nothing to go back to, and in browse state there is nothing to
    // post.
    EXPECT_FALSE(enabled(B::First));
    EXPECT_TRUE(enabled(B::Next));
    EXPECT_TRUE(enabled(B::Edit));
    EXPECT_FALSE(enabled(B::Post));

    std::vector<B> clicks;
    QObject::connect(&nav, &DatasetNavigator::clicked, [&](B b) { clicks.push_back(b); });
    nav.click(B::Last);
    EXPECT_EQ(3, table().recNo());
    // The buttons follow the new position by themselves: on the last row Next goes off and Prior
    // comes on.
    EXPECT_FALSE(enabled(B::Next));
    EXPECT_TRUE(enabled(B::Prior));

    nav.click(B::Edit);
    EXPECT_EQ(State::Edit, table().state());
    EXPECT_TRUE(enabled(B::Post));
    // Moving is shut off while the row is being edited, until Post or Cancel ends it.
    EXPECT_FALSE(enabled(B::Prior));
    nav.click(B::Cancel);
    EXPECT_EQ(State::Browse, table().state());

    {
        test::ScopedMessageScript script;
        // Refusing the question must leave the three records alone. Each script lives in its own
        // block, so it is finished before the next answer is set up.
        script.expect(MessageKind::Confirmation, "Delete record?", Answer::Cancel);
        nav.click(B::Delete);
    }
    EXPECT_EQ(3, table().recordCount());
    {
        test::ScopedMessageScript script;
        script.expect(MessageKind::Confirmation, "Delete record?", Answer::Ok);
        nav.click(B::Delete);
    }
    EXPECT_EQ(2, table().recordCount());
    // Delete was pressed twice but appears once: a refused deletion does not send clicked.
    EXPECT_EQ((std::vector<B>{B::Last, B::Edit, B::Cancel, B::Delete}), clicks);
}

TEST(CheckTree, AllNoneInvertAndCounts) {
    ensureApplication();
    CheckTree tree;
    int userChanges = 0;
    QObject::connect(&tree, &CheckTree::nodeStateChanged, [&] { ++userChanges; });
    QTreeWidgetItem* a = tree.addNode("A", 1);
    tree.addNode("B", 2);
    tree.addNode("C", 3);
    // Nodes are added checked, and adding them must not count as a change by the user.
    EXPECT_EQ(3, tree.checkedCount());
    EXPECT_TRUE(tree.allChecked());

    a->setCheckState(0, Qt::Unchecked);  // as the user's click does
    EXPECT_EQ(1, userChanges);
    EXPECT_EQ(2, tree.checkedCount());
    EXPECT_EQ((QVariantList{2, 3}), tree.checkedData());

    // B and C were checked, so inverting leaves only A. Below, inverting a fully checked tree
    // leaves nothing checked and returns false.
    EXPECT_TRUE(tree.invert());  // mixed before
    EXPECT_EQ((QVariantList{1}), tree.checkedData());
    tree.checkAll();
    EXPECT_EQ(3, tree.checkedCount());
    EXPECT_FALSE(tree.invert());  // all checked before
    EXPECT_TRUE(tree.noneChecked());
    tree.checkNone();
    EXPECT_EQ(0, tree.checkedCount());
    EXPECT_EQ(1, userChanges);  // All, None and Invert are not the user's changes
}

TEST(CheckTree, PartlyCheckedParentsDoNotCount) {
    ensureApplication();
    CheckTree tree;
    QTreeWidgetItem* fleet = tree.addNode("Fleet");
    QTreeWidgetItem* t1 = tree.addNode("T1", 1, fleet);
    tree.addNode("T2", 2, fleet);
    // A fully checked parent counts as a node too: Fleet, T1 and T2 make 3.
    EXPECT_EQ(3, tree.checkedCount());
    t1->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(Qt::PartiallyChecked, fleet->checkState(0));
    // Unchecking T1 makes Fleet partly checked, so neither counts and only T2 is left.
    EXPECT_EQ(1, tree.checkedCount());
    // States are listed with the parent before its children, in the order the nodes were added.
    EXPECT_EQ((QList<Qt::CheckState>{Qt::PartiallyChecked, Qt::Unchecked, Qt::Checked}), tree.checkStates());
    tree.checkAll();
    EXPECT_EQ(3, tree.checkedCount());
}
