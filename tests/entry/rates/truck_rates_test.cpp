/*
 * Checks how tractor weights and rates are entered and stored for the jurisdictions that tax by
 * tractor, from the bare editor up to the dialogs worked by real key events. The entries end as
 * rows of StateTruckRate, which the tests read back by SQL and, in some cases, through the tax
 * calculation that uses them. Messages and modal dialogs are answered from a script, so each
 * expectation is set before the call or click that raises it. The dialogs share the data module's
 * tables: agencies and tractors are stored and the tables positioned before a list or agency
 * editor is built.
 */
#include "entry/rates_fixture.h"

#include "entry/master/company_editor.h"
#include "entry/rates/edit_state.h"
#include "entry/rates/edit_truck_rates.h"
#include "entry/rates/truck_rate_edit.h"
#include "entry/rates/truck_rate_editor.h"
#include "support/key_input.h"
#include "tax/state_mileage_taxes.h"
#include "tax/tax_rates.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <functional>

namespace ledgrix::entry::test {

using ui::Answer;
using ui::MessageKind;

// Calls the editor without a dialog: the record, the texts of the boxes and the key of the record
// being edited are handed in directly.
class TruckRatesTest : public RatesTest {
protected:
    // Carries complete rates and weights of its own, so it can go straight to write(). With
    // update() the box texts go along too, and the questions about zero values follow those boxes,
    // not the rates set here.
    TruckRate ohRate(int truckKey, const char* truckId) {
        TruckRate r;
        r.stateId = QStringLiteral("OR");
        r.truckKey = truckKey;
        r.truckId = QString::fromLatin1(truckId);
        r.taxYear = 2008;
        r.taxQuarter = 3;
        r.rateLaden = tractorRate("0.1");
        r.rateUnladen = tractorRate("0.05");
        r.weightLaden = 80000;
        r.weightUnladen = 30000;
        return r;
    }

    // The text must be one that parse() accepts, as its result is dereferenced without a check.
    static TractorRate tractorRate(const char* text) { return *TractorRate::parse(QString::fromLatin1(text)); }
    // The laden and unladen rate boxes and weights as typed.
    static TruckRateBoxes boxes(const char* ladenRate, const char* ladenWeight, const char* unladenRate = "0.05",
                                const char* unladenWeight = "30000") {
        // The order is laden rate, laden weight, unladen rate, unladen weight. All four are plain
        // strings, so the compiler would not notice two of them swapped.
        return {QString::fromLatin1(ladenRate), QString::fromLatin1(ladenWeight), QString::fromLatin1(unladenRate),
                QString::fromLatin1(unladenWeight)};
    }

    // The agency OR and the tractor T5 that ohRate(5, "T5") names: a rate is
    // stored only for a jurisdiction and a tractor that are.
    void storeOregonAndT5() {
        // The "T" marks an agency that taxes by tractor; one stored without it is left out of the
        // rate list.
        storeAgency("OR", {}, "T");
        storeTruck(5, "T5");
    }

