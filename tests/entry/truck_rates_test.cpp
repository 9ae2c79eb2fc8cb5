/*
 * Checks how per-tractor tax rates are typed, stored and read back, first on the editor alone and
 * then through the list and rate dialogs. Message boxes and modal dialogs are scripted: each
 * expectation is queued before the call that raises it, and the stored rows are counted afterwards
 * to show what was really written. The editor tests pass the typed texts directly, while the
 * dialog tests fill in the same values and click the buttons.
 */
#include "rates_fixture.h"

#include "entry/edit_truck_rates.h"
#include "entry/truck_rate_edit.h"
#include "entry/truck_rate_editor.h"
#include "tax/tax_rates.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace ledgrix::entry::test {

using ui::Answer;
using ui::MessageKind;

class TruckRatesTest : public RatesTest {
protected:
    // A complete record for OR in the third quarter of 2008. No effective dates are set, so the
    // dates found in the table later must have been worked out from year and quarter.
    TruckRate ohRate(int truckKey, const char* truckId) {
        TruckRate r;
        r.stateId = QStringLiteral("OR");
        r.truckKey = truckKey;
        r.truckId = QString::fromLatin1(truckId);
        r.taxYear = 2008;
        r.taxQuarter = 3;
        r.rateLaden = rate("0.1");
        r.rateUnladen = rate("0.05");
        r.weightLaden = 80000;
        r.weightUnladen = 30000;
        return r;
    }

    TruckRateEditor editor{database()};
};

TEST_F(TruckRatesTest, YearsAndQuarterDates) {
    // The list runs from one year before the given day to five years after it: 2007 to 2013 for a
    // day in 2008.
    EXPECT_EQ((std::vector<int>{2007, 2008, 2009, 2010, 2011, 2012, 2013}), TruckRateEditor::taxYears(day(2008, 2, 10)));
    // In February the preselected entry is index 0, the previous year 2007; on May 1 it is index
    // 1, the current year. The change lies between the two dates, and the test does not pin down
    // the day.
    EXPECT_EQ(0, TruckRateEditor::chosenYearIndex(day(2008, 2, 10)));
    EXPECT_EQ(1, TruckRateEditor::chosenYearIndex(day(2008, 5, 1)));
    // Quarter 3 starts in month (3 - 1) * 3 + 1 = 7 and ends with the last day of month 9.
    EXPECT_EQ(day(2008, 7, 1), TruckRateEditor::quarterStart(2008, 3));
    EXPECT_EQ(day(2008, 9, 30), TruckRateEditor::quarterEnd(2008, 3));
}

TEST_F(TruckRatesTest, TypedValues) {
    // Rates are rounded to four decimals, not cut off: 0.12346 becomes 0.1235, where cutting would
    // leave 0.1234.
    EXPECT_EQ(rate("0.1235"), *TruckRateEditor::parseRate(QStringLiteral("0.12346")));
    EXPECT_FALSE(TruckRateEditor::parseRate(QStringLiteral("abc")));
    EXPECT_EQ(80000, *TruckRateEditor::parseWeight(QStringLiteral("80000")));
    // A weight is whole digits only. The decimal point, the comma, the minus sign, the empty text
    // and the seven-digit number are each refused, and the streamed text names the one that
    // failed.
    for (const char* bad : {"8.5", "1,000", "1234567", "", "-5"})
        EXPECT_FALSE(TruckRateEditor::parseWeight(QString::fromLatin1(bad))) << bad;
}

