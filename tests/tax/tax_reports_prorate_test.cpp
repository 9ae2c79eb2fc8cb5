// The prorate report: shares of the miles per jurisdiction for the fleet and
// per tractor, their rounding, and the checks of its options dialog.

#include "tax_fixture.h"
#include "tax_report_texts.h"

#include "platform/report/preview_dialog.h"
#include "platform/ui/check_tree.h"
#include "reports/report_options_frame.h"
#include "reports/report_run.h"
#include "tax/prorate_form.h"
#include "tax/qr_prorate_report.h"
#include "tax/qr_truck_pro_rate.h"
#include "support/qt_printers.h"
#include "support/report_texts.h"

#include <QDateEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidgetItem>
#include <memory>
#include <ostream>

namespace ledgrix::tax::test {
namespace {

using report::BandKind;
using ui::MessageKind;

// Entries read "page|text", so each test checks both what an item prints and on which page it
// does.
QStringList itemTexts(const report::Document& doc, const QString& item) {
    return ledgrix::test::itemTexts(doc, item, {});
}

Date d(int y, int m, int dd) { return Date::fromYmd(y, m, dd); }
// Dereferences the parse result unchecked, so the text has to be a valid number.
Fixed f(const char* text) { return *Fixed::parse(text); }

// Every test starts from the same trips: T101 has 2,100 miles in the first quarter of 2024, T102
// has 308 and T103 none, 2,408 in all. A changed row in SetUp shifts the expected figures of
// several tests at once.
class ProrateReport : public TaxTest {
protected:
    void SetUp() override {
        company("T");
        truck(101, "T101");
        truck(102, "T102");
        truck(103, "T103");  // no miles in the range
        // This trip starts before the range and ends inside it. Its January rows count and its
        // December row does not, so the date of the mileage row decides, not that of the trip.
        trip(1, 101, day(2023, 12, 30), day(2024, 1, 10));
        trip(2, 101, day(2024, 2, 1), day(2024, 2, 2));
        trip(3, 102, day(2024, 2, 10), day(2024, 2, 12));
        // The mileage figures of a row are added together, here 1,000 + 200 = 1,200, and a null
        // one adds nothing. Rows 4 and 7 fill only a later column, so a column left out of the sum
        // would show in the totals.
        miles(1, 1, "IL", day(2024, 1, 5), "1000", "200");
        miles(2, 1, "IN", day(2024, 1, 6), "400");
        miles(3, 1, "IL", day(2023, 12, 30), "100");  // before the range
        miles(4, 2, "IL", day(2024, 2, 1), nullptr, nullptr, "500");  // a second trip in IL adds in
        miles(5, 3, "IL", day(2024, 2, 10), "300");
        miles(6, 3, "OH", day(2024, 2, 11), "3");
        miles(7, 3, "KY", day(2024, 2, 12), nullptr, nullptr, nullptr, "5");
    }
    // Covers the first quarter of 2024; T103 is among the default ids so that a tractor without
    // miles is part of the usual case.
    ProrateRequest request(bool byTractor, QStringList ids = {"T101", "T102", "T103"}) {
        ProrateRequest r;
        r.beginningDate = d(2024, 1, 1);
        r.endingDate = d(2024, 3, 31);
        r.byTractor = byTractor;
        r.truckIds = std::move(ids);
        return r;
    }
};

TEST_F(ProrateReport, FleetSharesOfTheMiles) {
    const ProrateRequest r = request(false);
    int steps = 0;
    ProrateData data = gatherProrate(r, [&steps] { ++steps; });
    // As many steps as tractors asked for, although T103 adds no miles.
    EXPECT_EQ(3, steps);
    EXPECT_EQ(f("2408"), data.ProrateTotalMiles);
    TqrProrateReport form(r, data);
    const auto doc = form.generate();
    EXPECT_EQ((QStringList{
                  // IL: 1,200 + 500 of T101 and 300 of T102; 2,000 / 2,408 = 83.0565%
                  "1:IL|2,000|83.06%",
                  "1:IN|400|16.61%",  // 16.6113
                  "1:KY|5|0.21%",     // 0.2076
                  "1:OH|3|0.12%",     // 0.1246
              }),
              bandTexts(*doc, BandKind::Detail));
    EXPECT_EQ((QStringList{"1|2,408"}), itemTexts(*doc, "totalMiles"));
    EXPECT_EQ((QStringList{"1|100.00%"}), itemTexts(*doc, "totalPercent"));
    // The heading lists the tractors that were asked for, so T103 is named even without miles.
    EXPECT_EQ((QStringList{"1|T101, T102, T103"}), itemTexts(*doc, "tractorList"));
    EXPECT_EQ((QStringList{"1|Report from 01/01/2024 to 03/31/2024"}), itemTexts(*doc, "option1"));
    EXPECT_EQ((QStringList{"1|Fleet Report"}), itemTexts(*doc, "option2"));
    EXPECT_EQ((QStringList{"1|qrProrateReport"}), itemTexts(*doc, "componentName"));
}

// A share is a percentage kept to four decimals and printed with two. Anything that would round to
// 0.00, zero included, prints as "<0.01%": 4.9 of 100,000 is 0.0049 and stays below, while 5 gives
// 0.0050 and rounds up to 0.01%.
TEST_F(ProrateReport, ShareRounding) {
    const struct {
        const char* miles;
        const char* total;
        const char* text;
    } cases[] = {
        {"3", "100000", "<0.01%"},  // 0.0030
        {"4.9", "100000", "<0.01%"},  // 0.0049
        {"5", "100000", "0.01%"},   // 0.0050
        {"0", "100000", "<0.01%"},
        {"1", "3", "33.33%"},       // 33.3333
        {"2", "3", "66.67%"},       // 66.6667
        {"100000", "100000", "100.00%"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QString::fromLatin1(c.text), prorateShareText(*prorateShare(f(c.miles), f(c.total)))) << c.miles;
    EXPECT_EQ(f("33.3333"), *prorateShare(f("1"), f("3")));
    // With a total of zero there is no share, so a caller has to test the result before using it.
    EXPECT_FALSE(prorateShare(f("1"), Fixed()).has_value());
}

TEST_F(ProrateReport, NoTractorTickedPrintsAnEmptyBody) {
    const ProrateRequest r = request(false, {});
    TqrProrateReport form(r, gatherProrate(r));
    const auto doc = form.generate();
    EXPECT_EQ(QStringList{}, bandTexts(*doc, BandKind::Detail));
    // The totals print a single space, which still leaves an entry for the item, while the empty
    // tractor list below leaves none.
    EXPECT_EQ((QStringList{"1| "}), itemTexts(*doc, "totalMiles"));
    EXPECT_EQ((QStringList{"1| "}), itemTexts(*doc, "totalPercent"));
    EXPECT_EQ(QStringList{}, itemTexts(*doc, "tractorList"));  // empty: not printed
}

TEST_F(ProrateReport, EachTractorOnItsOwnPages) {
    const ProrateRequest r = request(true);
    TqrtruckProRate form(r, gatherProrate(r));
    const auto doc = form.generate();
    // Each share is taken of the tractor's own total: 1,700 miles are 80.95% of 2,100, where the
    // fleet's 2,408 would give 70.60%. Kentucky comes before Ohio though its row was entered
    // later, so the lines are sorted by state. The printed shares of T102 add up to 99.99, yet its
    // footer shows 100.00%.
    EXPECT_EQ((QStringList{
                  "1:IL|1,700|80.95%",  // 1,700 / 2,100
                  "1:IN|400|19.05%",
                  "2:IL|300|97.40%",    // of 308
                  "2:KY|5|1.62%",
                  "2:OH|3|0.97%",
              }),
              bandTexts(*doc, BandKind::Detail));
    // T103 has no miles: its page shows the headers and a blank total.
    EXPECT_EQ((QStringList{"1:Total|2,100|100.00%", "2:Total|308|100.00%", "3:Total||"}),
              bandTexts(*doc, BandKind::GroupFooter));
    EXPECT_EQ((QStringList{"1|T101", "2|T102", "3|T103"}), itemTexts(*doc, "TruckId"));
    EXPECT_EQ((QStringList{"1|qrTruckProRate", "2|qrTruckProRate", "3|qrTruckProRate"}),
              itemTexts(*doc, "componentName"));
}

TEST_F(ProrateReport, DateChecks) {
    // The third date stands for today. The beginning must be strictly earlier than the end, so one
    // and the same day is refused.
    EXPECT_EQ((QStringList{ProrateDateOrderText}), prorateProblems(d(2024, 3, 1), d(2024, 3, 1), d(2024, 5, 15)));
    EXPECT_EQ((QStringList{ProrateDateOrderText}), prorateProblems(d(2024, 3, 2), d(2024, 3, 1), d(2024, 5, 15)));
    EXPECT_EQ((QStringList{ProrateFutureText}), prorateProblems(d(2024, 5, 1), d(2024, 5, 16), d(2024, 5, 15)));
    EXPECT_EQ((QStringList{ProrateDateOrderText, ProrateFutureText}),
              prorateProblems(d(2024, 6, 2), d(2024, 6, 1), d(2024, 5, 15)));
    // An end date equal to today is still accepted; the day after it, tested above, is not.
    EXPECT_EQ(QStringList{}, prorateProblems(d(2024, 5, 1), d(2024, 5, 15), d(2024, 5, 15)));
}

TEST_F(ProrateReport, TractorListBreaksItsLines) {
    // Each id takes 9 characters and its separator 2. Eight entries make 88, still under the
    // limit, and nine make 99, so the line breaks there and keeps its trailing comma and space.
    QStringList ids;
    for (int i = 1; i <= 11; ++i)
        ids << QStringLiteral("TRACTOR%1").arg(i, 2, 10, QLatin1Char('0'));
    // The tenth id brings the running length to 99 (>= 91): a break before it.
    EXPECT_EQ(QStringLiteral("TRACTOR01, TRACTOR02, TRACTOR03, TRACTOR04, TRACTOR05, TRACTOR06, TRACTOR07, "
                             "TRACTOR08, TRACTOR09, \nTRACTOR10, TRACTOR11"),
              prorateTractorList(ids));
    EXPECT_EQ(QStringLiteral("A"), prorateTractorList({"A"}));
}

TEST_F(ProrateReport, DialogProposesTheQuarterAndPrints) {
    TprorateForm dialog;
    EXPECT_EQ(QDate(2024, 1, 1), dialog.beginningDate->date());
    EXPECT_EQ(QDate(2024, 3, 31), dialog.endingDate->date());
    ASSERT_EQ(3, dialog.TruckSelect->nodeCount());
    EXPECT_EQ(3, dialog.TruckSelect->checkedCount());
    // Unticking T103 removes its page but leaves the total at 2,408, as it has no miles.
    dialog.TruckSelect->nodes()[2]->setCheckState(0, Qt::Unchecked);  // T103
    dialog.tractorItem->setChecked(true);
    std::shared_ptr<report::Document> previewed;
    // Has to be set up before the click, because the preview opens while printBtnClick is still
    // running.
    expectPreview(previewed);
    dialog.printBtnClick();
    ASSERT_TRUE(previewed);
    EXPECT_EQ((QStringList{"1|T101", "2|T102"}), itemTexts(*previewed, "TruckId"));
    EXPECT_EQ(f("2408"), dialog.ProrateTotalMiles);
    EXPECT_EQ(QStringLiteral("T101, T102"), dialog.TractorListText);
    EXPECT_TRUE(dialog.printBtn->isEnabled());
    EXPECT_TRUE(dialog.closeBtn->isEnabled());
    EXPECT_FALSE(dialog.abortBtn->isEnabled());
    // Same day twice, and a day after today: one box each.
    dialog.beginningDate->setDate(QDate(2024, 6, 1));
    dialog.endingDate->setDate(QDate(2024, 6, 1));
    // Both boxes come from one click, in the order in which prorateProblems lists them, and no
    // preview follows.
    script.expect(MessageKind::Error, "The beginning date must be earlier than the ending date of the report.");
    script.expect(MessageKind::Error, "The report dates cannot be in the future.");
    dialog.printBtnClick();
}

TEST_F(ProrateReport, StopConfirmedEndsTheRunWithoutAReport) {
    TprorateForm dialog;
    // The stop button is pressed while the run lets pending input through.
    int polls = 0;
    // The first poll passes, the second presses stop and is answered No, the third presses it
    // again and is answered Yes.
    ui::setProcessEventsHook([&dialog, &polls] {
        if (++polls >= 2)
            dialog.frame().abortBtnClick();
    });
    // No on the first question goes on; Yes on the next ends the run.
    script.expect(MessageKind::Confirmation, "Stop report creation? Are you sure?", ui::Answer::No);
    script.expect(MessageKind::Confirmation, reports::StopReportConfirmText, ui::Answer::Yes);
    dialog.printBtnClick();  // no preview, no further box
    // The hook refers to local variables of this test, so it must be removed before they go out of
    // scope.
    ui::setProcessEventsHook({});
    // A fourth poll would mean that the run went on after the Yes.
    EXPECT_EQ(3, polls);
    EXPECT_TRUE(dialog.printBtn->isEnabled());
    EXPECT_FALSE(dialog.abortBtn->isEnabled());
}

TEST_F(ProrateReport, DialogWithoutTrips) {
    seed(QStringLiteral("DELETE FROM zynTrip"));
    // Expected before the dialog is built, since its constructor shows the box.
    script.expect(MessageKind::Information,
                  "No trips have been entered. Go to Actions->Enter Trips to enter trip information. \r\n"
                  "Driver, tractor and trailer information must be entered before entering trip information.");
    TprorateForm dialog;
    // The tractors are still in the data set, but without a single trip the list stays empty. One
    // trip of any tractor is enough to list them all, as T103 shows in the other tests.
    EXPECT_EQ(0, dialog.TruckSelect->nodeCount());
    EXPECT_FALSE(dialog.printBtn->isEnabled());
    EXPECT_FALSE(dialog.SelectAllBtn->isEnabled());
}

}  // namespace
// The boxes above, word for word as the clerk reads them.
TEST(TaxReportsProrateBoxTexts, EachBoxSaysItsWords) {
    // DateChecks compares with these same constants and would pass with any wording, so the
    // literal text is pinned here.
    EXPECT_EQ(QString(ProrateDateOrderText),
              QStringLiteral("The beginning date must be earlier than the ending date of the report."));
    EXPECT_EQ(QString(ProrateFutureText), QStringLiteral("The report dates cannot be in the future."));
}

}  // namespace ledgrix::tax::test
