/*
 * Checks how a set of new fuel-tax rates travels from the pending table EditTaxRate into
 * StateTaxRate, first by direct calls and then through the dialogs. A pending set is dated, then
 * updated: its rows are written, earlier records are cut back, the agency's set number in zynState
 * moves on, and the written rows leave the pending table. A second path copies an already stored
 * set into the same pending table, lets it be changed and writes it back over its own records.
 * Both paths share that one table, so a set left there blocks the copying of another. The final
 * test pins the wording of the message boxes.
 */
#include "entry/rates_fixture.h"

#include "data/date_utils.h"
#include "entry/rates/edit_rates.h"
#include "entry/rates/edit_update_rates.h"
#include "entry/rates/pending_rate_set.h"
#include "entry/rates/rate_replicator.h"
#include "entry/rates/stored_rate_sets.h"
#include "entry/rates/truck_rate_editor.h"
#include "platform/ui/dataset_model.h"
#include "platform/ui/tab_order.h"
#include "support/key_input.h"
#include "tax/tax_rates.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QKeySequence>
#include <QPushButton>
#include <QTest>

namespace ledgrix::entry::test {

using ui::Answer;
using ui::MessageKind;

// Seeds pending rows by SQL and reads results back the same way, so that the classes under test
// are not used to check themselves. Stored rates, agencies and the message script come from the
// base fixture.
class PendingRatesTest : public RatesTest {
protected:
    // Leaves the effective dates, year and quarter unset, as they are before dating; a test that
    // wants an update to succeed must call setDates first. Rows that need a fixed processing order
    // pass sortOrder.
    void storePending(const char* id, const char* taxRate, int setNo, int sortOrder = 0) {
        exec(QStringLiteral("INSERT INTO EditTaxRate (StateId, TaxRate, TaxRateSetNo, IFTASortOrder) VALUES (?, ?, ?, ?)"),
             {db::Value(id), db::Value(rate(taxRate)), db::Value(setNo), db::Value(sortOrder)});
    }
    // The fuel-tax rate the calculation reads for `id` on `on`, as text, with
    // the rate array loaded for the quarter holding `on`.
    QString rateOn(const char* id, ledgrix::Date on) {
        // New arrays are loaded on each call, so the answer reflects what the database holds now
        // and not rates read before an update.
        tax::TaxRateArrays arrays;
        arrays.LoadRateArray(database(), false, data::TdateUtils::QuarterStart(on), data::TdateUtils::QuarterEnd(on));
        tax::StateRateResult result;
        arrays.GetStateRate(QString::fromLatin1(id), on, result);
        // "none" keeps a missing rate apart from a stored rate of zero.
        return result.Found ? result.TaxRate.toText() : QStringLiteral("none");
    }