TEST_F(TruckRatesTest, UpdateWritesOneTractorsRateForTheQuarter) {
    // The empty last argument means a new record; passing a key instead means that the record with
    // that key is being edited.
    EXPECT_TRUE(editor.update(ohRate(5, "T5"), QStringLiteral("0.1"), QStringLiteral("80000"), std::nullopt));
    EXPECT_EQ(1, count(QStringLiteral("StateTruckRate")));
    EXPECT_EQ(day(2008, 7, 1), scalar(QStringLiteral("SELECT EffectiveDate FROM StateTruckRate")).toDate());
    EXPECT_EQ(day(2008, 9, 30), scalar(QStringLiteral("SELECT EffectiveDateEnd FROM StateTruckRate")).toDate());
    EXPECT_EQ(QStringLiteral("T5"), scalar(QStringLiteral("SELECT TruckID FROM StateTruckRate")).toString());
    EXPECT_TRUE(scalar(QStringLiteral("SELECT TaxRateSetNo FROM StateTruckRate")).isNull());

    // Editing moves the record to another quarter: the old key is replaced.
    TruckRate moved = ohRate(5, "T5");
    moved.taxQuarter = 4;
    // The key holds the values the record had before the edit: jurisdiction, tractor, year,
    // quarter and effective date. One row afterwards shows that the old one is gone, and the date
    // 10/01 shows that the new one took its place.
    const TruckRateEditor::Key old{QStringLiteral("OR"), 5, 2008, 3, day(2008, 7, 1)};
    EXPECT_TRUE(editor.update(moved, QStringLiteral("0.1"), QStringLiteral("80000"), old));
    EXPECT_EQ(1, count(QStringLiteral("StateTruckRate")));
    EXPECT_EQ(day(2008, 10, 1), scalar(QStringLiteral("SELECT EffectiveDate FROM StateTruckRate")).toDate());
}

TEST_F(TruckRatesTest, ZeroRateAnsweredNoWritesNothing) {
    // The typed text decides, not the struct: the record carries 0.1, yet the empty rate text
    // still raises the question. Answering No ends the update before the weight is looked at, so
    // no second box is scripted.
    script.expect(MessageKind::Confirmation, TruckRateEditor::zeroRateText(), Answer::No);
    EXPECT_FALSE(editor.update(ohRate(5, "T5"), QString(), QStringLiteral("80000"), std::nullopt));
    // The rate question comes before the weight question. The weight text "x" is no number and is
    // treated as zero here, whereas allTractors reports an unusable weight as an error.
    script.expect(MessageKind::Confirmation, TruckRateEditor::zeroRateText(), Answer::Yes);
    script.expect(MessageKind::Confirmation, TruckRateEditor::zeroWeightText(), Answer::No);
    EXPECT_FALSE(editor.update(ohRate(5, "T5"), QStringLiteral("0"), QStringLiteral("x"), std::nullopt));
    EXPECT_EQ(0, count(QStringLiteral("StateTruckRate")));
}

TEST_F(TruckRatesTest, DuplicateTractorAndQuarterKeepsOneRecord) {
    EXPECT_TRUE(editor.update(ohRate(5, "T5"), QStringLiteral("0.1"), QStringLiteral("80000"), std::nullopt));
    script.expect(MessageKind::Error, TruckRateEditor::duplicateText());
    // The result is true even though the record was refused, so it cannot be read as proof that a
    // row was stored. The single row with the first rate, 0.1, shows that the second update
    // changed nothing.
    EXPECT_TRUE(editor.update(ohRate(5, "T5"), QStringLiteral("0.2"), QStringLiteral("80000"), std::nullopt));
    EXPECT_EQ(1, count(QStringLiteral("StateTruckRate")));
    EXPECT_EQ(rate("0.1"), scalar(QStringLiteral("SELECT TaxRateLaden FROM StateTruckRate")).toFixed());
}

TEST_F(TruckRatesTest, AllTractorsAtOnceRoundsAndIsReadByTheCalculation) {
    storeAgency("OR", {}, "T");
    storeTruck(1, "T1");
    storeTruck(2, "T2", "N");  // inactive tractors get a record too
    script.expect(MessageKind::Confirmation, TruckRateEditor::allTrucksConfirmText(), Answer::Yes);
    // The texts are laden rate, laden weight, unladen rate and unladen weight, in that order. The
    // result is the number of records added, one per tractor.
    EXPECT_EQ(2, editor.allTractors(QStringLiteral("OR"), 2008, 3, QStringLiteral("0.12346"), QStringLiteral("80000"),
                                    QStringLiteral("0.05"), QStringLiteral("30000")));
    EXPECT_EQ(2, count(QStringLiteral("StateTruckRate")));
    EXPECT_EQ(rate("0.1235"),
              scalar(QStringLiteral("SELECT TaxRateLaden FROM StateTruckRate WHERE TruckKey = 2")).toFixed());

    // Reads the rows back through the tax calculation's own loader, so a record stored in a form
    // the calculation cannot find would fail here. The day 08/01 lies inside the quarter loaded,
    // 07/01 to 09/30.
    tax::TaxRateArrays arrays;
    EXPECT_EQ(2, arrays.LoadTruckRateArray(database(), day(2008, 7, 1), day(2008, 9, 30)));
    tax::TruckRateResult r;
    arrays.GetStateTruckRate(QStringLiteral("OR"), 2, day(2008, 8, 1), r);
    EXPECT_TRUE(r.Found);
    EXPECT_EQ(ledgrix::Fixed::fromInt(80000), r.WeightLaden);
}

