// The trip code editor's grid shows every field of the table under the
// caption of the control that edits it.
#include "entry/edit_item_codes.h"
#include "entry/editors_fixture.h"

#include <QAbstractItemModel>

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
