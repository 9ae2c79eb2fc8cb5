/*
 * Checks the rules the data module runs on its tables around insert, edit, post and scroll: keys
 * drawn from the key table, empty rows dropped, posts abandoned with a box, defaults filled in.
 * The tests drive the module's tables directly and read back fields, table state, CurrentTrip or a
 * form. A box is announced with messages().expect before the step that raises it. Where a rule
 * depends on a dialog, a fake view is registered through DialogRegistration, and the rule then
 * reads from it and writes to it. Two parameterised suites run the same bodies over several
 * tables.
 */
#include "rules_fixture.h"

#include "data/trip_queries.h"

#include <optional>

namespace ledgrix::test {
namespace {

using data::TripPage;
using ui::MessageKind;

class DatasetRules : public RulesTest {};

// Neither mileage line sets its key or its trip, so both values come from the post.
TEST_F(DatasetRules, KeyFilledFromKeyTableOnFirstPost) {
    addTrip(7, day(2024, 3, 1), day(2024, 3, 5));
    db::Table& m = module->tripMileageTable;
    for (int i = 0; i < 2; ++i) {
        m.append();
        // A StateID is enough to keep the line from being dropped as an empty row.
        m.field(QStringLiteral("StateID")).setValue(QStringLiteral("OR"));
        m.post();
    }
    m.first();
    EXPECT_EQ(1, m.field(QStringLiteral("MileKey")).asInt());
    EXPECT_EQ(7, m.field(QStringLiteral("TripKey")).asInt());  // from the trip table's current row
    m.next();
    EXPECT_EQ(2, m.field(QStringLiteral("MileKey")).asInt());
    // nextKey uses up the key it returns, so it is called last. A result of 3 shows that the two
    // posts took 1 and 2 and nothing else was drawn.
    EXPECT_EQ(3, nextKey(m));
}

// A key entered before the post wins over the key table. The counter is not moved past 50 either:
// it still gives 1.
TEST_F(DatasetRules, KeyAlreadyFilledIsKept) {
    db::Table& f = module->TripFuelTable;
    f.append();
    f.field(QStringLiteral("FuelEntryKey")).setValue(50);
    f.field(QStringLiteral("StateID")).setValue(QStringLiteral("WA"));
    f.post();
    EXPECT_EQ(50, f.field(QStringLiteral("FuelEntryKey")).asInt());
    EXPECT_EQ(1, nextKey(f));  // no key drawn
}

// One detail table, by its name in the module, with the fields the tests touch. The result of
// tableByName is dereferenced at once, so the name must be one the module knows.
struct DetailCase {
    const char* table;
    const char* dateField;
    const char* contentField;  // a text field the empty-row test looks at
};

// Runs both tests below once for each DetailCase, so four tables give eight runs.
class EmptyDetailRows : public RulesTest, public ::testing::WithParamInterface<DetailCase> {};

// An inserted row that holds nothing but its date counts as empty. The post discards it quietly
// and the table returns to Browse. The check has to come before the key is drawn, or nextKey would
// return 2 here.
TEST_P(EmptyDetailRows, InsertedRowWithOnlyDateIsDroppedWithoutKey) {
    addTrip(3, day(2024, 5, 1), day(2024, 5, 9));
    db::Table& t = *module->tableByName(QString::fromLatin1(GetParam().table));
    t.append();
    t.field(QString::fromLatin1(GetParam().dateField)).setValue(day(2024, 5, 2));
    t.post();
    EXPECT_EQ(db::Dataset::State::Browse, t.state());
    EXPECT_EQ(0, t.recordCount());
    EXPECT_EQ(1, nextKey(t));  // the dropped row drew no key
    EXPECT_TRUE(messages().log().empty());
}

// The empty-row rule is for inserts only: a row already stored stays stored when an edit clears
// its content.
TEST_P(EmptyDetailRows, EditedEmptyRowIsKept) {
    const db::ReferencesUnchecked asGiven;  // no trip or trip code is stored: the empty-row rule alone is looked at
    db::Table& t = *module->tableByName(QString::fromLatin1(GetParam().table));
    // The first field in the table's order is used as the key, so a definition that puts another
    // column first would change what this test fills.
    const QString keyField = t.fieldNames().first();
    const QString content = QString::fromLatin1(GetParam().contentField);
    t.append();
    t.field(keyField).setValue(9);
    // The text only serves to make the row non-empty. It goes into StateID, ItemDesc or ItemCode,
    // depending on the case.
    t.field(content).setValue(QStringLiteral("OR"));
    t.post();
    // Stops here if nothing was stored, as the edit below needs a row to work on.
    ASSERT_EQ(1, t.recordCount());
    t.edit();
    t.field(content).clear();
    t.post();
    EXPECT_EQ(db::Dataset::State::Browse, t.state());
    EXPECT_EQ(1, t.recordCount());
}

// GoogleTest names these runs by position, from 0 for tripMileageTable to 3 for TripRevenueTable,
// so adding a case at the end keeps the existing run names.
INSTANTIATE_TEST_SUITE_P(DetailTables, EmptyDetailRows,
                         ::testing::Values(DetailCase{"tripMileageTable", "ItemDate", "StateID"},
                                           DetailCase{"TripFuelTable", "LogDate", "StateID"},
                                           DetailCase{"TripExpenseTable", "ItemDate", "ItemDesc"},
                                           DetailCase{"TripRevenueTable", "ItemDate", "ItemCode"}));

// One master table, a field to fill that does not satisfy its rule, and the text of the box the
// post must then show.
struct RequiredCase {
    const char* table;
    const char* filledField;  // a field given a value, the required one left empty
    const char* message;
};

class RequiredFields : public RulesTest, public ::testing::WithParamInterface<RequiredCase> {};

// A missing required field makes post() show the box and return without throwing. The row stays in
// Insert with its values, so it can be completed or cancelled; after the cancel the count of 0
// shows that nothing reached the table.
TEST_P(RequiredFields, ErrorBoxAbandonsThePost) {
    db::Table& t = *module->tableByName(QString::fromLatin1(GetParam().table));
    messages().expect(MessageKind::Error, QString::fromLatin1(GetParam().message));
    t.append();
    // For the driver this gives a last name without a first name, so one half of the name is not
    // enough. For the tractor and the trailer it gives a make without an ID.
    t.field(QString::fromLatin1(GetParam().filledField)).setValue(QStringLiteral("X"));
    t.post();
    EXPECT_EQ(db::Dataset::State::Insert, t.state());
    t.cancel();
    EXPECT_EQ(0, t.recordCount());
}

INSTANTIATE_TEST_SUITE_P(
    MasterTables, RequiredFields,
    ::testing::Values(
        RequiredCase{"DriverTable", "LastName",
                     "You must enter a first and last name for the driver - enter a name and then save the record or "
                     "press Ctrl-X to cancel the entry"},
        RequiredCase{"TruckTable", "Make",
                     "You must enter a Tractor ID - enter an ID and then save the record or press Ctrl-X to cancel the "
                     "entry"},
        RequiredCase{"TrailerTable", "Make",
                     "You must enter a Trailer ID - enter an ID and then save the record or press Ctrl-X to cancel the "
                     "entry"}));

// ActiveFlag gets its default Y when the row is inserted. The second post is of an edit, and X is
// neither Y nor N, so a post that filled the flag again would show.
TEST_F(DatasetRules, NewTractorGetsKeyAndActiveFlagEditedOneKeepsItsFlag) {
    db::Table& t = module->TruckTable;
    t.append();
    t.field(QStringLiteral("TruckID")).setValue(QStringLiteral("101"));
    t.post();
    EXPECT_EQ(1, t.field(QStringLiteral("TruckKey")).asInt());
    EXPECT_EQ(QStringLiteral("Y"), t.field(QStringLiteral("ActiveFlag")).asString());
    t.edit();
    t.field(QStringLiteral("ActiveFlag")).setValue(QStringLiteral("X"));
    t.post();
    EXPECT_EQ(QStringLiteral("X"), t.field(QStringLiteral("ActiveFlag")).asString());
}

// The driver's post draws a key but leaves the flag as it was set: N is not turned into Y.
TEST_F(DatasetRules, DriverKeepsNoFlagAndGetsKey) {
    db::Table& t = module->DriverTable;
    t.append();
    t.field(QStringLiteral("LastName")).setValue(QStringLiteral("Smith"));
    t.field(QStringLiteral("FirstName")).setValue(QStringLiteral("Ann"));
    t.field(QStringLiteral("ActiveFlag")).setValue(QStringLiteral("N"));
    t.post();
    EXPECT_EQ(1, t.field(QStringLiteral("DriverKey")).asInt());
    EXPECT_EQ(QStringLiteral("N"), t.field(QStringLiteral("ActiveFlag")).asString());
}

// An empty end date is treated as one before the start date. The post warns, copies 10 January
// into EndDate and still goes through.
TEST_F(DatasetRules, TripWithEmptyEndDateGetsStartDateAndWarning) {
    messages().expect(MessageKind::Warning, QStringLiteral("End date is before start date.  End date set to start date."));
    db::Table& t = module->TripTable;
    t.append();
    t.field(QStringLiteral("TripKey")).setValue(4);
    t.field(QStringLiteral("TripID")).setValue(QStringLiteral("A4"));
    t.field(QStringLiteral("StartDate")).setValue(day(2024, 1, 10));
    t.post();
    EXPECT_EQ(day(2024, 1, 10), t.field(QStringLiteral("EndDate")).asDate());
}

// The null string leaves the trip without an ID. The post then writes the trip key 12 into TripID
// as text, and the warning does not stop it.
TEST_F(DatasetRules, TripWithoutIdTakesItsKey) {
    messages().expect(MessageKind::Warning,
                      QStringLiteral("No Trip ID was entered so the internal trip number was used as the ID"));
    addTrip(12, day(2024, 1, 1), day(2024, 1, 2), QString());
    EXPECT_EQ(QStringLiteral("12"), module->TripTable.field(QStringLiteral("TripID")).asString());
}

// The limit is counted in days, and 365 is still allowed. 2023 has 365 days, so 1 January 2023 to
// 1 January 2024 is exactly 365 and one day later is 366. The box is announced between the two
// trips, which ties it to the second. It is only a warning, so both trips are stored.
TEST_F(DatasetRules, YearWarningAfter365Days) {
    addTrip(1, day(2023, 1, 1), day(2024, 1, 1));  // 365 days: no warning
    messages().expect(MessageKind::Warning,
                      QStringLiteral("End date is more than a year after start date.  Check dates for validity."));
    addTrip(2, day(2023, 1, 1), day(2024, 1, 2));  // 366 days
    EXPECT_EQ(2, module->TripTable.recordCount());
}

// CurrentTrip is filled in two ways. The post puts a whole-number odometer into it, while a scroll
// reads the stored field, which has kept its decimals.
TEST_F(DatasetRules, CurrentTripRoundsOdometerOnPostAndKeepsDecimalsOnScroll) {
    db::Table& t = module->TripTable;
    t.append();
    t.field(QStringLiteral("TripKey")).setValue(5);
    t.field(QStringLiteral("TripID")).setValue(QStringLiteral("A5"));
    t.field(QStringLiteral("StartDate")).setValue(day(2024, 2, 1));
    t.field(QStringLiteral("EndDate")).setValue(day(2024, 2, 3));
    t.field(QStringLiteral("StartOdometer")).setValue(ledgrix::Fixed::fromRaw(10005000));  // 1000.5
    t.post();
    EXPECT_EQ(5, module->CurrentTrip.TripKey);
    // The raw form carries four decimals, so 10005000 is 1000.5 and 10000000 is 1000. The half
    // goes down here, not up to 1001.
    EXPECT_EQ(10000000, module->CurrentTrip.StartOdometer.raw());
    EXPECT_EQ(day(2024, 2, 1), module->CurrentTrip.DefaultMileageDate);
    // The second trip takes CurrentTrip away from trip 5, so the first() below has to fill it
    // again.
    addTrip(6, day(2024, 3, 1), day(2024, 3, 2));
    t.first();
    EXPECT_EQ(5, module->CurrentTrip.TripKey);
    EXPECT_EQ(QStringLiteral("A5"), module->CurrentTrip.TripId);
    EXPECT_EQ(10005000, module->CurrentTrip.StartOdometer.raw());
    t.next();
    EXPECT_EQ(6, module->CurrentTrip.TripKey);
    EXPECT_EQ(day(2024, 3, 2), module->CurrentTrip.EndDate);
}

// The preference is read when CurrentTrip is filled, so a change shows only after the next fill.
// Calling first() is enough to cause one, even though there is a single trip and the row stays the
// same.
TEST_F(DatasetRules, OdometerEntryIsTheNegationOfTheSkipPreference) {
    skipOdometer = true;
    addTrip(1, day(2024, 1, 1), day(2024, 1, 2));
    EXPECT_FALSE(module->CurrentTrip.OdometerEntry);
    skipOdometer = false;
    module->TripTable.first();
    EXPECT_TRUE(module->CurrentTrip.OdometerEntry);
}

// A visible form that does not allow entry makes the insert fail softly: append() returns with the
// table still in Browse, and the form is sent to the page that belongs to the table.
TEST_F(DatasetRules, GridInsertRefusedWhileAddNotPressed) {
    FakeTripForm form;
    form.entryAllowed = false;
    // Makes the fake the trip form the module's rules see. It is declared after the form it points
    // to, so it is destroyed first; the other tests keep the same order.
    data::DialogRegistration<data::EditTripView> reg(&form, dialogs);
    messages().expect(MessageKind::Information, QStringLiteral("Please click the Add button first"));
    module->TripFuelTable.append();
    EXPECT_EQ(db::Dataset::State::Browse, module->TripFuelTable.state());
    ASSERT_EQ(1u, form.focused.size());
    EXPECT_EQ(TripPage::Fuel, form.focused[0]);
}

// Entry is disallowed here too, so visibility alone makes the difference from the test above. The
// closing cancel leaves no pending insert behind.
TEST_F(DatasetRules, HiddenTripFormIsLeftAlone) {
    FakeTripForm form;
    form.entryAllowed = false;
    form.visible = false;
    data::DialogRegistration<data::EditTripView> reg(&form, dialogs);
    module->TripFuelTable.append();  // no box: the form is not visible
    EXPECT_EQ(db::Dataset::State::Insert, module->TripFuelTable.state());
    module->TripFuelTable.cancel();
}

// One row is posted twice. The first post is abandoned for want of a state and keeps the row in
// Insert, so the second needs only the state added.
TEST_F(DatasetRules, FuelPageTakesCodeAndDriverAndRequiresState) {
    addTrip(8, day(2024, 6, 1), day(2024, 6, 4));
    FakeTripForm form;
    form.page = TripPage::Fuel;
    form.itemCode = QStringLiteral("TF");
    // Each entry pairs the name shown with the driver key as text. Index 0 picks this one, so "3"
    // arrives in DriverKey as 3.
    form.fuelDrivers = {{QStringLiteral("Smith, Ann"), QStringLiteral("3")}};
    form.fuelDriverIndex = 0;
    data::DialogRegistration<data::EditTripView> reg(&form, dialogs);
    db::Table& f = module->TripFuelTable;
    f.append();
    f.field(QStringLiteral("LogDate")).setValue(day(2024, 6, 2));
    // With a quantity beside the date the row is not dropped as empty, and the post gets as far as
    // the state check.
    f.field(QStringLiteral("FuelQuantity")).setValue(ledgrix::Fixed::fromInt(100));
    messages().expect(MessageKind::Error, QStringLiteral("You must select a state before saving this entry"));
    f.post();
    EXPECT_EQ(db::Dataset::State::Insert, f.state());
    EXPECT_EQ(1, nextKey(f));  // the abandoned post drew no key
    f.field(QStringLiteral("StateID")).setValue(QStringLiteral("ID"));
    f.post();
    EXPECT_EQ(QStringLiteral("TF"), f.field(QStringLiteral("ItemCode")).asString());
    EXPECT_EQ(3, f.field(QStringLiteral("DriverKey")).asInt());
    // The nextKey call above used up key 1 itself, so the successful post draws 2.
    EXPECT_EQ(2, f.field(QStringLiteral("FuelEntryKey")).asInt());
}

// A revenue line without a driver takes the one on the current row of tripDriverQuery, so the
// query has to be open and on a row before the post. Here that row links trip 2 to driver 1.
TEST_F(DatasetRules, RevenueLineTakesDriverOfTripDriverQueryExceptForCopiedRows) {
    addDriver("Smith", "Ann");
    addTripDriver(1, 2, 1);
    db::Query& q = module->tripDriverQuery;
    q.setSql(data::tripDriverAllTripsSql());
    q.open();
    // Without a row in the query there would be no driver to take, and the checks below would say
    // nothing about the rule.
    ASSERT_FALSE(q.isEmpty());

    db::Table& r = module->TripRevenueTable;
    // Stays in force to the end of the test, so it covers the copied line as well.
    const db::ReferencesUnchecked asGiven;  // trip 2 is not stored: the rule alone is looked at
    r.append();
    r.field(QStringLiteral("TripKey")).setValue(2);
    r.field(QStringLiteral("RevenueAmount")).setValue(ledgrix::Fixed::fromInt(500));
    r.post();
    EXPECT_EQ(1, r.field(QStringLiteral("DriverKey")).asInt());
    {
        // While this object lives the driver is not filled in. The query still has driver 1 on its
        // current row, yet the line posted here keeps a null DriverKey.
        data::CopiedRowsScope copying;
        r.append();
        r.field(QStringLiteral("TripKey")).setValue(2);
        r.field(QStringLiteral("RevenueAmount")).setValue(ledgrix::Fixed::fromInt(7));
        r.post();
        EXPECT_TRUE(r.field(QStringLiteral("DriverKey")).isNull());
    }
}

// Posting a trip and moving to it fills the trip page of a visible form: trip number, pick grid
// and total miles.
TEST_F(DatasetRules, TripScrollFillsTripPageOfVisibleForm) {
    FakeTripForm form;
    form.trailerGridVisible = true;
    // The form's odometer texts and the record's odometer fields below hold the same two readings,
    // 1000 and 1250.
    form.startOdometer = QStringLiteral("1000");
    form.endOdometer = QStringLiteral("1250");
    data::DialogRegistration<data::EditTripView> reg(&form, dialogs);
    db::Table& t = module->TripTable;
    t.append();
    t.field(QStringLiteral("TripKey")).setValue(9);
    t.field(QStringLiteral("TripID")).setValue(QStringLiteral("A9"));
    t.field(QStringLiteral("StartDate")).setValue(day(2024, 1, 1));
    t.field(QStringLiteral("EndDate")).setValue(day(2024, 1, 2));
    t.field(QStringLiteral("StartOdometer")).setValue(ledgrix::Fixed::fromInt(1000));
    t.field(QStringLiteral("EndOdometer")).setValue(ledgrix::Fixed::fromInt(1250));
    t.post();
    EXPECT_TRUE(form.inserting);  // set by the before-insert rule on the Trip page
    t.first();
    EXPECT_EQ(9, form.tripNumber);
    // Exactly one load over the post and first() together; a repeated load would show as a second
    // 9.
    EXPECT_EQ(std::vector<std::int32_t>{9}, form.pickGridLoads);
    // 1250 - 1000 is 250, shown with a blank on each side.
    EXPECT_EQ(QStringLiteral(" 250 "), form.totalMiles);
}

// Two trips with different drivers, and a fuel line on trip 2 only, so moving between them changes
// what a form page has to show. SetUp ends on trip 1 with no form registered; showOnTrip2
// registers one and scrolls, so the fills checked come from the scroll and not from the inserts.
class TripPages : public RulesTest {
protected:
    void SetUp() override {
        RulesTest::SetUp();
        // The keys follow the order of posting: Smith becomes driver 1 and Jones driver 2, and the
        // tests count on that.
        for (const char* last : {"Smith", "Jones"})
            addDriver(last, "Ann");
        addTrip(1, day(2024, 1, 1), day(2024, 1, 5));
        addTrip(2, day(2024, 2, 1), day(2024, 2, 5));
        const std::pair<int, int> rows[] = {{2, 2}, {2, 1}, {1, 1}};  // trip, driver
        // The count plus one gives the keys 1, 2 and 3, which works because nothing narrows the
        // table yet. Trip 2 ends up with both drivers and trip 1 with Smith alone.
        for (const auto& [trip, driver] : rows)
            addTripDriver(module->TripDriverTable.recordCount() + 1, trip, driver);
        db::Table& f = module->TripFuelTable;
        f.append();
        f.field(QStringLiteral("TripKey")).setValue(2);
        f.field(QStringLiteral("StateID")).setValue(QStringLiteral("OR"));
        // Set by hand, as no form is registered yet that could supply the driver.
        f.field(QStringLiteral("DriverKey")).setValue(1);
        f.post();
        // The inserts left the table on trip 2. From trip 1, the next() in showOnTrip2 is a real
        // move.
        module->TripTable.first();
    }
    void TearDown() override {
        // The form is unregistered first, so the base tear-down runs without it.
        registration.reset();
        RulesTest::TearDown();
    }
    // The trip form registered showing `page`, and the trips moved on from trip 1 to trip 2.
    void showOnTrip2(TripPage page) {
        // The page is set before the move, because the scroll rule looks at it to choose what to
        // fill.
        form.page = page;
        registration.emplace(&form, dialogs);
        module->TripTable.next();
    }