TEST_F(TruckRatesTest, AllTractorsWithOneTractorRefusedWritesNone) {
    storeTruck(1, "T1");
    storeTruck(2, "T2");
    // Gives T2 a rate for the quarter beforehand. write asks no questions, so nothing is scripted
    // for it.
    EXPECT_TRUE(editor.write(ohRate(2, "T2"), std::nullopt));
    script.expect(MessageKind::Confirmation, TruckRateEditor::allTrucksConfirmText(), Answer::Yes);
    script.expect(MessageKind::Error, QStringLiteral("Unable to add a record for truck T2 (Key 2)"));
    // T1 could have been added, but the refusal of T2 undoes the whole run: the result is 0, and
    // the one row left is the T2 record stored above.
    EXPECT_EQ(0, editor.allTractors(QStringLiteral("OR"), 2008, 3, QStringLiteral("0.2"), QStringLiteral("1"),
                                    QStringLiteral("0.1"), QStringLiteral("1")));
    EXPECT_EQ(1, count(QStringLiteral("StateTruckRate")));
}

TEST_F(TruckRatesTest, AllTractorsChecksTheBoxes) {
    storeTruck(1, "T1");
    // The overall confirmation comes before the boxes are checked, so each of the three cases
    // scripts it first. An empty unladen weight then counts as zero and is asked about.
    script.expect(MessageKind::Confirmation, TruckRateEditor::allTrucksConfirmText(), Answer::Yes);
    script.expect(MessageKind::Confirmation, QStringLiteral("Ok for unladen weight to be 0?"), Answer::No);
    EXPECT_EQ(0, editor.allTractors(QStringLiteral("OR"), 2008, 3, QStringLiteral("0.2"), QStringLiteral("1000"),
                                    QStringLiteral("0.1"), QString()));
    // "1,000" is neither empty nor a whole number, so it brings an error instead of a question,
    // and the run stops there.
    script.expect(MessageKind::Confirmation, TruckRateEditor::allTrucksConfirmText(), Answer::Yes);
    script.expect(MessageKind::Error,
                  QStringLiteral("Please enter a number for the laden weight. Do not include periods or commas."));
    EXPECT_EQ(0, editor.allTractors(QStringLiteral("OR"), 2008, 3, QStringLiteral("0.2"), QStringLiteral("1,000"),
                                    QStringLiteral("0.1"), QStringLiteral("1")));
    // With No at the first question nothing further is asked, although these texts would pass the
    // checks.
    script.expect(MessageKind::Confirmation, TruckRateEditor::allTrucksConfirmText(), Answer::No);
    EXPECT_EQ(0, editor.allTractors(QStringLiteral("OR"), 2008, 3, QStringLiteral("0.2"), QStringLiteral("1"),
                                    QStringLiteral("0.1"), QStringLiteral("1")));
    EXPECT_EQ(0, count(QStringLiteral("StateTruckRate")));
}

}  // namespace ledgrix::entry::test

// ---- the list and rate dialogs, driven through the message seam

