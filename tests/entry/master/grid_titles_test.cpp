// The trip code editor's grid shows every field of the table under the
// caption of the control that edits it; the master editors open with every
// grid column and value whole.
#include "entry/master/company_editor.h"
#include "entry/master/edit_driver.h"
#include "entry/master/edit_item_codes.h"
#include "entry/master/edit_trailer.h"
#include "entry/master/edit_truck.h"
#include "entry/editors_fixture.h"
#include "support/grid_check.h"
#include "support/key_input.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QApplication>

namespace ledgrix::entry::test {
namespace {

QStringList headers(const ui::DatasetGrid& grid) {
    QStringList titles;
    for (int column = 0; column < grid.model()->columnCount(); ++column)
        titles << grid.model()->headerData(column, Qt::Horizontal).toString();
    return titles;
}

class GridTitlesTest : public EditorsTest {};

TEST_F(GridTitlesTest, TripCodeGridTitlesEveryFieldAsItsControl) {
    TEditItemCodes dialog;
    dialog.show();
    EXPECT_EQ(QStringList({"Code", "Description", "Code Category", "Taxed at pump", "Tractor Fuel"}),
              headers(*dialog.RxDBGrid1));
    EXPECT_EQ(module.ItemCodeTable.fieldCount(), dialog.RxDBGrid1->model()->columnCount());
}

}  // namespace
}  // namespace ledgrix::entry::test

// ---- no title or value cut at its column's width or at the grid's right edge
namespace ledgrix::entry::test {
namespace {

class MasterGridWidthsTest : public EditorsTest {
protected:
    MasterGridWidthsTest() {
        setGlobalPreferencesTarget(&prefs);
        ledgrix::test::TripDataBuilder()
            .add(data::tables::Driver, {{"DriverKey", 1},
                                        {"FirstName", "ROBERTO"},
                                        {"LastName", "LOPEZ-HERNANDEZ"},
                                        {"Phone", "712-555-0199"},
                                        {"Address1", "220 MAIN ST"},
                                        {"City", "OMAHA"},
                                        {"State", "IA"},
                                        {"ActiveFlag", "Y"}})
            .add(data::tables::Truck, {{"TruckKey", 1},
                                       {"TruckID", "T101-WEST"},
                                       {"Make", "FREIGHTLINER"},
                                       {"Model", "CASCADIA 126"},
                                       {"FuelType", "D"},
                                       {"DateAcquired", ledgrix::Date::fromYmd(2024, 3, 15)},
                                       {"AcquisitionType", "O"},
                                       {"ActiveFlag", "Y"}})
            .add(data::tables::Trailer, {{"TrailerKey", 1},
                                         {"TrailerId", "R48-02"},
                                         {"Make", "UTILITY"},
                                         {"Model", "3000R REEFER"},
                                         {"FuelType", "D"},
                                         {"DateAcquired", ledgrix::Date::fromYmd(2024, 3, 15)},
                                         {"AcquisitionType", "L"},
                                         {"Type", "REEFER"},
                                         {"ActiveFlag", "Y"}});
        toFirstRows();
    }
    ~MasterGridWidthsTest() override { setGlobalPreferencesTarget(nullptr); }

    static QStringList problemsOf(QDialog& dialog) {
        ledgrix::test::showActive(dialog);
        QApplication::processEvents();
        QStringList problems = ledgrix::test::wholeGridProblems(dialog);
        if (dialog.width() > 1280)
            problems << QStringLiteral("%1 is %2 px wide").arg(dialog.objectName()).arg(dialog.width());
        dialog.reject();
        return problems;
    }
};

TEST_F(MasterGridWidthsTest, EveryColumnAndValueShowsWhole) {
    {
        TEditItemCodes dialog;
        EXPECT_EQ("", problemsOf(dialog).join(QLatin1Char('\n')).toStdString());
    }
    {
        TEditDriver dialog;
        EXPECT_EQ("", problemsOf(dialog).join(QLatin1Char('\n')).toStdString());
    }
    {
        TEditTruck dialog;
        EXPECT_EQ("", problemsOf(dialog).join(QLatin1Char('\n')).toStdString());
    }
    {
        TEditTrailer dialog;
        EXPECT_EQ("", problemsOf(dialog).join(QLatin1Char('\n')).toStdString());
    }
}

}  // namespace
}  // namespace ledgrix::entry::test

// ---- a field kept as a code shows in the grid as the word its editor offers
namespace ledgrix::entry::test {
namespace {

// The text of the grid's first row under the column titled `title`.
QString firstRowText(const ui::DatasetGrid& grid, const QString& title) {
    for (int column = 0; column < grid.model()->columnCount(); ++column)
        if (grid.model()->headerData(column, Qt::Horizontal).toString() == title)
            return grid.model()->index(0, column).data().toString();
    return QStringLiteral("<no column ") + title + QLatin1Char('>');
}

TEST_F(MasterGridWidthsTest, CodesShowAsTheWordsTheEditorsOffer) {
    ledgrix::test::TripDataBuilder().add(data::tables::ItemCode, {{"ItemCode", "LOAD"},
                                                                  {"ItemCodeDesc", "LINEHAUL"},
                                                                  {"ItemCodeCategory", "R"}});
    toFirstRows();
    {
        TEditTruck dialog;
        ledgrix::test::showActive(dialog);
        EXPECT_EQ("Diesel", firstRowText(*dialog.RxDBGrid1, "Fuel").toStdString());
        EXPECT_EQ("Owner-Operator", firstRowText(*dialog.RxDBGrid1, "Acquisition Type").toStdString());
        EXPECT_EQ("Diesel", dialog.FuelTypeSelect->currentText().toStdString());  // the word of the editor's box
        dialog.reject();
    }
    {
        TEditTrailer dialog;
        ledgrix::test::showActive(dialog);
        EXPECT_EQ("Diesel", firstRowText(*dialog.RxDBGrid1, "Fuel Type").toStdString());
        EXPECT_EQ("Lease", firstRowText(*dialog.RxDBGrid1, "Acquisition Type").toStdString());
        dialog.reject();
    }
    {
        TEditItemCodes dialog;
        ledgrix::test::showActive(dialog);
        EXPECT_EQ("Revenue", firstRowText(*dialog.RxDBGrid1, "Code Category").toStdString());
        EXPECT_EQ("Revenue", dialog.ItemCodeCatSelect->currentText().toStdString());
        dialog.reject();
    }
}

}  // namespace
}  // namespace ledgrix::entry::test