    // Built after the RatesTest base, whose database it works on.
    TruckRateEditor editor{database()};
};

TEST_F(TruckRatesTest, YearsAndQuarterDates) {
    // The list runs from the year before the given day to five years after it: 2008 gives 2007 to
    // 2013.
    EXPECT_EQ((std::vector<int>{2007, 2008, 2009, 2010, 2011, 2012, 2013}), TruckRateEditor::taxYears(day(2008, 2, 10)));
    // The index counts into that list. On 10 February 2008 the choice is still 2007, at index 0;
    // on 1 May it is 2008, at index 1.
    EXPECT_EQ(0, TruckRateEditor::chosenYearIndex(day(2008, 2, 10)));
    EXPECT_EQ(1, TruckRateEditor::chosenYearIndex(day(2008, 5, 1)));
    // Quarter 3 starts in month (3 - 1) * 3 + 1 = 7. The end date is the last day that belongs to
    // the quarter, not the first day of the next one.
    EXPECT_EQ(day(2008, 7, 1), TruckRateEditor::quarterStart(2008, 3));
    EXPECT_EQ(day(2008, 9, 30), TruckRateEditor::quarterEnd(2008, 3));
}

TEST_F(TruckRatesTest, TypedValues) {
    // Five decimals as typed.
    EXPECT_EQ(12346, TruckRateEditor::parseRate(QStringLiteral("0.12346"))->units);
    // A rate is held as a whole number of 10^-5 units, so 0.02475 is 2475 units and comes back as
    // the same text.
    EXPECT_EQ(QStringLiteral("0.02475"), TruckRateEditor::parseRate(QStringLiteral("0.02475"))->text());
    EXPECT_FALSE(TruckRateEditor::parseRate(QStringLiteral("abc")));
    EXPECT_EQ(80000, *TruckRateEditor::parseWeight(QStringLiteral("80000")));
    // A weight is whole digits, six at most: a point, a comma, a minus sign or a seventh digit
    // refuses the whole text rather than being dropped from it.
    for (const char* bad : {"8.5", "1,000", "1234567", "", "-5"})
        EXPECT_FALSE(TruckRateEditor::parseWeight(QString::fromLatin1(bad))) << bad;
}

TEST_F(TruckRatesTest, UpdateWritesOneTractorsRateForTheQuarter) {
    storeOregonAndT5();
    // With std::nullopt as the old key the rate is added as a new record.
    EXPECT_TRUE(editor.update(ohRate(5, "T5"), boxes("0.1", "80000"), std::nullopt));
    EXPECT_EQ(1, count(QStringLiteral("StateTruckRate")));
    // The record carries just the year and quarter; both dates are worked out from them when it is
    // stored, here 2008 and 3.
    EXPECT_EQ(day(2008, 7, 1), scalar(QStringLiteral("SELECT EffectiveDate FROM StateTruckRate")).toDate());
    EXPECT_EQ(day(2008, 9, 30), scalar(QStringLiteral("SELECT EffectiveDateEnd FROM StateTruckRate")).toDate());
    EXPECT_EQ(QStringLiteral("T5"), scalar(QStringLiteral("SELECT TruckID FROM StateTruckRate")).toString());
    EXPECT_TRUE(scalar(QStringLiteral("SELECT TaxRateSetNo FROM StateTruckRate")).isNull());

    // Editing moves the record to another quarter: the old key is replaced.
    TruckRate moved = ohRate(5, "T5");
    moved.taxQuarter = 4;
    // The key must name the record as it is stored now, with quarter 3 and its start date, and not
    // the quarter it moves to.
    const TruckRateEditor::Key old{QStringLiteral("OR"), 5, 2008, 3, day(2008, 7, 1)};
    EXPECT_TRUE(editor.update(moved, boxes("0.1", "80000"), old));
    // Still one row: the record for quarter 3 has given way to the one for quarter 4, which starts
    // on 1 October. A second row would leave the tractor taxed in both quarters.
    EXPECT_EQ(1, count(QStringLiteral("StateTruckRate")));
    EXPECT_EQ(day(2008, 10, 1), scalar(QStringLiteral("SELECT EffectiveDate FROM StateTruckRate")).toDate());
}

TEST_F(TruckRatesTest, ZeroRateAnsweredNoWritesNothing) {
    script.expect(MessageKind::Confirmation, "Ok for rate to be 0.0?", Answer::No);
    // The question comes from the laden rate box, although the record passed in has a rate of 0.1.
    // A No ends the update with false.
    EXPECT_FALSE(editor.update(ohRate(5, "T5"), boxes("", "80000"), std::nullopt));
    // Answering Yes to the rate leads on to the weight, so the two questions must be scripted in
    // this order.
    script.expect(MessageKind::Confirmation, TruckRateEditor::zeroRateText(), Answer::Yes);
    script.expect(MessageKind::Confirmation, "Ok for weight to be 0.0?", Answer::No);
    EXPECT_FALSE(editor.update(ohRate(5, "T5"), boxes("0", ""), std::nullopt));
    EXPECT_EQ(0, count(QStringLiteral("StateTruckRate")));
}

TEST_F(TruckRatesTest, DuplicateTractorAndQuarterKeepsOneRecord) {
    storeOregonAndT5();
    EXPECT_TRUE(editor.update(ohRate(5, "T5"), boxes("0.1", "80000"), std::nullopt));
    script.expect(MessageKind::Error, "You have entered a duplicate truck for the same time period. Click Ok to "
                                      "cancel this entry");
    // Returns true although the second rate is not stored: the entry is over, the duplicate having
    // been cancelled. The result alone does not tell whether a row was written, which is why the
    // row count and the old rate of 0.1 are checked below.
    EXPECT_TRUE(editor.update(ohRate(5, "T5"), boxes("0.2", "80000"), std::nullopt));
    EXPECT_EQ(1, count(QStringLiteral("StateTruckRate")));
    EXPECT_EQ(rate("0.1"), scalar(QStringLiteral("SELECT TaxRateLaden FROM StateTruckRate")).toFixed());
}

TEST_F(TruckRatesTest, AllTractorsAtOnceKeepsFiveDecimalsAndIsReadByTheCalculation) {
    storeAgency("OR", {}, "T");
    storeTruck(1, "T1");
    storeTruck(2, "T2", "N");  // inactive tractors get a record too
    script.expect(MessageKind::Confirmation, "Create an entry for all trucks at this weight and rate?",
                  Answer::Yes);
    // The result is the number of records written, one for each of the two tractors.
    EXPECT_EQ(2, editor.allTractors(QStringLiteral("OR"), 2008, 3, QStringLiteral("0.12346"), QStringLiteral("80000"),
                                    QStringLiteral("0.05"), QStringLiteral("30000")));
    EXPECT_EQ(2, count(QStringLiteral("StateTruckRate")));
    // SQLite multiplies in floating point, so 0.12346 * 100000 may land a hair below 12346. CAST
    // alone would cut that to 12345; ROUND comes first to prevent it.
    EXPECT_EQ(12346, scalar(QStringLiteral("SELECT CAST(ROUND(TaxRateLaden * 100000) AS INTEGER) FROM StateTruckRate "
                                           "WHERE TruckKey = 2"))
                         .toInt());

    tax::TaxRateArrays arrays;
    // The calculation loads the rates of a period into arrays and then looks them up by agency,
    // tractor key and day. 1 August lies inside the stored quarter, so the record of T2 is found.
    EXPECT_EQ(2, arrays.LoadTruckRateArray(database(), day(2008, 7, 1), day(2008, 9, 30)));
    tax::TruckRateResult r;
    arrays.GetStateTruckRate(QStringLiteral("OR"), 2, day(2008, 8, 1), r);
    EXPECT_TRUE(r.Found);
    EXPECT_EQ(ledgrix::Fixed::fromInt(80000), r.WeightLaden);
}

TEST_F(TruckRatesTest, AllTractorsNamesATractorThatHasARecordAndWritesTheOthers) {
    storeAgency("OR", {}, "T");
    storeTruck(1, "T1");
    storeTruck(2, "T2");
    storeTruck(3, "T3");
    // write() stores the record as it stands, with no boxes and no questions, which gives T2 its
    // record before the run over all tractors.
    EXPECT_EQ(data::SaveOutcome::Written, editor.write(ohRate(2, "T2"), std::nullopt));
    script.expect(MessageKind::Confirmation, TruckRateEditor::allTrucksConfirmText(), Answer::Yes);
    script.expect(MessageKind::Error, QStringLiteral("Unable to add a record for truck T2 (Key 2)"));
    // Three tractors less T2 makes 2 written. The error for T2 does not stop the run: T3, which
    // comes after it, still gets its record, and the table ends with three.
    EXPECT_EQ(2, editor.allTractors(QStringLiteral("OR"), 2008, 3, QStringLiteral("0.2"), QStringLiteral("1"),
                                    QStringLiteral("0.1"), QStringLiteral("1")));
    EXPECT_EQ(3, count(QStringLiteral("StateTruckRate")));
    // T2 keeps the record it had; T1 and T3 get the new one.
    EXPECT_EQ(rate("0.1"), scalar(QStringLiteral("SELECT TaxRateLaden FROM StateTruckRate WHERE TruckKey = 2")).toFixed());
    EXPECT_EQ(rate("0.2"), scalar(QStringLiteral("SELECT TaxRateLaden FROM StateTruckRate WHERE TruckKey = 3")).toFixed());
}

TEST_F(TruckRatesTest, AllTractorsChecksTheBoxes) {
    storeTruck(1, "T1");
    // The question about all trucks comes before the boxes are checked, so each of the three calls
    // scripts it first.
    script.expect(MessageKind::Confirmation, TruckRateEditor::allTrucksConfirmText(), Answer::Yes);
    script.expect(MessageKind::Confirmation, QStringLiteral("Ok for unladen weight to be 0?"), Answer::No);
    // An empty unladen weight is a question that can be declined, while the "1,000" of the next
    // call is an error outright. Either way the result is 0 and nothing is written, not even for
    // the tractors that would have been fine.
    EXPECT_EQ(0, editor.allTractors(QStringLiteral("OR"), 2008, 3, QStringLiteral("0.2"), QStringLiteral("1000"),
                                    QStringLiteral("0.1"), QString()));
    script.expect(MessageKind::Confirmation, TruckRateEditor::allTrucksConfirmText(), Answer::Yes);
    script.expect(MessageKind::Error,
                  QStringLiteral("Please enter a number for the laden weight. Do not include periods or commas."));
    EXPECT_EQ(0, editor.allTractors(QStringLiteral("OR"), 2008, 3, QStringLiteral("0.2"), QStringLiteral("1,000"),
                                    QStringLiteral("0.1"), QStringLiteral("1")));
    // The boxes are all good this time; the No alone stops the run.
    script.expect(MessageKind::Confirmation, TruckRateEditor::allTrucksConfirmText(), Answer::No);
    EXPECT_EQ(0, editor.allTractors(QStringLiteral("OR"), 2008, 3, QStringLiteral("0.2"), QStringLiteral("1"),
                                    QStringLiteral("0.1"), QStringLiteral("1")));
    EXPECT_EQ(0, count(QStringLiteral("StateTruckRate")));
}

}  // namespace ledgrix::entry::test

