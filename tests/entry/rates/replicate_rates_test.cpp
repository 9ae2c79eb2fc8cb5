/*
 * Checks how current tax rates are copied into the pending table EditTaxRate, and what happens to
 * them from there. The first tests call RateReplicator directly on agency and rate rows stored by
 * the test. One of them follows the pending set through dating and update into the rate lookup
 * used by the calculation. The later tests drive the same copying through TReplicateTaxForm,
 * including its message boxes, grid selection and keyboard focus. Expected boxes and modal dialogs
 * are queued on script before the call or click that raises them, so the order of those lines
 * matters.
 */
#include "entry/rates_fixture.h"

#include "entry/rates/edit_rates.h"
#include "entry/rates/pending_rate_set.h"
#include "entry/rates/rate_replicator.h"
#include "entry/rates/replicate_tax_form.h"
#include "platform/ui/dataset_model.h"
#include "support/key_input.h"
#include "tax/tax_rates.h"

#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QPushButton>
#include <QRadioButton>

namespace ledgrix::entry::test {

using ui::Answer;
using ui::MessageKind;

class ReplicateRatesTest : public RatesTest {
protected:
    // The column name is spliced into the SQL because a placeholder can stand for a value but not
    // for a column; the state id is bound. A state without a pending row also reads as null, so a
    // null check alone does not tell a missing row from an empty column.
    db::Value pendingValue(const char* id, const char* field) {
        return scalar(QStringLiteral("SELECT %1 FROM EditTaxRate WHERE StateId = ?").arg(QString::fromLatin1(field)),
                      {db::Value(id)});
    }

