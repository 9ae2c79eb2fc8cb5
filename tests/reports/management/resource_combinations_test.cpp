// The resource combinations report: its work table for a small fleet, its
// pages through the page model, and the dialog's page and selection rules.
#include "reports/trips/report_fixture.h"

#include "platform/ui/check_tree.h"
#include "reports/management/qr_resource_combo.h"
#include "reports/management/report_work_table.h"
#include "reports/management/resource_combo.h"
#include "reports/management/resource_combo_work_table.h"
#include "reports/report_run.h"
#include "support/trip_data_builder.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>

namespace ledgrix::test {
namespace {

using reports::management::ResourceCombination;
using reports::management::ResourceComboWorkTable;
using reports::management::ResourceKind;
using reports::management::TqrResourceCombo;
using reports::management::TResourceCombo;
using ui::Answer;
using ui::MessageKind;
namespace tables = data::tables;

// Body bands of a document as "<Kind> <name>: <texts>", without positions.
QStringList bodyLines(const report::Document& doc) {
    // Page headers and footers are left out so that the expected lists hold only the report's own
    // bands. The header texts are checked apart from them, through headerTexts.
    return outlineLines(doc, {QStringLiteral("PageHeader"), QStringLiteral("PageFooter")});
}

// Two trips that share driver 1 and trailer 1 give the pairs to be counted. A test calls build()
// to fill module.repTempTable and then reportLines() to print from it; the dialog test lets the
// dialog do both.
class ResourceCombinations : public ReportTest {
protected:
    void SetUp() override {
        ReportTest::SetUp();
        // The tables are opened before the builder adds rows to them.
        openTables({&module.TruckTable, &module.TrailerTable, &module.tripMileageTable, &module.TripTable,
                    &module.TripDriverTable, &module.TripTrailerTable, &module.DriverTable});
        TripDataBuilder rows;
        rows.add(tables::Driver, {{"DriverKey", 1}, {"LastName", "Smith"}, {"FirstName", "John"}, {"MiddleName", "Quincy"}})
            .add(tables::Driver, {{"DriverKey", 2}, {"LastName", "Jones"}, {"FirstName", "Ann"}});
        rows.add(tables::Truck, {{"TruckKey", 7}, {"TruckID", "TRK7"}})
            .add(tables::Truck, {{"TruckKey", 8}, {"TruckID", "TRK8"}});
        rows.add(tables::Trailer, {{"TrailerKey", 1}, {"TrailerId", "TR1"}})
            .add(tables::Trailer, {{"TrailerKey", 2}, {"TrailerId", "TR2"}});
        // Trip 1: tractor 7, drivers 1 and 2, trailers 1 and 2; 120 loaded and
        // 40 empty miles in January, 50 loaded miles in May (outside Q1).
        rows.add(tables::Trip, {{"TripKey", 1}, {"TripID", "T1"}, {"StartDate", day(2026, 1, 5)},
                                {"EndDate", day(2026, 1, 9)}, {"TruckNo", 7}});
        // Loaded miles are the taxable and non-taxable loaded figures together, 100 + 20 = 120,
        // and empty miles are 30 + 10 = 40. Using both kinds shows that neither is dropped from
        // the sums.
        mileage(1, 1, day(2026, 1, 5), 100, 30, 20, 10);
        // This row belongs to trip 1 but is dated outside the quarter, so the date rule has to
        // work on the mileage row's date and not on the trip's.
        mileage(2, 1, day(2026, 5, 1), 50, 0, 0, 0);
        rows.add(tables::TripDriver, {{"TripDriverNo", 1}, {"TripKey", 1}, {"DriverKey", 1}})
            .add(tables::TripDriver, {{"TripDriverNo", 2}, {"TripKey", 1}, {"DriverKey", 2}});
        rows.add(tables::TripTrailer, {{"TripTrailerNo", 1}, {"TripKey", 1}, {"TrailerKey", 1}})
            .add(tables::TripTrailer, {{"TripTrailerNo", 2}, {"TripKey", 1}, {"TrailerKey", 2}});
        // Trip 2: tractor 8, driver 1, trailer 1; 200 loaded and 50 empty miles.
        rows.add(tables::Trip, {{"TripKey", 2}, {"TripID", "T2"}, {"StartDate", day(2026, 2, 1)},
                                {"EndDate", day(2026, 2, 3)}, {"TruckNo", 8}});
        mileage(3, 2, day(2026, 2, 1), 200, 50, 0, 0);
        rows.add(tables::TripDriver, {{"TripDriverNo", 3}, {"TripKey", 2}, {"DriverKey", 1}});
        rows.add(tables::TripTrailer, {{"TripTrailerNo", 3}, {"TripKey", 2}, {"TrailerKey", 1}});
    }