// ---- the list and rate dialogs, driven through the message seam

namespace ledgrix::entry::test {

// Works the list and rate dialogs by setting box texts and clicking buttons in code, which does
// not pass through the filters on typed keys.
class TruckRateDialogsTest : public RatesTest {
protected:
    // The order matters: the agencies and the tractor are stored first, then the module's tables
    // are positioned and opened, and the list is built last because it works on those tables. WA,
    // stored without the "T", is there to be filtered out.
    TruckRateDialogsTest() {
        storeAgency("OR", {}, "T");
        storeAgency("WA");
        storeTruck(1, "T1");
        module.StateTable.first();
        module.TruckTable.open();
        list = std::make_unique<TEditTruckRates>();
        list->show();
    }
    // A test that stops early leaves the list open, so it is closed through reject() before it is
    // destroyed. After the Close button it is hidden already and is not closed twice.
    ~TruckRateDialogsTest() override {
        if (list && list->isVisible())
            list->reject();
        list.reset();
    }
    std::unique_ptr<TEditTruckRates> list;
};

TEST_F(TruckRateDialogsTest, AddEditAndDeleteARate) {
    EXPECT_EQ(1, module.StateTable.recordCount());  // only the per-tractor jurisdictions
    // Scripted before the click on Add, because that click opens the modal dialog and the handler
    // runs inside it.
    script.expectModal(QStringLiteral("ledgrix::entry::TTruckRateEdit"), [](QObject& o) {
        auto& d = static_cast<TTruckRateEdit&>(o);
        EXPECT_TRUE(d.allTrucksBtn->isEnabled());
        d.rateEdit->setText(QStringLiteral("0.1"));
        d.weightEdit->setText(QStringLiteral("80000"));
        // The index counts from 0, so 2 is the third quarter and the effective date must follow to
        // 07/01. The year is read from its box, which keeps the check good in whatever year the
        // test runs.
        d.taxQuarter->setCurrentIndex(2);
        EXPECT_EQ(QStringLiteral("07/01/") + d.taxYear->currentText(), d.EffectiveDateEdit->text());
        d.updateBtn->click();
        return 0;
    });
    list->AddBtn->click();
    EXPECT_EQ(1, count(QStringLiteral("StateTruckRate")));
    EXPECT_EQ(QStringLiteral("T1"), scalar(QStringLiteral("SELECT TruckID FROM StateTruckRate WHERE StateId='OR'")).toString());
    EXPECT_EQ(3, scalar(QStringLiteral("SELECT TaxQuarter FROM StateTruckRate")).toInt());

    script.expectModal(QStringLiteral("ledgrix::entry::TTruckRateEdit"), [](QObject& o) {
        auto& d = static_cast<TTruckRateEdit&>(o);
        // All Tractors is open when adding and closed when editing, where one existing record is
        // being changed.
        EXPECT_FALSE(d.allTrucksBtn->isEnabled());
        EXPECT_EQ(QStringLiteral("0.1"), d.rateEdit->text());
        d.rateEdit->setText(QStringLiteral("0.2"));
        d.updateBtn->click();
        return 0;
    });
    list->EditBtn->click();
    EXPECT_EQ(1, count(QStringLiteral("StateTruckRate")));
    EXPECT_EQ(rate("0.2"), scalar(QStringLiteral("SELECT TaxRateLaden FROM StateTruckRate")).toFixed());

    script.expect(ui::MessageKind::Confirmation, "Delete the current rate record?", ui::Answer::Yes);
    list->DelBtn->click();
    EXPECT_EQ(0, count(QStringLiteral("StateTruckRate")));
    // With the last record deleted, Edit reports an error instead of opening the rate dialog, so
    // no modal is scripted here.
    script.expect(ui::MessageKind::Error, "There are no records to edit - you must add a record first");
    list->EditBtn->click();

    list->closeBtn->click();
    // The list filters a table that other windows share. Closing it must take the filter off and
    // close the rate table, or the next window would see just the agencies of this list.
    EXPECT_FALSE(module.StateTable.filtered());
    EXPECT_FALSE(module.TruckRateTable.active());
}

// Every button of the list is reached by a letter of its own, Save too.
TEST_F(TruckRateDialogsTest, EveryButtonHasAnAccessKeyOfItsOwn) {
    ledgrix::test::showActive(*list);
    for (QPushButton* button : {list->AddBtn, list->EditBtn, list->DelBtn, list->SaveBtn, list->closeBtn})
        EXPECT_EQ(ledgrix::test::accessKeyFault(button).toStdString(), "");
    EXPECT_EQ(QStringLiteral("&Save"), list->SaveBtn->text());
    EXPECT_EQ(ledgrix::test::lettersMarkedTwice(*list).toStdString(), "");
}

TEST_F(TruckRateDialogsTest, AllTractorsFromTheRateDialog) {
    // Stored after the list was opened but before the rate dialog is, so the run takes T2 in
    // without complaint. A tractor that arrives while the rate dialog is open is refused instead.
    storeTruck(2, "T2");
    script.expectModal(QStringLiteral("ledgrix::entry::TTruckRateEdit"), [this](QObject& o) {
        auto& d = static_cast<TTruckRateEdit&>(o);
        d.rateEdit->setText(QStringLiteral("0.12346"));
        d.weightEdit->setText(QStringLiteral("80000"));
        d.rateEditUnladen->setText(QStringLiteral("0.05"));
        d.WeightEditUnladen->setText(QStringLiteral("30000"));
        // Set from inside the handler because the question comes up while the rate dialog is still
        // open.
        script.expect(ui::MessageKind::Confirmation, TruckRateEditor::allTrucksConfirmText(), ui::Answer::Yes);
        d.allTrucksBtn->click();
        return d.result();
    });
    list->AddBtn->click();
    EXPECT_EQ(2, count(QStringLiteral("StateTruckRate")));
}

}  // namespace ledgrix::entry::test