    // Built anew for every test after the base fixture, so database() is ready when this
    // initializer runs.
    RateReplicator replicator{database()};
};

// An agency without a set number counts as none, which gives 1. With 7 and 3 stored, the new
// number is the highest plus one, 8, although 3 was stored last.
TEST_F(ReplicateRatesTest, NewSetNumberFollowsTheAgencies) {
    storeAgency("OR");
    EXPECT_EQ(1, replicator.newSetNumber());
    storeAgency("WA", db::Value(7));
    storeAgency("ID", db::Value(3));
    EXPECT_EQ(8, replicator.newSetNumber());
}

// Covers the three kinds of source row at once: OR with an agency and two rates, ID with an agency
// but no rate, and NV with a rate but no agency.
TEST_F(ReplicateRatesTest, FromCurrentRatesCopiesTheLatestRateAndAgencySettings) {
    storeAgency("OR", db::Value(7), "T", "0.05", 4);
    storeAgency("ID", db::Value(3));  // no rate record yet
    storeRate("OR", 2008, 3, day(2008, 7, 1), day(2008, 9, 30), "0.24", 6);
    storeRate("OR", 2008, 4, day(2008, 10, 1), day(2008, 12, 31), "0.27", 7);
    storeRate("NV", 2008, 4, day(2008, 10, 1), {}, "0.33", 7);  // rates without an agency row
    std::vector<int> steps;
    // The callback must be set before the run. Just the first step is pinned, at 10, so the number
    // of later steps may change without breaking this test.
    replicator.onProgress = [&](int p) { steps.push_back(p); };

    const RateReplicator::Result r = replicator.fromCurrentRates();
    EXPECT_EQ(QString(), r.error);
    // One row per state: OR's two rates give one row, and NV and ID add one each.
    EXPECT_EQ(3, r.written);
    // The rate effective from October 1 wins over the one from July 1, so 0.27 is copied and not
    // 0.24.
    EXPECT_EQ(rate("0.27"), pendingValue("OR", "TaxRate").toFixed());
    EXPECT_EQ(8, pendingValue("OR", "TaxRateSetNo").toInt());
    EXPECT_EQ(QStringLiteral("T"), pendingValue("OR", "WeightDistanceTax").toString());
    EXPECT_EQ(rate("0.05"), pendingValue("OR", "WeightDistanceTaxRate").toFixed());
    EXPECT_EQ(4, pendingValue("OR", "IFTASortOrder").toInt());
    // A replicated row carries no effective date; the dates are given to the pending set later,
    // through setDates.
    EXPECT_TRUE(pendingValue("OR", "EffectiveDate").isNull());
    // With no agency row there are no weight-distance settings to copy, so the column stays null
    // while the rate itself is still replicated.
    EXPECT_TRUE(pendingValue("NV", "WeightDistanceTax").isNull());
    EXPECT_EQ(8, pendingValue("NV", "TaxRateSetNo").toInt());
    EXPECT_EQ(4, pendingValue("ID", "TaxRateSetNo").toInt());  // the agency's own number plus one
    // A state with an agency but no rate gets a row with a null rate. This differs from
    // replicating from the agencies, where the rate is a real zero.
    EXPECT_TRUE(pendingValue("ID", "TaxRate").isNull());
    EXPECT_FALSE(steps.empty());
    EXPECT_EQ(10, steps.front());
}

TEST_F(ReplicateRatesTest, SelectedStatesOnly) {
    for (const char* id : {"OR", "WA", "ID"}) {
        storeAgency(id, db::Value(1));
        storeRate(id, 2008, 4, day(2008, 10, 1), day(2008, 12, 31), "0.30", 1);
    }
    // The ids are matched without regard to case: "or" picks the row stored as OR. The list is not
    // in stored order either.
    const RateReplicator::Result r = replicator.fromCurrentRates({QStringLiteral("WA"), QStringLiteral("or")});
    EXPECT_EQ(2, r.written);
    EXPECT_EQ(2, count(QStringLiteral("EditTaxRate")));
    // ID has a rate and an agency just like the others, so the list is what keeps it out; the null
    // here means that there is no row.
    EXPECT_TRUE(pendingValue("ID", "StateId").isNull());
}

// Both records take effect on 2008-10-01, so the date alone does not decide between them. The
// record of 2009 quarter 1 supplies the rate, 0.31. Without a choice, the second row for OR would
// meet the refusal that the next test provokes.
TEST_F(ReplicateRatesTest, TwoRecordsOnTheLatestDateGiveOneRow) {
    storeAgency("OR", db::Value(1));
    storeRate("OR", 2008, 4, day(2008, 10, 1), {}, "0.30", 1);
    storeRate("OR", 2009, 1, day(2008, 10, 1), {}, "0.31", 1);
    const RateReplicator::Result r = replicator.fromCurrentRates();
    EXPECT_EQ(QString(), r.error);
    EXPECT_EQ(rate("0.31"), pendingValue("OR", "TaxRate").toFixed());
}

// Replication is all or nothing. ID could be copied, but OR already has a pending row, so neither
// is written and the count stays at the one row inserted by hand.
TEST_F(ReplicateRatesTest, RefusedRowReplicatesNothing) {
    storeAgency("ID", db::Value(1));
    storeAgency("OR", db::Value(1));
    storeRate("ID", 2008, 4, day(2008, 10, 1), {}, "0.30", 1);
    storeRate("OR", 2008, 4, day(2008, 10, 1), {}, "0.24", 1);
    exec(QStringLiteral("INSERT INTO EditTaxRate (StateId, TaxRate) VALUES ('OR', 0.99)"));
    script.expect(MessageKind::Error, QStringLiteral("Unable to replicate record for state : OR. There is already a "
                                                     "pending tax rate for that state"));
    script.expect(MessageKind::Information, "No tax rates were replicated.");
    // True copies from the current rates, false builds from the agencies; the empty list means no
    // restriction to selected states. Unlike a direct fromCurrentRates call, run reports the
    // refusal and the outcome in message boxes.
    const RateReplicator::Result r = replicator.run(true, {});
    EXPECT_EQ(0, r.written);
    EXPECT_EQ(1, count(QStringLiteral("EditTaxRate")));
    // The pending row keeps its 0.99 instead of taking the stored 0.24, so rates a clerk has
    // already entered are not overwritten.
    EXPECT_EQ(rate("0.99"), pendingValue("OR", "TaxRate").toFixed());
}

// With no rate records at all, the rows are built from the agencies alone. The set numbers follow
// each agency: OR has 2 and gets 3, WA has none and gets 1.
TEST_F(ReplicateRatesTest, EmptyRateTableGivesZeroRatesPerAgency) {
    storeAgency("OR", db::Value(2), "F", "0.04");
    storeAgency("WA");
    script.expect(MessageKind::Information, "One tax rate entry will be created for each state / province.  Be "
                                                 "sure to set the rates before calculating taxes!");
    const RateReplicator::Result r = replicator.run(false, {});
    EXPECT_EQ(2, r.written);
    EXPECT_EQ(rate("0"), pendingValue("WA", "TaxRate").toFixed());
    // Checked apart from the value, so that a null converted to zero cannot pass for a stored
    // zero.
    EXPECT_FALSE(pendingValue("WA", "TaxRate").isNull());
    EXPECT_EQ(3, pendingValue("OR", "TaxRateSetNo").toInt());
    EXPECT_EQ(1, pendingValue("WA", "TaxRateSetNo").toInt());
    EXPECT_EQ(rate("0.04"), pendingValue("OR", "WeightDistanceTaxRate").toFixed());
}

// A selected state without an agency row is skipped with a warning and the rest goes on, so one
// row is written. When copying from current rates, such a state is replicated from its rate alone.
TEST_F(ReplicateRatesTest, SelectedAgencyWithoutRowIsWarnedAbout) {
    storeAgency("OR");
    script.expect(MessageKind::Information, RateReplicator::fromAgenciesText());
    script.expect(MessageKind::Warning, QStringLiteral("Unable to locate state tax record for state NV. A tax rate "
                                                       "record will not be created for this state."));
    EXPECT_EQ(1, replicator.run(false, {QStringLiteral("OR"), QStringLiteral("NV")}).written);
}

// The quarter's cycle: replicate, date, update; the calculation then reads
// the new quarter's rates and the old quarter's rates as they were.
TEST_F(ReplicateRatesTest, ReplicatedAndUpdatedSetIsReadForItsQuarter) {
    storeAgency("OR", db::Value(1));
    storeAgency("WA", db::Value(1));
    storeRate("OR", 2008, 4, day(2008, 10, 1), {}, "0.24", 1);
    storeRate("WA", 2008, 4, day(2008, 10, 1), day(2008, 12, 31), "0.37", 1);
    ASSERT_EQ(2, replicator.fromCurrentRates().written);
    // Stands for the clerk's edit between replication and update. WA is left alone, so the lookups
    // below cover both an edited rate and one carried over unchanged.
    exec(QStringLiteral("UPDATE EditTaxRate SET TaxRate = 0.25 WHERE StateId = 'OR'"));
    PendingRateSet pending(database());
    // The target is the quarter after the stored rates, not the quarter of the day passed in: 2008
    // quarter 4 leads to 2009 quarter 1 although the day lies in 2026.
    const TaxQuarter q = pending.targetQuarter(day(2026, 1, 5));
    EXPECT_EQ((TaxQuarter{2009, 1}), q);
    // The rows were replicated without dates, so they are dated before update puts them among the
    // rates. An empty return means that nothing stood in the way.
    EXPECT_TRUE(pending.setDates(q, PendingRateSet::quarterStart(q), false).empty());
    const PendingRateSet::UpdateResult u = pending.update();
    EXPECT_EQ(QString(), u.error);
    EXPECT_EQ(2, u.written);

    tax::TaxRateArrays arrays;
    // Two rates, one per state: OR's old rate was stored without an end date, yet it does not
    // count as a third one for the new quarter.
    EXPECT_EQ(2, arrays.LoadRateArray(database(), false, day(2009, 1, 1), day(2009, 3, 31)));
    tax::StateRateResult r;
    arrays.GetStateRate(QStringLiteral("OR"), day(2009, 2, 1), r);
    EXPECT_EQ(QStringLiteral("0.25"), r.TaxRate.toText());
    // The agency's set 1 plus one, carried from the pending row into the rate record.
    EXPECT_EQ(2, r.TaxRateSetNo);
    // The last day of the quarter still belongs to it.
    arrays.GetStateRate(QStringLiteral("WA"), day(2009, 3, 31), r);
    EXPECT_EQ(QStringLiteral("0.37"), r.TaxRate.toText());
    // Loads the old quarter into the same arrays. OR must still read 0.24 there, which shows that
    // the update added a record instead of changing the old one.
    arrays.LoadRateArray(database(), false, day(2008, 10, 1), day(2008, 12, 31));
    arrays.GetStateRate(QStringLiteral("OR"), day(2008, 12, 31), r);
    EXPECT_EQ(QStringLiteral("0.24"), r.TaxRate.toText());
    // The update also moves the agency on to the new set number. The next replication builds on it
    // and would get 3.
    EXPECT_EQ(2, scalar(QStringLiteral("SELECT TaxRateSetNo FROM zynState WHERE StateId='WA'")).toInt());
}

}  // namespace ledgrix::entry::test