    // The four figures are taxable loaded, taxable empty, non-taxable loaded and non-taxable empty
    // miles, in that order. The key must be new for each row.
    void mileage(int key, int trip, ledgrix::Date date, int tml, int tme, int ntml, int ntme) {
        TripDataBuilder().add(tables::TripMileage,
                              {{"MileKey", key}, {"TripKey", trip}, {"ItemDate", date}, {"StateID", "OR"},
                               {"TaxableMilesLoaded", tml}, {"TaxableMilesEmpty", tme},
                               {"NonTaxableMilesLoaded", ntml}, {"NonTaxableMilesEmpty", ntme}});
    }

    // Builds the work table for `combination` over Q1 2026 and returns its rows in report order.
    QStringList build(ResourceCombination combination, std::vector<std::int32_t> keys, bool withDates = true) {
        db::Table& work = module.repTempTable;
        // These are EXPECTs because the method returns a value, and gtest's ASSERT macros can be
        // used only in functions returning void.
        EXPECT_TRUE(ResourceComboWorkTable::CreateWorkTable(work, reports::management::ReportWorkTable::dataDirectoryPrefix()));
        work.open();
        ResourceComboWorkTable::Options options;
        options.combination = combination;
        options.primaryKeys = std::move(keys);
        // When withDates is false, options.dates stays unset and the mileage of any date counts.
        if (withDates)
            options.dates = std::make_pair(day(2026, 1, 1), day(2026, 3, 31));
        EXPECT_TRUE(ResourceComboWorkTable(work).BuildWorkTable(options));
        // The index puts the rows in report order, by the names and not by the keys or the order
        // of writing: Jones with key 2 comes out before Smith with key 1.
        work.setIndexName(QStringLiteral("resourceSKeyIdx"));
        QStringList rows;
        for (work.first(); !work.eof(); work.next()) {
            QStringList cells;
            // The cells are joined in this order, so an expected row reads as kinds, keys, the
            // primary resource's miles, the pair's loaded and empty miles, and the two sort names.
            for (const char* f : {"Resource1", "Resource2", "Resource1Key", "Resource2Key", "Resource1Miles",
                                  "Resource2MilesLoaded", "Resource2MilesEmpty", "Resource1SKey", "Resource2Skey"})
                cells << work.field(QString::fromLatin1(f)).asString();
            rows << cells.join(QLatin1Char('|'));
        }
        // The loop leaves the table at its end. Going back to the first row, with the table open
        // and the index set, leaves it ready for reportLines().
        work.first();
        return rows;
    }

    // Prints from what build() left in the work table, so build() must have run before it with the
    // same combination. The dates passed here do not filter the rows again: after a build without
    // dates, the May miles are still in the printed totals.
    QStringList reportLines(ResourceCombination combination) {
        TqrResourceCombo form({combination, day(2026, 1, 1), day(2026, 3, 31)});
        const auto doc = form.generate();
        // The two option lines are in the page header, which bodyLines() drops, so they are kept
        // here for the test to look at.
        headerTexts = itemTexts(*doc, QStringLiteral("option1")) + itemTexts(*doc, QStringLiteral("option2"));
        return bodyLines(*doc);
    }