// ---- the rate dialog keyed as a clerk keys it

namespace ledgrix::entry::test {

// Sends key events to whichever widget has the focus, so key filters, tab order and refusals are
// tested as well. That needs an active window, hence showActive() in place of a plain show().
class TruckRateKeysTest : public RatesTest {
protected:
    TruckRateKeysTest() {
        storeAgency("ID", {}, "T");
        storeTruck(1, "T1");
        module.StateTable.first();
        module.TruckTable.open();
        list = std::make_unique<TEditTruckRates>();
        ledgrix::test::showActive(*list);
    }
    ~TruckRateKeysTest() override {
        if (list && list->isVisible())
            list->reject();
        list.reset();
    }
    // Types `text` into the box that has the focus, then Tab moves on.
    static void typeAndTab(const QString& text) {
        // The focus widget is looked up afresh for every box, so a run of these calls follows the
        // dialog's tab order: laden rate, laden weight, unladen rate, unladen weight. A change of
        // that order would put values in the wrong boxes.
        ledgrix::test::clickKeys(QApplication::focusWidget(), text);
        ledgrix::test::clickKey(QApplication::focusWidget(), Qt::Key_Tab);
    }
    // Opens the rate dialog with Add; `keys` keys it from the laden rate box on.
    void addRate(const std::function<void(TTruckRateEdit&)>& keys) {
        script.expectModal(QStringLiteral("ledgrix::entry::TTruckRateEdit"), [keys](QObject& o) {
            auto& d = static_cast<TTruckRateEdit&>(o);
            ledgrix::test::showActive(d);
            ledgrix::test::moveFocus(d.rateEdit);
            keys(d);
            return d.result();
        });
        // Returns once the handler has run and the dialog is done with, so what `keys` set by
        // reference can be read right after addRate().
        list->AddBtn->click();
    }
    // Keys the laden rate, 80000, the unladen rate and 30000 from the laden rate
    // box on, and picks the first quarter; returns the year chosen.
    static int keyFirstQuarterRate(TTruckRateEdit& d, const char* ladenRate, const char* unladenRate) {
        typeAndTab(QString::fromLatin1(ladenRate));
        typeAndTab(QStringLiteral("80000"));
        typeAndTab(QString::fromLatin1(unladenRate));
        typeAndTab(QStringLiteral("30000"));
        d.taxQuarter->setCurrentIndex(0);
        // The year is the one the dialog chose by itself; the caller needs it to date the trip in
        // the same quarter as the rate.
        return d.taxYear->currentData().toInt();
    }
    // The stored laden rate in units of 10^-5, as the tax calculation reads it.
    std::int64_t storedLadenUnits() {
        // Reads without a WHERE, so it is meant for a table with a single row; the tests assert
        // that count first.
        return scalar(QStringLiteral("SELECT CAST(ROUND(TaxRateLaden * 100000) AS INTEGER) FROM StateTruckRate")).toInt();
    }
    std::int64_t storedUnladenUnits() {
        return scalar(QStringLiteral("SELECT CAST(ROUND(TaxRateUnladen * 100000) AS INTEGER) FROM StateTruckRate"))
            .toInt();
    }
    // The Idaho run of the first quarter of `year` over 1,000 miles of tractor T1: its TaxDue as stored.
    QString idahoTaxOfThousandMiles(int year) {
        // The run reads trips and mileage and stores its result in the calculation tables, so
        // these are created here for the tests that go as far as the tax.
        for (const db::TableDef& def : {data::tripTableDef(), data::tripMileageTableDef(), data::stateCalcIdTableDef(),
                                        data::stateCalculationTableDef()})
            database().createTable(def, db::Schema::Main, true);
        exec(QStringLiteral("UPDATE zynState SET TaxWhichMiles = 'T' WHERE StateId = 'ID'"));
        // Tractor key 1 and the item date of 3 January tie the miles to the rate of the first
        // quarter. All 1,000 miles are loaded ones, so the laden rate alone decides the tax: 1,000
        // * 0.02475 = 24.75, whatever the unladen rate is.
        ledgrix::test::TripDataBuilder()
            .add(data::tables::Trip, {{"TripKey", 1}, {"TripID", "1"}, {"StartDate", day(year, 1, 2)},
                                      {"EndDate", day(year, 1, 9)}, {"TruckNo", 1}})
            .add(data::tables::TripMileage, {{"MileKey", 1}, {"TripKey", 1}, {"StateID", "ID"},
                                             {"ItemDate", day(year, 1, 3)}, {"TaxableMilesLoaded", db::Value("1000")}});
        tax::StateMileageTaxes taxes(database(), tax::rateArrays());
        const std::int32_t set =
            taxes.DoCalculateIdahoTaxes(QLatin1Char('Q'), 1, day(year, 1, 1), day(year, 3, 31), true).TaxCalculationID;
        // An id of zero or less means that no set was stored. The words returned then make the
        // comparison fail with a readable reason.
        if (set <= 0) return QStringLiteral("no set");
        // Read as text, so the test compares the exact digits and not a floating point value near
        // them.
        return scalar(QStringLiteral("SELECT CAST(TaxDue AS TEXT) FROM statecalculation WHERE TaxCalculationID = ?"),
                      {db::Value(set)})
            .toString();
    }

