// Two clerks on one record, keyed as a clerk keys the editors: "another
// program" is a second connection to the data set that commits while the
// dialog is open. A save never writes over what the other saved (the clerk
// is told and decides), never lands on another row, and an edit starts from
// what is stored.

#include "entry/master/edit_company.h"
#include "entry/master/edit_driver.h"
#include "entry/master/edit_trailer.h"
#include "entry/master/edit_truck.h"
#include "entry/editors_fixture.h"
#include "entry/two_clerks.h"
#include "support/file_system_type.h"
#include "support/key_input.h"
#include "support/trip_data_builder.h"
#include "support/unguarded_writes.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <utility>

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
        ledgrix::test::commitAsAnotherProgram(m_data.dataDir(), QString::fromUtf8(sql));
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

// A move off the record while it holds a change (a search, a move in the
// list) saves it on the way as Save does: another clerk's change meanwhile
// is told in the labels of the form, nothing is written, and Save keeps both.
struct MoveOnTheWayCase {
    const char* name;
    MasterEditorForm* (*dialog)();
    const char* records;                   // as stored
    QWidget* (*start)(MasterEditorForm&);  // where the clerk presses Ctrl+E
    QWidget* (*box)(MasterEditorForm&);    // where the clerk types `typed`
    const char* typed;
    const char* otherSql;  // what the other clerk saves meanwhile
    const char* told;      // the box the move meets
    void (*move)(MasterEditorForm&);
    const char* storedSql;  // the clerk's field and the other clerk's, as stored
    const char* before;     // what that reads after the refusal
    const char* after;      // and after Save
};

template <typename Dialog>
MasterEditorForm* showEditor() {
    auto* dialog = new Dialog;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    ledgrix::test::showActive(*dialog);
    return dialog;
}

template <typename Dialog, QLineEdit* Dialog::*Box>
QWidget* boxOf(MasterEditorForm& dialog) {
    return static_cast<Dialog&>(dialog).*Box;
}

// The clerk tabs to the search box and types the first letter of another ID.
void searchForT(MasterEditorForm& dialog) {
    ASSERT_TRUE(tabTo(dialog.ISearchField));
    ledgrix::test::clickKeys(focus(), QStringLiteral("T"));
}

// The clerk tabs to the list and goes a row down.
void rowDown(MasterEditorForm& dialog) {
    ASSERT_TRUE(tabTo(dialog.RxDBGrid1));
    ledgrix::test::clickKey(focus(), Qt::Key_Down);
}

const MoveOnTheWayCase moveOnTheWayCases[] = {
    {"TractorSearch", showEditor<TEditTruck>,
     "INSERT INTO zyntruck (TruckKey, TruckID, ActiveFlag) VALUES (5, 'T5', 'Y'), (6, 'T6', 'Y')",
     boxOf<TEditTruck, &TEditTruck::TruckIdEdit>, boxOf<TEditTruck, &TEditTruck::LicenseNumberEdit>, "IN4471",
     "UPDATE zyntruck SET OthLicense = 'X9' WHERE TruckKey = 5",
     "Another user changed this tractor while you were editing it: 2nd License is now X9. Your changes were not "
     "saved. The tractor now shows what is stored, with your changes on top: press Save again to keep them, or "
     "Cancel to drop them.",
     searchForT, "SELECT coalesce(License, '-') || ' / ' || OthLicense FROM zyntruck WHERE TruckKey = 5", "- / X9",
     "IN4471 / X9"},
    {"TrailerList", showEditor<TEditTrailer>,
     "INSERT INTO zyntrailer (TrailerKey, TrailerId, ActiveFlag) VALUES (1, 'R200', 'Y'), (2, 'R300', 'Y')",
     boxOf<TEditTrailer, &TEditTrailer::TrailerIdEdit>, boxOf<TEditTrailer, &TEditTrailer::TrailerModelEdit>,
     "FLATBED", "UPDATE zyntrailer SET Vin = '1UYVS2' WHERE TrailerKey = 1",
     "Another user changed this trailer while you were editing it: VIN is now 1UYVS2. Your changes were not "
     "saved. The trailer now shows what is stored, with your changes on top: press Save again to keep them, or "
     "Cancel to drop them.",
     rowDown, "SELECT coalesce(Model, '-') || ' / ' || Vin FROM zyntrailer WHERE TrailerKey = 1", "- / 1UYVS2",
     "FLATBED / 1UYVS2"},
};

