// The driver, tractor and trailer lists and their options dialog.
#include "report_fixture.h"

#include "reports/trips/list_report_option.h"
#include "reports/trips/qr_driver_list.h"
#include "reports/trips/qr_trailer_list.h"
#include "reports/trips/qr_truck_list.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QCoreApplication>
#include <QKeyEvent>

namespace ledgrix::test {
namespace {

using reports::trips::TListReportOption;
using ui::MessageKind;

// sendEvent delivers the event before it returns, so a test can look at the result on its next
// line. The event goes straight to the target, whichever widget has the focus.
void releaseW(QWidget& target, Qt::KeyboardModifiers modifiers) {
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_W, modifiers, QStringLiteral("w"));
    QCoreApplication::sendEvent(&target, &release);
}

// The three tables are opened without adding rows. Tests add what they need, and the one for empty
// tables relies on finding nothing there.
class ListReports : public ReportTest {
protected:
    void SetUp() override {
        ReportTest::SetUp();
        openTables({&module.DriverTable, &module.TruckTable, &module.TrailerTable});
    }
    // The flag is the caller's choice, so despite the name this also adds inactive drivers, with
    // "N".
    void addActiveDriver(int key, const char* lastName, const char* firstName, const char* activeFlag) {
        tripData.add(
            tables::Driver,
            {{"DriverKey", key}, {"LastName", lastName}, {"FirstName", firstName}, {"ActiveFlag", activeFlag}});
    }

