/*
 * Checks the tax rate viewer through its widgets and grid model against four stored rates, three
 * for OR and one for WA. The fixture stores the rows before a test opens the dialog, and the tests
 * then read row counts, cells, titles and widths back from the grid. One test picks rows by
 * jurisdiction or by a missing end date; the others toggle between six columns in a 440-pixel
 * window and all fields in an 800-pixel one.
 */
#include "entry/states_fixture.h"

#include "entry/rates/view_tax_rate_form.h"
#include "platform/ui/dataset_model.h"

#include <QComboBox>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

namespace ledgrix::entry::test {

class ViewTaxRateFormTest : public StatesTest {
protected:
    ViewTaxRateFormTest() {
        // OR is stored as 2024 Q2, 2024 Q1, 2023 Q4, so a grid that merely kept the order of
        // storage would fail the order checks. WA alone has no end date.
        storeRate("OR", 2024, 2, "2024-04-01", "2024-06-30", "0.3400");
        storeRate("WA", 2024, 1, "2024-01-01", nullptr, "0.4940");
        storeRate("OR", 2024, 1, "2024-01-01", "2024-03-31", "0.3300");
        storeRate("OR", 2023, 4, "2023-10-01", "2023-12-31", "0.3200");
        // The base opened this table while it was still empty, so the cursor has to move once to
        // pick up the rows stored behind it.
        module.StateTaxRateTable.first();
    }
    ~ViewTaxRateFormTest() override { dialog.reset(); }

    TViewTaxRateForm& open() {
        dialog = std::make_unique<TViewTaxRateForm>();
        dialog->show();
        return *dialog;
    }
    static QString cell(const TViewTaxRateForm& d, int row, int column) {
        ui::DatasetModel* model = d.rateGrid->datasetModel();
        return model->data(model->index(row, column)).toString();
    }
    static QStringList headers(const TViewTaxRateForm& d) {
        ui::DatasetModel* model = d.rateGrid->datasetModel();
        QStringList out;
        for (int c = 0; c < model->columnCount(); ++c)
            out << model->headerData(c, Qt::Horizontal).toString();
        return out;
    }
    // Setting the text does not send textActivated, which Qt keeps for a choice made by the user,
    // so the signal is sent by hand.
    static void choose(TViewTaxRateForm& d, const QString& text) {
        d.stateLookup->setEditText(text);
        Q_EMIT d.stateLookup->textActivated(text);
    }

    // How far past the grid's visible width the Rate column ends (0: it shows whole).
    static int rateColumnHiddenBy(const TViewTaxRateForm& d) {
        const ui::DatasetGrid& grid = *d.rateGrid;
        const int rate = d.rateGrid->datasetModel()->columnCount() - 1;
        // sectionPosition counts from the start of the header whatever the scroll offset. A column
        // ending at 450 in a viewport 430 wide gives 20.
        const int end = grid.horizontalHeader()->sectionPosition(rate) + grid.columnWidth(rate);
        return std::max(0, end - grid.viewport()->width());
    }

    std::unique_ptr<TViewTaxRateForm> dialog;
};

TEST_F(ViewTaxRateFormTest, OneJurisdictionsRatesInTheTablesOrder) {
    TViewTaxRateForm& d = open();
    EXPECT_EQ(QStringLiteral("View Tax Rates"), d.windowTitle());
    EXPECT_EQ(62, d.stateLookup->count());
    EXPECT_EQ(4, d.rateGrid->datasetModel()->rowCount());
    EXPECT_EQ(QStringList({"State", "Eff. Date", "End Date", "Tax Year", "Quarter", "Rate"}), headers(d));
    EXPECT_EQ(90, d.rateGrid->columnWidth(1));

    choose(d, QStringLiteral("OR"));
    ASSERT_EQ(3, d.rateGrid->datasetModel()->rowCount());
    // By jurisdiction, tax year, quarter and effective date.
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(QStringLiteral("OR"), cell(d, row, 0));
    // Year goes before quarter: 2023 Q4 leads, then come 2024 Q1 and 2024 Q2.
    EXPECT_EQ(QStringLiteral("2023"), cell(d, 0, 3));
    EXPECT_EQ(QStringLiteral("4"), cell(d, 0, 4));
    EXPECT_EQ(QStringLiteral("1"), cell(d, 1, 4));
    EXPECT_EQ(QStringLiteral("2"), cell(d, 2, 4));

    choose(d, QStringLiteral("ZZ"));  // no such jurisdiction: the grid stays
    EXPECT_EQ(3, d.rateGrid->datasetModel()->rowCount());

    d.allStatesBtn->click();  // the open-ended records only
    ASSERT_EQ(1, d.rateGrid->datasetModel()->rowCount());
    EXPECT_EQ(QStringLiteral("WA"), cell(d, 0, 0));

    // The button replaces the jurisdiction choice and does not narrow it: the open-ended records
    // of OR would be 0 rows, yet 1 row is expected.
    choose(d, QStringLiteral("OR"));
    d.allStatesBtn->click();  // every OR record has an end date; WA's open one shows
    EXPECT_EQ(1, d.rateGrid->datasetModel()->rowCount());
}

// The six columns fit the 440-pixel dialog: Rate shows without a sideways scroll,
// when the dialog opens and when the clerk toggles back to them.
TEST_F(ViewTaxRateFormTest, TheSixColumnsShowTheRateWithoutScrolling) {
    TViewTaxRateForm& d = open();
    QApplication::processEvents();
    EXPECT_EQ(0, rateColumnHiddenBy(d));
    EXPECT_EQ(0, d.rateGrid->horizontalScrollBar()->maximum());
    // The first press shows all fields and the second returns to the six columns, so the checks
    // below cover widths set by a toggle.
    for (int clicks = 0; clicks < 2; ++clicks) {
        QTest::keyClick(d.viewBtn, Qt::Key_Space);
        QApplication::processEvents();
    }
    EXPECT_EQ(QStringLiteral("View all fields"), d.viewBtn->text());
    EXPECT_EQ(440, d.width());
    EXPECT_EQ(0, rateColumnHiddenBy(d));
    EXPECT_EQ(0, d.rateGrid->horizontalScrollBar()->maximum());
}

TEST_F(ViewTaxRateFormTest, ToggleSwitchesBetweenEveryFieldAndSixColumns) {
    TViewTaxRateForm& d = open();
    // The caption at opening differs in its mnemonic and capitals from the one a later toggle
    // sets.
    EXPECT_EQ(QStringLiteral("&View all Fields"), d.viewBtn->text());
    d.viewBtn->click();
    EXPECT_EQ(QStringLiteral("View some fields"), d.viewBtn->text());
    EXPECT_EQ(800, d.width());
    QStringList titles;  // every field in table order, its name in words
    for (const QString& field : module.StateTaxRateTable.fieldNames())
        titles << ui::fieldTitle(field);
    EXPECT_EQ(titles, headers(d));
    EXPECT_EQ(QStringLiteral("Effective Date End"), headers(d).at(16));
    EXPECT_EQ(19, d.rateGrid->datasetModel()->columnCount());
    d.viewBtn->click();
    EXPECT_EQ(QStringLiteral("View all fields"), d.viewBtn->text());
    EXPECT_EQ(440, d.width());
    EXPECT_EQ(QStringList({"State", "Eff. Date", "End Date", "Tax Year", "Quarter", "Rate"}), headers(d));
    d.viewBtn->click();
    EXPECT_EQ(QStringLiteral("View some fields"), d.viewBtn->text());
}

}  // namespace ledgrix::entry::test