    std::unique_ptr<TEditTruckRates> list;
};

TEST_F(TruckRateKeysTest, RateTypedWithFiveDecimalsIsStoredAndTaxedAsTyped) {
    int year = 0;
    addRate([&year](TTruckRateEdit& d) {
        year = keyFirstQuarterRate(d, "0.02475", "0.01");
        QTest::mouseClick(d.updateBtn, Qt::LeftButton);
        EXPECT_FALSE(d.isVisible());
    });
    ASSERT_EQ(1, count(QStringLiteral("StateTruckRate")));
    // Four decimals would show here: 0.02475 would become 2480 when rounded or 2470 when cut, and
    // the tax 24.80 or 24.70.
    EXPECT_EQ(2475, storedLadenUnits());
    EXPECT_EQ(80000, scalar(QStringLiteral("SELECT WeightLaden FROM StateTruckRate")).toInt());

    // Edit shows the rate as typed, and saving it again keeps it.
    script.expectModal(QStringLiteral("ledgrix::entry::TTruckRateEdit"), [](QObject& o) {
        auto& d = static_cast<TTruckRateEdit&>(o);
        EXPECT_EQ(QStringLiteral("0.02475"), d.rateEdit->text());
        // Saved with nothing changed, which shows that loading a rate into the box and storing it
        // again loses no digit.
        d.updateBtn->click();
        return 0;
    });
    list->EditBtn->click();
    EXPECT_EQ(2475, storedLadenUnits());

    // The Idaho run taxes 1,000 miles of tractor T1 at 0.02475: 24.75.
    EXPECT_EQ(QStringLiteral("24.75"), idahoTaxOfThousandMiles(year));
}

TEST_F(TruckRateKeysTest, AllTractorsStoresTheRatesAsUpdateDoes) {
    int year = 0;
    addRate([this, &year](TTruckRateEdit& d) {
        year = keyFirstQuarterRate(d, "0.02475", "0.01435");
        script.expect(MessageKind::Confirmation, TruckRateEditor::allTrucksConfirmText(), Answer::Yes);
        QTest::mouseClick(d.allTrucksBtn, Qt::LeftButton);
        EXPECT_FALSE(d.isVisible());
    });
    ASSERT_EQ(1, count(QStringLiteral("StateTruckRate")));
    EXPECT_EQ(2475, storedLadenUnits());
    // The unladen rate has five decimals too, 0.01435, and is checked apart because the tax below
    // is on loaded miles and would not show an error in it.
    EXPECT_EQ(1435, storedUnladenUnits());
    EXPECT_EQ(QStringLiteral("24.75"), idahoTaxOfThousandMiles(year));
}

// Another clerk adds a tractor while this one keys the rates for all of
// them: All Tractors writes nothing and says so, the dialog keeps the rates,
// and pressed again it writes them for both tractors.
TEST_F(TruckRateKeysTest, AllTractorsMeetingAnotherClerksTractorWritesNothing) {
    addRate([this](TTruckRateEdit& d) {
        typeAndTab(QStringLiteral("0.02"));
        typeAndTab(QStringLiteral("80000"));
        typeAndTab(QStringLiteral("0.01"));
        typeAndTab(QStringLiteral("30000"));
        // Committed from outside while the rate dialog is open, so the tractors stored when All
        // Tractors is pressed are no longer those the dialog started from.
        ledgrix::test::commitAsAnotherProgram(m_data.dataDir(),
            QStringLiteral("INSERT INTO zynTruck (TruckKey, TruckID) VALUES (2, 'T2')"));
        script.expect(ui::MessageKind::Confirmation, TruckRateEditor::allTrucksConfirmText(), ui::Answer::Yes);
        script.expect(ui::MessageKind::Error,
                      QStringLiteral("Another user changed the tractors or their rates in ID while you were working "
                                     "on it: the tractor T2 was added. Your changes were not saved. The dialog keeps "
                                     "your rates and weights: press All Tractors again to write them for the tractors "
                                     "now stored, or Cancel to drop them."));
        QTest::mouseClick(d.allTrucksBtn, Qt::LeftButton);
        // Makes sure the question and the refusal have both come up before the same question is
        // scripted a second time.
        script.verify();
        EXPECT_TRUE(d.isVisible());
        // Not even T1 gets a record. This differs from a tractor that already has a rate, which is
        // skipped while the others are written.
        EXPECT_EQ(0, count(QStringLiteral("StateTruckRate")));
        script.expect(ui::MessageKind::Confirmation, TruckRateEditor::allTrucksConfirmText(), ui::Answer::Yes);
        // The refusal has brought the dialog up to date with the stored tractors, so the second
        // press succeeds with the rates still in the boxes.
        QTest::mouseClick(d.allTrucksBtn, Qt::LeftButton);
        EXPECT_FALSE(d.isVisible());
    });
    EXPECT_EQ(2, count(QStringLiteral("StateTruckRate")));
}

// The words on the weight refused are read whole on the dialog's status bar.
TEST_F(TruckRateKeysTest, TheWeightRefusalIsReadWholeOnTheStatusBar) {
    addRate([](TTruckRateEdit& d) {
        typeAndTab(QStringLiteral("0.02"));
        // A failing ASSERT leaves this handler alone, not the whole test; it can be used here
        // because the handler returns void.
        ASSERT_EQ(d.weightEdit, QApplication::focusWidget());
        ledgrix::test::clickKeys(d.weightEdit, QStringLiteral("80000.5"));
        const QStatusBar& bar = *d.TruckRateEditStatusBar;
        ASSERT_EQ(TruckRateEditor::wholeWeightText(), bar.currentMessage());
        // Measured in the bar's own font, with 8 pixels to spare, so a longer message or a
        // narrower dialog that would cut the words off fails here.
        EXPECT_GE(bar.width(), bar.fontMetrics().horizontalAdvance(bar.currentMessage()) + 8);
    });
}

TEST_F(TruckRateKeysTest, APointTypedInAWeightIsRefusedWithTheDigitsAfterIt) {
    addRate([this](TTruckRateEdit& d) {
        typeAndTab(QStringLiteral("0.02"));
        ASSERT_EQ(d.weightEdit, QApplication::focusWidget());
        ledgrix::test::clickKeys(d.weightEdit, QStringLiteral("80000.5"));
        // The 5 after the refused point is dropped as well. Taken, it would join the digits before
        // it and make 800005, ten times the weight meant.
        EXPECT_EQ(QStringLiteral("80000"), d.weightEdit->text());
        EXPECT_EQ(TruckRateEditor::wholeWeightText(), d.TruckRateEditStatusBar->currentMessage());
        // Another key ends the refusal: Backspace, then a digit is taken again.
        ledgrix::test::clickKey(d.weightEdit, Qt::Key_Backspace);
        // Backspace turns 80000 into 8000 and the 1 makes it 80001, so the box is taking digits
        // again.
        ledgrix::test::clickKeys(d.weightEdit, QStringLiteral("1"));
        EXPECT_EQ(QStringLiteral("80001"), d.weightEdit->text());
        ledgrix::test::clickKey(QApplication::focusWidget(), Qt::Key_Tab);
        typeAndTab(QStringLiteral("0.01"));
        ASSERT_EQ(d.WeightEditUnladen, QApplication::focusWidget());
        ledgrix::test::clickKeys(d.WeightEditUnladen, QStringLiteral("30,5"));
        // Without the refusal of what follows the comma, "30,5" would be stored as 305.
        EXPECT_EQ(QStringLiteral("30"), d.WeightEditUnladen->text());
        d.taxQuarter->setCurrentIndex(0);
        QTest::mouseClick(d.updateBtn, Qt::LeftButton);
    });
    ASSERT_EQ(1, count(QStringLiteral("StateTruckRate")));
    EXPECT_EQ(80001, scalar(QStringLiteral("SELECT WeightLaden FROM StateTruckRate")).toInt());
    EXPECT_EQ(30, scalar(QStringLiteral("SELECT WeightUnladen FROM StateTruckRate")).toInt());
}

TEST_F(TruckRateKeysTest, WeightBoxesTakeSixDigitsAndRefuseWhatIsNoWholeNumber) {
    addRate([this](TTruckRateEdit& d) {
        // Keys that are no digit, and a seventh digit, do not reach the box.
        ledgrix::test::clickKey(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(d.weightEdit, QApplication::focusWidget());
        ledgrix::test::clickKeys(d.weightEdit, QStringLiteral("30,000.5x"));
        EXPECT_EQ(QStringLiteral("30"), d.weightEdit->text());  // the digits after the comma never join the 30
        d.weightEdit->clear();
        // Emptying the box ends the refusal left by the comma, so these digits are taken, up to
        // the sixth.
        ledgrix::test::clickKeys(d.weightEdit, QStringLiteral("1234567"));
        EXPECT_EQ(QStringLiteral("123456"), d.weightEdit->text());
        // The rate box takes five decimals at most.
        ledgrix::test::moveFocus(d.rateEdit);
        ledgrix::test::clickKeys(d.rateEdit, QStringLiteral("0.024756"));
        // The sixth decimal is not taken, so the rate is cut and not rounded to 0.02476. This
        // value stays in the box to the end of the test, where it is stored as 2475 units.
        EXPECT_EQ(QStringLiteral("0.02475"), d.rateEdit->text());

        // A weight pasted in that is no whole number is refused, the dialog stays.
        const struct {
            QLineEdit* box;
            const char* pasted;
            QString refusal;
        } cases[] = {{d.weightEdit, "80000.5", TruckRateEditor::ladenWeightRefusedText()},
                     {d.weightEdit, "30,000", TruckRateEditor::ladenWeightRefusedText()},
                     {d.weightEdit, "1234567", TruckRateEditor::ladenWeightRefusedText()},
                     {d.WeightEditUnladen, "30,000", TruckRateEditor::unladenWeightRefusedText()}};
        // Pasted text gets past the filter on typed keys, so it must be caught when Update is
        // pressed. Each round ends with the dialog open and nothing stored.
        for (const auto& c : cases) {
            SCOPED_TRACE(c.pasted);
            // Gives the laden weight a good value first, so that in the round for the unladen box
            // the refusal can come from that box alone.
            d.weightEdit->setText(QStringLiteral("80000"));
            ledgrix::test::moveFocus(c.box);
            c.box->selectAll();
            QGuiApplication::clipboard()->setText(QString::fromLatin1(c.pasted));
            // 0x16 is the control character that a keyboard sends as the text of Ctrl+V. It is no
            // digit, so the key filter must let it through for the paste to work.
            ledgrix::test::clickKey(c.box, Qt::Key_V, Qt::ControlModifier, QString(QChar(0x16)));
            ASSERT_EQ(QString::fromLatin1(c.pasted), c.box->text());
            script.expect(MessageKind::Error, c.refusal);
            QTest::mouseClick(d.updateBtn, Qt::LeftButton);
            EXPECT_TRUE(d.isVisible());
            EXPECT_EQ(0, count(QStringLiteral("StateTruckRate")));
            c.box->clear();
        }
        // Cancel's save refuses it too and keeps the dialog open.
        d.weightEdit->setText(QStringLiteral("80000.5"));
        ledgrix::test::moveFocus(d.weightEdit);
        // Leaves "80000.", a whole number in value but still with a point in it, which is refused
        // all the same.
        ledgrix::test::clickKey(d.weightEdit, Qt::Key_Backspace);
        ASSERT_EQ(QStringLiteral("80000."), d.weightEdit->text());
        script.expect(MessageKind::Confirmation, "Save this entry", Answer::Yes);
        script.expect(MessageKind::Error,
                      "Please enter a number for the laden weight. Do not include periods or commas.");
        // Cancel offers to save. After Yes the save runs the same check, and its refusal has to
        // keep the dialog open or the entry would be lost.
        d.btnCancel->click();
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(0, count(QStringLiteral("StateTruckRate")));
        d.weightEdit->setText(QStringLiteral("80000"));
        // No message is scripted for this Update, although the last round above left the unladen
        // weight box empty.
        d.updateBtn->click();
        EXPECT_FALSE(d.isVisible());
    });
    EXPECT_EQ(1, count(QStringLiteral("StateTruckRate")));
    EXPECT_EQ(80000, scalar(QStringLiteral("SELECT WeightLaden FROM StateTruckRate")).toInt());
    EXPECT_EQ(2475, storedLadenUnits());
}

}  // namespace ledgrix::entry::test

// ---- the rate list opened from the agency editor

namespace ledgrix::entry::test {

// Edit Truck Rate on agency KY: the rate list narrows the agencies to its own
// and stands on the first of them; back in Edit State Tax by Esc, the editor
// stands on KY again, the focus on the button that opened the list.
TEST_F(RatesTest, AfterTheTruckRatesTheAgencyEditorStandsOnItsAgencyAtItsButton) {
    // KY lies between the two others, so an editor left standing on the first or the last agency
    // would be noticed.
    storeAgency("IL", {}, "T");
    storeAgency("KY", {}, "T");
    storeAgency("OR", {}, "T");
    storeTruck(1, "T1");
    module.StateTaxRateTable.open();  // as the menu command opens it
    module.StateTable.first();
    // Set before the editor is built and taken back after the block that destroys it, so the
    // global pointer does not outlast the fixture's preferences.
    setGlobalPreferencesTarget(&prefs);
    {
        TEditState editor;
        ledgrix::test::showActive(editor);
        ledgrix::test::moveFocus(editor.iSearch);
        ledgrix::test::clickKeys(editor.iSearch, QStringLiteral("KY"));
        ASSERT_EQ(module.StateTable.field(QStringLiteral("StateId")).asString(), QStringLiteral("KY"));
        QString listedFirst;
        script.expectModal(QStringLiteral("ledgrix::entry::TEditTruckRates"), [&listedFirst](QObject& o) {
            auto& list = static_cast<TEditTruckRates&>(o);
            // exec() blocks until the list is closed, so the keys are queued first and go out once
            // its event loop runs. The agency is read before Escape, while the list still has the
            // table narrowed.
            QTimer::singleShot(0, &list, [&list, &listedFirst] {
                ledgrix::test::showActive(list);
                listedFirst = data::zynDataModule().StateTable.field(QStringLiteral("StateId")).asString();
                QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &list, Qt::Key_Escape);
            });
            // Runs the real event loop of the list, where the other handlers work on the dialog
            // directly and return.
            return list.exec();
        });
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_R, Qt::AltModifier);
        QTest::qWait(300);  // a button's access key clicks it as it is drawn pressed and let go
        // Comes after the wait because the list opens and closes within it; checked sooner, the
        // modal would not have come up yet.
        script.verify();
        EXPECT_EQ(listedFirst.toStdString(), "IL");
        EXPECT_EQ(module.StateTable.field(QStringLiteral("StateId")).asString().toStdString(), "KY");
        EXPECT_EQ(editor.focusWidget(), editor.EditTruckRateBtn);  // where the focus is as the editor is active again
        // The filter must be gone as well as the position restored: KY is in the narrowed table
        // too, so standing on it proves nothing about the filter.
        EXPECT_FALSE(module.StateTable.filtered());
        editor.closeBtn->click();
    }
    setGlobalPreferencesTarget(nullptr);
}

}  // namespace ledgrix::entry::test