// ---- the replication dialog, driven through the message seam

namespace ledgrix::entry::test {

// Stores OR and WA, with their rates, in the constructor, so the rows exist before a test body
// creates its dialog.
class ReplicateDialogTest : public ReplicateRatesTest {
protected:
    ReplicateDialogTest() {
        storeTwoAgenciesOnOneSet();
    }
};

TEST_F(ReplicateDialogTest, GoReplicatesAndOpensTheRateEditor) {
    TReplicateTaxForm dialog;
    dialog.show();
    EXPECT_EQ(2, module.StateTaxRateTable.recordCount());  // the records ending last
    script.expect(MessageKind::Information, "Tax rates replicated");
    // The handler returns at once instead of running the editor, so the test checks that it is
    // opened without entering its event loop.
    script.expectModal(QStringLiteral("ledgrix::entry::TEditRates"), [](QObject&) { return 0; });
    dialog.GoBtn->click();
    EXPECT_EQ(2, count(QStringLiteral("EditTaxRate")));
    EXPECT_FALSE(dialog.isVisible());
    // The pending table must not be left open once the dialog has closed.
    EXPECT_FALSE(module.EditTaxRateTable.active());
}

// Another clerk changes a rate the dialog shows before Go: nothing is
// replicated, the dialog stays with what is stored, and Go again replicates it.
TEST_F(ReplicateDialogTest, GoMeetingAnotherClerksRateReplicatesNothing) {
    TReplicateTaxForm dialog;
    dialog.show();
    // Given the data directory rather than database(), so the change comes from outside the
    // program under test. It is made after show, when the dialog already holds the old rate.
    ledgrix::test::commitAsAnotherProgram(m_data.dataDir(),
        QStringLiteral("UPDATE StateTaxRate SET TaxRate = 0.26 WHERE StateId = 'OR'"));
    script.expect(MessageKind::Error,
                  QStringLiteral("Another user changed the tax rates, the state tax agencies or the pending tax "
                                 "rates while you were working on it: the tax rate OR from 10/01/2008: Tax Rate is now "
                                 "0.26. Your changes were not saved. Nothing was replicated: check the rates shown "
                                 "and press Go again."));
    dialog.GoBtn->click();
    // Settles the refusal before the next messages are queued, so a missing error box is reported
    // here and not mixed up with the second Go.
    script.verify();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(0, count(QStringLiteral("EditTaxRate")));

    // The second Go works without reopening the dialog, because the refusal left it with the
    // stored rate. The pending row must then carry the other clerk's 0.26.
    script.expect(MessageKind::Information, RateReplicator::replicatedText());
    script.expectModal(QStringLiteral("ledgrix::entry::TEditRates"), [](QObject&) { return 0; });
    dialog.GoBtn->click();
    EXPECT_EQ(QStringLiteral("0.26"), scalar(QStringLiteral("SELECT CAST(TaxRate AS TEXT) FROM EditTaxRate WHERE "
                                                            "StateId = 'OR'"))
                                          .toString());
    EXPECT_FALSE(dialog.isVisible());
}

// The state grid shows its agency names and its headings whole, beside the
// rates on the 1280 pixels wide screen the dialogs are laid out for: a name
// past 40 characters too, where the screen has room for it.
TEST_F(ReplicateDialogTest, TheStateGridShowsItsAgencyNamesAndHeadingsWhole) {
    // The names have 30 and 54 characters, one on either side of the 40 mentioned above. A new
    // dialog is built on each pass, after the update, so its columns are laid out for the name
    // under test.
    for (const char* agency : {"Illinois Department of Revenue", "Illinois Department Of Revenue Motor Fuel Tax Division"}) {
        SCOPED_TRACE(agency);
        exec(QStringLiteral("UPDATE zynState SET TaxAgency = ? WHERE StateId = 'OR'"), {db::Value(agency)});
        TReplicateTaxForm dialog;
        ledgrix::test::showActive(dialog);
        ui::DatasetGrid& grid = *dialog.StateAgencyGrid;
        const QHeaderView& header = *grid.horizontalHeader();
        ASSERT_EQ(header.count(), 3);
        int whole = 0;
        for (int column = 0; column < header.count(); ++column) {
            EXPECT_GE(header.sectionSize(column), header.sectionSizeHint(column)) << column;
            // QTableView makes sizeHintForColumn protected, while it is public in
            // QAbstractItemView. The call through the base reference compiles and, being virtual,
            // still reaches the table's own measurement.
            EXPECT_GE(header.sectionSize(column), static_cast<QAbstractItemView&>(grid).sizeHintForColumn(column))
                << column;
            whole += header.sectionSize(column);
        }
        // Wide enough columns are not sufficient: together they must fit the viewport, or the grid
        // would have to scroll sideways.
        EXPECT_GE(grid.viewport()->width(), whole);
        EXPECT_LE(dialog.width(), 1280);
        dialog.reject();
    }
}

TEST_F(ReplicateDialogTest, SelectedStatesNeedASelection) {
    TReplicateTaxForm dialog;
    dialog.show();
    dialog.selectedStatesRadio->setChecked(true);
    script.expect(MessageKind::Error,
                  "You must select at least one record if you choose to process selected records");
    dialog.GoBtn->click();
    EXPECT_TRUE(dialog.isVisible());
    // Rows count from zero and stand in StateId order, so row 1 is WA, after OR.
    dialog.StateAgencyGrid->selectRow(1);
    EXPECT_EQ(QStringList{QStringLiteral("WA")}, dialog.selectedStates());
    EXPECT_TRUE(dialog.selectedStatesRadio->isChecked());
    // With editing switched off, Go shows a reminder that the rates are not in effect instead of
    // opening the rate editor.
    dialog.EditRatesCB->setChecked(false);
    script.expect(MessageKind::Information, RateReplicator::replicatedText());
    script.expect(MessageKind::Information,
                  "Don't forget to edit the rates. At this point these newly replicated rates are NOT in effect");
    dialog.GoBtn->click();
    EXPECT_EQ(1, count(QStringLiteral("EditTaxRate")));
    EXPECT_EQ(QStringLiteral("WA"), scalar(QStringLiteral("SELECT StateId FROM EditTaxRate")).toString());
}

}  // namespace ledgrix::entry::test