    FakeTripForm form;
    // Empty until showOnTrip2. It is declared after the form whose address it takes, so it is also
    // destroyed before it.
    std::optional<data::DialogRegistration<data::EditTripView>> registration;
};

// The line's driver is found by key, not by position: DriverKey 1 belongs to Smith, who is second
// in the list, hence index 1. The fuel table is narrowed to the current trip as well, with one
// line on trip 2 and none on trip 1.
TEST_F(TripPages, FuelPageListsTheTripsDriversAndSelectsTheLinesDriver) {
    showOnTrip2(TripPage::Fuel);
    EXPECT_EQ((std::vector<std::pair<QString, QString>>{{QStringLiteral("Jones, Ann"), QStringLiteral("2")},
                                                        {QStringLiteral("Smith, Ann"), QStringLiteral("1")}}),
              form.fuelDrivers);
    EXPECT_EQ(1, form.fuelDriverIndex);
    EXPECT_EQ(1, module->TripFuelTable.recordCount());
    module->TripTable.prior();  // trip 1 has no fuel line: nothing selected
    EXPECT_EQ(1u, form.fuelDrivers.size());
    EXPECT_EQ(-1, form.fuelDriverIndex);
    EXPECT_EQ(0, module->TripFuelTable.recordCount());
}

// Two of the three trip-driver rows belong to trip 2, so a count of 3 would mean the list was not
// narrowed. The trailer query has to be open although no trailer was stored, which gives 0 rows.
TEST_F(TripPages, TripListPageNarrowsTheListsToTheTrip) {
    showOnTrip2(TripPage::TripList);
    EXPECT_EQ(2, form.listKey);
    EXPECT_EQ(2, module->TripDriverTable.recordCount());
    EXPECT_EQ(2, module->tripDriverQuery.recordCount());
    EXPECT_TRUE(module->tripTrailerQuery.active());
    EXPECT_EQ(0, module->tripTrailerQuery.recordCount());
}

// A fill would have put 2 into tripNumber; on this page the scroll writes nothing to it.
TEST_F(TripPages, TripOptionsPageIsLeftAlone) {
    showOnTrip2(TripPage::TripOptions);
    EXPECT_EQ(0, form.tripNumber);
    EXPECT_EQ(2, module->CurrentTrip.TripKey);  // the record follows regardless
}

class FakeDriverEditor final : public data::EditDriverView {
public:
    QString original;
    bool isVisible() const override { return true; }
    QString lastNameText() const override { return QStringLiteral("Smith"); }
    QString firstNameText() const override { return QStringLiteral("Ann"); }
    QString middleNameText() const override { return QString(); }
    void setOriginalDriverName(const QString& name) override { original = name; }
};

// The append alone is the state change; nothing is posted. The new row holds no name, so the text
// is built from the editor: upper case, a comma after the last and the first name, and nothing
// after the second comma because the middle name is empty.
TEST_F(DatasetRules, DriverEditorLearnsTheOriginalNameOnStateChange) {
    FakeDriverEditor editor;
    data::DialogRegistration<data::EditDriverView> reg(&editor, dialogs);
    module->DriverTable.append();
    EXPECT_EQ(QStringLiteral("SMITH,ANN,"), editor.original);
    module->DriverTable.cancel();
}

class FakeItemCodeEditor final : public data::EditItemCodesView {
public:
    bool isVisible() const override { return true; }
    bool editingAllowed() const override { return false; }
};

// The editor is visible with editing off, so edit() shows the box and returns with the table still
// in Browse instead of throwing.
TEST_F(DatasetRules, TripCodeEditRefusedUntilEditButton) {
    FakeItemCodeEditor editor;
    data::DialogRegistration<data::EditItemCodesView> reg(&editor, dialogs);
    messages().expect(MessageKind::Warning, QStringLiteral("Please click the Edit Button to begin editing a trip code"));
    module->ItemCodeTable.first();
    module->ItemCodeTable.edit();
    EXPECT_EQ(db::Dataset::State::Browse, module->ItemCodeTable.state());
}

// Setting the field is enough for the form to learn its name; no post is needed, and the row is
// cancelled.
TEST_F(DatasetRules, LastChangedFieldOnFuelPage) {
    FakeTripForm form;
    form.page = TripPage::Fuel;
    data::DialogRegistration<data::EditTripView> reg(&form, dialogs);
    module->TripFuelTable.append();
    module->TripFuelTable.field(QStringLiteral("AmountPaid")).setValue(ledgrix::Fixed::fromInt(3));
    EXPECT_EQ(QStringLiteral("AmountPaid"), form.lastChanged);
    module->TripFuelTable.cancel();
}

// A visible route editor whose typed number and shown route can be changed between posts. While
// segmentRoute is empty, a new segment takes its route from the current row of the route table.
class FakeRouteEditor final : public data::EditRouteView {
public:
    QString segment = QStringLiteral("20");
    QString original;
    bool isVisible() const override { return true; }
    QString routeSegNumberText() const override { return segment; }
    void setRouteSegNumberText(const QString& text) override { segment = text; }
    void setOriginalRouteKey(const QString& key) override { original = key; }
    QString segmentRouteKey() const override { return segmentRoute; }
    QString segmentRoute;  // the route the segment page shows; "" off it
};

// A segment's post fills in a route and a number that the row itself never sets. The number is
// read from the editor's text; the route comes from the editor's page if that names one, else from
// the route table.
TEST_F(DatasetRules, RouteSegmentTakesRouteAndTypedNumber) {
    db::Table& route = module->RouteTable;
    route.append();
    route.field(QStringLiteral("RouteKey")).setValue(QStringLiteral("I84"));
    route.post();
    FakeRouteEditor editor;
    data::DialogRegistration<data::EditRouteView> reg(&editor, dialogs);
    // Entering edit on the route hands its key to the editor. Nothing is changed, so the edit is
    // cancelled.
    route.edit();
    EXPECT_EQ(QStringLiteral("I84"), editor.original);
    route.cancel();

    db::Table& seg = module->RouteSegmentTable;
    seg.append();
    seg.field(QStringLiteral("StateID")).setValue(QStringLiteral("OR"));
    seg.post();
    EXPECT_EQ(QStringLiteral("I84"), seg.field(QStringLiteral("RouteKey")).asString());
    EXPECT_EQ(20, seg.field(QStringLiteral("RouteSegment")).asInt());

    editor.segment = QStringLiteral("2x");
    seg.append();
    EXPECT_THROW(seg.post(), db::DbError);  // not a whole number: the post fails
    // Drops the row whose post failed, which leaves only segment 20.
    seg.cancel();
    EXPECT_EQ(1, seg.recordCount());

    // The route list moved on from the route the segment page shows: the
    // segment still goes to the page's route.
    route.append();
    route.field(QStringLiteral("RouteKey")).setValue(QStringLiteral("I90"));
    route.post();
    editor.segment = QStringLiteral("30");
    editor.segmentRoute = QStringLiteral("I84");
    seg.append();
    seg.field(QStringLiteral("StateID")).setValue(QStringLiteral("OR"));
    seg.post();
    // The route table is still on I90, so the I84 checked next can only have come from the page.
    EXPECT_EQ(QStringLiteral("I90"), route.field(QStringLiteral("RouteKey")).asString());
    EXPECT_EQ(QStringLiteral("I84"), seg.field(QStringLiteral("RouteKey")).asString());
}

// Moving to a state sets the period in the calculation form from the state's Frequency: S gives 2,
// A gives 0 and M gives 1.
TEST_F(DatasetRules, StateFrequencyChoosesCalculationPeriod) {
    FakeCalcForm calc;
    data::DialogRegistration<data::CalculateStateTaxesView> reg(&calc, dialogs);
    db::Table& s = module->StateTable;
    const std::pair<const char*, const char*> states[] = {{"AA", "A"}, {"BB", "B"}, {"MM", "M"}, {"SS", "S"}};
    for (const auto& [id, frequency] : states) {
        s.append();
        s.field(QStringLiteral("StateId")).setValue(QString::fromLatin1(id));
        s.field(QStringLiteral("Frequency")).setValue(QString::fromLatin1(frequency));
        s.post();
    }
    struct Case {
        const char* state;
        int expected;
    };
    // The index carries over from one state to the next, so the order of the cases counts.
    // Starting from 1, SS has to change it to 2; BB comes next and finds it still 2; AA and MM
    // each change it again.
    calc.index = 1;
    for (const Case& c : {Case{"SS", 2}, Case{"BB", 2}, Case{"AA", 0}, Case{"MM", 1}}) {
        // Finding the key moves the table to the state, and that move is what runs the rule.
        ASSERT_TRUE(s.findKey({QString::fromLatin1(c.state)}));
        EXPECT_EQ(c.expected, calc.index) << c.state;
    }
}

// The post fills an empty MileageTaxType with S; the test sets nothing but the state's ID.
TEST_F(DatasetRules, StateWithoutMileageTaxTypeGetsS) {
    db::Table& s = module->StateTable;
    s.append();
    s.field(QStringLiteral("StateId")).setValue(QStringLiteral("OR"));
    s.post();
    EXPECT_EQ(QStringLiteral("S"), s.field(QStringLiteral("MileageTaxType")).asString());
}

}  // namespace
}  // namespace ledgrix::test