    // Both objects work on the same database and the same pending table, so a change made through
    // one is seen through the other.
    PendingRateSet pending{database()};
    StoredRateSets stored{database()};
};

TEST_F(PendingRatesTest, TargetQuarterFollowsTheLatestStoredQuarter) {
    // With no stored rates the given day supplies only the year here: 1 August 2026 lies in the
    // third quarter, yet the target is quarter 1.
    EXPECT_EQ((TaxQuarter{2026, 1}), pending.targetQuarter(day(2026, 8, 1)));
    storeRate("OR", 2008, 3, day(2008, 7, 1), day(2008, 9, 30), "0.24", 1);
    storeRate("OR", 2008, 4, day(2008, 10, 1), day(2008, 12, 31), "0.24", 2);
    // Once rates exist, the quarter after the latest stored one is the target: quarter 4 of 2008
    // rolls over to quarter 1 of 2009, although the day passed in is in 2026.
    EXPECT_EQ((TaxQuarter{2009, 1}), pending.targetQuarter(day(2026, 8, 1)));
    EXPECT_EQ(day(2009, 1, 1), PendingRateSet::quarterStart({2009, 1}));
    // The two years are 17 apart and the list comes back empty. When they are equal the list runs
    // five years to either side, 2021 to 2031 for 2026, eleven entries in all.
    const std::vector<int> years = PendingRateSet::yearList(2026, 2009);
    EXPECT_TRUE(years.empty());
    EXPECT_EQ((std::vector<int>{2021, 2022, 2023, 2024, 2025, 2026, 2027, 2028, 2029, 2030, 2031}),
              PendingRateSet::yearList(2026, 2026));
}

// A dated row normally ends with its quarter. If the state already has a record that starts later
// within that quarter, the row ends the day before it, so the two periods do not overlap, and a
// warning is returned for that state.
TEST_F(PendingRatesTest, SetDatesEndsRowsAtQuarterEndOrBeforeALaterRecord) {
    storeRate("WA", 2009, 2, day(2009, 5, 15), {}, "0.30", 1);
    storeRate("OR", 2009, 4, day(2009, 10, 1), {}, "0.30", 1);  // after the quarter: the end stays
    storePending("OR", "0.25", 2);
    storePending("WA", "0.31", 2);
    const auto warnings = pending.setDates({2009, 2}, day(2009, 4, 1), false);
    // OR has a later record too, but it starts on 1 October, outside the quarter, so the end stays
    // at 30 June.
    EXPECT_EQ(day(2009, 6, 30), scalar(QStringLiteral("SELECT EffectiveDateEnd FROM EditTaxRate WHERE StateId='OR'")).toDate());
    // WA has a record from 15 May, so its pending row must stop on 14 May.
    EXPECT_EQ(day(2009, 5, 14), scalar(QStringLiteral("SELECT EffectiveDateEnd FROM EditTaxRate WHERE StateId='WA'")).toDate());
    // Dating also stamps the quarter on the row, which storePending had left unset.
    EXPECT_EQ(2, scalar(QStringLiteral("SELECT TaxQuarter FROM EditTaxRate WHERE StateId='OR'")).toInt());
    ASSERT_EQ(1u, warnings.size());
    EXPECT_EQ(QStringLiteral("The effective date for state WA is prior to the effective date in StateTaxRate.db. "
                             "The effective dates for this entry will be : 04/01/09 and 05/14/09"),
              PendingRateSet::dateWarningText(warnings[0]));
}

// Six states meet the same later record, one more than the limit. The first five each raise a
// warning, the notice follows directly after the fifth, and the sixth state gets no box.
TEST_F(PendingRatesTest, SetDatesWarnsFiveTimesThenOnce) {
    const char* ids[] = {"AL", "AZ", "CA", "CO", "FL", "GA"};
    for (const char* id : ids) {
        storeRate(id, 2009, 2, day(2009, 6, 1), {}, "0.30", 1);
        storePending(id, "0.31", 2);
    }
    for (int i = 0; i < 5; ++i) {
        script.expect(MessageKind::Warning,
                      QStringLiteral("The effective date for state %1 is prior to the effective date in "
                                     "StateTaxRate.db. The effective dates for this entry will be : 04/01/09 and "
                                     "05/31/09")
                          .arg(QLatin1String(ids[i])));
        // The notice belongs after the fifth warning, so it is queued inside the loop at index 4;
        // the script expects boxes in order.
        if (i == 4)
            script.expect(MessageKind::Confirmation,
                          "Five warnings have occurred - no more warnings will be shown, although it is likely "
                          "that all the tax records will have the same dates.");
    }
    pending.runSetDates({2009, 2}, day(2009, 4, 1), false);
    // GA is the sixth state: its warning is suppressed, but it is still dated, ending the day
    // before 1 June.
    EXPECT_EQ(day(2009, 5, 31), scalar(QStringLiteral("SELECT EffectiveDateEnd FROM EditTaxRate WHERE StateId='GA'")).toDate());
}

// The normal path from a dated set to the stored table. OR and WA differ only in how far their old
// record reaches, which shows when the cut-back changes something and when it has nothing to do.
TEST_F(PendingRatesTest, UpdateWritesTheSetAndCutsBackEarlierRecords) {
    storeAgency("OR", db::Value(1));
    storeAgency("WA", db::Value(1));
    storeRate("OR", 2009, 1, day(2009, 1, 1), day(2009, 6, 30), "0.24", 1);  // reaches into the new quarter
    storeRate("WA", 2009, 1, day(2009, 1, 1), day(2009, 3, 31), "0.37", 1);  // ends before it
    storePending("OR", "0.25", 2);
    storePending("WA", "0.38", 2);
    // Without this step the update is refused, since the rows would have no effective date. The
    // last argument is false for rates that are not temporary.
    pending.setDates({2009, 2}, day(2009, 4, 1), false);

    script.expect(MessageKind::Confirmation,
                  "This will update the state tax rate table with these new rates. Are you sure?", Answer::Yes);
    script.expect(MessageKind::Information, QStringLiteral("Update complete: 2 records updated"));
    EXPECT_EQ(2, pending.runUpdate());

    // The new OR rate starts on 1 April, so the old record that ran to 30 June now ends on 31
    // March. The old WA record already ended that day and is unchanged.
    EXPECT_EQ(day(2009, 3, 31), storedEnd("OR", day(2009, 1, 1)));
    EXPECT_EQ(day(2009, 3, 31), storedEnd("WA", day(2009, 1, 1)));
    EXPECT_EQ(day(2009, 6, 30), storedEnd("OR", day(2009, 4, 1)));
    EXPECT_EQ(0, count(QStringLiteral("EditTaxRate")));
    // The agency was stored with set 1; the update moves it to the set number of the row just
    // written.
    EXPECT_EQ(2, scalar(QStringLiteral("SELECT TaxRateSetNo FROM zynState WHERE StateId='OR'")).toInt());
    // Each quarter reads its own rates.
    EXPECT_EQ(QStringLiteral("0.24"), rateOn("OR", day(2009, 2, 15)));
    // 15 May lay inside both the old and the new OR period before the cut-back. Reading 0.25 shows
    // that the calculation finds the new record and not the shortened one.
    EXPECT_EQ(QStringLiteral("0.25"), rateOn("OR", day(2009, 5, 15)));
    EXPECT_EQ(QStringLiteral("0.38"), rateOn("WA", day(2009, 5, 15)));
}

// One refused row must neither stop the rest nor leave half its work behind. The sort order puts
// WA between OR and ID, so that ID shows processing goes on after the refusal.
TEST_F(PendingRatesTest, RefusedRecordStaysPendingAndTheOthersAreWritten) {
    storeAgency("OR", db::Value(1));
    storeAgency("WA", db::Value(1));
    storeAgency("ID", db::Value(1));
    storeRate("OR", 2009, 1, day(2009, 1, 1), day(2009, 6, 30), "0.24", 1);
    storeRate("WA", 2009, 2, day(2009, 4, 1), day(2009, 6, 30), "0.37", 1);  // WA is already dated 1 April
    // This record reaches into the new quarter and would be cut back if the WA row were written.
    // Its end date therefore tells below whether the refusal left the old records alone.
    storeRate("WA", 2009, 1, day(2009, 1, 1), day(2009, 6, 30), "0.36", 1);
    storePending("OR", "0.25", 2, 1);
    storePending("WA", "0.38", 2, 2);
    storePending("ID", "0.32", 2, 3);
    pending.setDates({2009, 2}, day(2009, 4, 1), false);

    script.expect(MessageKind::Confirmation, PendingRateSet::updateConfirmText(), Answer::Yes);
    // The error appears between the question and the summary, and the summary counts only the rows
    // written: two of three.
    script.expect(MessageKind::Error, QStringLiteral("This taxrate combination already exist for state WA"));
    script.expect(MessageKind::Information, QStringLiteral("Update complete: 2 records updated"));
    EXPECT_EQ(2, pending.runUpdate());

    // OR and ID are written; WA keeps its records as they were and stays pending.
    EXPECT_EQ(5, count(QStringLiteral("StateTaxRate")));
    // Five records are the three stored at the start plus the new ones for OR and ID.
    EXPECT_EQ(day(2009, 3, 31), storedEnd("OR", day(2009, 1, 1)));
    // Still 30 June: the cut-back for WA was not kept, because its new record was refused.
    EXPECT_EQ(day(2009, 6, 30), storedEnd("WA", day(2009, 1, 1)));
    EXPECT_EQ(day(2009, 6, 30), storedEnd("ID", day(2009, 4, 1)));
    EXPECT_EQ(1, count(QStringLiteral("EditTaxRate")));
    EXPECT_EQ(QStringLiteral("WA"), scalar(QStringLiteral("SELECT StateId FROM EditTaxRate")).toString());
    EXPECT_EQ(2, scalar(QStringLiteral("SELECT TaxRateSetNo FROM zynState WHERE StateId='OR'")).toInt());
    // The set number of the refused agency stays at 1, in step with the rates it still has.
    EXPECT_EQ(1, scalar(QStringLiteral("SELECT TaxRateSetNo FROM zynState WHERE StateId='WA'")).toInt());
}

TEST_F(PendingRatesTest, UpdateRefusesUndatedOrTemporarySets) {
    storePending("OR", "0.25", 2);
    // The missing date is reported at once; no confirmation comes before it.
    script.expect(MessageKind::Error, "You must set the effective date before you can update these rates");
    EXPECT_EQ(0, pending.runUpdate());

    pending.setDates({2009, 2}, day(2009, 4, 1), true);
    EXPECT_TRUE(pending.temporaryFlag());
    // update() works without boxes and hands back the reason as text, while runUpdate() wraps the
    // same job in questions and messages.
    EXPECT_EQ(PendingRateSet::temporaryRefusedText(), pending.update().error);
    EXPECT_EQ(0, count(QStringLiteral("StateTaxRate")));

    // runUpdate() puts the question even for a temporary set. Answering No ends it there with the
    // "not updated" notice, so the refusal text checked above is not shown as a box.
    script.expect(MessageKind::Confirmation, PendingRateSet::updateConfirmText(), Answer::No);
    script.expect(MessageKind::Information,
                  "The state tax table was not updated.  You can still do this at a later date.");
    EXPECT_EQ(0, pending.runUpdate());
}

// Both answers are run on the same row: No must leave it in place and return false, Yes must
// remove it and return true. Each answer has its own closing message.
TEST_F(PendingRatesTest, ClearAsksAndEmptiesTheSet) {
    storePending("OR", "0.25", 2);
    script.expect(MessageKind::Confirmation, "Remove all pending tax rate records - are you sure?", Answer::No);
    script.expect(MessageKind::Information, "Data was NOT removed");
    EXPECT_FALSE(pending.runClear());
    EXPECT_EQ(1, count(QStringLiteral("EditTaxRate")));
    script.expect(MessageKind::Confirmation, PendingRateSet::clearConfirmText(), Answer::Yes);
    script.expect(MessageKind::Information, "Pending Rate Data was removed");
    EXPECT_TRUE(pending.runClear());
    EXPECT_EQ(0, count(QStringLiteral("EditTaxRate")));
}

// ---- stored rate sets

TEST_F(PendingRatesTest, StoredSetsListHighestFirst) {
    storeRate("OR", 2008, 1, day(2008, 1, 1), day(2008, 3, 31), "0.24", 3);
    storeRate("OR", 2008, 2, day(2008, 4, 1), day(2008, 6, 30), "0.25", 4);
    // A second state in set 4 must not give a second line: the list has one entry for each set
    // number, so four records make three entries.
    storeRate("WA", 2008, 2, day(2008, 4, 1), day(2008, 6, 30), "0.37", 4);
    // This record has no end date, and the list shows 12/30/99 in its place.
    storeRate("WA", 2008, 3, day(2008, 7, 1), {}, "0.38", 5);
    const auto entries = stored.entries();
    ASSERT_EQ(3u, entries.size());
    EXPECT_EQ(QStringLiteral("Set: 5 From: 07/01/08 To: 12/30/99"), entries[0].text);
    EXPECT_EQ(QStringLiteral("Set: 4 From: 04/01/08 To: 06/30/08"), entries[1].text);
    EXPECT_EQ(QStringLiteral("Set: 3 From: 01/01/08 To: 03/31/08"), entries[2].text);
}

// Follows a stored set out to the pending table and back. Set 3 holds an older OR record, so the
// test can tell whether only the chosen set is overwritten.
TEST_F(PendingRatesTest, StoredSetRoundTripOverwritesItsRecords) {
    storeRate("OR", 2008, 1, day(2008, 1, 1), day(2008, 3, 31), "0.24", 3);
    storeRate("OR", 2008, 2, day(2008, 4, 1), day(2008, 6, 30), "0.25", 4);
    storeRate("WA", 2008, 2, day(2008, 4, 1), day(2008, 6, 30), "0.37", 4);
    EXPECT_EQ(2, stored.copySet(4));
    EXPECT_EQ(2, stored.pendingCount());
    EXPECT_EQ(day(2008, 6, 30), scalar(QStringLiteral("SELECT EffectiveDateEnd FROM EditTaxRate WHERE StateId='OR'")).toDate());
    // Changes the pending copy only; the stored record keeps 0.25 until writeBack().
    exec(QStringLiteral("UPDATE EditTaxRate SET TaxRate = 0.26 WHERE StateId = 'OR'"));

    // writeBack() returns an optional count. An empty result becomes -1 here, so it fails the
    // comparison instead of being read.
    EXPECT_EQ(2, stored.writeBack().value_or(-1));
    // Still three records: the two written back replaced their originals and added none.
    EXPECT_EQ(3, count(QStringLiteral("StateTaxRate")));
    EXPECT_EQ(rate("0.26"), scalar(QStringLiteral("SELECT TaxRate FROM StateTaxRate WHERE StateId='OR' AND TaxRateSetNo=4")).toFixed());
    // The OR record of the other set keeps its rate, so the state alone does not select what is
    // overwritten.
    EXPECT_EQ(rate("0.24"), scalar(QStringLiteral("SELECT TaxRate FROM StateTaxRate WHERE StateId='OR' AND TaxRateSetNo=3")).toFixed());
    EXPECT_EQ(QStringLiteral("0.26"), rateOn("OR", day(2008, 5, 1)));
    EXPECT_EQ(2, stored.pendingCount());  // the rows stay until cleared
    stored.clear();
    EXPECT_EQ(0, stored.pendingCount());
}

// Set 3 holds OR twice, for two quarters, and the pending table refuses the second OR row. The
// copy is all or nothing: the first row must not remain after the exception, or a partial set
// would be pending.
TEST_F(PendingRatesTest, StoredSetThatCannotBeCopiedWholeCopiesNothing) {
    storeRate("OR", 2008, 1, day(2008, 1, 1), day(2008, 3, 31), "0.24", 3);
    storeRate("OR", 2008, 2, day(2008, 4, 1), day(2008, 6, 30), "0.25", 3);
    EXPECT_THROW(stored.copySet(3), db::KeyViolation);
    EXPECT_EQ(0, stored.pendingCount());
}

TEST_F(PendingRatesTest, StatusReadsTheSysStatusRow) {
    // Three steps to a modified status: no SysStatus table, then an empty one, then a row whose
    // value is "set 4:Modified". The first two must answer false and not fail.
    EXPECT_FALSE(stored.statusModified());
    exec(QStringLiteral("CREATE TABLE SysStatus (ItemName TEXT, ItemValue TEXT, ItemDesc TEXT)"));
    EXPECT_FALSE(stored.statusModified());
    exec(QStringLiteral("INSERT INTO SysStatus VALUES ('editTaxRateTable', 'set 4:Modified', '')"));
    EXPECT_TRUE(stored.statusModified());
}

}  // namespace ledgrix::entry::test

