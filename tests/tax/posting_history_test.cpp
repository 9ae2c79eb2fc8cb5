// Posting calculation sets to history: what arrives where, what is deleted,
// and that a post that fails anywhere changes nothing.

#include "tax_fixture.h"

#include "platform/db/errors.h"
#include "tax/ifta_run.h"
#include "tax/tax_calc_form.h"
#include "tax/post_tax_form.h"
#include "tax/tax_posting.h"
#include "tax/tax_rates.h"
#include "support/file_system_type.h"
#include "support/key_input.h"
#include "support/qt_printers.h"

#include <QApplication>
#include <QHeaderView>
#include <QFontMetricsF>
#include <QImage>
#include <QListWidget>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTest>
#include <algorithm>
#include <ostream>


namespace ledgrix::tax::test {
namespace {

using ui::Answer;
using ui::MessageKind;

// Base of the posting tests. The helpers write working sets straight into the tables, so a test
// decides which headers, lines and rate sets exist, and read tables back as lists of text that can
// be compared whole. A box that a post may open has to be scripted before the call that opens it.
class PostingTest : public TaxTest {
protected:
    // The worked first quarter of the fixture, with a tractor set: IFTA set 1, tractor set 1.
    void quarterSet(CalcScope scope = CalcScope::StatesAndTractors) {
        // The fixture's data has to be in place and the completion box scripted before the run
        // starts, because calculateTelling reads the data and tells the result in one call.
        quarter();
        script.expect(MessageKind::Information, "Tax calculation complete.");
        IftaRun run(database(), rateArrays());
        // A fatal assertion leaves only this helper, not the test that called it, so a failed
        // calculation is recorded here and the caller still goes on to its own checks.
        ASSERT_EQ(calculateTelling(run, firstQuarterRequest(scope)).outcome, IftaRunResult::Outcome::Completed);
        script.verify();
    }
    // A whole set by hand: IFTA set 1 (IL, IN and IN's surcharge line) made
    // with tractor set 3 (four lines of tractors 101 and 102), rates from sets
    // 5 and 6 (and set 0 outside IFTA); set 6 is also a tractor rate set.
    void handSet() {
        // The header's figures agree with each other: 1500 miles over 187.5 gallons give the
        // FleetMPG of 8 from which the taxable gallons of the lines follow. Posted starts as
        // false, which makes the set one that can be posted.
        insert("taxid", {"TaxCalculationID", "CalculationDate", "TaxPeriodNumber", "Posted", "TaxYear", "StartDate",
                         "EndDate", "IFTATotalMiles", "IFTATotalGallons", "CalculationType", "FleetMPG", "PeriodType"},
               {db::Value(1), day(2024, 4, 2), db::Value(1), db::Value(false), db::Value(2024), day(2024, 1, 1),
                day(2024, 3, 31), num("1500"), num("187.5"), db::Value("F"), num("8"), db::Value("Q")});
        // Shared by the three inserts below, so the value lists must keep this order. Columns that
        // TaxColumns compares but this list leaves out, such as MileageTax, take the table's
        // default and must reach history unchanged too.
        const QStringList lineFields{"StateId", "SeqNo", "TaxCalculationID", "TaxableMilesLoaded", "TaxableMilesEmpty",
                                     "FuelQuantity", "TaxPaid", "TaxRate", "TaxType", "TaxableGallons", "IFTAFuelTax",
                                     "FuelSurchargeTax", "GroupCode", "SortOrder"};
        // 1000 miles at 8 MPG are 125 taxable gallons. Against 150 gallons bought that is (125 -
        // 150) * 0.455 = -11.375, stored as -11.38, a credit; TaxPaid is 150 * 0.455 = 68.25.
        insert("taxcalculation", lineFields,
               {db::Value("IL"), db::Value(1), db::Value(1), num("1000"), num("0"), num("150"), num("68.25"),
                num("0.455"), db::Value("F"), num("125"), num("-11.38"), db::Value(), db::Value("East"),
                db::Value(10)});
        // 400 + 100 miles at 8 MPG are 62.5 gallons, stored as 63, and (63 - 80.01) * 0.33 =
        // -5.6133, stored as -5.61. The fractional gallons and the negative tax show that the copy
        // neither rounds nor drops a sign.
        insert("taxcalculation", lineFields,
               {db::Value("IN"), db::Value(1), db::Value(1), num("400"), num("100"), num("80.01"), num("26.4"),
                num("0.33"), db::Value("F"), num("63"), num("-5.61"), db::Value(), db::Value("East"), db::Value(11)});
        // The second IN line differs from the first by SeqNo and TaxType only in its key columns'
        // neighbours: it carries 63 * 0.115 = 7.245 of surcharge and leaves FuelQuantity, TaxPaid
        // and IFTAFuelTax NULL. Those NULLs must arrive as NULL, not as zero.
        insert("taxcalculation", lineFields,
               {db::Value("IN"), db::Value(2), db::Value(1), num("400"), num("100"), db::Value(), db::Value(),
                num("0.115"), db::Value("S"), num("63"), db::Value(), num("7.245"), db::Value(), db::Value(11)});
        // TaxCalculationID 1 ties this tractor set to the IFTA set; a post is asked for the IFTA
        // set alone and finds the tractor set through it. Its own id is 3, so a mix-up of the two
        // ids would show in history.
        insert("truckcalcid", {"TruckCalculationID", "CalculationDate", "TaxPeriodNumber", "Posted", "TaxYear",
                               "StartDate", "EndDate", "CalculationType", "PeriodType", "TaxCalculationID"},
               {db::Value(3), day(2024, 4, 2), db::Value(1), db::Value(false), db::Value(2024), day(2024, 1, 1),
                day(2024, 3, 31), db::Value("F"), db::Value("Q"), db::Value(1)});
        // Each line carries both TruckCalculationID, the tractor set it belongs to, and
        // TaxCalculationID, the IFTA set that set was made with.
        const QStringList truckFields{"TruckKey", "StateId", "SeqNo", "TruckCalculationID", "TaxableMilesLoaded",
                                      "FuelQuantity", "TaxRate", "TaxType", "IFTAFuelTax", "WeightDistanceTax",
                                      "SortOrder", "TaxCalculationID", "WDTRate"};
        // The cells are tractor, state, SeqNo, loaded miles, fuel quantity and IFTA fuel tax. They
        // are kept as text so that num() gets the decimals as written. Tractor 102 has two OH
        // lines that share all key columns but SeqNo.
        const char* truckLines[][6] = {{"101", "IL", "1", "1000", "150", "-11.38"},
                                       {"101", "IN", "1", "500", "80.01", "-5.61"},
                                       {"102", "OH", "1", "600", "120", "1.25"},
                                       {"102", "OH", "2", "400", "0", "18.8"}};
        for (const auto& l : truckLines)
            insert("truckcalculation", truckFields,
                   {db::Value(QString(l[0]).toInt()), db::Value(l[1]), db::Value(QString(l[2]).toInt()), db::Value(3),
                    num(l[3]), num(l[4]), num("0.4"), db::Value("F"), num(l[5]), num("2.5"), db::Value(1),
                    db::Value(1), num("0.0125")});
        // Rate set 5 is named by two states but must be kept once. Set 0 has no rate rows to copy,
        // and set 6 is tied to the calculation with type T, so it must stay out of the rates kept
        // for IFTA.
        const char* sets[][3] = {{"5", "IL", "S"}, {"5", "IN", "S"}, {"0", "MX", "S"}, {"6", "OH", "T"}};
        for (const auto& r : sets)
            insert("taxidtaxrateset", {"TaxCalculationID", "TaxRateSetNo", "StateId", "RateType"},
                   {db::Value(1), db::Value(QString(r[0]).toInt()), db::Value(r[1]), db::Value(r[2])});
        // IN is written before IL on purpose of the check: history is expected to number IL 1 and
        // IN 2, so copying in insertion order would fail.
        rate({"IN", day(2024, 1, 1), day(2024, 3, 31), "0.33", "0.115", nullptr, 5});
        rate({"IL", day(2024, 1, 1), day(2024, 3, 31), "0.455", nullptr, nullptr, 5});
        rate({"OH", day(2024, 1, 1), day(2024, 3, 31), "0.47", nullptr, nullptr, 6});
    }
    // An IFTA set by hand: its header and `lines` fuel-tax lines in IL, IN, ...
    void iftaSet(int id, int lines, int rateSet = 0) {
        // The header covers the second quarter of 2024 and is unposted. No tractor set is written
        // with it, so posting such a set yields a tractor count of 0.
        insert("taxid", {"TaxCalculationID", "CalculationDate", "TaxPeriodNumber", "Posted", "TaxYear", "StartDate",
                         "EndDate", "IFTATotalMiles", "CalculationType", "PeriodType"},
               {db::Value(id), day(2024, 5, 1), db::Value(2), db::Value(false), db::Value(2024), day(2024, 4, 1),
                day(2024, 6, 30), num("100"), db::Value("F"), db::Value("Q")});
        // One line is written per state, so `lines` may run from 0 to 4; a larger number would
        // read past this array. With 0 the set has a header and no lines.
        const char* states[] = {"IL", "IN", "OH", "VA"};
        for (int i = 0; i < lines; ++i)
            insert("taxcalculation", {"StateId", "SeqNo", "TaxCalculationID", "TaxableMilesLoaded", "IFTAFuelTax",
                                      "TaxType", "SortOrder"},
                   {db::Value(states[i]), db::Value(1), db::Value(id), num("12.5"), num("-1.25"), db::Value("F"),
                    db::Value(i)});
        // A rateSet of 0 means that the calculation names no rate set, so a post of it has no
        // rates to keep.
        if (rateSet)
            insert("taxidtaxrateset", {"TaxCalculationID", "TaxRateSetNo", "StateId", "RateType"},
                   {db::Value(id), db::Value(rateSet), db::Value("IL"), db::Value("S")});
    }
    // A state set is identified by id and state together, so the same id may be used for several
    // states. `lines` set to 0 leaves a header without entries.
    void stateSet(int id, const char* state, int lines) {
        // Posted is left out of the insert, so it reads back as NULL. Such a set must count as
        // unposted just as one with Posted false does.
        insert("statecalcid", {"TaxCalculationID", "StateId", "CalculationDate", "TaxPeriodNumber", "TaxYear",
                               "IntervalType"},
               {db::Value(id), db::Value(state), day(2024, 5, 2), db::Value(1), db::Value(2024), db::Value("Q")});
        // ItemKey runs from 100 upwards, which keeps the lines of one set apart: two lines get the
        // items 100 and 101.
        for (int i = 0; i < lines; ++i)
            insert("statecalculation", {"TaxCalculationID", "StateId", "ItemKey", "TaxableMilesLoaded", "TaxDue"},
                   {db::Value(id), db::Value(state), db::Value(100 + i), num("250"), num("3.75")});
    }

