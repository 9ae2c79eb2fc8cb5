/*
 * Compares the text of the data summary, line by line, for an empty data set, a small one with
 * known figures, and local and network folders, then tries the form that shows it. The fixture
 * opens a temporary data set and registers its module and tools as the program's current ones.
 * Rows go in through plain SQL, and summary() returns the lines for a fixed day. Several tests
 * pick lines by position, so a line added near the top of the summary shifts what they read. The
 * form tests need a QApplication before they create a widget.
 */
#include "data/data_module.h"
#include "data/db_tools.h"
#include "shell/data_summary.h"
#include "shell/data_summary_form.h"
#include "support/db_fixture.h"
#include "support/file_system_type.h"
#include "support/message_script.h"
#include "support/unguarded_writes.h"

#include "platform/ui/tab_order.h"
#include "support/key_input.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <gtest/gtest.h>

namespace ledgrix::shell {
namespace {

// The member order matters: the temporary data set comes first and so outlives the module and the
// tools, and `tools` is built from `module`, which must exist before it.
class DataSummaryTest : public ::testing::Test {
protected:
    // Registers the objects but does not open the data set. That waits for SetUp, so a derived
    // fixture can still change the surroundings with its own members.
    DataSummaryTest() {
        data::setDataModule(&module);
        data::setDBTools(&tools);
    }
    // Closes the data set while the module and the tools are still registered, then clears the
    // pointers before the members they point at are destroyed.
    ~DataSummaryTest() override {
        tools.CloseDB();
        data::setDBTools(nullptr);
        data::setDataModule(nullptr);
    }
    void SetUp() override { ASSERT_TRUE(tools.OpenDB()) << tools.lastError().toStdString(); }

    // Builds a statement such as "insert into zynTruck (TruckKey,TruckID) values (?,?)" and binds
    // the values by position. `fields` and `values` must therefore have the same length and order.
    void insert(const QString& table, const QStringList& fields, const db::Values& values) {
        QStringList marks;
        for (qsizetype i = 0; i < fields.size(); ++i)
            marks << QStringLiteral("?");
        auto statement = m_data.database().prepare(QStringLiteral("insert into ") + table + " (" + fields.join(",")
                                                   + ") values (" + marks.join(",") + ")");
        // The list counts from 0, the statement's parameters from 1.
        for (std::size_t i = 0; i < values.size(); ++i)
            statement->bind(static_cast<int>(i) + 1, values[i]);
        ledgrix::test::fixtureWrite([&] { return statement->step(); });
    }

    // Uses a fixed day, 9 March 2024, so the "Summary as of" line does not depend on the date of
    // the run. Each call starts with an empty list.
    QStringList summary() {
        QStringList lines;
        DataSummary(module, tools).append(lines, Date::fromYmd(2024, 3, 9));
        return lines;
    }