// ---- the keyboard focus through Replicate > Go > Edit Rates > Update > Esc

namespace ledgrix::entry::test {

// exec blocks until its dialog closes, so the steps for each dialog are posted with a zero timer
// beforehand and run inside that dialog's own event loop. The editor's steps are nested in those
// of the replication dialog, just as the dialogs are.
TEST_F(ReplicateDialogTest, FocusComesBackToTheOpenerAfterTheRateEditorCloses) {
    // The latest rates end last quarter, so the rate editor offers this year's first quarter.
    const int year = QDate::currentDate().year();
    // The dates follow the clock because the editor picks its quarter itself. In 2026, for
    // example, the rates run from 2025-10-01 to 2025-12-31 and the editor offers 2026 quarter 1.
    exec(QStringLiteral("UPDATE StateTaxRate SET TaxYear = ?, EffectiveDate = ?, EffectiveDateEnd = ?"),
         {db::Value(year - 1), db::Value(day(year - 1, 10, 1)), db::Value(day(year - 1, 12, 31))});
    QWidget opener;  // the main window, which shows the replication from its menu
    auto* box = new QLineEdit(&opener);
    ledgrix::test::showActive(opener);
    box->setFocus();
    ASSERT_EQ(&opener, QApplication::activeWindow());

    TReplicateTaxForm dialog(&opener);
    script.expectModal(QStringLiteral("ledgrix::entry::TReplicateTaxForm"), [this](QObject& o) {
        auto& form = static_cast<TReplicateTaxForm&>(o);
        QTimer::singleShot(0, &form, [this, &form] {
            script.expect(MessageKind::Information, RateReplicator::replicatedText());
            script.expectModal(QStringLiteral("ledgrix::entry::TEditRates"), [this](QObject& e) {
                auto& editor = static_cast<TEditRates&>(e);
                QTimer::singleShot(0, &editor, [this, &editor] {
                    ledgrix::test::showActive(editor);  // as the window system activates a dialog shown
                    EXPECT_EQ(&editor, QApplication::activeWindow());
                    // The date must be set first, since the replicated rows have none and the
                    // update needs it.
                    QTest::mouseClick(editor.setDateBtn, Qt::LeftButton);
                    script.expect(MessageKind::Confirmation, PendingRateSet::updateConfirmText(), Answer::Yes);
                    script.expect(MessageKind::Information, QStringLiteral("Update complete: 2 records updated"));
                    QTest::mouseClick(editor.updateBtn, Qt::LeftButton);
                    // Sent to the widget that holds the focus, as a real key press would be, and
                    // not straight to the editor.
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
                });
                return editor.exec();
            });
            ledgrix::test::showActive(form);
            // An ASSERT would leave this lambda with the dialog still open, and exec would not
            // return. The failure is recorded and the dialog rejected, so the test ends.
            if (QApplication::activeWindow() != &form) {
                ADD_FAILURE() << "the replication dialog never became active";
                form.reject();
                return;
            }
            QTest::mouseClick(form.GoBtn, Qt::LeftButton);
        });
        return form.exec();
    });
    ui::showModal(dialog, [&dialog] { return dialog.exec(); });
    // Lets pending activation and focus events arrive before the focus is read.
    QApplication::processEvents();

    EXPECT_FALSE(dialog.isVisible());
    // The two old rates are kept and the update adds two, so the table holds four.
    EXPECT_EQ(2, count(QStringLiteral("StateTaxRate")) - 2);
    EXPECT_EQ(&opener, QApplication::activeWindow());
    // Must stop the test on null, because the next check dereferences the widget.
    ASSERT_NE(nullptr, QApplication::focusWidget());
    EXPECT_EQ(&opener, QApplication::focusWidget()->window());
}

}  // namespace ledgrix::entry::test

