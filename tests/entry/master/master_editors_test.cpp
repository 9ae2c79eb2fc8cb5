#include "entry/master/driver_editor.h"
#include "entry/editors_fixture.h"
#include "entry/master/item_code_editor.h"
#include "entry/master/trailer_editor.h"
#include "entry/master/truck_editor.h"
#include "support/trip_data_builder.h"

namespace ledgrix::entry::test {
namespace {

using ui::Answer;
using ui::MessageKind;
using ledgrix::test::TripDataBuilder;
namespace tables = data::tables;

const QString DuplicateDriver = QStringLiteral(
    "That driver appears to already be in the system. If this is actually a different driver then you must make "
    "this name different in some way.");
const QString DeleteConfirm = QStringLiteral("Delete the current record - Are you sure?");

TEST(JoinTripIds, NineToALine) {
    struct Case {
        QStringList ids;
        QString joined;
    };
    const Case cases[] = {
        {{}, QString()},
        {{"A1", "A2", "A3"}, "A1,A2,A3"},
        {{"1", "2", "3", "4", "5", "6", "7", "8", "9"}, "1,2,3,4,5,6,7,8,9"},
        {{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"}, "1,2,3,4,5,6,7,8,9,\r\n10,11,12"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(joinTripIds(c.ids).toStdString(), c.joined.toStdString());
}

class DriverEditorTest : public EditorsTest {
protected:
    void typeName(const char* first, const char* middle, const char* last) {
        db::Table& t = module.DriverTable;
        set(t, "FirstName", first);
        set(t, "MiddleName", middle);
        set(t, "LastName", last);
    }
    DriverEditor editor{&prefs};
};

TEST_F(DriverEditorTest, AddedDriverGetsKeyAndJoinsTheList) {
    editor.show();
    ASSERT_TRUE(editor.add());
    EXPECT_EQ(text(module.DriverTable, "ActiveFlag").toStdString(), "Y");
    typeName("John", "", "Smith");
    ASSERT_TRUE(editor.save());
    EXPECT_EQ(module.DriverTable.state(), db::Dataset::State::Browse);
    EXPECT_FALSE(module.DriverTable.field(QStringLiteral("DriverKey")).isNull());
    EXPECT_EQ(editor.idList().entries(), QStringList{QStringLiteral("SMITH,JOHN,")});
}

TEST_F(DriverEditorTest, SameNameAmongActiveDriversIsRefused) {
    storeDriver(101, "JOHN", "", "SMITH");
    storeDriver(102, "JANE", "", "DOE", "N");  // inactive: not in the list
    struct Case {
        const char* middle;
        const char* last;
        const char* first;
        bool refused;
    } const cases[] = {{"", "SMITH", "JOHN", true}, {"", "smith", "john", true}, {"Q", "SMITH", "JOHN", false},
                       {"", "DOE", "JANE", false}};
    editor.show();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " " + c.middle + " " + c.last);
        if (editor.editing())
            module.DriverTable.cancel();
        ASSERT_TRUE(editor.add());
        typeName(c.first, c.middle, c.last);
        if (c.refused)
            script.expect(MessageKind::Error, DuplicateDriver);
        EXPECT_EQ(editor.save(), !c.refused);
        script.verify();
        if (c.refused) {
            EXPECT_EQ(module.DriverTable.state(), db::Dataset::State::Insert);
            EXPECT_TRUE(text(module.DriverTable, "FirstName").isEmpty());
            EXPECT_TRUE(text(module.DriverTable, "LastName").isEmpty());
        }
    }
}

TEST_F(DriverEditorTest, RenameToAnotherDriverIsRefusedUnchangedNameNotTested) {
    storeDriver(1, "JOHN", "", "SMITH");
    storeDriver(2, "MARY", "", "JONES");
    editor.show();
    ASSERT_TRUE(module.DriverTable.findKey({db::Value("JONES")}));
    editor.edit();
    set(module.DriverTable, "City", "BOISE");
    EXPECT_TRUE(editor.save());  // the name did not change

    editor.edit();
    typeName("JOHN", "", "SMITH");
    script.expect(MessageKind::Error, DuplicateDriver);
    EXPECT_FALSE(editor.save());
}

TEST_F(DriverEditorTest, DeletedNameStaysInTheListUntilShownAgain) {
    storeDriver(1, "JOHN", "", "SMITH");
    editor.show();
    script.expect(MessageKind::Warning, DeleteConfirm, Answer::Yes);
    editor.del();
    EXPECT_TRUE(module.DriverTable.isEmpty());
    editor.add();
    typeName("JOHN", "", "SMITH");
    script.expect(MessageKind::Error, DuplicateDriver);
    EXPECT_FALSE(editor.save());
}

TEST_F(DriverEditorTest, DriverOnTripsIsNotDeleted) {
    storeDriver(7, "JOHN", "", "SMITH");
    for (int i = 1; i <= 12; ++i) {
        storeTrip(i, QStringLiteral("A%1").arg(i));
        TripDataBuilder().add(tables::TripDriver, {{"TripDriverNo", i}, {"TripKey", i}, {"DriverKey", 7}});
    }
    editor.show();
    script.expect(MessageKind::Error,
                  QStringLiteral("This driver has been assigned to one or more trips and cannot be deleted. You "
                                 "must \r\nassign a different driver to those trips and then you may delete this "
                                 "driver.\r\nThis driver has been assigned to the following trips:\r\n"
                                 "A1,A2,A3,A4,A5,A6,A7,A8,A9,\r\nA10,A11,A12"));
    editor.del();
    EXPECT_EQ(module.DriverTable.recordCount(), 1);
    EXPECT_EQ(text(module.TripTable, "TripID").toStdString(), "A12");  // the last trip listed
}

TEST_F(DriverEditorTest, DeleteAsksFirst) {
    for (Answer answer : {Answer::No, Answer::Yes}) {
        storeDriver(1, "JOHN", "", "SMITH");
        editor.show();
        script.expect(MessageKind::Warning, DeleteConfirm, answer);
        editor.del();
        EXPECT_EQ(module.DriverTable.recordCount(), answer == Answer::Yes ? 0 : 1);
        exec("DELETE FROM zyndriver");
    }
}

TEST_F(DriverEditorTest, AddWhileAddingIsRefused) {
    editor.show();
    ASSERT_TRUE(editor.add());
    script.expect(MessageKind::Error,
                  QStringLiteral("You are already adding (or editing) a record.  Save the record you are adding "
                                 "(editing) first."));
    int focused = 0;
    editor.focusKeyBox = [&] { ++focused; };
    EXPECT_FALSE(editor.add());
    EXPECT_EQ(focused, 1);
}

TEST_F(DriverEditorTest, CtrlXCancelsAfterAskingWhenChanged) {
    storeDriver(1, "JOHN", "", "SMITH");
    editor.show();
    editor.edit();
    set(module.DriverTable, "City", "BOISE");
    script.expect(MessageKind::Confirmation, QStringLiteral("Cancel entry"), Answer::No);
    editor.cancelEntry();
    EXPECT_TRUE(editor.holdsChange());
    script.expect(MessageKind::Confirmation, QStringLiteral("Cancel entry"), Answer::Yes);
    editor.cancelEntry();
    EXPECT_EQ(module.DriverTable.state(), db::Dataset::State::Browse);
    editor.edit();
    editor.cancelEntry();  // unchanged: no question
    EXPECT_EQ(module.DriverTable.state(), db::Dataset::State::Browse);
}

TEST_F(DriverEditorTest, CloseAsksToSaveChanges) {
    for (Answer answer : {Answer::No, Answer::Yes}) {
        editor.show();
        editor.add();
        typeName("JOHN", "", "SMITH");
        script.expect(MessageKind::Confirmation, QStringLiteral("Save changes?"), answer);
        EXPECT_TRUE(editor.close());
        editor.closing();
        EXPECT_EQ(module.DriverTable.recordCount(), answer == Answer::Yes ? 1 : 0);
    }
    EXPECT_EQ(module.DriverTable.indexName().toStdString(), "");
}

TEST_F(DriverEditorTest, AutoInsertLeavesAFreshRowAfterSaveAndDel) {
    prefs.DataEntryAutoInsert = true;
    editor.show();
    EXPECT_TRUE(editor.inserting());
    typeName("JOHN", "", "SMITH");
    ASSERT_TRUE(editor.save());
    EXPECT_TRUE(editor.inserting());
    EXPECT_EQ(text(module.DriverTable, "ActiveFlag").toStdString(), "Y");
    module.DriverTable.cancel();
    script.expect(MessageKind::Warning, DeleteConfirm, Answer::No);
    editor.del();
    EXPECT_TRUE(editor.inserting());
    EXPECT_EQ(text(module.DriverTable, "ActiveFlag").toStdString(), "Y");
}

TEST_F(DriverEditorTest, SearchGoesToNearestLastName) {
    storeDriver(1, "A", "", "ADAMS");
    storeDriver(2, "B", "", "SNOW");
    storeDriver(3, "C", "", "TURNER");
    editor.show();
    editor.search(QStringLiteral("SM"));
    EXPECT_EQ(text(module.DriverTable, "LastName").toStdString(), "SNOW");
}

class TruckEditorTest : public EditorsTest {
protected:
    TruckEditor editor{&prefs};
};

TEST_F(TruckEditorTest, SameIdInOtherCaseIsRefusedAndBoxEmptied) {
    TripDataBuilder().add(tables::Truck, {{"TruckKey", 1}, {"TruckID", "T100"}, {"ActiveFlag", "Y"}});
    editor.show();
    ASSERT_TRUE(editor.add());
    EXPECT_EQ(text(module.TruckTable, "FuelType").toStdString(), "D");
    set(module.TruckTable, "TruckID", "t100");
    script.expect(MessageKind::Error, QStringLiteral("That Tractor ID is already in use. Please select a different ID"));
    EXPECT_FALSE(editor.save());
    EXPECT_TRUE(text(module.TruckTable, "TruckID").isEmpty());
    set(module.TruckTable, "TruckID", "T200");
    EXPECT_TRUE(editor.save());
    EXPECT_EQ(module.TruckTable.recordCount(), 2);
}

TEST_F(TruckEditorTest, TractorOnTripsIsNotDeleted) {
    TripDataBuilder().add(tables::Truck, {{"TruckKey", 5}, {"TruckID", "T5"}, {"ActiveFlag", "Y"}});
    storeTrip(1, "X1", 4);
    storeTrip(2, "B2", 5);
    storeTrip(3, "B3", 5);
    storeTrip(4, "B4", 5);
    module.TripTable.setIndexName(QStringLiteral("TruckNoIdx"));
    module.TripTable.first();
    editor.show();
    script.expect(MessageKind::Error,
                  QStringLiteral("This Tractor has been assigned to one or more trips and cannot be deleted. You "
                                 "must \r\nassign a different tractor to those trips and then you can delete this "
                                 "tractor.\r\nThis tractor has been assigned to the following trips:\r\nB2,B3,B4"));
    editor.del();
    EXPECT_EQ(module.TruckTable.recordCount(), 1);
}

TEST_F(TruckEditorTest, ClosingPostsAPendingChange) {
    TripDataBuilder().add(tables::Truck, {{"TruckKey", 5}, {"TruckID", "T5"}, {"ActiveFlag", "Y"}});
    editor.show();
    set(module.TruckTable, "Make", "KENWORTH");
    EXPECT_TRUE(editor.close());  // no question
    editor.closing();
    module.TruckTable.first();
    EXPECT_EQ(text(module.TruckTable, "Make").toStdString(), "KENWORTH");
}

class TrailerEditorTest : public EditorsTest {
protected:
    TrailerEditor editor{&prefs};
};

TEST_F(TrailerEditorTest, RefusedNewRowIsDroppedByDel) {
    TripDataBuilder().add(tables::Trailer, {{"TrailerKey", 1}, {"TrailerId", "R1"}, {"ActiveFlag", "Y"}});
    editor.show();
    ASSERT_TRUE(editor.add());
    EXPECT_EQ(text(module.TrailerTable, "FuelType").toStdString(), "N");
    set(module.TrailerTable, "TrailerId", "r1");
    const QString duplicate = QStringLiteral("That Trailer ID is already in use. Please select a different ID");
    script.expect(MessageKind::Error, duplicate);
    EXPECT_FALSE(editor.save());
    set(module.TrailerTable, "TrailerId", "R1");
    script.expect(MessageKind::Error, duplicate).expect(MessageKind::Warning, DeleteConfirm, Answer::Yes);
    editor.del();
    EXPECT_EQ(module.TrailerTable.state(), db::Dataset::State::Browse);
    EXPECT_EQ(module.TrailerTable.recordCount(), 1);
}

TEST_F(TrailerEditorTest, TrailerOnTripsIsNotDeleted) {
    TripDataBuilder().add(tables::Trailer, {{"TrailerKey", 3}, {"TrailerId", "R3"}, {"ActiveFlag", "Y"}});
    storeTrip(1, "A1");
    storeTrip(2, "A2");
    TripDataBuilder()
        .add(tables::TripTrailer, {{"TripTrailerNo", 1}, {"TripKey", 1}, {"TrailerKey", 3}})
        .add(tables::TripTrailer, {{"TripTrailerNo", 2}, {"TripKey", 2}, {"TrailerKey", 3}});
    editor.show();
    script.expect(MessageKind::Error,
                  QStringLiteral("This Trailer has been assigned to one or more trips and cannot be deleted. You "
                                 "must \r\nassign a different trailer to those trips and then you may delete this "
                                 "trailer.\r\nThis trailer has been assigned to the following trips:\r\nA1,A2"));
    editor.del();
    EXPECT_EQ(module.TrailerTable.recordCount(), 1);
}

TEST(TrailerTypes, HopperKeepsH) {
    EXPECT_EQ(TrailerEditor::typeItems().size(), TrailerEditor::typeCodes().size());
    EXPECT_EQ(TrailerEditor::typeItems().at(TrailerEditor::typeCodes().indexOf(QStringLiteral("H"))).toStdString(),
              "Hopper");
    EXPECT_EQ(TrailerEditor::typeCodes().count(QStringLiteral("H")), 1);
}

class ItemCodeEditorTest : public EditorsTest {
protected:
    void useOnFuelLine(const char* code) {
        TripDataBuilder().add(tables::TripFuel, {{"FuelEntryKey", 1}, {"TripKey", 1}, {"ItemCode", code}});
    }
    ItemCodeEditor editor{&prefs};
};

const QString UsedCode =
    QStringLiteral("Note: This Trip Code is used by expense and/or revenue entries.  You can modify the description, "
                   "but you cannot change any other fields.");

TEST_F(ItemCodeEditorTest, UsedCodeLocksAllButTheDescription) {
    useOnFuelLine("TF");
    editor.show();
    ASSERT_TRUE(module.ItemCodeTable.findKey({db::Value("TF")}));
    script.expect(MessageKind::Warning, UsedCode);
    editor.edit();
    EXPECT_FALSE(editor.lockSetEnabled());
    EXPECT_TRUE(editor.editingAllowed());
    EXPECT_EQ(module.ItemCodeTable.state(), db::Dataset::State::Edit);
    set(module.ItemCodeTable, "ItemCodeDesc", "Diesel");
    EXPECT_TRUE(editor.save());
    EXPECT_TRUE(editor.lockSetEnabled());
    EXPECT_FALSE(editor.editingAllowed());
}

TEST_F(ItemCodeEditorTest, UsedCodeIsNotDeleted) {
    useOnFuelLine("TF");
    editor.show();
    ASSERT_TRUE(module.ItemCodeTable.findKey({db::Value("TF")}));
    script.expect(MessageKind::Error, QStringLiteral("Note: This Trip Code is used by expense and/or revenue "
                                                     "entries and cannot be deleted."));
    editor.del();
    EXPECT_EQ(module.ItemCodeTable.recordCount(), 2);
    ASSERT_TRUE(module.ItemCodeTable.findKey({db::Value("RF")}));
    script.expect(MessageKind::Warning, DeleteConfirm, Answer::Yes);
    editor.del();
    EXPECT_EQ(module.ItemCodeTable.recordCount(), 1);
}

TEST_F(ItemCodeEditorTest, NewCodeNeedsAllThreeAndStoresUntickedTaxableAsFalse) {
    const QString missing = QStringLiteral(
        "You must enter values for Code, Code Description and Code Category before you can save a record");
    editor.show();
    ASSERT_TRUE(editor.addCode());
    set(module.ItemCodeTable, "ItemCode", "DF");
    set(module.ItemCodeTable, "ItemCodeDesc", "Dyed fuel");
    script.expect(MessageKind::Error, missing);
    EXPECT_FALSE(editor.save());
    EXPECT_TRUE(editor.inserting());
    script.expect(MessageKind::Confirmation, QStringLiteral("Save changes?"), Answer::Yes)
        .expect(MessageKind::Error, missing);
    EXPECT_FALSE(editor.close());  // stays open
    set(module.ItemCodeTable, "ItemCodeCategory", "F");
    EXPECT_TRUE(editor.save());
    ASSERT_TRUE(module.ItemCodeTable.findKey({db::Value("DF")}));
    EXPECT_FALSE(module.ItemCodeTable.field(QStringLiteral("ItemTaxable")).isNull());
    EXPECT_FALSE(module.ItemCodeTable.field(QStringLiteral("ItemTaxable")).asBool());
}

TEST_F(ItemCodeEditorTest, ASecondCodeOfOneNameIsRefusedInTheClerksWords) {
    editor.show();
    ASSERT_TRUE(editor.addCode());
    set(module.ItemCodeTable, "ItemCode", "TF");
    set(module.ItemCodeTable, "ItemCodeDesc", "Tractor fuel again");
    set(module.ItemCodeTable, "ItemCodeCategory", "F");
    script.expect(MessageKind::Error,
                  QStringLiteral("The trip code TF (code category F) already exists. Enter another code."));
    EXPECT_FALSE(editor.save());
    script.verify();
    EXPECT_TRUE(editor.inserting());
}

TEST_F(ItemCodeEditorTest, AddWhileAddingIsRefusedAndAutoInsertStartsOnANewRow) {
    prefs.DataEntryAutoInsert = true;
    editor.show();
    EXPECT_TRUE(editor.inserting());
    script.expect(MessageKind::Error,
                  QStringLiteral("You are already adding (or editing) a record.  Save the record you are adding "
                                 "(editing) first."));
    EXPECT_FALSE(editor.addCode());
}

}  // namespace
}  // namespace ledgrix::entry::test