    // Every row of the tables a post touches, and the key counters, as text.
    QStringList snapshot() {
        // Tests take this before and after a failed post and compare the two lists. With the key
        // counters included, a number drawn by the failed post and not given back would also show
        // as a difference.
        QStringList out;
        for (const char* table : {"taxid", "taxcalculation", "truckcalcid", "truckcalculation", "statecalcid",
                                  "statecalculation", "taxHistory", "taxHistoryDetail", "truckhistory",
                                  "truckhistorydetail", "statecalchistory", "statecalchistorydetail",
                                  "StateTaxRate", "StateTaxRateHistory", "\"Key\""}) {
            // Ordering by rowid gives a stable order without knowing each table's key. \"Key\" is
            // quoted in the list above because KEY is an SQL keyword.
            auto s = sql::prepare(database(), QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(table));
            while (s->step()) {
                QStringList cells;
                for (int i = 0; i < s->columnCount(); ++i) cells << s->column(i).toString();
                // The table name in front keeps equal rows of a working table and its history
                // table apart, and names the table when a comparison fails.
                out << QString::fromLatin1(table) + ": " + cells.join('|');
            }
        }
        return out;
    }
    // The copied columns of the lines, as text, in key order.
    QStringList lines(const QString& table, const QString& columns, const QString& where, const QString& order) {
        // The arguments are pasted into the statement as SQL, so callers may pass CAST expressions
        // as columns and 1=1 to select all rows. The caller has to give an order that is unique
        // for the rows, or the lists could not be compared position by position.
        QStringList out;
        auto s = sql::prepare(database(),
                              QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY %4").arg(columns, table, where, order));
        while (s->step()) {
            QStringList cells;
            for (int i = 0; i < s->columnCount(); ++i) cells << s->column(i).toString();
            out << cells.join('|');
        }
        return out;
    }
    // A new TaxPosting is made for each call, so nothing is carried over from one post to the next
    // except what is in the database. A test that asks for deletedMeanwhile afterwards must hold
    // its own object.
    PostingCounts post(const std::vector<PostingItem>& items, const QString& comment = {}) {
        return TaxPosting(database()).post(items, comment);
    }

    // An empty state is what marks an item as an IFTA set; stateItem fills it in and so names a
    // state set.
    static PostingItem ifta(int id) { return {id, {}}; }
    static PostingItem stateItem(int id, const char* state) { return {id, QString::fromLatin1(state)}; }
};

// The same list is read from taxcalculation and from taxHistoryDetail, so equal text means that
// each of these columns arrived in its own place. PostingCode and DetailKey are given by the post
// and are checked apart from it.
const QString TaxColumns = QStringLiteral(
    "StateId, SeqNo, TaxCalculationID, TaxableMilesLoaded, TaxableMilesEmpty, NonTaxableMilesLoaded, "
    "NonTaxableMilesEmpty, MileageTax, WeightDistanceTax, FuelSurchargeTax, IFTAFuelTax, FuelQuantity, TaxPaid, "
    "TaxRate, TaxType, GroupCode, NetTaxableGallons, TotalTaxMiles, TaxableGallons, SortOrder");
// Counterpart of TaxColumns for truckcalculation and truckhistorydetail. It holds both set ids, so
// a tractor line that lost its tie to the IFTA set would differ.
const QString TractorColumns = QStringLiteral(
    "TruckKey, StateId, SeqNo, TruckCalculationID, TaxableMilesLoaded, TaxableMilesEmpty, NonTaxableMilesLoaded, "
    "NonTaxableMilesEmpty, MileageTax, WeightDistanceTax, FuelSurchargeTax, IFTAFuelTax, FuelQuantity, TaxPaid, "
    "TaxRate, TaxType, GroupCode, NetTaxableGallons, TotalTaxMiles, TaxableGallons, SortOrder, TaxCalculationID");

TEST_F(PostingTest, IftaSetWithItsTractorSetMovesToHistoryExactly) {
    handSet();
    // Both lists must be read before the post, because the post deletes the working lines they are
    // taken from.
    const QStringList setLines = lines("taxcalculation", TaxColumns, "1=1", "StateId, SeqNo");
    const QStringList tractorLines = lines("truckcalculation", TractorColumns, "1=1", "TruckKey, StateId, SeqNo");
    // Without the two size checks an empty list before and after would compare equal and prove
    // nothing.
    ASSERT_EQ(setLines.size(), 3);
    ASSERT_EQ(tractorLines.size(), 4);

    // The counts stand for tax, tractor and state detail lines in that order: IL, IN and the
    // surcharge line of IN make 3, the lines of tractors 101 and 102 make 4, and no state set was
    // asked for.
    EXPECT_EQ(post({ifta(1)}, "Q1 return"), (PostingCounts{3, 4, 0}));

    // Every line arrived as it stood, under posting code 1, with keys 1..n in line order.
    EXPECT_EQ(lines("taxHistoryDetail", TaxColumns, "PostingCode = 1", "DetailKey"), setLines);
    // The tractor lines share posting code 1 with the IFTA lines, and their detail keys must
    // follow the order of tractor, state and SeqNo.
    EXPECT_EQ(lines("truckhistorydetail", TractorColumns, "PostingCode = 1", "DetailKey"), tractorLines);
    // The tax columns are read once more as text cast by the database: an empty cell here is NULL,
    // so the surcharge line shows 7.245 and no IFTA tax instead of a zero.
    EXPECT_EQ(lines("taxHistoryDetail", "DetailKey, StateId, SeqNo, CAST(IFTAFuelTax AS TEXT), "
                                        "CAST(FuelSurchargeTax AS TEXT)", "1=1", "DetailKey"),
              (QStringList{"1|IL|1|-11.38|", "2|IN|1|-5.61|", "3|IN|2||7.245"}));
    // SQLite writes a real number with its decimal point when it is cast to text, which is why
    // 1500 reads 1500.0 and 8 reads 8.0.
    EXPECT_EQ(row("SELECT PostingCode, TaxCalculationID, CAST(CalculationDate AS TEXT), TaxPeriodNumber, TaxYear, "
                  "CAST(StartDate AS TEXT), CAST(EndDate AS TEXT), CAST(IFTATotalMiles AS TEXT), "
                  "CAST(IFTATotalGallons AS TEXT), CalculationType, CAST(FleetMPG AS TEXT), PeriodType, "
                  "PostingComment FROM taxHistory"),
              (QStringList{"1", "1", "2024-04-02", "1", "2024", "2024-01-01", "2024-03-31", "1500.0", "187.5", "F",
                           "8.0", "Q", "Q1 return"}));
    // The tractor header keeps its own id 3 beside the IFTA set's id 1, and takes the posting code
    // and the comment of the IFTA set it was posted with.
    EXPECT_EQ(row("SELECT PostingCode, TruckCalculationID, TaxCalculationID, CAST(StartDate AS TEXT), PeriodType, "
                  "PostingComment FROM truckhistory"),
              (QStringList{"1", "3", "1", "2024-01-01", "Q", "Q1 return"}));
    // Marked posted; the working lines are gone; the headers stay.
    EXPECT_EQ(row("SELECT CAST(Posted AS INTEGER) FROM taxid"), QStringList{"1"});
    // The tractor set was not among the items of the post, yet it has to be marked along with its
    // IFTA set, or it would stay open with no lines left.
    EXPECT_EQ(row("SELECT CAST(Posted AS INTEGER) FROM truckcalcid"), QStringList{"1"});
    EXPECT_EQ(count("SELECT COUNT(*) FROM taxcalculation"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM truckcalculation"), 0);
    // The IFTA rate set 5 is kept as it stands (not the tractor rate set 6, and set 0 has no rows).
    EXPECT_EQ(lines("StateTaxRateHistory", "DetailKey, StateId, TaxRateSetNo, CAST(TaxRate AS TEXT), "
                                           "CAST(EffectiveDateEnd AS TEXT)", "1=1", "DetailKey"),
              (QStringList{"1|IL|5|0.455|2024-03-31", "2|IN|5|0.33|2024-03-31"}));
    // Rates are copied, not moved: IN, IL and OH are all still in the rate table, ready for the
    // next calculation.
    EXPECT_EQ(count("SELECT COUNT(*) FROM StateTaxRate"), 3);
    EXPECT_TRUE(TaxPosting(database()).unpostedLines().empty());
}

// The set as the IFTA run writes it posts completely.
TEST_F(PostingTest, SetOfTheIftaRunPostsCompletely) {
    quarterSet();
    // Counts and lines are taken from what the run wrote, before the post deletes it, so the test
    // holds for whatever number of lines the quarter produces.
    const std::int64_t setLines = count("SELECT COUNT(*) FROM taxcalculation");
    const std::int64_t tractorLines = count("SELECT COUNT(*) FROM truckcalculation");
    const QStringList before = lines("taxcalculation", TaxColumns, "1=1", "StateId, SeqNo");
    EXPECT_EQ(post({ifta(1)}), (PostingCounts{setLines, tractorLines, 0}));
    EXPECT_EQ(lines("taxHistoryDetail", TaxColumns, "1=1", "DetailKey"), before);
    EXPECT_EQ(count("SELECT COUNT(*) FROM taxcalculation"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM truckcalculation"), 0);
}

TEST_F(PostingTest, ConsecutiveCodesAndASetWithoutLinesTakesNone) {
    // Sets 1 and 3 have lines and stand on either side of set 2, which has none. The post must go
    // on after the empty set, and all three name rate set 5.
    iftaSet(1, 2, 5);
    iftaSet(2, 0, 5);
    iftaSet(3, 1, 5);
    script.expect(MessageKind::Error,
                  "There are no tax calculation entries associated with calculation set 2 continuing with next set...");
    // The end date is NULL, a rate that is still open, and it has to be kept in history like one
    // with an end.
    rate({"IL", day(2024, 4, 1), db::Value(), "0.455", nullptr, nullptr, 5});
    // Two lines of set 1 and one of set 3 make the 3; set 2 adds nothing but its box.
    EXPECT_EQ(post({ifta(1), ifta(2), ifta(3)}), (PostingCounts{3, 0, 0}));

    // Set 3 gets code 2, directly after set 1, because set 2 draws no code. Drawing one before
    // looking for lines would leave a gap and give 3 here.
    EXPECT_EQ(lines("taxHistory", "PostingCode, TaxCalculationID", "1=1", "PostingCode"),
              (QStringList{"1|1", "2|3"}));
    EXPECT_EQ(lines("taxHistoryDetail", "PostingCode, TaxCalculationID, StateId", "1=1", "DetailKey"),
              (QStringList{"1|1|IL", "1|1|IN", "2|3|IL"}));
    // The set without lines is marked posted as well; the rate set used three times is kept once.
    EXPECT_EQ(count("SELECT COUNT(*) FROM taxid WHERE Posted = 1"), 3);
    // Three sets name rate set 5, and it holds one rate row, so a copy per calculation set would
    // give 3.
    EXPECT_EQ(count("SELECT COUNT(*) FROM StateTaxRateHistory"), 1);

    // A later post that used the same rate set keeps it again.
    iftaSet(4, 1, 5);
    EXPECT_EQ(post({ifta(4)}), (PostingCounts{1, 0, 0}));
    // Rate sets are kept once per post, not once for good: one row from the first post and one
    // from this one.
    EXPECT_EQ(count("SELECT COUNT(*) FROM StateTaxRateHistory"), 2);
    // The codes 1 and 2 were used by the first post, so numbering goes on from there across posts.
    EXPECT_EQ(row("SELECT MAX(PostingCode) FROM taxHistory"), QStringList{"3"});
}

TEST_F(PostingTest, StateSetTakesItsOwnCodeAndOnlyItsOwnLines) {
    stateSet(7, "OR", 2);
    stateSet(7, "NY", 1);  // same id, another state: another set
    stateSet(8, "KY", 0);
    script.expect(MessageKind::Error,
                  "There are no state calculation entries associated with calculation set 8 continuing with next set...");
    // Both OR lines are counted, and KY adds none. Both come out in the third count, as tax and
    // tractor lines are not involved.
    EXPECT_EQ(post({stateItem(7, "OR"), stateItem(8, "KY")}, "filed"), (PostingCounts{0, 0, 2}));

    EXPECT_EQ(lines("statecalchistory", "PostingCode, TaxCalculationID, StateId, IntervalType, PostingComment", "1=1",
                    "PostingCode"),
              (QStringList{"1|7|OR|Q|filed"}));
    EXPECT_EQ(lines("statecalchistorydetail", "PostingCode, TaxCalculationID, StateId, ItemKey, "
                                              "CAST(TaxableMilesLoaded AS TEXT), CAST(TaxDue AS TEXT)",
                    "1=1", "DetailKey"),
              (QStringList{"1|7|OR|100|250.0|3.75", "1|7|OR|101|250.0|3.75"}));
    // Only the NY line is left. Deleting by id 7 alone would have taken it as well, since it
    // shares the id with the OR set.
    EXPECT_EQ(lines("statecalculation", "StateId, ItemKey", "1=1", "StateId"), (QStringList{"NY|100"}));
    // KY is marked posted although it had no lines, so it is not offered again, while NY keeps its
    // NULL and remains unposted.
    EXPECT_EQ(lines("statecalcid", "StateId, CAST(Posted AS INTEGER)", "1=1", "StateId"),
              (QStringList{"KY|1", "NY|", "OR|1"}));
}

// A quarter without New Mexico miles leaves no New Mexico set to post: the
// post of everything unposted shows no box for one.
TEST_F(PostingTest, AQuarterWithoutNewMexicoMilesPostsWithoutABox) {
    state({"NM", "Y", "N", nullptr, "T", "T", "N", 32});
    state({"OR", "Y", "N", nullptr, "T", "T", "T", 30});
    rate({"OR", day(2024, 1, 1), day(2024, 3, 31), "0", nullptr, nullptr, 5});
    for (int truck : {101, 102}) truckRate("OR", truck, day(2024, 1, 1), day(2024, 3, 31), "0.05");
    // The Oregon miles and the rates for both tractors have to be stored before quarterSet runs,
    // since the calculation makes a state set only from what it finds then.
    miles(20, 1, "OR", day(2024, 1, 8), "90");
    quarterSet();
    std::vector<PostingItem> unposted;
    // The items are taken from unpostedLines, the way everything unposted is found, and not
    // written by hand, so a New Mexico set without lines would turn up here.
    for (const UnpostedLine& line : TaxPosting(database()).unpostedLines()) unposted.push_back(line.item);
    EXPECT_EQ(unposted.size(), 2u);  // the IFTA set and Oregon's
    EXPECT_TRUE(std::none_of(unposted.begin(), unposted.end(),
                             [](const PostingItem& i) { return i.state == QLatin1String("NM"); }));
    EXPECT_EQ(post(unposted).stateDetails, 1);  // Oregon's line
    EXPECT_TRUE(script.log().empty());
}

TEST_F(PostingTest, SetOfTheStatesOnlyPostsWithoutATractorSet) {
    iftaSet(1, 2);  // a calculation of the states only: no tractor set
    EXPECT_EQ(post({ifta(1)}), (PostingCounts{2, 0, 0}));
    // Not even a header may be written to truckhistory when the IFTA set has no tractor set.
    EXPECT_EQ(count("SELECT COUNT(*) FROM truckhistory"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM taxcalculation"), 0);
}

// A set another program deleted since the list was read is passed over and
// named; the other sets post.
TEST_F(PostingTest, ASetDeletedMeanwhileIsPassedOverAndTheOthersPost) {
    handSet();
    stateSet(7, "OR", 2);
    // The object is kept because deletedMeanwhile and postedMeanwhile are asked of it after the
    // post.
    TaxPosting posting(database());
    // Sets 99 and 8 have no header at all, unlike a set without lines, which has one. They stand
    // first and between the two real sets, so the post must carry on after each and still count 3,
    // 4 and 2.
    EXPECT_EQ(posting.post({ifta(99), ifta(1), stateItem(8, "OR"), stateItem(7, "OR")}, {}), (PostingCounts{3, 4, 2}));
    // The missing sets come back in the order they were asked for, as full items, so a state set
    // can be named with its state.
    EXPECT_EQ(posting.deletedMeanwhile(), (std::vector<PostingItem>{ifta(99), stateItem(8, "OR")}));
    EXPECT_TRUE(posting.postedMeanwhile().empty());
    EXPECT_EQ(count("SELECT COUNT(*) FROM taxHistory"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM statecalchistory"), 1);
}

// A failure anywhere leaves every table and every key counter as it was,
// also the sets posted before it in the same run.
TEST_F(PostingTest, ACopyThatCameOutIncompleteRollsTheWholePostBack) {
    handSet();
    stateSet(7, "OR", 2);
    iftaSet(2, 1);
    // RAISE(IGNORE) drops the row without reporting an error, so only a check on the number of
    // rows that really arrived can notice it. The trigger acts on set 2 alone, which is posted
    // last, after set 1 and the Oregon set have gone through.
    seed("CREATE TRIGGER skip BEFORE INSERT ON taxHistoryDetail "
                          "WHEN new.TaxCalculationID = 2 BEGIN SELECT RAISE(IGNORE); END");
    // Taken after the trigger is in place and before the post, so the only thing that can change
    // the tables between the two snapshots is the post.
    const QStringList before = snapshot();
    try {
        post({ifta(1), stateItem(7, "OR"), ifta(2)});
        FAIL() << "the post went through";
    } catch (const eDBTaxPostError& error) {
        // The error names the working table and the history table, which tells at which step the
        // copy failed.
        EXPECT_EQ(error.message(), "Unable to copy a row of taxcalculation to taxHistoryDetail");
    }
    EXPECT_EQ(snapshot(), before);
}

TEST_F(PostingTest, StorageErrorInTheTractorPartRollsTheWholePostBack) {
    handSet();
    iftaSet(2, 1);
    // RAISE(ABORT) makes the insert itself fail, so the error comes from the database and not from
    // a check of the post; it therefore surfaces as DbError.
    seed("CREATE TRIGGER refuse BEFORE INSERT ON truckhistorydetail "
                          "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    const QStringList before = snapshot();
    // Set 2 goes first because it has no tractor set and gets through whole. Set 1 then fails at
    // its tractor lines, and the rollback has to bring back the deleted lines of set 2 too.
    EXPECT_THROW(post({ifta(2), ifta(1)}), db::DbError);
    EXPECT_EQ(snapshot(), before);
}

TEST(PostingLines, TextsReadBackToTheirSets) {
    const QString iftaLine =
        iftaLineText(1234, "Q", 2, 2024, Date::fromYmd(2024, 4, 1), Date::fromYmd(2024, 6, 30));
    // The part before the caret is for reading, in fixed columns; the part after it identifies the
    // set. An IFTA line has the id alone there and leaves the state column blank.
    EXPECT_EQ(iftaLine, "1234   Q2 2024 04/01/2024 06/30/2024            ^1234");
    const QString stateLine = stateLineText(7, "Q", 1, 2024, "OR");
    // After the caret the id is padded to three places and followed by the state, the mark that
    // tells a state set from an IFTA set with the same id.
    EXPECT_EQ(stateLine, "   7   Q1 2024                        OR            ^  7 state=OR");
    const struct {
        QString line;
        std::optional<PostingItem> item;
    } cases[] = {
        {iftaLine, PostingItem{1234, {}}},
        {stateLine, PostingItem{7, "OR"}},
        {"  12   Q1 2024 ^ 12", PostingItem{12, {}}},
        {"no caret", std::nullopt},
        {"^abc", std::nullopt},
    };
    // parseLine looks only behind the caret and accepts blanks before the number, so \"^ 12\"
    // gives set 12. A line without a caret, or with no number behind it, gives no item.
    for (const auto& c : cases) EXPECT_EQ(parseLine(c.line), c.item) << c.line.toStdString();
}

// ---- the dialog

class PostTaxFormTest : public PostingTest {
protected:
    // Sets the check state on the items directly, so the tests that use it do not depend on the
    // form's selection buttons.
    void tickAll(TPostTaxForm& form) {
        for (int i = 0; i < form.unpostedList->count(); ++i) form.unpostedList->item(i)->setCheckState(Qt::Checked);
    }
};

TEST_F(PostTaxFormTest, WithoutIftaSetsNothingIsOffered) {
    stateSet(7, "OR", 1);
    // The box opens inside FormActivate, so it must be scripted before that call.
    script.expect(MessageKind::Error, "There are no tax records to post to history");
    TPostTaxForm form;
    form.FormActivate();
    // State set 7 is unposted, yet it is not listed: without an IFTA set the form offers nothing
    // and keeps its buttons disabled.
    EXPECT_EQ(form.unpostedList->count(), 0);
    EXPECT_FALSE(form.postBtn->isEnabled());
    EXPECT_FALSE(form.selectallBtn->isEnabled());
}

TEST_F(PostTaxFormTest, RefusalsChangeNothing) {
    iftaSet(1, 1);
    stateSet(7, "OR", 1);
    TPostTaxForm form;
    form.FormActivate();
    // The IFTA set comes first and the state set second, an order the checks on item 1 rely on.
    ASSERT_EQ(form.unpostedList->count(), 2);
    // The clerk reads the columns; the set the line names after the caret stays with the item.
    EXPECT_EQ(form.unpostedList->item(1)->text(), "   7   Q1 2024                        OR");
    EXPECT_EQ(form.unpostedList->item(1)->data(Qt::UserRole).toString(),
              "   7   Q1 2024                        OR            ^  7 state=OR");
    const QStringList before = snapshot();

    // Nothing is ticked yet, so Post stops here and no confirmation is scripted.
    script.expect(MessageKind::Error, "You must check at least one state to report");
    form.postBtnClick();
    form.flipSelBtnClick();
    // Flipping a list with no ticks ticks both items. The status bar then shows the part behind
    // the caret of the last line, the Oregon set.
    EXPECT_EQ(form.postingStatusBar->currentMessage(), "  7 state=OR");
    script.expect(MessageKind::Confirmation, "This will delete the data from the calculation tables after it is "
                                             "posted to the history tables. Are you certain you want to post the "
                                             "selected calculation set(s) to history.", Answer::Cancel);
    // Cancel has to end the post before anything is written, which the snapshot comparison below
    // confirms.
    script.expect(MessageKind::Information, "Posting canceled.");
    form.postBtnClick();
    EXPECT_EQ(snapshot(), before);
}

TEST_F(PostTaxFormTest, PostReportsTheCountsAndEmptiesTheList) {
    iftaSet(1, 2);
    stateSet(7, "OR", 1);
    TPostTaxForm form;
    // Keyboard focus and the Alt shortcut need an active window, so this form is really shown
    // where other tests just call FormActivate.
    ledgrix::test::showActive(form);
    tickAll(form);
    // Alt+O, the key its label "C&omments:" marks, reaches the comment.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &form, Qt::Key_O, Qt::AltModifier);
    // Fatal, because the keys typed next are meant for the comment field and the later check of
    // the stored comment depends on it.
    ASSERT_EQ(form.postingComments, QApplication::focusWidget());
    QTest::keyClicks(form.postingComments, "first quarter");
    script.expect(MessageKind::Confirmation, ConfirmPostText, Answer::Yes);
    // The 2 lines of IFTA set 1 and the single line of the Oregon set, each kind in its own row;
    // the tractor count is told even when it is 0.
    script.expect(MessageKind::Information,
                  "Tax calculations posted to history. Total detail records posted:\r\n2 tax detail records \r\n"
                  "0 tractor detail records \r\n1 state detail records ");
    form.postBtnClick();
    EXPECT_EQ(form.unpostedList->count(), 0);
    EXPECT_EQ(row("SELECT PostingComment FROM statecalchistory"), QStringList{"first quarter"});

    // The list is now empty, and the two buttons answer that with different texts. Post finds it
    // out before asking for confirmation, so no further question is scripted.
    script.expect(MessageKind::Error, "There are no items in the list.");
    form.selectallBtnClick();
    script.expect(MessageKind::Error, "There are no items to post.");
    form.postBtnClick();
}

// Another program posts set 1 while the list shows it: Post tells the clerk,
// posts what else was ticked (set 2), and the list shows what is still
// unposted. With set 1 alone ticked nothing was posted: no counts are told.
class PostedMeanwhileTest : public PostTaxFormTest, public testing::WithParamInterface<bool> {};

TEST_P(PostedMeanwhileTest, ASetAnotherProgramPostedMeanwhileIsToldAndNotPostedAgain) {
    const bool bothTicked = GetParam();
    iftaSet(1, 2);
    iftaSet(2, 1);
    TPostTaxForm form;
    ledgrix::test::showActive(form);
    QApplication::processEvents();  // the activation is over before the other program posts
    ASSERT_EQ(form.unpostedList->count(), 2);
    if (bothTicked)
        tickAll(form);
    else
        form.unpostedList->item(0)->setCheckState(Qt::Checked);
    // Only the Posted mark is set, and no history is written for set 1. Rows in taxHistory can
    // therefore come from this form's post alone.
    ledgrix::test::commitAsAnotherProgram(m_data.dataDir(),
        QStringLiteral("UPDATE taxid SET Posted = 1 WHERE TaxCalculationID = 1"));
    script.expect(MessageKind::Confirmation, ConfirmPostText, Answer::Yes);
    // The boxes are scripted in the order they open: the question, then the sets that were passed
    // over, then the counts if something was posted.
    script.expect(MessageKind::Information,
                  "Another user posted calculation set(s) 1 to history after this list was shown; they were not "
                  "posted again. The list now shows the sets still unposted.");
    if (bothTicked)
        script.expect(MessageKind::Information,
                      "Tax calculations posted to history. Total detail records posted:\r\n1 tax detail records \r\n"
                      "0 tractor detail records \r\n0 state detail records ");
    // The post is started with the space bar on the focused button, so the test runs through the
    // button's own click and not a direct call of the handler.
    ledgrix::test::moveFocus(form.postBtn);
    QTest::keyClick(form.postBtn, Qt::Key_Space);
    script.verify();
    EXPECT_EQ(count("SELECT COUNT(*) FROM taxHistory"), bothTicked ? 1 : 0);
    // With both ticked, set 2 was posted and set 1 was already posted, so nothing is left. With
    // set 1 alone ticked, set 2 is still unposted and is the one line shown.
    EXPECT_EQ(form.unpostedList->count(), bothTicked ? 0 : 1);
}

// The bool becomes a readable test name; GoogleTest needs these names to be unique and without
// blanks.
INSTANTIATE_TEST_SUITE_P(Ticked, PostedMeanwhileTest, testing::Bool(),
                         [](const auto& param) { return std::string(param.param ? "BothSets" : "OnlyThatSet"); });

TEST_F(PostTaxFormTest, FailedPostSaysWhyAndNeverSuccess) {
    iftaSet(1, 1);
    TPostTaxForm form;
    form.FormActivate();
    tickAll(form);
    // Without a WHEN condition the trigger drops each detail row, so the very first copy comes out
    // incomplete.
    seed("CREATE TRIGGER skip BEFORE INSERT ON taxHistoryDetail BEGIN SELECT RAISE(IGNORE); END");
    script.expect(MessageKind::Confirmation, ConfirmPostText, Answer::Yes);
    // The reason from the post comes first, then the statement that nothing was posted. No box
    // with counts is scripted, as success must not be told.
    script.expect(MessageKind::Error, "Unable to copy a row of taxcalculation to taxHistoryDetail\r\n"
                                      "Nothing was posted to history.");
    form.postBtnClick();
    EXPECT_EQ(count("SELECT COUNT(*) FROM taxcalculation"), 1);
    EXPECT_EQ(form.unpostedList->count(), 1);
}

// Another program deletes set 1 while the list shows it: Post tells the
// deletion as the report dialogs do, posts the other ticked set and lists
// what is still unposted; a post of set 1 alone posts nothing.
class PostTaxFormTwoProgramsTest : public ledgrix::test::JournalModeParam, public PostTaxFormTest {};

TEST_P(PostTaxFormTwoProgramsTest, ASetAnotherProgramDeletedMeanwhileIsToldAndTheOthersPost) {
    iftaSet(1, 2);
    iftaSet(2, 1);
    iftaSet(3, 1);
    TPostTaxForm form;
    ledgrix::test::showActive(form);
    QApplication::processEvents();  // the activation is over before the other program deletes
    ASSERT_EQ(form.unpostedList->count(), 3);
    form.unpostedList->item(0)->setCheckState(Qt::Checked);
    form.unpostedList->item(1)->setCheckState(Qt::Checked);
    // Lines and header both go while the form still shows set 1 as ticked, so the post gets an
    // item whose header no longer exists.
    ledgrix::test::commitAsAnotherProgram(m_data.dataDir(),
        QStringLiteral("DELETE FROM taxcalculation WHERE TaxCalculationID = 1; "
                       "DELETE FROM taxid WHERE TaxCalculationID = 1"));
    script.expect(MessageKind::Confirmation, ConfirmPostText, Answer::Yes);
    script.expect(MessageKind::Error, "Calculation set 1 was deleted by another user after this list was shown. "
                                      "The list now shows the sets still stored; the other ticked sets were posted.");
    // The 1 is the line of set 2; the two lines of set 1 were deleted and must not be counted.
    script.expect(MessageKind::Information,
                  "Tax calculations posted to history. Total detail records posted:\r\n1 tax detail records \r\n"
                  "0 tractor detail records \r\n0 state detail records ");
    ledgrix::test::moveFocus(form.postBtn);
    QTest::keyClick(form.postBtn, Qt::Key_Space);
    script.verify();
    EXPECT_EQ(row("SELECT TaxCalculationID FROM taxHistory"), QStringList{"2"});
    ASSERT_EQ(form.unpostedList->count(), 1);
    // section('^', 1) takes what follows the caret, and trimming removes the padding, so \"  3\"
    // compares as 3.
    EXPECT_EQ(form.unpostedList->item(0)->data(Qt::UserRole).toString().section('^', 1).trimmed(), "3");

    // Set 3 alone, deleted as well before the clerk posts it.
    form.unpostedList->item(0)->setCheckState(Qt::Checked);
    // Only the header is deleted this time and the line of set 3 stays behind. A missing header
    // alone is enough for the set to count as deleted.
    ledgrix::test::commitAsAnotherProgram(m_data.dataDir(), QStringLiteral("DELETE FROM taxid WHERE TaxCalculationID = 3"));
    script.expect(MessageKind::Confirmation, ConfirmPostText, Answer::Yes);
    // The ending differs from the box above because no other set was ticked, and no counts are
    // told after it.
    script.expect(MessageKind::Error, "Calculation set 3 was deleted by another user after this list was shown. "
                                      "The list now shows the sets still stored; nothing was posted.");
    QTest::keyClick(form.postBtn, Qt::Key_Space);
    script.verify();
    EXPECT_EQ(form.unpostedList->count(), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM taxHistory"), 1);
}

// With a rollback journal SQLite cannot finish a commit while another connection is still reading,
// whereas write-ahead logging allows it. Running both modes shows that the open form does not hold
// up the other program in either.
INSTANTIATE_TEST_SUITE_P(JournalModes, PostTaxFormTwoProgramsTest,
                         ::testing::Values(db::JournalMode::WriteAheadLog, db::JournalMode::RollbackJournal),
                         ledgrix::test::journalModeName);

// Two posts of one list: the second, started before the first one committed
// (as from another program on the same data set), finds the sets posted and
// posts nothing again.
TEST_F(PostingTest, ASecondPostOfTheSameSetsPostsNothingTwice) {
    handSet();
    stateSet(7, "OR", 2);
    const std::vector<PostingItem> list{ifta(1), stateItem(7, "OR")};
    EXPECT_EQ(post(list, "first"), (PostingCounts{3, 4, 2}));
    // Kept as the state after the first post. A later post that used rate set 5 would copy it
    // again, so an unchanged list shows that the second post did not get as far as the rates.
    const QStringList rates = lines("StateTaxRateHistory", "DetailKey, StateId, TaxRateSetNo", "1=1", "DetailKey");
    ASSERT_EQ(rates.size(), 2);

    // The same items are passed again although their headers are now marked posted and their lines
    // are gone. The mark has to be read from the database at post time, since the list itself is
    // out of date.
    EXPECT_EQ(post(list, "second"), (PostingCounts{0, 0, 0}));
    EXPECT_EQ(lines("StateTaxRateHistory", "DetailKey, StateId, TaxRateSetNo", "1=1", "DetailKey"), rates);
    EXPECT_EQ(count("SELECT COUNT(*) FROM taxHistory"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM truckhistory"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM statecalchistory"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM taxHistoryDetail"), 3);
    EXPECT_EQ(count("SELECT COUNT(*) FROM statecalchistorydetail"), 2);
}

}  // namespace
// The heading over the list: each value of a line, drawn right-aligned in
// its column, ends under the last character place of its title's section;
// and at least six lines show.
TEST_F(PostTaxFormTest, TheHeadingStandsOverTheColumnsOfTheLines) {
    // Five IFTA sets and one state set fill exactly the six lines that must be visible, with the
    // state line last, at row 5.
    for (int id = 1; id <= 5; ++id) iftaSet(id, 1);
    stateSet(7, "OR", 1);
    TPostTaxForm form;
    form.resize(form.sizeHint());
    form.show();
    // Layout and painting happen while events are processed; positions and pixels read before that
    // would not be final.
    QApplication::processEvents();
    ASSERT_EQ(form.unpostedList->count(), 6);
    // Whole-number division counts only rows that fit completely, so a sixth row that is cut off
    // does not pass.
    EXPECT_GE(form.unpostedList->viewport()->height() / form.unpostedList->sizeHintForRow(0), 6);

    const QImage shown = form.unpostedList->viewport()->grab().toImage();
    const int charWidth = form.unpostedList->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    // The heading and the list have separate coordinate systems. Both are expressed in the form's,
    // and subtracting this offset turns a heading position into an x within the list's viewport.
    const int viewportLeft = form.unpostedList->viewport()->mapTo(&form, QPoint(0, 0)).x();
    // The rightmost inked pixel of `row` from `left` up to `right` (viewport x), -1 for none.
    const auto inkEnd = [&](int row, int left, int right) {
        // Columns of pixels are scanned from left to right and each dark one overwrites `end`, so
        // the last one wins. Grey values of 128 and above are taken as background, which leaves
        // out the pale edges of smoothed characters. Pixels are addressed by viewport coordinates,
        // so one image pixel must equal one viewport unit.
        const QRect line = form.unpostedList->visualItemRect(form.unpostedList->item(row));
        int end = -1;
        for (int x = std::max(left, 0); x < std::min(right, shown.width()); ++x)
            for (int y = line.top(); y <= line.bottom(); ++y)
                if (qGray(shown.pixel(x, y)) < 128) end = x;
        return end;
    };
    const QHeaderView& heading = *form.HeaderControl1;
    // Sections 1 to 5 (ID to End Date) on an IFTA line, 6 (State) on the state line.
    for (int section = 1; section <= 6; ++section) {
        // An IFTA line has no state to measure, so section 6 is measured on the state line, and
        // row 0 serves the other sections.
        const int row = section == 6 ? 5 : 0;
        const int left = heading.mapTo(&form, QPoint(heading.sectionViewportPosition(section), 0)).x() - viewportLeft;
        // The State value ends four character places after its section begins, whatever the
        // section's width. The widths are added as fractions and rounded once: at 7.4 pixels a
        // character that gives 30, where rounding first would give 28.
        const int right = section == 6 ? left + qRound(4 * QFontMetricsF(form.unpostedList->font(), form.unpostedList).horizontalAdvance(u'0'))
                                       : left + heading.sectionSize(section);
        // Up to half a character past the end: the blank before the next column.
        const int end = inkEnd(row, left, right + charWidth / 2);
        // The value must end inside the last character place. With right at 100 and a character of
        // 8 pixels, an end from 93 to 100 passes; 92 is a place too early, and -1, no ink at all,
        // fails as well. The scan runs on to 103, so a value that sticks out is seen and fails the
        // second check.
        EXPECT_GT(end, right - charWidth) << "section " << section;
        EXPECT_LE(end, right) << "section " << section;
    }
}

// The boxes above, word for word as the clerk reads them.
TEST(PostingHistoryBoxTexts, EachBoxSaysItsWords) {
    // Tests that script a box with the constant would follow a change of its wording unnoticed.
    // Here the words are written out, so a changed text fails.
    EXPECT_EQ(QString(ConfirmPostText),
              QStringLiteral("This will delete the data from the calculation tables after it is posted to the "
                             "history tables. Are you "
                             "certain you want to post the selected calculation set(s) to history."));
    EXPECT_EQ(QString(NoItemsInListText), QStringLiteral("There are no items in the list."));
    EXPECT_EQ(QString(NoItemsToPostText), QStringLiteral("There are no items to post."));
    EXPECT_EQ(QString(NoTaxRecordsText), QStringLiteral("There are no tax records to post to history"));
    EXPECT_EQ(QString(NothingTickedText), QStringLiteral("You must check at least one state to report"));
    EXPECT_EQ(QString(PostingCanceledText), QStringLiteral("Posting canceled."));
}

}  // namespace ledgrix::tax::test