    test::TempDataSet m_data;
    test::ScopedMessageScript script;
    data::TzynDataModule module;
    data::TDBTools tools{module};
};

Date ymd(int y, int m, int d) { return Date::fromYmd(y, m, d); }

TEST_F(DataSummaryTest, EmptyDataSet) {
    // Opened beforehand, so that the checks at the end can tell a table that was already open from
    // those the summary opens itself.
    module.TruckTable.open();
    const QStringList lines = summary();
    // With no rows, dates read "* no data *" and keys 0. The unused trailers get the sentence
    // "Every trailer has been used", although there are none, and the list of tax sets ends with
    // its heading.
    const QStringList expected = {
        QStringLiteral("Data summary for alias : ") + tools.GetAliasPath(QStringLiteral("zyn")),
        "Summary as of 03/09/2024",
        DataSummary::sharingText(m_data.database().journalMode()),
        "",
        "First tripkey is 0 with TripId of  and dates of * no data * and * no data *",
        "Last tripkey is 0 with TripId of  and dates of * no data * and * no data *",
        "The earliest trip date is * no data * and the latest is * no data *",
        "Note: Under most circumstances the earliest and latest trip dates should ",
        "match the dates shown earlier, however the fact that they do not is not ",
        "necessarily a sign of problems",
        "",
        "The earliest trip mileage entry date is * no data * and the latest is * no data *",
        "The earliest trip fuel entry date is * no data * and the latest is * no data *",
        "The earliest trip revenue entry date is * no data * and the latest is * no data *",
        "The earliest trip expense entry date is * no data * and the latest is * no data *",
        "",
        "There are a total of 0 drivers in the Driver Table.",
        "There are 0 active drivers in the Driver Table",
        "There are a total of 0 tractors in the Tractor Table",
        "There are 0 active tractors in the Tractor Table",
        "There are a total of 0 trailers in the Trailer Table",
        "There are 0 active trailers in the Trailer Table",
        "There are a total of 0 states/provinces which have recorded mileage.  They are:",
        "",
        "There are a total of 0 states/provinces which have recorded fuel purchases.  They are:",
        "",
        "There are a no tractors that have never been assigned to a trip entry.",
        "There are a no drivers that have never been assigned to a trip entry.",
        "Every trailer has been used in at least one trip entry.",
        "The following tax replication sets exist:",
    };
    // Joined into one text, so a failure shows the lines that differ and also catches a missing or
    // extra line.
    EXPECT_EQ(expected.join('\n').toStdString(), lines.join('\n').toStdString());
    // A step closes the tables it opened and leaves open those that were open.
    EXPECT_TRUE(module.TruckTable.active());
    // These were closed before the summary ran and must be closed again after it.
    EXPECT_FALSE(module.TripTable.active());
    EXPECT_FALSE(module.tripMileageTable.active());
    EXPECT_FALSE(module.StateTaxRateTable.active());
}

// The rows are chosen so that near mistakes change the figures: keys are not in date order, an
// inactive tractor is unused, an inactive driver is used, and states and tax quarters repeat.
TEST_F(DataSummaryTest, FiguresOfASmallDataSet) {
    // TR1 is the tractor the trips use. TR2 is inactive, yet it belongs in the list of unused
    // tractors beside TR3: that list does not look at the active flag.
    insert("zynTruck", {"TruckKey", "TruckID", "ActiveFlag"}, {1, "TR1", "Y"});
    insert("zynTruck", {"TruckKey", "TruckID", "ActiveFlag"}, {2, "TR2", "N"});
    insert("zynTruck", {"TruckKey", "TruckID", "ActiveFlag"}, {3, "TR3", "Y"});
    // Trip 4 has the lowest key but not the earliest date, which belongs to trip 7. Trip 5 has the
    // latest start, 02/01/2024; its end on 02/03/2024 does not count, as the range is taken from
    // start dates.
    insert("zynTrip", {"TripKey", "TripId", "StartDate", "EndDate", "TruckNo"},
           {4, "A-4", ymd(2024, 1, 5), ymd(2024, 1, 9), 1});
    insert("zynTrip", {"TripKey", "TripId", "StartDate", "EndDate", "TruckNo"},
           {7, "A-7", ymd(2023, 12, 30), ymd(2024, 1, 2), 1});
    // A trip without a tractor must not hide the unused ones.
    insert("zynTrip", {"TripKey", "TripId", "StartDate", "EndDate"}, {5, "A-5", ymd(2024, 2, 1), ymd(2024, 2, 3)});
    insert("zynDriver", {"DriverKey", "LastName", "FirstName", "ActiveFlag"}, {1, "Smith", "Ann", "Y"});
    insert("zynDriver", {"DriverKey", "LastName", "FirstName", "ActiveFlag"}, {2, "Jones", "Bob", "Y"});
    // Inactive but assigned to trip 4 below, so this driver counts in the total of 3, not among
    // the 2 active ones, and is not listed as unused.
    insert("zynDriver", {"DriverKey", "LastName", "FirstName", "ActiveFlag"}, {3, "Used", "Una", "N"});
    insert("zynTripDriver", {"TripDriverNo", "TripKey", "DriverKey"}, {1, 4, 3});
    for (int key : {1, 2, 9})
        insert("zynTrailer", {"TrailerKey", "TrailerId", "ActiveFlag"}, {key, QStringLiteral("T%1").arg(key), "Y"});
    // Two entries for OR and one for ID give "ID (1), OR (2)": the number is the count of entries,
    // and the states come in alphabetical order, not in the order of entry.
    insert("zynTripMileage", {"MileKey", "TripKey", "ItemDate", "StateID"}, {1, 4, ymd(2024, 1, 6), "OR"});
    insert("zynTripMileage", {"MileKey", "TripKey", "ItemDate", "StateID"}, {2, 4, ymd(2024, 1, 7), "ID"});
    insert("zynTripMileage", {"MileKey", "TripKey", "ItemDate", "StateID"}, {3, 7, ymd(2023, 12, 31), "OR"});
    insert("zynTripFuel", {"FuelEntryKey", "TripKey", "LogDate", "StateID"}, {1, 4, ymd(2024, 1, 8), "WA"});
    // Three rates make two sets, because OR and ID share year, quarter and effective date. The
    // 2023 set is entered last but is listed first.
    insert("StateTaxRate", {"StateId", "TaxYear", "TaxQuarter", "EffectiveDate"}, {"OR", 2024, 1, ymd(2024, 1, 1)});
    insert("StateTaxRate", {"StateId", "TaxYear", "TaxQuarter", "EffectiveDate"}, {"ID", 2024, 1, ymd(2024, 1, 1)});
    insert("StateTaxRate", {"StateId", "TaxYear", "TaxQuarter", "EffectiveDate"}, {"OR", 2023, 4, ymd(2023, 10, 1)});

    const QStringList lines = summary();
    const QStringList expected = {
        "First tripkey is 4 with TripId of A-4 and dates of 01/05/2024 and 01/09/2024",
        "Last tripkey is 7 with TripId of A-7 and dates of 12/30/2023 and 01/02/2024",
        "The earliest trip date is 12/30/2023 and the latest is 02/01/2024",
    };
    // Skips the four heading lines (alias, date, sharing, blank) and takes the three about trips.
    EXPECT_EQ(expected.join('\n').toStdString(), lines.mid(4, 3).join('\n').toStdString());
    const QStringList rest = {
        "The earliest trip mileage entry date is 12/31/2023 and the latest is 01/07/2024",
        "The earliest trip fuel entry date is 01/08/2024 and the latest is 01/08/2024",
        "The earliest trip revenue entry date is * no data * and the latest is * no data *",
        "The earliest trip expense entry date is * no data * and the latest is * no data *",
        "",
        "There are a total of 3 drivers in the Driver Table.",
        "There are 2 active drivers in the Driver Table",
        "There are a total of 3 tractors in the Tractor Table",
        "There are 2 active tractors in the Tractor Table",
        "There are a total of 3 trailers in the Trailer Table",
        "There are 3 active trailers in the Trailer Table",
        "There are a total of 2 states/provinces which have recorded mileage.  They are:",
        "ID (1), OR (2)",
        "There are a total of 1 states/provinces which have recorded fuel purchases.  They are:",
        "WA (1)",
        "There are a total of 2 tractors that have never been assigned to a trip entry. They are:",
        "TR2 TR3",
        "There are a total of 2 drivers that have never been assigned to a trip entry. They are:",
        "Smith (Ann) Jones (Bob)",
        "There are a total of 3 trailers that have never been assigned to a trip entry. They are:",
        "T1,T2,T9",
        "The following tax replication sets exist:",
        "Year: 2023 Quarter: 4 Effective Date: 10/01/2023",
        "Year: 2024 Quarter: 1 Effective Date: 01/01/2024",
    };
    // Starts at the mileage line: 4 heading lines, 3 trip lines, 3 lines of the note and a blank
    // make 11. No trip names a trailer, so all three are listed as unused.
    EXPECT_EQ(rest.join('\n').toStdString(), lines.mid(11).join('\n').toStdString());
}

TEST_F(DataSummaryTest, ALocalDataSetIsSharedOnlyOnThisComputer) {
    // A precondition: the sentence expected below holds when the temporary folder is on a file
    // system that gets a write-ahead log. On another kind the test stops here with a clear cause.
    ASSERT_EQ(db::JournalMode::WriteAheadLog, db::journalModeForFileSystem(db::fileSystemType(m_data.dataDir())));
    EXPECT_EQ("The data set is kept on this computer only: programs on other computers cannot work in it.",
              summary().at(2).toStdString());
}

// The data folder on a network drive: the data set opens with a rollback journal.
class NetworkDataSummaryTest : public DataSummaryTest {
protected:
    // Members of a derived class are built after the base constructor and before SetUp, which is
    // why the order holds.
    test::ScopedFileSystemType m_nfs{test::NfsType};  // before SetUp opens the data set
};

TEST_F(NetworkDataSummaryTest, ADataSetOnANetworkDriveMayBeSharedBySeveralComputers) {
    // Shows first that the replaced file system type reached the database, so that the sentence is
    // tested under the right mode.
    EXPECT_EQ(db::JournalMode::RollbackJournal, m_data.database().journalMode());
    EXPECT_EQ("The data set is shared through a network drive: programs on several computers may work in it.",
              summary().at(2).toStdString());
}

// Qt allows one application object at a time, so an existing one is used again and the tests can
// run in any order or alone.
void ensureApplication() {
    if (!QApplication::instance()) {
        // Static because QApplication keeps referring to argc and argv as long as it lives, well
        // past the end of this function.
        static int argc = 1;
        static char name[] = "shell_maint_tests";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);  // lives for the whole test run
    }
}

TEST_F(DataSummaryTest, SecondPressAppendsASecondSummary) {
    ensureApplication();
    TdataSummaryForm form;
    form.FormActivate();
    form.summaryBtnClick();
    const QString text = form.summary->toPlainText();
    // Counts the first line of a summary and the last one of an empty data set, so both summaries
    // must be there from start to end.
    EXPECT_EQ(2, text.count(QStringLiteral("Data summary for alias : ")));
    EXPECT_EQ(2, text.count(QStringLiteral("The following tax replication sets exist:")));
}

// The clerk reads the summary from its first line: it opens scrolled to its
// start, Tab and Shift+Tab reach it from the buttons, and Tab leaves it again
// without typing into it.
TEST_F(DataSummaryTest, TheKeyboardReachesTheSummaryFromItsFirstLine) {
    ensureApplication();
    TdataSummaryForm form;
    ui::setReadingTabOrder(&form);  // as the program's modal show orders Tab
    test::showActive(form);
    const QString text = form.summary->toPlainText();
    // Without this the next check would prove nothing: a text that fits its box is at scroll
    // position 0 in any case.
    ASSERT_GT(form.summary->verticalScrollBar()->maximum(), 0) << "the summary fills more than its box";
    EXPECT_EQ(0, form.summary->verticalScrollBar()->value());
    // The text cursor must be on the first line too, not just the view, as the arrow keys move
    // from the cursor.
    EXPECT_EQ(0, form.summary->textCursor().blockNumber());

    form.closeBtn->setFocus(Qt::TabFocusReason);
    QWidget* reached = form.closeBtn;
    // Follows Tab from widget to widget and gives up after four presses, so a summary that cannot
    // be reached fails the test instead of looping without end.
    for (int i = 0; i < 4 && reached != form.summary; ++i) reached = test::pressTab(reached);
    EXPECT_EQ(form.summary, reached) << "Tab from Close";
    EXPECT_EQ(form.summaryBtn, test::pressTab(form.summary)) << "Tab leaves the summary";
    // A box that took Tab as input would now hold a tab character.
    EXPECT_EQ(text, form.summary->toPlainText());
    // The second argument presses Shift+Tab, which must lead back from the button to the summary.
    EXPECT_EQ(form.summary, test::pressTab(form.summaryBtn, true));
}

}  // namespace
}  // namespace ledgrix::shell