    // The report name is set before FormActivate, which is called directly because the dialog is
    // not shown. On an empty table the error box comes up within this function, so a test has to
    // announce it beforehand.
    std::unique_ptr<TListReportOption> openDialog(const char* reportName) {
        auto dialog = std::make_unique<TListReportOption>();
        dialog->setReportName(QString::fromLatin1(reportName));
        dialog->FormActivate();
        return dialog;
    }
};

TEST_F(ListReports, DriversByNameOnlyActiveUnlessUnticked) {
    // The one driver with every printed field filled. The others have only names, so the
    // single-entry lists below must come from this row.
    tripData.add(tables::Driver, {{"DriverKey", 1},
                                  {"LastName", "Young"},
                                  {"FirstName", "Al"},
                                  {"MiddleName", "Bert"},
                                  {"Address1", "1 Elm"},
                                  {"Address2", "Apt 2"},
                                  {"City", "Salem"},
                                  {"State", "OR"},
                                  {"Zip", "97301"},
                                  {"Phone", "503-555-0100"},
                                  {"NotifyName1", "Mom"},
                                  {"NotifyName2", "Dad"},
                                  {"ActiveFlag", "Y"}});
    addActiveDriver(2, "Adams", "Zoe", "Y");
    addActiveDriver(3, "Baker", "Inactive", "N");
    // This call passes no flag, unlike the two before it. The driver is missing from the first
    // print and there in the second, so a driver without a flag is not treated as active.
    addDriver(4, "Cole", "Blank");
    auto dialog = openDialog("driverlist");
    EXPECT_EQ(QStringLiteral("Driver List"), dialog->selectedReportLabel->text());
    EXPECT_TRUE(dialog->cbListActive->isChecked());

    ASSERT_TRUE(printedToPreview(*dialog));
    // Ordered by last name and not by key, with the middle name Bert cut to its initial.
    EXPECT_EQ((QStringList{"1|Adams, Zoe", "1|Young, Al B"}), itemTexts(*previewed, "name"));
    EXPECT_EQ((QStringList{"1|1 Elm"}), itemTexts(*previewed, "Address1"));
    EXPECT_EQ((QStringList{"1|Apt 2"}), itemTexts(*previewed, "Address2"));
    EXPECT_EQ((QStringList{"1|Dad"}), itemTexts(*previewed, "NotifyName2"));
    EXPECT_EQ((QStringList{"1|Driver List"}), itemTexts(*previewed, "title"));
    EXPECT_EQ((QStringList{"1|qrDriverList"}), itemTexts(*previewed, "componentName"));
    // The table is back on its primary index without a filter.
    EXPECT_FALSE(module.DriverTable.filtered());
    EXPECT_EQ(QString(), module.DriverTable.indexName());

    // The same dialog prints a second time, so this also shows that the first print left it
    // usable. Unticked, it lists all four drivers whatever their flag.
    dialog->cbListActive->setChecked(false);
    expectPreview();
    dialog->printBtnClick();
    EXPECT_EQ((QStringList{"1|Adams, Zoe", "1|Baker, Inactive", "1|Cole, Blank", "1|Young, Al B"}),
              itemTexts(*previewed, "name"));
}

TEST_F(ListReports, TractorsDecodeTheirCodesAndOldDates) {
    // The two acquisition dates lie on either side of a limit: December 31, 1949 is left blank on
    // this list, while January 1, 1950 is printed.
    tripData.add(tables::Truck, {{"TruckKey", 1},
                                 {"TruckID", "B-2"},
                                 {"FuelType", "D"},
                                 {"DateAcquired", day(1949, 12, 31)},
                                 {"AcquisitionType", "L"},
                                 {"LicenseExpire", day(2027, 6, 30)},
                                 {"ActiveFlag", "Y"}});
    // Neither code is known, and the two are treated differently: fuel type X prints nothing,
    // while acquisition type Q prints "**Unknown**". The higher key with the lower TruckID shows
    // that the list is sorted by TruckID.
    tripData.add(tables::Truck, {{"TruckKey", 2},
                                 {"TruckID", "A-1"},
                                 {"FuelType", "X"},
                                 {"DateAcquired", day(1950, 1, 1)},
                                 {"AcquisitionType", "Q"},
                                 {"ActiveFlag", "Y"}});
    auto dialog = openDialog("trucklist");
    ASSERT_TRUE(printedToPreview(*dialog));
    EXPECT_EQ((QStringList{"1|A-1", "1|B-2"}), itemTexts(*previewed, "TruckID"));
    EXPECT_EQ((QStringList{"1|Diesel"}), itemTexts(*previewed, "FuelType"));
    EXPECT_EQ((QStringList{"1|01/01/50"}), itemTexts(*previewed, "DateAcquired"));
    EXPECT_EQ((QStringList{"1|**Unknown**", "1|Leased"}), itemTexts(*previewed, "AcquisitionType"));
    EXPECT_EQ((QStringList{"1|06/30/27"}), itemTexts(*previewed, "LicenseExpire"));
}

TEST_F(ListReports, TrailersPrintAnyDateAndTheirType) {
    // The same date that the tractor list leaves blank is printed here.
    tripData.add(tables::Trailer, {{"TrailerKey", 1},
                                   {"TrailerId", "H1"},
                                   {"DateAcquired", day(1949, 12, 31)},
                                   {"Type", "H"},
                                   {"ActiveFlag", "Y"}});
    // Has no acquisition date, so one date is expected for two trailers. Its unknown type prints
    // with spaces inside the asterisks, unlike the tractors' text.
    tripData.add(tables::Trailer, {{"TrailerKey", 2}, {"TrailerId", "Z9"}, {"Type", "Q"}, {"ActiveFlag", "Y"}});
    auto dialog = openDialog("trailerlist");
    ASSERT_TRUE(printedToPreview(*dialog));
    EXPECT_EQ((QStringList{"1|12/31/49"}), itemTexts(*previewed, "DateAcquired"));
    EXPECT_EQ((QStringList{"1|Hopper", "1|** Unknown **"}), itemTexts(*previewed, "Type"));
}

TEST_F(ListReports, EmptyTableShowsItsMessageAndDisablesPrint) {
    const struct {
        const char* reportName;
        const char* label;
        const char* text;
    } cases[] = {
        {"driverlist", "Driver List",
         "There is no driver information. Go to Utility->Edit Drivers to enter driver information."},
        {"trucklist", "Tractor List",
         "There is no tractor information. Go to Utility->Edit Tractors to enter tractor information."},
        {"trailerlist", "Trailer List",
         "There is no trailer information. Go to Utility->Edit Trailers to enter trailer information."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reportName);
        // Announced before the dialog is opened, because the message comes while openDialog runs.
        script.expect(MessageKind::Error, QString::fromLatin1(c.text));
        auto dialog = openDialog(c.reportName);
        EXPECT_EQ(QString::fromLatin1(c.label), dialog->selectedReportLabel->text());
        EXPECT_FALSE(dialog->printBtn->isEnabled());
    }
}

TEST_F(ListReports, ReleasingWWritesTheDialogName) {
    // One driver is enough to keep the empty-table error, which this test does not announce, from
    // coming up.
    addActiveDriver(2, "Adams", "Zoe", "Y");
    auto dialog = openDialog("driverlist");
    releaseW(*dialog, Qt::NoModifier);
    EXPECT_EQ(QStringLiteral("ListReportOption"), dialog->StatusBar1->currentMessage());
    // Without clearing, the second check would pass on the text left by the first release.
    dialog->StatusBar1->clearMessage();
    releaseW(*dialog, Qt::ControlModifier);
    EXPECT_EQ(QStringLiteral("ListReportOption"), dialog->StatusBar1->currentMessage());
}

// Calls the text functions directly, so it needs neither the fixture nor a data set.
TEST(ListReportTexts, CodesAndNames) {
    // An empty middle name leaves no space at the end.
    EXPECT_EQ(QStringLiteral("Smith, John"), reports::trips::driverListName("Smith", "John", ""));
    // An empty code gives empty text, unlike an unknown one such as Q, which the tractor list
    // prints as "**Unknown**".
    EXPECT_EQ(QStringLiteral(""), reports::trips::acquisitionTypeText(""));
    EXPECT_EQ(QStringLiteral("Owner-Operator"), reports::trips::acquisitionTypeText("O"));
    EXPECT_EQ(QStringLiteral("Livestock"), reports::trips::trailerTypeText("W"));
    EXPECT_EQ(QStringLiteral(""), reports::trips::listFuelTypeText("X"));
}

}  // namespace
}  // namespace ledgrix::test
