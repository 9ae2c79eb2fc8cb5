// The report options dialogs keyed as a clerk keys them, ordered for Tab as
// the program's modal show orders every dialog: Tab and Shift+Tab reach the
// check trees of the page shown and leave the tab bar, Space ticks the
// current node, a group title's access key moves into the group, and one
// tractor is chosen and reported without the mouse.
#include "report_fixture.h"

#include "platform/ui/check_tree.h"
#include "platform/ui/tab_order.h"
#include "reports/management/resource_combo.h"
#include "reports/trips/report_setup_form.h"
#include "reports/trips/trip_detail_form.h"
#include "reports/trips/trip_list_setup.h"
#include "reports/trips/trip_summary_setup_form.h"
#include "support/key_input.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <functional>
#include <memory>

namespace ledgrix::test {
namespace {

using reports::trips::TtripListSetup;
using reports::trips::TTripSummarySetupForm;

class ReportKeys : public ReportTest {
protected:
    void SetUp() override {
        ReportTest::SetUp();
        openTables({&module.TripTable, &module.TruckTable, &module.TripTrailerTable, &module.TripDriverTable,
                    &module.DriverTable, &module.TrailerTable});
        addTruck(1, "A-1");
        addTruck(2, "B-2");
        addTruck(3, "C-3");
        addDriver(1, "Smith", "John");
        addTrailer(1, "TR1");
        // In the quarter the dialogs propose (the one before 14 March 2026's).
        addTrip(1, "T-01", 1, ledgrix::Date::fromYmd(2025, 11, 3), ledgrix::Date::fromYmd(2025, 11, 5), 100, 200);
        addTrip(2, "T-02", 2, ledgrix::Date::fromYmd(2025, 11, 10), ledgrix::Date::fromYmd(2025, 11, 12), 200, 300);
        addTrip(3, "T-03", 3, ledgrix::Date::fromYmd(2025, 12, 1), ledgrix::Date::fromYmd(2025, 12, 2), 300, 400);
    }