// ---- the pending-set and stored-set dialogs, driven through the message seam

namespace ledgrix::entry::test {

// Adds the open module tables that the dialogs work on to the helpers for pending rates. Tests act
// on widgets and check the database, with every box the dialog raises queued beforehand.
class RateDialogsTest : public PendingRatesTest {
protected:
    RateDialogsTest() {
        module.StateTaxRateTable.open();
        module.EditTaxRateTable.open();
    }
};

TEST_F(RateDialogsTest, EditRatesDatesAndWritesTheSet) {
    // The dialog takes its starting year from the stored rates and the calendar, so the dates here
    // are built from the current year and the test does not age.
    const int year = QDate::currentDate().year();
    storeAgency("OR", db::Value(1));
    // The last stored quarter is the fourth of last year, so the dialog must open on quarter 01 of
    // this year with 1 January as effective date.
    storeRate("OR", year - 1, 4, day(year - 1, 10, 1), day(year - 1, 12, 31), "0.24", 1);
    storePending("OR", "0.25", 2);
    TEditRates dialog;
    dialog.show();
    EXPECT_EQ(QStringLiteral("01"), dialog.QuarterCombo->currentText());
    EXPECT_EQ(QString::number(year), dialog.YearCombo->currentText());
    EXPECT_EQ(QStringLiteral("01/01/%1").arg(year), dialog.EffectiveDateEdit->text());
    // Choosing another quarter rewrites the effective date; index 1 is quarter 02, which starts on
    // 1 April.
    dialog.QuarterCombo->setCurrentIndex(1);
    EXPECT_EQ(QStringLiteral("04/01/%1").arg(year), dialog.EffectiveDateEdit->text());
    dialog.setDateBtn->click();
    EXPECT_EQ(day(year, 6, 30), scalar(QStringLiteral("SELECT EffectiveDateEnd FROM EditTaxRate")).toDate());

    script.expect(MessageKind::Confirmation, PendingRateSet::updateConfirmText(), Answer::Yes);
    script.expect(MessageKind::Information, QStringLiteral("Update complete: 1 records updated"));
    dialog.updateBtn->click();
    EXPECT_EQ(2, count(QStringLiteral("StateTaxRate")));
    EXPECT_EQ(0, count(QStringLiteral("EditTaxRate")));
    dialog.closeBtn->click();
    // Closing the dialog also closes the pending table that the fixture had opened.
    EXPECT_FALSE(module.EditTaxRateTable.active());
}

TEST_F(RateDialogsTest, TemporaryRatesDisableTheUpdate) {
    storePending("OR", "0.25", 2);
    // This flag lives outside the dialog, so a value left by another test would change how this
    // one opens.
    EditRatesTemporary = false;
    TEditRates dialog;
    dialog.show();
    script.expect(MessageKind::Confirmation,
                  "Temporary rates cannot be updated - they are for special-purpose tax calculations only. \r\n"
                  "If you answer \"Yes\" to this question these rates cannot be updated and must be cleared before "
                  "any other rates can be replicated. \r\nAre you sure?",
                  Answer::Yes);
    // click() acts as the user would and raises the question; the Yes queued above keeps the box
    // ticked and disables the update.
    dialog.cbTempRates->click();
    EXPECT_FALSE(dialog.updateBtn->isEnabled());
    dialog.setDateBtn->click();
    // The flag is read through the pending set, not the dialog, which shows that dating stored it
    // with the rates.
    EXPECT_TRUE(pending.temporaryFlag());
    script.expect(MessageKind::Confirmation, PendingRateSet::clearConfirmText(), Answer::Yes);
    script.expect(MessageKind::Information, PendingRateSet::removedText());
    // Clearing the set is the way out of temporary mode: it enables the update button again and
    // resets the outside flag.
    dialog.BitBtn1->click();
    EXPECT_TRUE(dialog.updateBtn->isEnabled());
    EXPECT_FALSE(EditRatesTemporary);
    dialog.reject();
}

TEST_F(RateDialogsTest, EditRatesKeepsTheCursorInTheRatesAndSendsATypedCellOnClose) {
    storePending("OH", "0.30", 2, 1);
    // Sort order 2 makes OR the last row, the one the Down key reaches and the typed rate must
    // land in.
    storePending("OR", "0.25", 2, 2);
    TEditRates dialog;
    ledgrix::test::showActive(dialog);
    ui::DatasetGrid* grid = dialog.RateGrid;
    // Every column shows, and the cursor starts in Rate.
    EXPECT_GE(grid->width(), grid->fullWidth());
    EXPECT_EQ(4, grid->currentIndex().column());
    // State, year, quarter and date are keys: never typed over.
    for (int column = 0; column < 4; ++column)
        EXPECT_FALSE(grid->model()->flags(grid->model()->index(0, column)) & Qt::ItemIsEditable) << column;
    EXPECT_TRUE(grid->model()->flags(grid->model()->index(0, 4)) & Qt::ItemIsEditable);
    // Moving to another row or left of Rate keeps the cursor in the rates.
    ledgrix::test::clickKey(grid, Qt::Key_Down);
    EXPECT_EQ(1, grid->currentIndex().row());
    EXPECT_EQ(4, grid->currentIndex().column());
    ledgrix::test::clickKey(grid, Qt::Key_Left);
    EXPECT_EQ(4, grid->currentIndex().column());
    // Clear and Close answer to different letters.
    EXPECT_NE(QKeySequence::mnemonic(dialog.BitBtn1->text()), QKeySequence::mnemonic(dialog.closeBtn->text()));
    // A rate typed in the last row and not yet left is stored on Close.
    ledgrix::test::clickKey(grid, Qt::Key_0, Qt::NoModifier, QStringLiteral("0"));
    // The first digit opens an editor in the cell and the focus moves there. The remaining
    // characters go to whatever has the focus, so the test stops here if no editor opened.
    ASSERT_NE(QApplication::focusWidget(), grid);  // the cell's editor
    ledgrix::test::clickKeys(QApplication::focusWidget(), QStringLiteral(".385"));
    // No Return or row change comes before this, so Close itself must send the cell to the table.
    dialog.closeBtn->click();
    EXPECT_EQ("0.3850", scalar(QStringLiteral("SELECT TaxRate FROM EditTaxRate WHERE StateId = 'OR'"))
                            .toFixed()
                            .toString(4));
}

// A typed rate is stored as the nearest double to what was typed: plain
// SQLite reads 0.47 (the double 0.46999999999999997), which other programs
// show as 0.47.
TEST_F(RateDialogsTest, ATypedRateIsStoredAsTheNumberTyped) {
    storePending("OR", "0.25", 2);
    TEditRates dialog;
    ledgrix::test::showActive(dialog);
    ui::DatasetGrid* grid = dialog.RateGrid;
    ASSERT_EQ(4, grid->currentIndex().column());
    ledgrix::test::clickKey(grid, Qt::Key_0, Qt::NoModifier, QStringLiteral("0"));
    ASSERT_NE(QApplication::focusWidget(), grid);
    ledgrix::test::clickKeys(QApplication::focusWidget(), QStringLiteral(".47"));
    dialog.closeBtn->click();
    // A second database object on the same directory reads the file apart from the connection the
    // dialog used, so the value seen is the one stored there.
    db::Database plain(database().directory());
    // The comparison is done by SQLite itself against its own reading of 0.47, and quote and
    // typeof show how the value is held: as a real, not as text.
    auto rate = plain.prepare(
        QStringLiteral("SELECT TaxRate = 0.47, quote(TaxRate), typeof(TaxRate), TaxRate FROM EditTaxRate"));
    ASSERT_TRUE(rate->step());
    EXPECT_EQ(1, rate->column(0).toInt());
    EXPECT_EQ(QStringLiteral("0.47"), rate->column(1).toString());
    EXPECT_EQ(QStringLiteral("real"), rate->column(2).toString());
    // Exact equality is intended: a value one step away from the nearest double would pass a
    // tolerance but is what this test must catch.
    EXPECT_EQ(0.47, rate->columnDouble(3));
}

// Another clerk changes a pending rate while this one types another and dates
// the set: Update writes nothing and names the other clerk's rate only (this
// clerk's own typing and dating are taken in); a second Update writes the set.
TEST_F(RateDialogsTest, UpdateMeetingAnotherClerksRateWritesNothing) {
    storeAgency("OH", db::Value(1));
    storeAgency("OR", db::Value(1));
    storePending("OH", "0.30", 2, 1);
    storePending("OR", "0.25", 2, 2);
    TEditRates dialog;
    ledgrix::test::showActive(dialog);
    // Dating comes first, so that this clerk has changed both rows by the time the other change
    // arrives. Neither that nor the typing below may be reported as a conflict.
    dialog.setDateBtn->click();
    ui::DatasetGrid* grid = dialog.RateGrid;
    ledgrix::test::clickKey(grid, Qt::Key_0, Qt::NoModifier, QStringLiteral("0"));
    ledgrix::test::clickKeys(QApplication::focusWidget(), QStringLiteral(".31"));
    // Return finishes the cell, and the move to the next row follows; the assertion then makes
    // sure OH is stored before the other program writes.
    ledgrix::test::clickKey(QApplication::focusWidget(), Qt::Key_Return);
    ledgrix::test::clickKey(grid, Qt::Key_Down);
    ASSERT_EQ("0.3100", scalar(QStringLiteral("SELECT TaxRate FROM EditTaxRate WHERE StateId = 'OH'"))
                            .toFixed()
                            .toString(4));
    // Commits behind the dialog's back, to the row this clerk dated but did not type in. The
    // dialog still shows 0.25 for OR when Update is pressed.
    ledgrix::test::commitAsAnotherProgram(m_data.dataDir(),
        QStringLiteral("UPDATE EditTaxRate SET TaxRate = 0.27 WHERE StateId = 'OR'"));
    script.expect(MessageKind::Confirmation, PendingRateSet::updateConfirmText(), Answer::Yes);
    // The message names OR and its new rate only. OH differs from its first state as well, but by
    // this clerk's own hand.
    script.expect(MessageKind::Error,
                  QStringLiteral("Another user changed the pending tax rates while you were working on it: the "
                                 "pending tax rate OR: Rate is now 0.27. Your changes were not saved. The grid now "
                                 "shows the pending rates as stored: check them and press Update again."));
    dialog.updateBtn->click();
    script.verify();
    // Nothing is written, not even the undisturbed OH row: a conflict stops the whole set, unlike
    // a duplicate record, which holds back just its own row.
    EXPECT_EQ(0, count(QStringLiteral("StateTaxRate")));
    EXPECT_EQ(2, count(QStringLiteral("EditTaxRate")));

    script.expect(MessageKind::Confirmation, PendingRateSet::updateConfirmText(), Answer::Yes);
    script.expect(MessageKind::Information, QStringLiteral("Update complete: 2 records updated"));
    // The grid was reloaded after the conflict, so the rate of 0.27 is now known and the same
    // button writes both rows.
    dialog.updateBtn->click();
    EXPECT_EQ(2, count(QStringLiteral("StateTaxRate")));
    dialog.reject();
}

// Walks the chooser through its states: nothing selected, a set copied, a second copy refused, a
// rate changed, written back, cleared, and nothing left to clear. Each step depends on the state
// the one before it left.
TEST_F(RateDialogsTest, StoredSetChooserEditsAndWritesBack) {
    storeRate("OR", 2008, 1, day(2008, 1, 1), day(2008, 3, 31), "0.24", 3);
    storeRate("OR", 2008, 2, day(2008, 4, 1), day(2008, 6, 30), "0.25", 4);
    TeditUpdateRates dialog;
    dialog.show();
    ASSERT_EQ(2, dialog.taxSetList->count());
    EXPECT_EQ(QStringLiteral("Unmodified"), dialog.statusLabel->text());
    script.expect(MessageKind::Information, "You must first select a tax rate set to edit.");
    dialog.editSetBtn->click();
    // The list runs from the highest set down, so row 0 is set 4, as the label confirms below.
    dialog.taxSetList->setCurrentRow(0);
    dialog.editSetBtn->click();
    EXPECT_EQ(1, count(QStringLiteral("EditTaxRate")));
    EXPECT_EQ(QStringLiteral("4"), dialog.rateLabel->text());
    script.expect(MessageKind::Information,
                  "You already have a pending set - you must first clear or update the current set.");
    // The copy made a moment ago is still pending, so the second press is refused although a set
    // is selected.
    dialog.editSetBtn->click();

    ui::DatasetModel* model = dialog.editTaxRateGrid->datasetModel();
    ASSERT_NE(nullptr, model);
    // Column 4 holds the rate. Setting it through the model takes the path of a grid edit, so the
    // dialog notices it and sets RatesEdited.
    ASSERT_TRUE(model->setData(model->index(0, 4), QStringLiteral("0.26")));
    EXPECT_TRUE(dialog.RatesEdited);
    dialog.updateBtn->click();
    EXPECT_EQ(rate("0.26"), scalar(QStringLiteral("SELECT TaxRate FROM StateTaxRate WHERE TaxRateSetNo = 4")).toFixed());
    // Writing back resets the status, and this decides the next step: with changes still unsaved,
    // Clear would ask before dropping them.
    EXPECT_EQ(QStringLiteral("Unmodified"), dialog.statusLabel->text());
    dialog.clearBtn->click();  // written back: cleared without the warning
    EXPECT_EQ(0, count(QStringLiteral("EditTaxRate")));
    script.expect(MessageKind::Information, "There is nothing to clear.");
    dialog.clearBtn->click();
    dialog.reject();
}

// Esc closes the chooser once, on the release of an Esc pressed in it: the
// release of the Esc that closed a box over it does nothing.
TEST_F(RateDialogsTest, StoredSetChooserClosesOnTheReleaseOfItsOwnEsc) {
    storeRate("OR", 2008, 1, day(2008, 1, 1), day(2008, 3, 31), "0.24", 3);
    TeditUpdateRates dialog;
    ledgrix::test::showActive(dialog);
    QWidget* grid = dialog.editTaxRateGrid;
    grid->setFocus();
    // A release with no press before it stands for the tail of an Esc that closed another box.
    QTest::keyRelease(grid, Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible());
    // The press alone must not close the dialog; it only makes the following release count.
    QTest::keyPress(grid, Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible());
    QTest::keyRelease(grid, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
}

}  // namespace ledgrix::entry::test

// ---- "&Update" of the pending-set dialog with refused rows, keyed as a clerk does

namespace ledgrix::entry::test {

// The Effective Date keyed as the other date boxes take it, digits alone; Set
// Dates by Tab and Space. A typed text that is no date is told as such, and
// the focus stays in the box.
TEST_F(RateDialogsTest, TheEffectiveDateTakesDigitsAloneAndTellsWhatIsNoDate) {
    const int year = QDate::currentDate().year();
    storeAgency("OR", db::Value(1));
    storePending("OR", "0.25", 2);
    TEditRates dialog;
    ui::setReadingTabOrder(&dialog);  // as the program's modal show orders Tab
    ledgrix::test::showActive(dialog);
    dialog.YearCombo->setCurrentIndex(dialog.YearCombo->findData(year));
    // Enters a date with the keyboard alone: Alt+F to reach the box, then Tab to the button and
    // Space to press it. A failed ASSERT in here leaves only the lambda, not the test.
    const auto setDates = [&](const QString& typed) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::AltModifier);
        ASSERT_EQ(dialog.EffectiveDateEdit, QApplication::focusWidget());
        dialog.EffectiveDateEdit->selectAll();
        QTest::keyClicks(dialog.EffectiveDateEdit, typed);
        // At most four Tabs are tried, so a wrong tab order ends in the assertion below and not in
        // an endless loop.
        for (int i = 0; i < 4 && QApplication::focusWidget() != dialog.setDateBtn; ++i)
            ledgrix::test::pressTab(QApplication::focusWidget());
        ASSERT_EQ(dialog.setDateBtn, QApplication::focusWidget());
        QTest::keyClick(dialog.setDateBtn, Qt::Key_Space);
    };
    // The text reads as month 10, day 32. The message repeats it as typed, so the clerk sees the
    // digits and not a converted date.
    script.expect(MessageKind::Error,
                  QStringLiteral("'1032%1' is not a valid date in the Effective Date field").arg(year));
    setDates(QStringLiteral("1032%1").arg(year));
    script.verify();
    EXPECT_EQ(dialog.EffectiveDateEdit, QApplication::focusWidget());
    // A refused date must not reach the table: the row is as undated as when it was stored.
    EXPECT_TRUE(scalar(QStringLiteral("SELECT EffectiveDate FROM EditTaxRate")).isNull());