// ---- choosing states that are not next to each other

namespace ledgrix::entry::test {

// Adds four agencies without rates to OR and WA, so the grid has six rows and a choice can leave
// gaps.
class ReplicateChoiceTest : public ReplicateDialogTest {
protected:
    ReplicateChoiceTest() {
        for (const char* id : {"KY", "NY", "OH", "TX"})
            storeAgency(id, db::Value(1));
    }
    // The row of the state grid that shows `id`.
    QPoint rowCentre(TReplicateTaxForm& dialog, const char* id) {
        // Column 0 holds the state id. The point returned is in viewport coordinates, so clicks
        // must be sent to the viewport and not to the grid.
        QAbstractItemModel* model = dialog.StateAgencyGrid->model();
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->index(row, 0).data().toString() == QLatin1String(id))
                return dialog.StateAgencyGrid->visualRect(model->index(row, 0)).center();
        ADD_FAILURE() << "no row for " << id;
        return {};
    }
    // scalar yields a single value, so the ids are joined in SQL, sorted by the inner query, and
    // split again here. Skipping empty parts turns an empty table into an empty list instead of a
    // list with one blank id.
    QStringList pendingStates() {
        QStringList ids;
        for (const QString& id : scalar(QStringLiteral("SELECT group_concat(StateId, ' ') FROM (SELECT StateId FROM "
                                                       "EditTaxRate ORDER BY StateId)"))
                                     .toString()
                                     .split(u' ', Qt::SkipEmptyParts))
            ids << id;
        return ids;
    }
};