    // Shown as the program shows an options dialog.
    static void open(QDialog& dialog) {
        ui::setReadingTabOrder(&dialog);
        showActive(dialog);
    }
    static QWidget* focused() { return QApplication::focusWidget(); }
    static QWidget* key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(focused(), static_cast<Qt::Key>(key), modifiers);
        return focused();
    }
    static QWidget* tab() { return key(Qt::Key_Tab); }
    static QWidget* backTab() { return key(Qt::Key_Backtab, Qt::ShiftModifier); }
};

TEST_F(ReportKeys, OneTractorIsChosenAndReportedWithTheKeyboardAlone) {
    TtripListSetup dialog;
    open(dialog);
    ASSERT_EQ(dialog.SetupSelection->tabBar(), focused()) << "the dialog opens on its tabs";
    key(Qt::Key_Right);
    ASSERT_TRUE(dialog.tractorPageActive());
    EXPECT_EQ(dialog.TruckSelect, tab()) << "Tab from the tabs goes into the tractor tree";
    EXPECT_EQ(dialog.SelectAllBtn, tab());
    EXPECT_EQ(dialog.SelectNoneBtn, tab());
    key(Qt::Key_Space);  // None
    EXPECT_TRUE(dialog.TruckSelect->noneChecked());
    EXPECT_EQ(dialog.SelectAllBtn, backTab());
    EXPECT_EQ(dialog.TruckSelect, backTab()) << "Shift+Tab goes back into the tree";
    key(Qt::Key_Down);
    key(Qt::Key_Space);  // ticks B-2, the current node
    EXPECT_EQ((QList<Qt::CheckState>{Qt::Unchecked, Qt::Checked, Qt::Unchecked}), dialog.TruckSelect->checkStates());
    EXPECT_TRUE(dialog.cbPrintSelect->isChecked());

    expectPreview();
    key(Qt::Key_Return);  // the default button, Print
    ASSERT_TRUE(previewed);
    EXPECT_EQ((QStringList{"1|T-02"}), itemTexts(*previewed, QStringLiteral("TripID")));
    EXPECT_EQ((QStringList{"1|B-2"}), itemTexts(*previewed, QStringLiteral("TruckID")));
}

TEST_F(ReportKeys, SpaceTurnsTheCurrentNodeOfATreeBothWays) {
    TTripSummarySetupForm dialog;
    open(dialog);
    EXPECT_EQ(dialog.TripSelect, tab());
    key(Qt::Key_Space);
    EXPECT_EQ((QList<Qt::CheckState>{Qt::Unchecked, Qt::Checked, Qt::Checked}), dialog.TripSelect->checkStates());
    EXPECT_TRUE(dialog.cbPrintSelect->isChecked());
    key(Qt::Key_Space);
    EXPECT_TRUE(dialog.TripSelect->allChecked());
    EXPECT_FALSE(dialog.cbPrintSelect->isChecked());
}

// Every dialog with trees on tabs: Tab leaves the tab bar for the tree of the
// page shown, and on round the whole dialog back to the tab bar; Shift+Tab
// goes the same way back.
TEST_F(ReportKeys, TabAndShiftTabGoRoundThroughTheTreeOfThePageShown) {
    const struct {
        const char* name;
        std::function<std::unique_ptr<QDialog>()> make;
        const char* tree;
    } dialogs[] = {
        {"trip list", [] { return std::make_unique<TtripListSetup>(); }, "TripSelect"},
        {"trip summary", [] { return std::make_unique<TTripSummarySetupForm>(); }, "TripSelect"},
        {"trip detail", [] { return std::make_unique<reports::trips::TTripDetailForm>(); }, "TripCheckTree"},
        {"statistics", [] { return std::make_unique<reports::trips::TReportSetupForm>(); }, "TruckSelect"},
        {"resource combinations", [] { return std::make_unique<reports::management::TResourceCombo>(); },
         "DriverSelect"},
    };
    for (const auto& d : dialogs) {
        SCOPED_TRACE(d.name);
        const std::unique_ptr<QDialog> dialog = d.make();
        open(*dialog);
        auto* tabs = dialog->findChild<QTabWidget*>();
        ASSERT_TRUE(tabs);
        tabs->tabBar()->setFocus(Qt::TabFocusReason);
        EXPECT_EQ(dialog->findChild<QWidget*>(QString::fromLatin1(d.tree)), tab());
        QWidget* reached = focused();
        int presses = 1;
        for (; presses < 40 && reached != tabs->tabBar(); ++presses) reached = tab();
        EXPECT_EQ(tabs->tabBar(), reached) << "Tab goes round to the tabs";
        for (int i = 0; i < presses - 1; ++i) backTab();
        EXPECT_EQ(dialog->findChild<QWidget*>(QString::fromLatin1(d.tree)), focused()) << "Shift+Tab the same way back";
        EXPECT_EQ(tabs->tabBar(), backTab());
        dialog->hide();
    }
}

// The access key of a group's title moves the focus to the control Tab enters
// the group by: a radio group's checked button, else its first control.
TEST_F(ReportKeys, AGroupTitlesAccessKeyMovesIntoTheGroup) {
    TTripSummarySetupForm summary;
    open(summary);
    const struct {
        int key;
        QWidget* expected;
    } summaryKeys[] = {
        {Qt::Key_D, summary.reportStartDate},
        {Qt::Key_R, summary.findChild<QCheckBox*>(QStringLiteral("cbIncludeOdometer"))},
        {Qt::Key_S, summary.sortItems[0]},
        {Qt::Key_T, summary.findChild<QLineEdit*>(QStringLiteral("tripIdStartEdit"))},
    };
    for (const auto& k : summaryKeys) {
        summary.printBtn->setFocus();
        EXPECT_EQ(k.expected, key(k.key, Qt::AltModifier)) << QKeySequence(k.key).toString().toStdString();
    }
    summary.hide();

    reports::trips::TReportSetupForm statistics;
    open(statistics);
    statistics.printBtn->setFocus();
    EXPECT_EQ(statistics.findChild<QDateEdit*>(QStringLiteral("rangeStartDate")), key(Qt::Key_D, Qt::AltModifier));
    statistics.printBtn->setFocus();
    EXPECT_EQ(statistics.findChild<QCheckBox*>(QStringLiteral("cbPrintSelect")), key(Qt::Key_R, Qt::AltModifier));
}

}  // namespace
}  // namespace ledgrix::test