    // Set anew by each reportLines() call, so it holds the header of the latest report only.
    QStringList headerTexts;
};

TEST_F(ResourceCombinations, DriverTractorPairsSplitEachDriversMiles) {
    // The fifth cell is the driver's total over all tractors, repeated on each of the driver's
    // rows: Smith has 160 miles on TRK7 and 250 on TRK8, which makes 410. A driver without a
    // middle name keeps the blank after the first name, hence "Jones, Ann ".
    EXPECT_EQ(build({ResourceKind::Driver, ResourceKind::Tractor}, {1, 2}),
              (QStringList{"driver|tractor|2|7|160|120|40|Jones, Ann |TRK7",
                           "driver|tractor|1|7|410|120|40|Smith, John Q|TRK7",
                           "driver|tractor|1|8|410|200|50|Smith, John Q|TRK8"}));
    // Deadhead is empty over total miles, 40 / 160 = 25.0%. The share of travel is the pair's
    // miles over the primary resource's: 160 / 410 = 39.0% and 250 / 410 = 61.0%. The driver's
    // name prints on the first line of the group only, so the second line starts with TRK8. The
    // summary adds both drivers: 440 + 130 = 570 miles, of which 130 are empty, or 22.8%.
    EXPECT_EQ(reportLines({ResourceKind::Driver, ResourceKind::Tractor}),
              (QStringList{
                  "1 GroupHeader QRGroup1: Driver | Tractor | Miles | Loaded | Miles | Empty | Total | Miles | Deadhead % | % of Total | Travel",
                  "1 Detail QRSubDetail1: Jones, Ann  | TRK7 | 120 | 40 | 160 | 25.0% | 100.0%",
                  "1 GroupFooter dataFooter: 120 | 40 | 160 | 25.0% | 100.0%",
                  "1 GroupHeader QRGroup1: Driver | Tractor | Miles | Loaded | Miles | Empty | Total | Miles | Deadhead % | % of Total | Travel",
                  "1 Detail QRSubDetail1: Smith, John Q | TRK7 | 120 | 40 | 160 | 25.0% | 39.0%",
                  "1 Detail QRSubDetail1: TRK8 | 200 | 50 | 250 | 20.0% | 61.0%",
                  "1 GroupFooter dataFooter: 320 | 90 | 410 | 22.0% | 100.0%",
                  "1 Summary QRBand1: Totals for all Resources | 440 | 130 | 570 | 22.8% | For trips with multiple drivers the "
                  "mileage will be overstated -- each driver will be given credit for the entire trip mileage",
              }));
    // The leading "1|" is the page number, so both lines are expected once, on the first page.
    EXPECT_EQ(headerTexts, (QStringList{"1|for Driver / Tractor Combinations", "1|01/01/2026 to 03/31/2026"}));
}

TEST_F(ResourceCombinations, TractorWithTwoDriversCreditsEachWithTheWholeTrip) {
    // The rows are not compared here; the call is needed because it fills the work table that the
    // report reads.
    build({ResourceKind::Tractor, ResourceKind::Driver}, {7});
    const QStringList lines = reportLines({ResourceKind::Tractor, ResourceKind::Driver});
    // The five lines are the group header, two details, the group footer and the summary. The size
    // is asserted first because the lines are then read by index.
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[1], "1 Detail QRSubDetail1: TRK7 | Jones, Ann  | 120 | 40 | 160 | 25.0% | 100.0%");
    EXPECT_EQ(lines[2], "1 Detail QRSubDetail1: Smith, John Q | 120 | 40 | 160 | 25.0% | 100.0%");
    // The tractor ran 160 miles, but both drivers are credited with them, so the footer adds up to
    // 320 miles and 200.0% of its travel. The percentage is not capped at 100.
    EXPECT_EQ(lines[3], "1 GroupFooter dataFooter: 240 | 80 | 320 | 25.0% | 200.0%");
}

TEST_F(ResourceCombinations, TrailerCombinationsCarryBothNotesAndTheDateRuleIsOptional) {
    // Without the date rule trip 1's May miles count too.
    EXPECT_EQ(build({ResourceKind::Trailer, ResourceKind::Driver}, {1, 2}, false),
              (QStringList{"trailer|driver|1|2|460|170|40|TR1|Jones, Ann ", "trailer|driver|1|1|460|370|90|TR1|Smith, John Q",
                           "trailer|driver|2|2|210|170|40|TR2|Jones, Ann ", "trailer|driver|2|1|210|170|40|TR2|Smith, John Q"}));
    const QStringList lines = reportLines({ResourceKind::Trailer, ResourceKind::Driver});
    // The totals add the four pairs: 170 + 370 + 170 + 170 = 880 loaded and 40 + 90 + 40 + 40 =
    // 210 empty, and 210 / 1,090 is 19.3%. The driver note and the trailer note both print because
    // both kinds are in the combination.
    EXPECT_EQ(lines.last(),
              "1 Summary QRBand1: Totals for all Resources | 880 | 210 | 1,090 | 19.3% | For trips with multiple drivers the "
              "mileage will be overstated -- each driver will be given credit for the entire trip mileage\\n | For trips with "
              "multiple trailers the mileage will be overstated -- each trailer will be given credit for the entire trip "
              "mileage");
}

TEST_F(ResourceCombinations, MissingKeysAndBlankDriverKeys) {
    // A trip driver row without a driver key: the information box, and the
    // pair is written with the key's error text.
    TripDataBuilder().add(tables::TripDriver, {{"TripDriverNo", 4}, {"TripKey", 2}});
    // The box is expected once, for truck 8, and has to be queued before build() runs.
    script.expect(MessageKind::Information, "For truck 8 the query returned no results ");
    // The missing driver key is written as 0 and credited with the whole 250 miles, just like
    // driver 1 on the same trip. Key 99 belongs to no truck and adds no row.
    EXPECT_EQ(build({ResourceKind::Tractor, ResourceKind::Driver}, {8, 99}),
              (QStringList{"tractor|driver|8|0|250|200|50|TRK8|0 ** Error", "tractor|driver|8|1|250|200|50|TRK8|Smith, John Q"}));
}

TEST_F(ResourceCombinations, EmptyKeyListBuildsNothing) {
    db::Table& work = module.repTempTable;
    ASSERT_TRUE(ResourceComboWorkTable::CreateWorkTable(work, reports::management::ReportWorkTable::dataDirectoryPrefix()));
    work.open();
    // The default options hold no primary keys. That makes the build return false with the table
    // left empty, and not fall back to all resources.
    ResourceComboWorkTable::Options options;
    EXPECT_FALSE(ResourceComboWorkTable(work).BuildWorkTable(options));
    EXPECT_TRUE(work.isEmpty());
    // A stop thrown from the step ends the build at once, keeping what was written.
    options.combination = {ResourceKind::Driver, ResourceKind::Tractor};
    // The same table is used again; it is still empty, so the record count below comes from this
    // build alone.
    options.primaryKeys = {1, 2};
    int steps = 0;
    // The build catches the abort exception and turns it into a false result, so the caller has
    // nothing to catch. The step count of 2 shows that the step is not called again after it has
    // thrown.
    EXPECT_FALSE(ResourceComboWorkTable(work).BuildWorkTable(options, [&steps] {
        if (++steps == 2)
            throw reports::eUserAbortException();
    }));
    EXPECT_EQ(work.recordCount(), 2);
    EXPECT_EQ(steps, 2);
}

TEST_F(ResourceCombinations, DialogPagesSelectionAndEmptySelectionNote) {
    TResourceCombo dialog;
    EXPECT_EQ(dialog.reportStartDate->date(), QDate(2025, 10, 1));
    EXPECT_EQ(dialog.combination(), (ResourceCombination{ResourceKind::Driver, ResourceKind::Tractor}));
    // Only combinations that start with the resource of the current page can be chosen, so Tractor
    // / Driver is disabled while the driver page is showing.
    EXPECT_FALSE(dialog.cbTractorDriver->isEnabled());

    // Unticking one node ticks the option; changing page then asks first.
    QTreeWidgetItem* node = dialog.DriverSelect->topLevelItem(0);
    node->setCheckState(0, Qt::Unchecked);
    EXPECT_TRUE(dialog.cbPrintSelect->isChecked());
    // Here the text is spelled out and the answer is Cancel, so the page must stay where it is.
    // The next attempt answers Yes.
    script.expect(MessageKind::Warning,
                  "Note: You have made changes to the resources on this page. If you leave this page these selections "
                  "will be ignored. \r\n"
                  "You can only select the primary resource.  For example, if you chose to print Driver / Trailer "
                  "combinations you can \r\n"
                  "you can only select drivers.  Any selection you make on the other resource pages will be ignored. "
                  "Continue?",
                  Answer::Cancel);
    // The button and the tab widget are two ways to change the page, and both have to ask while
    // there are changes on the current one.
    dialog.tractorSetBtnClick();
    EXPECT_EQ(dialog.currentKind(), ResourceKind::Driver);
    script.expect(MessageKind::Warning, reports::management::AllowPageChangeText, Answer::Yes);
    // Tab 1 is the tractor page. Once the change is accepted, the option's caption, the
    // combinations that can be chosen and the chosen one follow the new page, and the record of
    // changes is cleared.
    dialog.SetupSelection->setCurrentIndex(1);
    EXPECT_EQ(dialog.currentKind(), ResourceKind::Tractor);
    EXPECT_EQ(dialog.cbPrintSelect->text(), "Include only selected Tractors");
    EXPECT_TRUE(dialog.cbTractorDriver->isChecked());
    EXPECT_FALSE(dialog.cbDriverTractor->isEnabled());
    EXPECT_FALSE(dialog.selectionChanged());

    // None unticks the option, so every tractor counts; ticking it by hand with
    // nothing ticked gives the note and no report.
    dialog.dSelectNoneBtnClick();
    EXPECT_FALSE(dialog.cbPrintSelect->isChecked());
    // With the option off, the ticks are ignored and the list holds each tractor in the table,
    // even though no node is ticked at this point.
    EXPECT_EQ(dialog.keyList(ResourceKind::Tractor), (std::vector<std::int32_t>{7, 8}));
    dialog.cbPrintSelect->setChecked(true);
    script.expect(MessageKind::Warning,
                  "Note:  You have selected Tractors as one resource combinations and you have selected to print only "
                  "selected tractors.\r\n"
                  "However, there are no tractors selected.  The tractor section(s) of the report will not be "
                  "printed.");
    // The refused print must leave the dialog usable, so besides the missing preview the test
    // checks that the print button is enabled again.
    dialog.printBtnClick();
    EXPECT_EQ(previewCount, 0);
    EXPECT_TRUE(dialog.printBtn->isEnabled());

    // A print of all tractors previews the report.
    dialog.cbPrintSelect->setChecked(false);
    // The preview has to be announced before the click that brings it up.
    expectPreview();
    dialog.printBtnClick();
    // Asserted because the next line dereferences previewed, which is only there after a preview.
    ASSERT_EQ(previewCount, 1);
    EXPECT_EQ(itemTexts(*previewed, QStringLiteral("option1")), QStringList{"1|for Tractor / Driver Combinations"});
}

}  // namespace
// The boxes above, word for word as the clerk reads them.
TEST(ResourceCombinationsBoxTexts, EachBoxSaysItsWords) {
    // The dialog test passes this constant to the script for its second box, which would match
    // whatever the constant says. Comparing it with a literal here fixes the wording itself.
    EXPECT_EQ(QString(reports::management::AllowPageChangeText),
              QStringLiteral("Note: You have made changes to the resources on this page. If you leave this page "
                             "these selections will be "
                             "ignored. \r\nYou can only select the primary resource.  For example, if you chose "
                             "to print Driver / Trailer "
                             "combinations you can \r\nyou can only select drivers.  Any selection you make on "
                             "the other resource pages will "
                             "be ignored. Continue?"));
}

}  // namespace ledgrix::test