TEST_F(TwoClerksTest, AMoveThatSavesOnTheWayTellsAnotherClerksChangeInTheFormsLabels) {
    for (const MoveOnTheWayCase& c : moveOnTheWayCases) {
        SCOPED_TRACE(c.name);
        otherProgram("DELETE FROM zyntruck; DELETE FROM zyntrailer");
        otherProgram(c.records);
        toFirstRows();
        MasterEditorForm* dialog = c.dialog();
        ledgrix::test::moveFocus(c.start(*dialog));
        ctrl(Qt::Key_E);
        ASSERT_TRUE(tabTo(c.box(*dialog)));
        ledgrix::test::clickKeys(focus(), QString::fromUtf8(c.typed));
        otherProgram(c.otherSql);
        script.expect(MessageKind::Error, QString::fromUtf8(c.told));
        c.move(*dialog);
        script.verify();
        EXPECT_EQ(stored(c.storedSql), QString::fromUtf8(c.before));
        EXPECT_EQ(static_cast<QLineEdit*>(c.box(*dialog))->text(), QString::fromUtf8(c.typed));

        ctrl(Qt::Key_S);
        EXPECT_EQ(stored(c.storedSql), QString::fromUtf8(c.after));
        dialog->CloseBtn->click();
    }
}

// The other clerk gave the tractor another ID: it is the same tractor (its
// key was counted up for it alone), so the save tells the new ID like any
// other change, and Save again keeps both clerks' changes.
TEST_F(TwoClerksTest, ATractorRenamedByAnotherClerkMeanwhileIsToldAsAChange) {
    TripDataBuilder().add(tables::Truck,
                          {{"TruckKey", 5}, {"TruckID", "T202"}, {"Model", "379"}, {"ActiveFlag", "Y"}});
    toFirstRows();
    TEditTruck dialog;
    typeWhileAnotherSaves(dialog, dialog.TruckIdEdit, dialog.LicenseNumberEdit, QStringLiteral("IN4471"),
                          "UPDATE zyntruck SET TruckID = 'T209' WHERE TruckKey = 5",
                          QStringLiteral("Another user changed this tractor while you were editing it: Tractor ID is "
                                         "now T209. Your changes were not saved. The tractor now shows what is "
                                         "stored, with your changes on top: press Save again to keep them, or "
                                         "Cancel to drop them."));
    EXPECT_EQ(stored("SELECT TruckID || ' ' || coalesce(License, '-') FROM zyntruck"), QStringLiteral("T209 -"));
    EXPECT_EQ(dialog.TruckIdEdit->text(), QStringLiteral("T209"));
    EXPECT_EQ(dialog.LicenseNumberEdit->text(), QStringLiteral("IN4471"));

    ctrl(Qt::Key_S);
    EXPECT_EQ(module.TruckTable.state(), db::Dataset::State::Browse);
    EXPECT_EQ(stored("SELECT group_concat(TruckKey || ' ' || TruckID || ' ' || Model || ' ' || License) FROM zyntruck"),
              QStringLiteral("5 T209 379 IN4471"));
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
    // The editor dropped the deleted driver's entry: nothing is left to cancel.
    EXPECT_EQ(module.DriverTable.state(), db::Dataset::State::Browse);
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

// A delete's "is it used" check runs again inside the delete's own write
// transaction: a trip another clerk saved with the record while this clerk
// read the delete's confirmation keeps it, and the clerk is told which trips
// hold it. Both journal modes.
struct UsedMeanwhileCase {
    const char* name;
    MasterEditorForm* (*dialog)();  // the editor's dialog, shown
    const char* record;    // the record as stored
    const char* tripSql;   // what the other clerk saves meanwhile: trip A1 naming the record
    const char* refusal;
};

const UsedMeanwhileCase usedMeanwhileCases[] = {
    {"Driver", showEditor<TEditDriver>,
     "INSERT INTO zyndriver (DriverKey, FirstName, LastName, ActiveFlag) VALUES (1, 'TOM', 'NEWMAN', 'Y')",
     "INSERT INTO zyntrip (TripKey, TripID, TruckNo) VALUES (1, 'A1', 9); "
     "INSERT INTO zyntripdriver (TripDriverNo, TripKey, DriverKey) VALUES (1, 1, 1)",
     "This driver has been assigned to one or more trips and cannot be deleted. You must \r\nassign a different "
     "driver to those trips and then you may delete this driver.\r\nThis driver has been assigned to the following "
     "trips:\r\nA1"},
    {"Trailer", showEditor<TEditTrailer>,
     "INSERT INTO zyntrailer (TrailerKey, TrailerID, ActiveFlag) VALUES (1, 'R502', 'Y')",
     "INSERT INTO zyntrip (TripKey, TripID, TruckNo) VALUES (1, 'A1', 9); "
     "INSERT INTO zyntriptrailer (TripTrailerNo, TripKey, TrailerKey) VALUES (1, 1, 1)",
     "This Trailer has been assigned to one or more trips and cannot be deleted. You must \r\nassign a different "
     "trailer to those trips and then you may delete this trailer.\r\nThis trailer has been assigned to the "
     "following trips:\r\nA1"},
    {"Tractor", showEditor<TEditTruck>,
     "INSERT INTO zyntruck (TruckKey, TruckID, ActiveFlag) VALUES (1, 'T202', 'Y')",
     "INSERT INTO zyntrip (TripKey, TripID, TruckNo) VALUES (1, 'A1', 1)",
     "This Tractor has been assigned to one or more trips and cannot be deleted. You must \r\nassign a different "
     "tractor to those trips and then you can delete this tractor.\r\nThis tractor has been assigned to the "
     "following trips:\r\nA1"},
};

// Runs `meanwhile` while the next box is up, before the script answers it:
// what another program does while the clerk reads the box.
class WhileTheBoxIsUp final : public ui::MessageService {
public:
    explicit WhileTheBoxIsUp(std::function<void()> meanwhile)
        : m_meanwhile(std::move(meanwhile)), m_script(ui::installMessageService(this)) {}
    ~WhileTheBoxIsUp() override { ui::installMessageService(m_script); }
    WhileTheBoxIsUp(const WhileTheBoxIsUp&) = delete;
    WhileTheBoxIsUp& operator=(const WhileTheBoxIsUp&) = delete;

    ui::Answer show(const ui::MessageBox& box) override {
        if (const std::function<void()> meanwhile = std::exchange(m_meanwhile, {}))
            meanwhile();
        return m_script->show(box);
    }
    int showModal(QObject& dialog, const std::function<int()>& exec) override {
        return m_script->showModal(dialog, exec);
    }

private:
    std::function<void()> m_meanwhile;
    ui::MessageService* m_script;
};

class UsedMeanwhileTest : public ledgrix::test::JournalModeParam, public TwoClerksTest {
protected:
    // Statements run on the program's own connection; the tables read the rows again.
    void store(const char* sql) {
        ledgrix::test::fixtureWrite([&] { m_data.database().execute(QString::fromUtf8(sql)); });
        toFirstRows();
    }
};

TEST_P(UsedMeanwhileTest, ADeleteOfARecordATripTookMeanwhileIsRefused) {
    for (const UsedMeanwhileCase& c : usedMeanwhileCases) {
        SCOPED_TRACE(c.name);
        store("DELETE FROM zyntripdriver; DELETE FROM zyntriptrailer; DELETE FROM zyntrip; DELETE FROM zyndriver; "
              "DELETE FROM zyntrailer; DELETE FROM zyntruck");
        store(c.record);
        MasterEditorForm* dialog = c.dialog();
        ledgrix::test::moveFocus(dialog->ISearchField);
        script.expect(MessageKind::Warning, QStringLiteral("Delete the current record - Are you sure?"), Answer::Yes);
        script.expect(MessageKind::Error, QString::fromUtf8(c.refusal));
        {
            WhileTheBoxIsUp confirmation([&] { otherProgram(c.tripSql); });
            ctrl(Qt::Key_D);
        }
        script.verify();
        EXPECT_EQ(stored("SELECT (SELECT count(*) FROM zyndriver) + (SELECT count(*) FROM zyntrailer) + "
                         "(SELECT count(*) FROM zyntruck)"),
                  QStringLiteral("1"));
        dialog->CloseBtn->click();
    }
}

INSTANTIATE_TEST_SUITE_P(JournalModes, UsedMeanwhileTest,
                         ::testing::Values(db::JournalMode::WriteAheadLog, db::JournalMode::RollbackJournal),
                         ledgrix::test::journalModeName);

class TwoClerksCompanyTest : public CompanyTest {
protected:
    TwoClerksCompanyTest() {
        companyEditorMemory() = CompanyEditorMemory{};
        setGlobalPreferencesTarget(&prefs);
        m_data.shellWrite(QStringLiteral("INSERT INTO zynCompany (CompanyKey, Name, Phone, OwnerName) VALUES "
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
    script.expect(MessageKind::Error,
                  QStringLiteral("Another user changed this company record while you were editing it: Phone is now "
                                 "219-555-0142. Your changes were not saved. The company record now shows what is "
                                 "stored, with your changes on top: press Save and Exit again to keep them, or Cancel "
                                 "and Exit to drop them."));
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