// Ctrl+click adds a row to the choice and takes a chosen one out; Ctrl+arrow
// moves without choosing and Ctrl+Space adds the row it stands on. The
// choice turns the dialog to "Selected States", and Go replicates just those.
TEST_F(ReplicateChoiceTest, CtrlClickAndCtrlSpaceChooseStatesApart) {
    TReplicateTaxForm dialog;
    ledgrix::test::showActive(dialog);
    QWidget* grid = dialog.StateAgencyGrid->viewport();
    // Rows in StateId order: KY NY OH OR TX WA.
    QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, rowCentre(dialog, "KY"));
    EXPECT_TRUE(dialog.selectedStatesRadio->isChecked());
    QTest::mouseClick(grid, Qt::LeftButton, Qt::ControlModifier, rowCentre(dialog, "OH"));
    QTest::mouseClick(grid, Qt::LeftButton, Qt::ControlModifier, rowCentre(dialog, "TX"));
    EXPECT_EQ(dialog.selectedStates(), (QStringList{"KY", "OH", "TX"}));
    // Takes OH out of the choice but leaves it the current row, which is where the key presses
    // below start.
    QTest::mouseClick(grid, Qt::LeftButton, Qt::ControlModifier, rowCentre(dialog, "OH"));
    EXPECT_EQ(dialog.selectedStates(), (QStringList{"KY", "TX"}));
    // From OH by keys: down to OR without choosing it, then Ctrl+Space.
    QTest::keyClick(dialog.StateAgencyGrid, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(dialog.selectedStates(), (QStringList{"KY", "TX"}));
    QTest::keyClick(dialog.StateAgencyGrid, Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(dialog.selectedStates(), (QStringList{"KY", "OR", "TX"}));
    EXPECT_TRUE(dialog.selectedStatesRadio->isChecked());

    dialog.EditRatesCB->setChecked(false);
    script.expect(MessageKind::Information, RateReplicator::replicatedText());
    script.expect(MessageKind::Information, RateReplicator::notInEffectText());
    QTest::mouseClick(dialog.GoBtn, Qt::LeftButton);
    // KY and TX have no rate record and are replicated from their agencies, while OR brings its
    // rate along.
    EXPECT_EQ(pendingStates(), (QStringList{"KY", "OR", "TX"}));
}

}  // namespace ledgrix::entry::test
