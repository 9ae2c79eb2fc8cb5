// Two clerks on one record, keyed as a clerk keys the editors: "another
// program" is a second connection to the data set that commits while the
// dialog is open. A save never writes over what the other saved (the clerk
// is told and decides), never lands on another row, and an edit starts from
// what is stored.

#include "entry/master/edit_company.h"
#include "entry/master/edit_driver.h"
#include "entry/master/edit_truck.h"
#include "entry/editors_fixture.h"
#include "entry/two_clerks.h"
#include "support/key_input.h"
#include "support/trip_data_builder.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace ledgrix::entry::test {
namespace {

using ledgrix::test::TripDataBuilder;
using ui::Answer;
using ui::MessageKind;
namespace tables = data::tables;

class TwoClerksTest : public EditorsTest {
protected:
    // The other program: its own connection, one statement, committed.
    void otherProgram(const char* sql) {
        db::Database other(m_data.dataDir());
        other.execute(QString::fromUtf8(sql));
    }
    // One column of one row as stored, read through another connection.
    QString stored(const char* sql) {
        db::Database other(m_data.dataDir());
        auto s = other.prepare(QString::fromUtf8(sql));
        return s->step() ? s->column(0).toString() : QStringLiteral("(none)");
    }
    // The clerk shows `dialog`, presses Edit (Ctrl+E) from `start`, tabs to
    // `box` and types `typed`; meanwhile the other program commits `sql`;
    // the clerk's Save (Ctrl+S) meets the box `told`.
    void typeWhileAnotherSaves(QWidget& dialog, QWidget* start, QWidget* box, const QString& typed, const char* sql,
                               const QString& told) {
        ledgrix::test::showActive(dialog);
        ledgrix::test::moveFocus(start);
        ctrl(Qt::Key_E);
        ASSERT_TRUE(tabTo(box));
        ledgrix::test::clickKeys(focus(), typed);
        otherProgram(sql);
        script.expect(MessageKind::Error, told);
        ctrl(Qt::Key_S);
        script.verify();
    }
    void storeLopez() {
        TripDataBuilder().add(tables::Driver, {{"DriverKey", 1}, {"FirstName", "RAY"}, {"LastName", "LOPEZ"},
                                               {"Address1", "12 OAK ST"}, {"City", "PRE2"}, {"ActiveFlag", "Y"}});
        toFirstRows();
    }
};

TEST_F(TwoClerksTest, ADriverSavedByAnotherClerkMeanwhileIsToldAndNotWrittenOver) {
    storeLopez();
    TEditDriver dialog;
    typeWhileAnotherSaves(dialog, dialog.ISearchField, dialog.CityEdit, QStringLiteral("HAMMOND"),
                          "UPDATE zyndriver SET Address1 = '77 PINE RD' WHERE DriverKey = 1",
                          changedBox("driver", "Address 1 is now 77 PINE RD"));
    EXPECT_EQ(stored("SELECT City FROM zyndriver"), QStringLiteral("PRE2"));
    EXPECT_EQ(stored("SELECT Address1 FROM zyndriver"), QStringLiteral("77 PINE RD"));
    // The form shows what is stored with the clerk's change on top.
    EXPECT_EQ(dialog.Address1Edit->text(), QStringLiteral("77 PINE RD"));
    EXPECT_EQ(dialog.CityEdit->text(), QStringLiteral("HAMMOND"));

    ctrl(Qt::Key_S);  // the clerk's own choice: both changes kept
    EXPECT_EQ(module.DriverTable.state(), db::Dataset::State::Browse);
    EXPECT_EQ(stored("SELECT City FROM zyndriver"), QStringLiteral("HAMMOND"));
    EXPECT_EQ(stored("SELECT Address1 FROM zyndriver"), QStringLiteral("77 PINE RD"));
    dialog.CloseBtn->click();
}

TEST_F(TwoClerksTest, ATractorSavedByAnotherClerkMeanwhileIsToldAndNotWrittenOver) {
    TripDataBuilder().add(tables::Truck, {{"TruckKey", 5}, {"TruckID", "T5"}, {"Model", "379"}, {"ActiveFlag", "Y"}});
    toFirstRows();
    TEditTruck dialog;
    typeWhileAnotherSaves(dialog, dialog.TruckIdEdit, dialog.LicenseNumberEdit, QStringLiteral("IN4471"),
                          "UPDATE zyntruck SET Model = '579' WHERE TruckKey = 5",
                          changedBox("tractor", "Model is now 579"));
    EXPECT_EQ(stored("SELECT coalesce(License, '') FROM zyntruck"), QString());
    EXPECT_EQ(dialog.TruckModelEdit->text(), QStringLiteral("579"));

    ctrl(Qt::Key_S);
    EXPECT_EQ(stored("SELECT Model || ' ' || License FROM zyntruck"), QStringLiteral("579 IN4471"));
    dialog.CloseBtn->click();
}

// The other clerk deletes the last driver and adds one, which SQLite stores
// under the freed row number: the save refuses instead of bringing the
// deleted driver back over the new one.
TEST_F(TwoClerksTest, ASaveOfADeletedDriverNeverLandsOnTheRowThatTookItsNumber) {
    storeLopez();
    TripDataBuilder().add(tables::Driver,
                          {{"DriverKey", 2}, {"FirstName", "ZED"}, {"LastName", "ZULU"}, {"ActiveFlag", "Y"}});
    toFirstRows();
    TEditDriver dialog;
    ledgrix::test::showActive(dialog);
    ledgrix::test::moveFocus(dialog.ISearchField);
    ledgrix::test::clickKeys(dialog.ISearchField, QStringLiteral("ZU"));
    ASSERT_EQ(dialog.LastNameEdit->text(), QStringLiteral("ZULU"));
    ctrl(Qt::Key_E);
    ASSERT_TRUE(tabTo(dialog.ZipCodeEdit));
    ledgrix::test::clickKeys(focus(), QStringLiteral("46320"));
    otherProgram("DELETE FROM zyndriver WHERE DriverKey = 2");
    otherProgram("INSERT INTO zyndriver (DriverKey, FirstName, LastName, ActiveFlag) VALUES (3, 'NED', 'NEWBIE', 'Y')");
    ASSERT_EQ(stored("SELECT rowid FROM zyndriver WHERE DriverKey = 3"), QStringLiteral("2"));

    script.expect(MessageKind::Error, QStringLiteral("The driver being edited is no longer in the data set; another "
                                                     "user may have deleted it. The change was not saved."));
    ctrl(Qt::Key_S);
    script.verify();
    EXPECT_EQ(stored("SELECT group_concat(LastName || ':' || coalesce(Zip, '-'), ' ') FROM "
                     "(SELECT * FROM zyndriver ORDER BY DriverKey)"),
              QStringLiteral("LOPEZ:- NEWBIE:-"));
    script.expect(MessageKind::Confirmation, QStringLiteral("Cancel entry"), Answer::Yes);
    ctrl(Qt::Key_X);
    dialog.CloseBtn->click();
}

// A restore or another clerk changed the driver after the screen showed it:
// the first key typed reads it again, and the save keeps the stored city.
TEST_F(TwoClerksTest, TypingIntoAStaleScreenStartsFromWhatIsStored) {
    storeLopez();
    TEditDriver dialog;
    ledgrix::test::showActive(dialog);
    ledgrix::test::moveFocus(dialog.FirstNameEdit);
    ASSERT_EQ(dialog.CityEdit->text(), QStringLiteral("PRE2"));
    otherProgram("UPDATE zyndriver SET City = 'GARY' WHERE DriverKey = 1");

    ASSERT_TRUE(tabTo(dialog.ZipCodeEdit));
    ledgrix::test::clickKeys(focus(), QStringLiteral("4"));
    EXPECT_EQ(module.DriverTable.state(), db::Dataset::State::Edit);
    EXPECT_EQ(dialog.CityEdit->text(), QStringLiteral("GARY"));  // before the clerk types on
    ledgrix::test::clickKeys(focus(), QStringLiteral("6320"));
    ctrl(Qt::Key_S);
    EXPECT_EQ(stored("SELECT City || ' ' || Zip FROM zyndriver"), QStringLiteral("GARY 46320"));

    // Edit (Ctrl+E) reads it again too.
    otherProgram("UPDATE zyndriver SET City = 'HOBART' WHERE DriverKey = 1");
    ctrl(Qt::Key_E);
    EXPECT_EQ(dialog.CityEdit->text(), QStringLiteral("HOBART"));
    ASSERT_TRUE(tabTo(dialog.Address1Edit));
    ledgrix::test::clickKeys(focus(), QStringLiteral("9 ELM ST"));
    ctrl(Qt::Key_S);
    EXPECT_EQ(stored("SELECT City || ' ' || Address1 FROM zyndriver"), QStringLiteral("HOBART 9 ELM ST"));
    dialog.CloseBtn->click();
}

// A write of this program's own to the driver under edit is no other
// user's: the edit takes it in without a box.
TEST_F(TwoClerksTest, AWriteOfThisProgramToTheDriverUnderEditIsTakenIn) {
    storeLopez();
    TEditDriver dialog;
    ledgrix::test::showActive(dialog);
    ledgrix::test::moveFocus(dialog.ISearchField);
    ctrl(Qt::Key_E);
    ASSERT_TRUE(tabTo(dialog.CityEdit));
    ledgrix::test::clickKeys(focus(), QStringLiteral("HAMMOND"));
    exec("UPDATE zyndriver SET Address1 = '77 PINE RD' WHERE DriverKey = 1");
    ctrl(Qt::Key_S);
    EXPECT_EQ(stored("SELECT City || ' / ' || Address1 FROM zyndriver"), QStringLiteral("HAMMOND / 77 PINE RD"));
    dialog.CloseBtn->click();
}

class TwoClerksCompanyTest : public CompanyTest {
protected:
    TwoClerksCompanyTest() {
        companyEditorMemory() = CompanyEditorMemory{};
        setGlobalPreferencesTarget(&prefs);
        database().execute(QStringLiteral("INSERT INTO zynCompany (CompanyKey, Name, Phone, OwnerName) VALUES "
                                          "(1, 'ACME', '219-555-0100', 'PAT')"));
        company().first();
    }
    ~TwoClerksCompanyTest() override { setGlobalPreferencesTarget(nullptr); }
    QString stored(const char* sql) {
        db::Database other(m_data.dataDir());
        auto s = other.prepare(QString::fromUtf8(sql));
        return s->step() ? s->column(0).toString() : QStringLiteral("(none)");
    }
};

TEST_F(TwoClerksCompanyTest, TheCompanyRecordSavedByAnotherClerkMeanwhileIsToldAndNotWrittenOver) {
    TEditCompany dialog;
    ledgrix::test::showActive(dialog);
    ledgrix::test::moveFocus(dialog.CompanyNameEdit);
    ASSERT_TRUE(tabTo(dialog.OwnerNameEdit));
    ledgrix::test::clickKeys(focus(), QStringLiteral("LEE"));
    ledgrix::test::commitAsAnotherProgram(m_data.dataDir(),
        QStringLiteral("UPDATE zynCompany SET Phone = '219-555-0142'"));
    script.expect(MessageKind::Error, changedBox("company record", "Phone is now 219-555-0142"));
    ctrl(Qt::Key_S);
    script.verify();
    EXPECT_EQ(stored("SELECT OwnerName FROM zynCompany"), QStringLiteral("PAT"));
    EXPECT_EQ(dialog.PhoneEdit->text(), QStringLiteral("219-555-0142"));
    EXPECT_EQ(dialog.OwnerNameEdit->text(), QStringLiteral("LEE"));

    ctrl(Qt::Key_S);
    EXPECT_EQ(stored("SELECT Phone || ' ' || OwnerName FROM zynCompany"), QStringLiteral("219-555-0142 LEE"));
    dialog.done(QDialog::Accepted);
}

}  // namespace
}  // namespace ledgrix::entry::test
