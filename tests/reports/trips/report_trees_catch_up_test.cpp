// The check trees of the report options dialogs show what is stored while
// another program saves: when the dialog's window becomes active again, or
// the clerk moves in the tree, a tree shows the rows added and no longer the
// rows deleted, with the clerk's ticks kept, and Print reports what is ticked.
#include "report_fixture.h"

#include "platform/ui/check_tree.h"
#include "platform/ui/tab_order.h"
#include "reports/management/expense_report_setup.h"
#include "reports/management/fuel_purch_verification_form.h"
#include "reports/management/iur_form.h"
#include "reports/management/profitability_report_setup.h"
#include "reports/management/resource_combo.h"
#include "reports/management/revenue_report_setup.h"
#include "reports/trips/report_setup_form.h"
#include "reports/trips/trip_analysis_form.h"
#include "reports/trips/trip_detail_form.h"
#include "reports/trips/trip_list_setup.h"
#include "reports/trips/trip_sheet_setup.h"
#include "reports/trips/trip_summary_setup_form.h"
#include "reports/trips/trip_trailer_analysis_form.h"
#include "support/key_input.h"
#include "tax/prorate_form.h"
#include "tax/setup_tax_calc_report.h"

#include <QApplication>
#include <QSet>
#include <QTest>
#include <QTreeWidgetItem>
#include <functional>
#include <memory>

namespace ledgrix::test {
namespace {

using namespace reports::trips;
using namespace reports::management;

// Checks that the trees of report options dialogs follow rows committed elsewhere while a dialog
// is open. The fixture stores three tractors and three trips with miles in one quarter. Each test
// opens a dialog, commits changes through commitAsAnotherProgram(), sets off the catch-up and
// reads the trees again. The order matters: the trees must be filled before the other program
// writes, or there would be nothing to catch up with. The parameterised test follows one trip tree
// through to the printed report, while the last test compares node counts over a table of dialogs.
class ReportTreesCatchUp : public ReportTest {
protected:
    void SetUp() override {
        ReportTest::SetUp();
        openTables({&module.TripTable, &module.TruckTable, &module.TripTrailerTable, &module.TripDriverTable,
                    &module.DriverTable, &module.TrailerTable, &module.tripMileageTable, &module.TripFuelTable});
        addTruck(1, "A-1");
        addTruck(2, "B-2");
        addTruck(3, "C-3");
        addDriver(1, "Smith", "John");
        addTrailer(1, "TR1");
        // In the quarter the dialogs propose (the one before 14 March 2026's), one line each.
        addTrip(1, "T-01", 1, day(2025, 11, 3), day(2025, 11, 5), 100, 200);
        addTrip(2, "T-02", 2, day(2025, 11, 10), day(2025, 11, 12), 200, 300);
        addTrip(3, "T-03", 3, day(2025, 12, 1), day(2025, 12, 2), 300, 400);
        // The day works out as 3, 13 and 23 November for trips 1, 2 and 3, so each line lies
        // inside the quarter. The last argument gives 200, 300 and 400, the end odometer of each
        // trip.
        for (int trip = 1; trip <= 3; ++trip)
            addMiles(trip, trip, "OR", day(2025, 11, 3 + 10 * (trip - 1)), 100, 0, 0, 0, 100 * trip + 100);
        sql("INSERT INTO taxid (TaxCalculationID, CalculationDate, TaxPeriodNumber, StartDate, EndDate) "
            "VALUES (1, '2026-01-10', 4, '2025-10-01', '2025-12-31')");
    }