namespace ledgrix::entry::test {

// The list dialog works on the module's shared tables, so agencies and a tractor are stored and
// the tables made ready before it is created. OR is stored as a per-tractor jurisdiction and WA is
// not, which gives the list's filter something to leave out.
class TruckRateDialogsTest : public RatesTest {
protected:
    TruckRateDialogsTest() {
        storeAgency("OR", {}, "T");
        storeAgency("WA");
        storeTruck(1, "T1");
        module.StateTable.first();
        module.TruckTable.open();
        list = std::make_unique<TEditTruckRates>();
        list->show();
    }
    ~TruckRateDialogsTest() override {
        // A list still open is closed the way a user would do it, and destroyed while the module
        // it works on still exists. After a test that clicked closeBtn, this step is skipped.
        if (list && list->isVisible())
            list->reject();
        list.reset();
    }
    std::unique_ptr<TEditTruckRates> list;
};

TEST_F(TruckRateDialogsTest, AddEditAndDeleteARate) {
    EXPECT_EQ(1, module.StateTable.recordCount());  // only the per-tractor jurisdictions
    // The handler is queued before AddBtn is clicked, because the click opens the rate dialog and
    // returns only after the handler has dealt with it.
    script.expectModal(QStringLiteral("ledgrix::entry::TTruckRateEdit"), [](QObject& o) {
        auto& d = static_cast<TTruckRateEdit&>(o);
        EXPECT_TRUE(d.allTrucksBtn->isEnabled());
        d.rateEdit->setText(QStringLiteral("0.1"));
        d.weightEdit->setText(QStringLiteral("80000"));
        // The quarter box counts from 0, so index 2 is the third quarter. The expected date takes
        // its year from the box, since the preselected year depends on the current day.
        d.taxQuarter->setCurrentIndex(2);
        EXPECT_EQ(QStringLiteral("07/01/") + d.taxYear->currentText(), d.EffectiveDateEdit->text());
        d.updateBtn->click();
        return 0;
    });
    list->AddBtn->click();
    EXPECT_EQ(1, count(QStringLiteral("StateTruckRate")));
    EXPECT_EQ(QStringLiteral("T1"), scalar(QStringLiteral("SELECT TruckID FROM StateTruckRate WHERE StateId='OR'")).toString());
    EXPECT_EQ(3, scalar(QStringLiteral("SELECT TaxQuarter FROM StateTruckRate")).toInt());

    // When an existing record is edited, the button for all tractors is disabled and the stored
    // rate is already in the box. Only the rate changes, so the key stays the same and the row
    // count stays at 1.
    script.expectModal(QStringLiteral("ledgrix::entry::TTruckRateEdit"), [](QObject& o) {
        auto& d = static_cast<TTruckRateEdit&>(o);
        EXPECT_FALSE(d.allTrucksBtn->isEnabled());
        EXPECT_EQ(QStringLiteral("0.1"), d.rateEdit->text());
        d.rateEdit->setText(QStringLiteral("0.2"));
        d.updateBtn->click();
        return 0;
    });
    list->EditBtn->click();
    EXPECT_EQ(1, count(QStringLiteral("StateTruckRate")));
    EXPECT_EQ(rate("0.2"), scalar(QStringLiteral("SELECT TaxRateLaden FROM StateTruckRate")).toFixed());

    script.expect(ui::MessageKind::Confirmation, TruckRateEditor::deleteConfirmText(), ui::Answer::Yes);
    list->DelBtn->click();
    EXPECT_EQ(0, count(QStringLiteral("StateTruckRate")));
    // The only rate has just been deleted, so Edit has no row to work on. It shows the error box
    // and opens no rate dialog, which is why no modal is scripted.
    script.expect(ui::MessageKind::Error, TruckRateEditor::noRowToEditText());
    list->EditBtn->click();

    list->closeBtn->click();
    // Closing the list must undo what it did to the shared module: a filter left on StateTable
    // would hide WA from whatever uses the table next.
    EXPECT_FALSE(module.StateTable.filtered());
    EXPECT_FALSE(module.TruckRateTable.active());
}

TEST_F(TruckRateDialogsTest, AllTractorsFromTheRateDialog) {
    // Stored after the list was opened, yet T2 gets a record as well, so the tractors are not
    // fixed when the list opens.
    storeTruck(2, "T2");
    script.expectModal(QStringLiteral("ledgrix::entry::TTruckRateEdit"), [this](QObject& o) {
        auto& d = static_cast<TTruckRateEdit&>(o);
        d.rateEdit->setText(QStringLiteral("0.12346"));
        d.weightEdit->setText(QStringLiteral("80000"));
        d.rateEditUnladen->setText(QStringLiteral("0.05"));
        d.WeightEditUnladen->setText(QStringLiteral("30000"));
        // Queued inside the handler, just before the click that raises the question, while the
        // rate dialog is still open. The year and quarter stay as the dialog preselected them, so
        // the test checks only the number of rows.
        script.expect(ui::MessageKind::Confirmation, TruckRateEditor::allTrucksConfirmText(), ui::Answer::Yes);
        d.allTrucksBtn->click();
        return d.result();
    });
    list->AddBtn->click();
    EXPECT_EQ(2, count(QStringLiteral("StateTruckRate")));
}

}  // namespace ledgrix::entry::test
