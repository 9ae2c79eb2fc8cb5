// A table or field that the data set's layout record says it had, but that
// is gone, is named at the open before anything is created; recreating it is
// the user's choice.

#include "module_fixture.h"

#include "data/layout_check.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace ledgrix::data::test {
namespace {

using ui::Answer;
using ui::MessageKind;

class LostLayout : public ModuleTest {
protected:
    void SetUp() override {
        openDB();
        for (int key = 1; key <= 3; ++key)
            insertRow("zynTrip", {"TripKey", "TripId"}, {key, QString::number(key)});
        tools.CloseDB();
    }
    void expectQuestion(const QStringList& lost, Answer answer) {
        script.expect(MessageKind::Warning, TLayoutCheck::lostLayoutText(dataDir(), lost), answer);
    }
    void expectRecordRebuilt() {
        script.expect(MessageKind::Information,
                      QStringLiteral("The data set in %1 had lost its record of what its tables hold. The record has "
                                     "been made again from the tables as they are now.\r\nTables or fields missing "
                                     "from it now are made again empty; from now on a table or field lost from the "
                                     "data set is named when it is opened.")
                          .arg(dataDir()));
    }
    QStringList rows(const QString& sql) {
        QStringList out;
        auto statement = database().prepare(sql);
        while (statement->step()) out << statement->column(0).toString();
        return out;
    }
    // The field taken out of the table (with the indexes over it), its layout record left as it was.
    void dropField(const QString& table, const QString& field) {
        for (const QString& index :
             rows(QStringLiteral("select name from sqlite_master where type = 'index' and tbl_name = '%1' "
                                 "collate nocase and sql like '%\"%2\"%'").arg(table, field)))
            shellWrite(QStringLiteral("DROP INDEX \"%1\"").arg(index));
        shellWrite(QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(table, field));
    }
    // The field taken out of the table and out of the layout record, as an
    // older layout that never had it (with the indexes over it).
    void forgetField(const QString& table, const QString& field) {
        for (const QString& index :
             rows(QStringLiteral("select name from sqlite_master where type = 'index' and tbl_name = '%1' "
                                 "collate nocase and sql like '%\"%2\"%'").arg(table, field)))
            shellWrite(QStringLiteral("DROP INDEX \"%1\"").arg(index));
        QJsonObject def = QJsonDocument::fromJson(
                              rows(QStringLiteral("select definition from _ledgrix_layout where table_name = '%1' "
                                                  "collate nocase").arg(table)).value(0).toUtf8())
                              .object();
        QJsonArray fields, indexes;
        for (const QJsonValue& f : def.value("fields").toArray())
            if (f.toObject().value("name").toString().compare(field, Qt::CaseInsensitive) != 0) fields.append(f);
        for (const QJsonValue& i : def.value("indexes").toArray())
            if (!i.toObject().value("fields").toVariant().toStringList().contains(field, Qt::CaseInsensitive))
                indexes.append(i);
        def.insert("fields", fields);
        def.insert("indexes", indexes);
        auto update = database().prepare(
            QStringLiteral("update _ledgrix_layout set definition = ? where table_name = ? collate nocase"));
        update->bind(1, db::Value(QString::fromUtf8(QJsonDocument(def).toJson(QJsonDocument::Compact))));
        update->bind(2, db::Value(table));
        ledgrix::test::fixtureWrite([&] { update->step(); });
        shellWrite(QStringLiteral("ALTER TABLE \"%1\" DROP COLUMN \"%2\"").arg(table, field));
    }
};

// Every field the tax calculation reads: a table that lacks one, with no
// record of ever having had it, is an older layout and gets it at the open,
// keeping its rows; nothing is asked.
TEST_F(LostLayout, AFieldMissingFromTableAndRecordIsAddedKeepingTheRows) {
    openDB();
    insertRow("zynTripMileage", {"MileKey", "TripKey", "ItemDate", "StateID", "TaxableMilesLoaded"},
              {1, 1, ledgrix::Date::fromYmd(2024, 1, 8), QStringLiteral("IL"), 120});
    insertRow("zynTripFuel", {"FuelEntryKey", "TripKey", "LogDate", "StateID", "FuelQuantity", "ItemCode"},
              {1, 1, ledgrix::Date::fromYmd(2024, 1, 8), QStringLiteral("IL"), 50, QStringLiteral("TF")});
    insertRow("zynTruck", {"TruckKey", "TruckID", "TaxWeight"}, {1, QStringLiteral("T1"), 80000});
    insertRow("StateTaxRate", {"StateId", "TaxYear", "TaxQuarter", "EffectiveDate", "TaxRate"},
              {QStringLiteral("IL"), 2024, 1, ledgrix::Date::fromYmd(2024, 1, 1), ledgrix::Fixed::fromRaw(4500)});
    tools.AddTableKey(module.tripMileageTable, QStringLiteral("MileKey"));
    tools.AddTableKey(module.TripFuelTable, QStringLiteral("FuelEntryKey"));
    tools.AddTableKey(module.TruckTable, QStringLiteral("TruckKey"));
    tools.CloseDB();
    const struct {
        const char* table;
        const char* field;
        const char* kept;  // a field of the stored row that must survive
    } cases[] = {
        {"zynTrip", "TruckNo", "TripId"},
        {"zynTripMileage", "StateID", "TaxableMilesLoaded"},
        {"zynTripFuel", "FuelQuantity", "StateID"},
        {"StateTaxRate", "TaxRate", "StateId"},
        {"zynTruck", "TaxWeight", "TruckID"},
    };
    for (const auto& c : cases) {
        const QString table = QString::fromLatin1(c.table), field = QString::fromLatin1(c.field);
        const QStringList before = rows(QStringLiteral("select %1 from %2 order by 1").arg(c.kept, table));
        forgetField(table, field);
        ASSERT_TRUE(database().lostFromLayoutRecord().isEmpty()) << c.table;
        openDB();
        tools.CloseDB();
        EXPECT_EQ(1, rows(QStringLiteral("select count(*) from pragma_table_info('%1') where name = '%2' "
                                         "collate nocase").arg(table, field)).value(0).toInt())
            << c.table << "." << c.field;
        EXPECT_EQ(before, rows(QStringLiteral("select %1 from %2 order by 1").arg(c.kept, table))) << c.table;
        EXPECT_TRUE(database().lostFromLayoutRecord().isEmpty()) << c.table;
    }
    // The tax calculation's own reads find every field.
    for (const char* sql : {"SELECT TripKey, TruckNo, ItemGroup FROM zynTrip",
                            "SELECT TripKey, StateID, ItemDate, TaxableMilesLoaded FROM zynTripMileage",
                            "SELECT TripKey, StateID, LogDate, FuelQuantity, TaxPaid FROM zynTripFuel",
                            "SELECT StateId, TaxRate FROM StateTaxRate", "SELECT TruckKey, TaxWeight FROM zynTruck"})
        EXPECT_NO_THROW(rows(QString::fromLatin1(sql))) << sql;
}

// The same field gone from the table alone is damage: it is named, not added silently.
TEST_F(LostLayout, AFieldTheRecordStillHoldsIsNamedAsLost) {
    for (const char* lost : {"zynTrip: TruckNo", "zynTripFuel: FuelQuantity", "zynTruck: TaxWeight"}) {
        const QStringList parts = QString::fromLatin1(lost).split(QStringLiteral(": "));
        dropField(parts[0], parts[1]);
        expectQuestion({parts[0] + QStringLiteral(".db: ") + parts[1]}, Answer::No);
        EXPECT_THROW(tools.OpenDB(), eDBUtilError) << lost;
        script.verify();
        expectQuestion({parts[0] + QStringLiteral(".db: ") + parts[1]}, Answer::Yes);
        openDB();
        tools.CloseDB();
    }
}

// The IFTA flag gone from the state table and from its record, in a table
// that otherwise has the current layout, is named as lost: it does not come
// back as the older layout's "Y", which would make Mexico an IFTA member.
TEST_F(LostLayout, AnIftaFlagGoneFromTableAndRecordIsNamedNotFilledWithY) {
    openDB();
    insertRow("zynState", {"StateId", "StateName", "IFTAEntity"},
              {QStringLiteral("IL"), QStringLiteral("Illinois"), QStringLiteral("Y")});
    insertRow("zynState", {"StateId", "StateName", "IFTAEntity"},
              {QStringLiteral("MX"), QStringLiteral("Mexico"), QStringLiteral("N")});
    tools.CloseDB();
    forgetField(QStringLiteral("zynState"), QStringLiteral("IFTAEntity"));
    const QString flag = QStringLiteral("select count(*) from pragma_table_info('zynState') where name = 'IFTAEntity'");
    expectQuestion({QStringLiteral("zynState.db: IFTAEntity")}, Answer::No);
    EXPECT_THROW(tools.OpenDB(), eDBUtilError);
    script.verify();
    EXPECT_EQ(QStringList{QStringLiteral("0")}, rows(flag));
    expectQuestion({QStringLiteral("zynState.db: IFTAEntity")}, Answer::Yes);
    openDB();
    tools.CloseDB();
    EXPECT_EQ(QStringList{QStringLiteral("1")}, rows(flag));
    EXPECT_EQ((QStringList{QStringLiteral("IL Illinois "), QStringLiteral("MX Mexico ")}),
              rows(QStringLiteral("select StateId || ' ' || StateName || ' ' || coalesce(IFTAEntity, '') "
                                  "from zynState order by StateId")));
}

// The older layout lacked all five fields that came with the IFTA flag. The
// flag gone together with only one of them is no older layout: both are
// named as lost and come back blank, not as the older layout's "Y" (Mexico
// an IFTA member) and "S"; the fields the table kept keep their values.
TEST_F(LostLayout, AnIftaFlagGoneWithAnotherNewerFieldIsNamedNotFilled) {
    const struct {
        const char* other;
        const char* box;  // the lost lines of the box
        QStringList after;  // StateId, IFTA flag, mileage tax type, account number, tax id number
    } cases[] = {
        {"StateAccountNumber",
         "    the State Account Number of the state tax agencies\r\n    the IFTA (Y/N) of the state tax agencies",
         {"IL||W||IL-9", "MX||N||MX-9"}},
        {"MileageTaxType",
         "    the Mileage Tax Type of the state tax agencies\r\n    the IFTA (Y/N) of the state tax agencies",
         {"IL|||IL-1|IL-9", "MX|||MX-1|MX-9"}},
    };
    for (const auto& c : cases) {
        openDB();
        shellWrite(QStringLiteral("DELETE FROM zynState"));
        for (const QStringList& row : {QStringList{"IL", "Illinois", "Y", "W", "IL-1", "IL-9"},
                                       QStringList{"MX", "Mexico", "N", "N", "MX-1", "MX-9"}})
            insertRow("zynState", {"StateId", "StateName", "IFTAEntity", "MileageTaxType", "StateAccountNumber",
                                   "StateIdNumber"},
                      {row[0], row[1], row[2], row[3], row[4], row[5]});
        tools.CloseDB();
        forgetField(QStringLiteral("zynState"), QStringLiteral("IFTAEntity"));
        forgetField(QStringLiteral("zynState"), QString::fromLatin1(c.other));
        const QString box = QStringLiteral("The data set in ") + dataDir() +
                            QStringLiteral(" has lost tables or fields that it held:\r\n") + QString::fromLatin1(c.box) +
                            QStringLiteral("\r\nTheir rows cannot be recovered by the program; restore the data set "
                                           "from a backup to get them back.\r\nRecreate them empty and go on? (No "
                                           "ends without changing anything.)");
        script.expect(MessageKind::Warning, box, Answer::No);
        EXPECT_THROW(tools.OpenDB(), eDBUtilError) << c.other;
        script.verify();
        script.expect(MessageKind::Warning, box, Answer::Yes);
        openDB();
        tools.CloseDB();
        EXPECT_EQ(c.after, rows(QStringLiteral("select StateId || '|' || coalesce(IFTAEntity, '') || '|' || "
                                               "coalesce(MileageTaxType, '') || '|' || coalesce(StateAccountNumber, '') "
                                               "|| '|' || coalesce(StateIdNumber, '') from zynState order by StateId")))
            << c.other;
        // Opened again, nothing more is asked.
        openDB();
        tools.CloseDB();
        script.verify();
    }
}

// The question names what was lost as the clerk knows it: what a table
// holds and the caption of a field, never a table's file or a field's name.
TEST_F(LostLayout, TheQuestionNamesWhatWasLostInTheClerksWords) {
    dropField(QStringLiteral("zynState"), QStringLiteral("IFTAEntity"));
    dropField(QStringLiteral("zynTrip"), QStringLiteral("TruckNo"));
    shellWrite(QStringLiteral("DROP TABLE zynTripFuel"));
    const QString text = QStringLiteral("The data set in ") + dataDir() +
                         QStringLiteral(" has lost tables or fields that it held:\r\n"
                                        "    the IFTA (Y/N) of the state tax agencies\r\n"
                                        "    the Tractor of the trips\r\n"
                                        "    all fuel lines\r\n"
                                        "Their rows cannot be recovered by the program; restore the data set from a "
                                        "backup to get them back.\r\nRecreate them empty and go on? (No ends "
                                        "without changing anything.)");
    script.expect(MessageKind::Warning, text, Answer::No);
    EXPECT_THROW(tools.OpenDB(), eDBUtilError);
    script.verify();
}

// A layout record that is gone or unreadable is made again from the tables,
// the user is told once, and a table dropped afterwards is named again.
TEST_F(LostLayout, ALostLayoutRecordIsMadeAgainAndCatchesATableDroppedLater) {
    const struct {
        const char* damage;
        const char* dropped;
    } cases[] = {
        {"DROP TABLE _ledgrix_layout", "zynTripDriver"},
        {"UPDATE _ledgrix_layout SET definition = 'layout of the trips'", "zynTripFuel"},
        {"UPDATE _ledgrix_layout SET definition = '{}'", "zynTruck"},
        {"DROP TABLE _ledgrix_layout; CREATE TABLE _ledgrix_layout (notes TEXT); "
         "INSERT INTO _ledgrix_layout VALUES ('written by another program')",
         "StateTaxRate"},
    };
    for (const auto& c : cases) {
        shellWrite(QString::fromLatin1(c.damage));
        expectRecordRebuilt();
        openDB();
        tools.CloseDB();
        script.verify();
        openDB();  // said once: the record is whole again
        tools.CloseDB();
        EXPECT_EQ(3, database().rowCount(QStringLiteral("zynTrip.db"))) << c.damage;
        shellWrite(QStringLiteral("DROP TABLE ") + QString::fromLatin1(c.dropped));
        expectQuestion({QString::fromLatin1(c.dropped) + QStringLiteral(".db")}, Answer::No);
        EXPECT_THROW(tools.OpenDB(), eDBUtilError) << c.damage;
        script.verify();
        expectQuestion({QString::fromLatin1(c.dropped) + QStringLiteral(".db")}, Answer::Yes);
        openDB();
        tools.CloseDB();
        script.verify();
    }
}

TEST_F(LostLayout, ADroppedTableIsNamedAndNothingIsCreatedOnNo) {
    shellWrite(QStringLiteral("DROP TABLE zynTrip"));
    expectQuestion({"zynTrip.db"}, Answer::No);
    EXPECT_THROW(tools.OpenDB(), eDBUtilError);
    EXPECT_FALSE(database().tableExists(QStringLiteral("zynTrip.db")));
    EXPECT_EQ(QStringList{"zynTrip.db"}, database().lostFromLayoutRecord());
}

TEST_F(LostLayout, ADroppedTableIsRecreatedEmptyOnYes) {
    shellWrite(QStringLiteral("DROP TABLE zynTrip"));
    expectQuestion({"zynTrip.db"}, Answer::Yes);
    openDB();
    EXPECT_TRUE(database().tableExists(QStringLiteral("zynTrip.db")));
    EXPECT_EQ(0, database().rowCount(QStringLiteral("zynTrip.db")));
    EXPECT_TRUE(database().lostFromLayoutRecord().isEmpty());
}

TEST_F(LostLayout, ARemovedFieldIsNamedAndAddedBackOnYes) {
    shellWrite(QStringLiteral("ALTER TABLE StateTaxRate DROP COLUMN TaxRate"));
    expectQuestion({"StateTaxRate.db: TaxRate"}, Answer::Yes);
    openDB();
    auto statement = database().prepare(QStringLiteral("select count(TaxRate) from StateTaxRate"));
    EXPECT_TRUE(statement->step());
    EXPECT_TRUE(database().lostFromLayoutRecord().isEmpty());
}

TEST_F(LostLayout, ASoundDataSetOpensWithoutAQuestion) {
    openDB();
    EXPECT_EQ(3, database().rowCount(QStringLiteral("zynTrip.db")));
}


// A field recreated empty gets back the indexes that went with it: the trip
// codes' unique index refuses the same code and category twice again.
TEST_F(LostLayout, AFieldRecreatedEmptyGetsItsIndexesBack) {
    const QString index = QStringLiteral("zynItemCode__ItemCodeIdx");
    ASSERT_EQ(QStringList{index}, rows(QStringLiteral("select name from sqlite_master where name = '%1'").arg(index)));
    shellWrite(QStringLiteral("DROP INDEX ") + index);
    shellWrite(QStringLiteral("ALTER TABLE zynItemCode DROP COLUMN ItemCodeCategory"));
    expectQuestion({"zynItemCode.db: ItemCodeCategory"}, Answer::Yes);
    openDB();
    tools.CloseDB();
    EXPECT_EQ(QStringList{index}, rows(QStringLiteral("select name from sqlite_master where name = '%1'").arg(index)));
    shellWrite(QStringLiteral("UPDATE zynItemCode SET ItemCodeCategory = 'F' WHERE ItemCode = 'TF'"));
    // "tf" is no other code to the clerk than "TF".
    EXPECT_THROW(shellWrite(QStringLiteral("INSERT INTO zynItemCode (ItemCode, ItemCodeCategory) "
                                                   "VALUES ('tf', 'F')")),
                 db::KeyViolation);
}

// An index dropped outside the program (the table and its record untouched)
// is made again at the next opening, without a word.
TEST_F(LostLayout, AnIndexMissingFromTheDataSetIsMadeAgainAtTheOpening) {
    const char* dropped[] = {"zynItemCode__ItemCodeIdx", "zynTripFuel__idxTripKey", "zynTickler__AlarmDateIdx"};
    for (const char* index : dropped)
        shellWrite(QStringLiteral("DROP INDEX ") + QString::fromLatin1(index));
    openDB();
    tools.CloseDB();
    for (const char* index : dropped)
        EXPECT_EQ(1, rows(QStringLiteral("select count(*) from sqlite_master where name = '%1'")
                              .arg(QString::fromLatin1(index))).value(0).toInt()) << index;
}

// Rows that already repeat a unique key keep its index from being made: the
// clerk is told in the program's words, the open goes on, and the next one
// makes it once the rows are put right.
TEST_F(LostLayout, RowsRepeatingAUniqueKeyAreNamedAndTheIndexWaits) {
    const QString index = QStringLiteral("zynItemCode__ItemCodeIdx");
    const QString made = QStringLiteral("select count(*) from sqlite_master where name = '%1'").arg(index);
    ASSERT_EQ(1, rows(made).value(0).toInt());
    shellWrite(QStringLiteral("DROP INDEX ") + index);
    // One trip code twice, as the clerk reads it.
    insertRow("zynItemCode", {"ItemCode", "ItemCodeCategory"}, {QStringLiteral("lu"), QStringLiteral("E")});
    insertRow("zynItemCode", {"ItemCode", "ItemCodeCategory"}, {QStringLiteral("LU"), QStringLiteral("E")});
    const QString text =
        TLayoutCheck::repeatedKeyText(dataDir(), QStringLiteral("zynItemCode.db"), {"ItemCode", "ItemCodeCategory"});
    EXPECT_FALSE(text.contains(QStringLiteral("zynItemCode")));
    script.expect(MessageKind::Information, text);
    openDB();
    tools.CloseDB();
    script.verify();
    EXPECT_EQ(0, rows(made).value(0).toInt());
    shellWrite(QStringLiteral("DELETE FROM zynItemCode WHERE ItemCode = 'lu'"));
    openDB();
    EXPECT_EQ(1, rows(made).value(0).toInt());
}

// Trip lines whose trips are gone (the trip table dropped with its record
// row, or emptied) are damage: the open ends as for a damaged file, before
// anything is created or written.
TEST_F(LostLayout, TripLinesWithoutTheirTripsEndTheOpenAsDamage) {
    const struct {
        const char* lines;
        const char* damage;
    } cases[] = {
        {"zynTripMileage", "DROP TABLE zynTrip; DELETE FROM _ledgrix_layout WHERE table_name = 'zynTrip'"},
        {"zynTripFuel", "DROP TABLE zynTrip; DELETE FROM _ledgrix_layout WHERE table_name = 'zynTrip'"},
        {"zynTripDriver", "DELETE FROM zynTrip"},
    };
    for (const auto& c : cases) {
        const QString lines = QString::fromLatin1(c.lines);
        insertRow(lines, {"TripKey"}, {2});
        shellWrite(QString::fromLatin1(c.damage));
        const QStringList before = database().tableNames();
        try {
            tools.OpenDB();
            ADD_FAILURE() << "opened after " << c.damage;
        } catch (const db::DbError& e) {
            EXPECT_EQ(11, e.code() & 0xff) << c.damage;
            EXPECT_EQ(TLayoutCheck::tripsLostText(dataDir()), e.message());
        }
        tools.CloseDB();
        EXPECT_EQ(before, database().tableNames()) << c.damage;
        // Without the lines the data set opens again (the next case starts from there).
        shellWrite(QStringLiteral("DELETE FROM ") + lines);
        openDB();
        tools.CloseDB();
    }
}

// Lines that lost their trip key field point at no trip: with no trips the
// open asks about the lost field, as for any other, and goes on.
TEST_F(LostLayout, LinesWithoutTheirTripKeyFieldAreNoLostTrips) {
    insertRow(QStringLiteral("zynTripDriver"), {"TripKey"}, {2});
    shellWrite(QStringLiteral("DELETE FROM zynTrip"));
    for (const QString& index : database().indexNames(QStringLiteral("zynTripDriver.db")))
        shellWrite(QStringLiteral("DROP INDEX \"%1\"").arg(index));
    shellWrite(QStringLiteral("ALTER TABLE zynTripDriver DROP COLUMN TripKey"));
    expectQuestion({"zynTripDriver.db: TripKey"}, Answer::Yes);
    openDB();
    tools.CloseDB();
}

TEST_F(LostLayout, ADataSetWithoutTripsOrLinesOpens) {
    shellWrite(QStringLiteral("DELETE FROM zynTrip"));
    openDB();
}

}  // namespace
}  // namespace ledgrix::data::test