    // Shown as the program shows an options dialog.
    static void open(QDialog& dialog) {
        // The tab order is set before the dialog shows, since tabTo() reaches its target by Tab
        // presses alone.
        ui::setReadingTabOrder(&dialog);
        showActive(dialog);
    }
    // The clerk goes to another window and comes back to `dialog`.
    static void activateAgain(QDialog& dialog) {
        // A local widget is enough: it lives until the dialog is active again and the events have
        // run, and goes on return.
        QWidget elsewhere;
        showActive(elsewhere);
        showActive(dialog);
        QApplication::processEvents();  // the catch-up runs once the activation is over
    }
    // Null when no widget of the application has the focus, so callers need a dialog made active
    // by open() first.
    static QWidget* focused() { return QApplication::focusWidget(); }
    // Types into whatever holds the focus at that moment, so a key that moves the focus decides
    // where the next one lands.
    static void key(int key) { QTest::keyClick(focused(), static_cast<Qt::Key>(key)); }
    // Gives up after 40 presses, so a target outside the tab chain returns false instead of
    // looping for ever. A target that already has the focus needs no key.
    static bool tabTo(QWidget* target) {
        for (int i = 0; i < 40 && focused() != target; ++i)
            key(Qt::Key_Tab);
        return focused() == target;
    }
    // Keeps the order of nodes(), so comparing the result checks the sequence of the rows as well
    // as their content.
    static QVariantList nodeData(const ui::CheckTree& tree) {
        QVariantList data;
        for (const QTreeWidgetItem* node : tree.nodes())
            data << ui::CheckTree::nodeData(node);
        return data;
    }
    // Which of the three trips the previewed report prints.
    QStringList printedTrips() const {
        // A trip ID may print in several bands or inside a longer text, hence the search with
        // contains() and a set that holds each hit once.
        QSet<QString> printed;
        for (int p = 0; p < previewed->pageCount(); ++p)
            for (const report::PlacedBand& band : previewed->page(p).bands)
                for (const QString& text : band.texts())
                    for (const char* trip : {"T-01", "T-02", "T-03"})
                        if (text.contains(QString::fromLatin1(trip)))
                            printed.insert(QString::fromLatin1(trip));
        // A QSet has no fixed order; without the sort the comparison could fail from one run to
        // the next.
        QStringList trips(printed.begin(), printed.end());
        trips.sort();
        return trips;
    }
};

// Activation leaves the window and returns to it; Keys stays in the window and relies on a key
// press in the tree.
enum class CatchUpBy { Activation, Keys };

struct TripDialog {
    const char* name;
    // A factory, not a dialog, so that each dialog is built inside its test, after SetUp() has
    // stored the rows its trees load.
    std::function<std::unique_ptr<QDialog>()> make;
    const char* tripTree;
    const char* tractorTree;  // null: the dialog has none
    CatchUpBy catchUp;
};

// The parameter is added here and not in the base fixture, which the plain TEST_F below uses
// without one.
class TripTreesCatchUp : public ReportTreesCatchUp, public ::testing::WithParamInterface<TripDialog> {};

// The clerk unticks T-02; another program adds tractor D-4 and deletes T-03.
TEST_P(TripTreesCatchUp, TheTreesShowWhatIsStoredWithTheClerksTicksAndPrintThem) {
    const TripDialog& d = GetParam();
    const std::unique_ptr<QDialog> dialog = d.make();
    open(*dialog);
    auto* trips = dialog->findChild<ui::CheckTree*>(QString::fromLatin1(d.tripTree));
    ASSERT_TRUE(tabTo(trips));
    // The tree lists the highest trip first, T-03, T-02, T-01, so one Down from the top reaches
    // T-02 and Space unticks it.
    key(Qt::Key_Down);
    key(Qt::Key_Space);
    ASSERT_EQ((QList<Qt::CheckState>{Qt::Checked, Qt::Unchecked, Qt::Checked}), trips->checkStates());

    // The mileage line of T-03 goes before the trip itself, so no line is left pointing at a
    // deleted trip.
    commitAsAnotherProgram(dataDir(), QStringLiteral("INSERT INTO zynTruck (TruckKey, TruckID) VALUES (4, 'D-4');"
                                                     "DELETE FROM zynTripMileage WHERE TripKey = 3;"
                                                     "DELETE FROM zynTrip WHERE TripKey = 3"));
    if (d.catchUp == CatchUpBy::Activation)
        activateAgain(*dialog);
    else
        key(Qt::Key_Up);
    // The catch-up must not throw the focus out of the tree; the Return key further down is sent
    // to the focused widget too.
    ASSERT_EQ(trips, focused());
    EXPECT_EQ((QVariantList{2, 1}), nodeData(*trips));
    // Ticks belong to trips, not to positions: T-02 was unticked at index 1 and must still be
    // unticked now that it stands at index 0.
    EXPECT_EQ((QList<Qt::CheckState>{Qt::Unchecked, Qt::Checked}), trips->checkStates());
    if (d.tractorTree) {
        const auto* tractors = dialog->findChild<ui::CheckTree*>(QString::fromLatin1(d.tractorTree));
        EXPECT_EQ((QVariantList{1, 2, 3, 4}), nodeData(*tractors));
        // All tractors were ticked before, so the new one, key 4, has to arrive ticked as well.
        EXPECT_TRUE(tractors->allChecked());
    }

    expectPreview();
    key(Qt::Key_Return);  // the default button, Print
    ASSERT_TRUE(previewed);
    // T-02 is unticked and T-03 is deleted, which leaves T-01 alone.
    EXPECT_EQ(QStringList{"T-01"}, printedTrips());
}

// The last argument turns TripDialog::name into the test name, so names must be unique and hold
// only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    TripDialogs, TripTreesCatchUp,
    ::testing::Values(
        TripDialog{"TripList", [] { return std::make_unique<TtripListSetup>(); }, "TripSelect", "TruckSelect",
                   CatchUpBy::Activation},
        TripDialog{"TripDetail", [] { return std::make_unique<TTripDetailForm>(); }, "TripCheckTree",
                   "TruckCheckTree", CatchUpBy::Keys},
        TripDialog{"TripSheet", [] { return std::make_unique<TtripSheetSetup>(); }, "TripSelect", nullptr,
                   CatchUpBy::Activation}),
    [](const ::testing::TestParamInfo<TripDialog>& shown) { return std::string(shown.param.name); });

// Every report dialog's trees: another program adds a tractor, a driver, a
// trailer, a trip, a jurisdiction and a calculation set, and each tree shows
// its new row once when the dialog is active again.
TEST_F(ReportTreesCatchUp, EveryReportTreeShowsTheRowsAnotherProgramAdded) {
    const struct {
        const char* name;
        std::function<std::unique_ptr<QDialog>()> make;
    } dialogs[] = {
        {"trip sheet", [] { return std::make_unique<TtripSheetSetup>(); }},
        {"statistics", [] { return std::make_unique<TReportSetupForm>(); }},
        {"mileage by tractor", [] { return std::make_unique<TTripAnalysisForm>(); }},
        {"mileage by trailer", [] { return std::make_unique<TTripTrailerAnalysisForm>(); }},
        {"trip detail", [] { return std::make_unique<TTripDetailForm>(); }},
        {"trip list", [] { return std::make_unique<TtripListSetup>(); }},
        {"trip summary", [] { return std::make_unique<TTripSummarySetupForm>(); }},
        {"performance trends", [] { return std::make_unique<TiurForm>(); }},
        {"fuel purchase verification", [] { return std::make_unique<TfuelPurchVerificationForm>(); }},
        {"revenue detail", [] { return std::make_unique<TRevenueReportSetup>(); }},
        {"expense detail", [] { return std::make_unique<TexpenseReportSetup>(); }},
        {"resource combinations", [] { return std::make_unique<TResourceCombo>(); }},
        {"profitability", [] { return std::make_unique<TProfitabilityReportSetup>(); }},
        {"prorate", [] { return std::make_unique<tax::TprorateForm>(); }},
        {"tax calculation", [] { return std::make_unique<tax::TSetupTaxCalcReport>(); }},
    };
    // Raised before use, so the passes insert keys from 11 upwards, clear of the fixture's 1 to 3.
    // Rows of earlier passes stay stored, which is why each pass counts its nodes afresh.
    int key = 10;
    for (const auto& d : dialogs) {
        SCOPED_TRACE(d.name);
        const std::unique_ptr<QDialog> dialog = d.make();
        open(*dialog);
        // These pointers are used again after the catch-up, so a dialog has to refill its trees in
        // place and not replace them.
        const QList<ui::CheckTree*> trees = dialog->findChildren<ui::CheckTree*>();
        // Without this, a dialog with no trees would pass the loops below unchecked.
        ASSERT_FALSE(trees.isEmpty());
        QList<int> before;
        for (const ui::CheckTree* tree : trees)
            before << tree->nodeCount();

        ++key;
        // One row of each kind is added, so a tree grows by one whichever kind it lists.
        // Jurisdictions go into both zynState and States, and the single arg() call fills every
        // %1.
        commitAsAnotherProgram(
            dataDir(),
            QStringLiteral("INSERT INTO zynTruck (TruckKey, TruckID) VALUES (%1, 'NEW%1');"
                           "INSERT INTO zynDriver (DriverKey, LastName, FirstName) VALUES (%1, 'NEW%1', 'AL');"
                           "INSERT INTO zynTrailer (TrailerKey, TrailerId) VALUES (%1, 'NEW%1');"
                           "INSERT INTO zynTrip (TripKey, TripID, TruckNo, StartDate, EndDate) "
                           "VALUES (%1, 'NEW%1', 1, '2025-12-20', '2025-12-21');"
                           "INSERT INTO zynState (StateId, StateName) VALUES ('%1', 'NEW%1');"
                           "INSERT INTO States (StateId, StateName) VALUES ('%1', 'NEW%1');"
                           "INSERT INTO taxid (TaxCalculationID, CalculationDate, TaxPeriodNumber) "
                           "VALUES (%1, '2026-02-01', 1)")
                .arg(key));
        activateAgain(*dialog);
        for (qsizetype i = 0; i < trees.size(); ++i) {
            SCOPED_TRACE(trees[i]->objectName().toStdString());
            EXPECT_EQ(before[i] + 1, trees[i]->nodeCount());
            // The count alone would miss one row lost and another doubled, so the texts are
            // checked for repeats too.
            QSet<QString> shown;
            for (const QTreeWidgetItem* node : trees[i]->nodes()) {
                EXPECT_FALSE(shown.contains(node->text(0))) << "twice: " << node->text(0).toStdString();
                shown.insert(node->text(0));
            }
        }
        dialog->hide();
    }
}

}  // namespace
}  // namespace ledgrix::test