    setDates(QStringLiteral("1001%1").arg(year));
    EXPECT_EQ(day(year, 10, 1), scalar(QStringLiteral("SELECT EffectiveDate FROM EditTaxRate")).toDate());
    // No quarter was chosen in this test; the end follows the typed day, and 1 October leads to 31
    // December.
    EXPECT_EQ(day(year, 12, 31), scalar(QStringLiteral("SELECT EffectiveDateEnd FROM EditTaxRate")).toDate());
    dialog.reject();
}

// Shows the limit on refusals: the fifth one ends the run, while the row written before it stays
// written. Five states have a record that clashes, with one good row before them and one after.
TEST_F(RateDialogsTest, UpdateReportsEachRefusalAndStopsAtTheFifth) {
    const int year = QDate::currentDate().year();
    // OR is written first; five jurisdictions already have a record on 1 April; GA comes after them.
    const char* refused[] = {"AL", "AZ", "CA", "CO", "FL"};
    storeAgency("OR", db::Value(1));
    storePending("OR", "0.25", 2, 1);
    // Positions are given out in turn: OR is 1, the refused states are 2 to 6 and GA is 7, so the
    // fifth refusal falls just before GA.
    int order = 2;
    for (const char* id : refused) {
        storeAgency(id, db::Value(1));
        storeRate(id, year, 2, day(year, 4, 1), day(year, 6, 30), "0.30", 1);
        storePending(id, "0.31", 2, order++);
    }
    storeAgency("GA", db::Value(1));
    storePending("GA", "0.29", 2, order);

    TEditRates dialog;
    ledgrix::test::showActive(dialog);
    dialog.QuarterCombo->setCurrentIndex(1);
    dialog.YearCombo->setCurrentIndex(dialog.YearCombo->findData(year));
    ASSERT_EQ(QStringLiteral("04/01/%1").arg(year), dialog.EffectiveDateEdit->text());
    QTest::mouseClick(dialog.setDateBtn, Qt::LeftButton);

    script.expect(MessageKind::Confirmation, PendingRateSet::updateConfirmText(), Answer::Yes);
    // One error is queued for each refused state in processing order, then the notice that work
    // stops, then a closing message that takes the place of the usual count.
    for (const char* id : refused)
        script.expect(MessageKind::Error,
                      QStringLiteral("This taxrate combination already exist for state ") + QString::fromLatin1(id));
    script.expect(MessageKind::Error, QStringLiteral("Five errors have occurred - no more processing will be done"));
    script.expect(MessageKind::Information, QStringLiteral("Update terminated by errors."));
    QTest::mouseClick(dialog.updateBtn, Qt::LeftButton);
    script.verify();

    // OR stays written; the five refused and GA, never reached, stay pending.
    EXPECT_EQ(day(year, 4, 1),
              scalar(QStringLiteral("SELECT EffectiveDate FROM StateTaxRate WHERE StateId = 'OR'")).toDate());
    // Six stored records are the five that caused the refusals plus OR. Six pending rows are the
    // seven at the start less OR.
    EXPECT_EQ(6, count(QStringLiteral("StateTaxRate")));
    EXPECT_EQ(6, count(QStringLiteral("EditTaxRate")));
    EXPECT_TRUE(scalar(QStringLiteral("SELECT StateId FROM EditTaxRate WHERE StateId = 'OR'")).isNull());
    // The grid must show what is left after the run and not the seven rows it opened with.
    EXPECT_EQ(6, dialog.RateGrid->model()->rowCount());
    dialog.reject();
}

