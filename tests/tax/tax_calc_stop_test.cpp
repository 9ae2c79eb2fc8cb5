// Stop in the IFTA calculation dialog: the run unwinds at its next progress
// step, nothing of it stays, and the dialog can calculate again.

#include "tax_fixture.h"

#include "tax/ifta_run.h"
#include "tax/tax_calc_form.h"
#include "tax/tax_rates.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

namespace ledgrix::tax::test {
namespace {

using ui::MessageKind;

// Pending input runs at a progress step, as in the program, so a queued
// Stop click arrives while the run goes.
class TaxCalcStopTest : public TaxTest {
protected:
    TaxCalcStopTest() { ui::setProcessEventsHook([] { QCoreApplication::processEvents(); }); }
    ~TaxCalcStopTest() override { ui::setProcessEventsHook({}); }

    std::int64_t rowsOf(const char* table) { return count(QStringLiteral("SELECT COUNT(*) FROM ") + table); }
    void expectNothingWritten() {
        EXPECT_EQ(rowsOf("taxid"), 0);
        EXPECT_EQ(rowsOf("truckcalcid"), 0);
        EXPECT_EQ(rowsOf("taxcalculation"), 0);
        EXPECT_EQ(rowsOf("truckcalculation"), 0);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM zynTripMileage WHERE TaxCalc = 1 OR TruckCalc = 1")), 0);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM zynTripFuel WHERE TaxCalc = 1 OR TruckCalc = 1")), 0);
    }
};

TEST_F(TaxCalcStopTest, StopAtTheFirstStepLeavesNothingAndTheDialogCalculatesAgain) {
    quarter();
    const QStringList keysBefore = row(QStringLiteral("SELECT group_concat(TableName || NextKeyVal) FROM Key"));
    TTaxCalcForm form;
    form.show();
    EXPECT_FALSE(form.StopBtn->isEnabled());
    bool stopEnabledWhileRunning = false, closeDisabledWhileRunning = false;
    QMetaObject::invokeMethod(
        form.StopBtn,
        [&] {
            stopEnabledWhileRunning = form.StopBtn->isEnabled();
            closeDisabledWhileRunning = !form.CloseBtn->isEnabled() && !form.CalculateBtn->isEnabled();
            form.reject();  // a close while the run goes is refused
            QTest::mouseClick(form.StopBtn, Qt::LeftButton);
        },
        Qt::QueuedConnection);
    QTest::mouseClick(form.CalculateBtn, Qt::LeftButton);  // no box: a stop ends silently
    EXPECT_TRUE(stopEnabledWhileRunning);
    EXPECT_TRUE(closeDisabledWhileRunning);
    EXPECT_TRUE(form.isVisible());
    expectNothingWritten();
    EXPECT_EQ(rowsOf("taxidtaxrateset"), 0);
    EXPECT_EQ(row(QStringLiteral("SELECT group_concat(TableName || NextKeyVal) FROM Key")), keysBefore);
    EXPECT_FALSE(form.StopBtn->isEnabled());
    EXPECT_TRUE(form.CalculateBtn->isEnabled());
    EXPECT_TRUE(form.CloseBtn->isEnabled());
    EXPECT_EQ(form.CalcProgressBar->value(), form.CalcProgressBar->minimum());
    EXPECT_EQ(form.RateStatusLabel->text(), "Rates found");

    script.expect(MessageKind::Information, "Tax calculation complete.");
    QTest::mouseClick(form.CalculateBtn, Qt::LeftButton);
    script.verify();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(rowsOf("taxid"), 1);
    EXPECT_GT(count(QStringLiteral("SELECT COUNT(*) FROM zynTripMileage WHERE TaxCalc = 1")), 0);
}

// The dialog shows its progress and lets input through at intervals, not at
// every step of the run: drawing the bar at each of a large fleet's 100 000
// steps took ten times the run. The first step still lets a Stop through.
TEST_F(TaxCalcStopTest, ProgressIsShownAtIntervalsNotAtEveryStep) {
    quarter();
    int steps = 0;
    {
        script.expect(MessageKind::Information, "Tax calculation complete.");
        // Rolled back: the dialog runs the same quarter afresh.
        db::Transaction trial(database(), db::Transaction::Mode::Immediate);
        IftaRun run(database(), rateArrays(), [&](int) { ++steps; });
        calculateTelling(run, firstQuarterRequest());
        script.verify();
    }
    ASSERT_GT(steps, 10);
    int shown = 0;
    ui::setProcessEventsHook([&] {
        ++shown;
        QCoreApplication::processEvents();
    });
    TTaxCalcForm form;
    form.show();
    script.expect(MessageKind::Information, "Tax calculation complete.");
    QTest::mouseClick(form.CalculateBtn, Qt::LeftButton);
    script.verify();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_GE(shown, 1);
    EXPECT_LT(shown, steps / 2);
}

// Watches each box as it shows, then lets the script answer it.
class BoxWatch final : public ui::MessageService {
public:
    explicit BoxWatch(std::function<void(const ui::MessageBox&)> onBox)
        : m_onBox(std::move(onBox)), m_script(ui::installMessageService(this)) {}
    ~BoxWatch() override { ui::installMessageService(m_script); }
    ui::Answer show(const ui::MessageBox& box) override {
        m_onBox(box);
        return m_script->show(box);
    }
    int showModal(QObject& dialog, const std::function<int()>& exec) override {
        return m_script->showModal(dialog, exec);
    }

private:
    std::function<void(const ui::MessageBox&)> m_onBox;
    ui::MessageService* m_script;
};

// Once the run can no longer be stopped, Stop is disabled: it offers nothing
// while the closing message is read.
TEST_F(TaxCalcStopTest, StopIsDisabledWhenTheCompleteMessageShows) {
    quarter();
    TTaxCalcForm form;
    form.show();
    bool stopEnabledAtTheMessage = true;
    BoxWatch watch([&](const ui::MessageBox& box) {
        if (box.text == QLatin1String("Tax calculation complete."))
            stopEnabledAtTheMessage = form.StopBtn->isEnabled();
    });
    script.expect(MessageKind::Information, "Tax calculation complete.");
    QTest::mouseClick(form.CalculateBtn, Qt::LeftButton);
    script.verify();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_FALSE(stopEnabledAtTheMessage);
}

}  // namespace
}  // namespace ledgrix::tax::test