// The boxes of the rate editors, word for word as the clerk reads them (the
// tests above expect them through the units' own texts).
TEST(RateBoxTexts, EachBoxSaysItsWords) {
    // Pairs the text the program shows with the words expected. Line breaks and double spaces are
    // part of the comparison, such as the two spaces after "updated." in the second pair of update
    // texts.
    const struct {
        QString shown;
        const char* words;
    } boxes[] = {
        {PendingRateSet::noDateText(), "You must set the effective date before you can update these rates"},
        {PendingRateSet::updateConfirmText(),
         "This will update the state tax rate table with these new rates. Are you sure?"},
        {PendingRateSet::notUpdatedText(),
         "The state tax table was not updated.  You can still do this at a later date."},
        {PendingRateSet::temporaryConfirmText(),
         "Temporary rates cannot be updated - they are for special-purpose tax calculations only. \r\n"
         "If you answer \"Yes\" to this question these rates cannot be updated and must be cleared before any "
         "other rates can be replicated. \r\nAre you sure?"},
        {PendingRateSet::clearConfirmText(), "Remove all pending tax rate records - are you sure?"},
        {PendingRateSet::notRemovedText(), "Data was NOT removed"},
        {PendingRateSet::removedText(), "Pending Rate Data was removed"},
        {PendingRateSet::fiveWarningsText(),
         "Five warnings have occurred - no more warnings will be shown, although it is likely that all the tax "
         "records will have the same dates."},
        {PendingRateSet::terminatedText(), "Update terminated by errors."},
        {PendingRateSet::fiveErrorsText(), "Five errors have occurred - no more processing will be done"},
        {PendingRateSet::temporaryRefusedText(),
         "Temporary rates cannot be updated - they are for special-purpose tax calculations only."},
        {StoredRateSets::pendingExistsText(),
         "You already have a pending set - you must first clear or update the current set."},
        {StoredRateSets::noChoiceText(), "You must first select a tax rate set to edit."},
        {StoredRateSets::nothingToClearText(), "There is nothing to clear."},
        {StoredRateSets::clearWarningText(),
         "Warning! This data has been modified but not saved. If you clear it now you will lose any changes you "
         "have made. Are you certain you want to clear this data?"},
        {RateReplicator::noSelectionText(),
         "You must select at least one record if you choose to process selected records"},
        {RateReplicator::fromAgenciesText(),
         "One tax rate entry will be created for each state / province.  Be sure to set the rates before "
         "calculating taxes!"},
        {RateReplicator::notInEffectText(),
         "Don't forget to edit the rates. At this point these newly replicated rates are NOT in effect"},
        {RateReplicator::replicatedText(), "Tax rates replicated"},
        {RateReplicator::notReplicatedText(), "No tax rates were replicated."},
        {TruckRateEditor::noRowToEditText(), "There are no records to edit - you must add a record first"},
        {TruckRateEditor::noRowToDeleteText(), "There are no rate records to delete"},
        {TruckRateEditor::deleteConfirmText(), "Delete the current rate record?"},
        {TruckRateEditor::zeroRateText(), "Ok for rate to be 0.0?"},
        {TruckRateEditor::zeroWeightText(), "Ok for weight to be 0.0?"},
        {TruckRateEditor::duplicateText(),
         "You have entered a duplicate truck for the same time period. Click Ok to cancel this entry"},
        {TruckRateEditor::allTrucksConfirmText(), "Create an entry for all trucks at this weight and rate?"},
        {TruckRateEditor::saveEntryText(), "Save this entry"},
        {TruckRateEditor::ladenWeightRefusedText(),
         "Please enter a number for the laden weight. Do not include periods or commas."},
        {TruckRateEditor::unladenWeightRefusedText(),
         "Please enter a number for the unladen weight. Do not include periods or commas."},
    };
    // EXPECT_EQ and not ASSERT_EQ, so one run reports every text that differs.
    for (const auto& box : boxes) EXPECT_EQ(box.shown, QString::fromUtf8(box.words));
}

}  // namespace ledgrix::entry::test
