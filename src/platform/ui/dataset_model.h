#pragma once
// Grids over datasets. DatasetModel shows a dataset's rows as a table model:
// one row per row of the dataset in its own order, one column per chosen
// field. Sorting and filtering belong to the dataset (its index, range and
// filter); the model follows them. The row being inserted shows as an extra
// last row. The model reads all rows when the dataset opens, posts, cancels
// or changes its rows, and only moves its current row on a plain scroll.
//
// DatasetGrid is a QTableView on such a model whose selected row is the
// dataset's current row, both ways.

#include "platform/db/dataset.h"
#include "platform/ui/row_saves.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QTableView>
#include <functional>
#include <limits>
#include <vector>

namespace ledgrix::ui {

struct GridColumn {
    QString field;
    QString title;  // empty: fieldTitle(field)
    // Set: the text the column shows for a stored value (a tractor's ID for
    // its key); the column is then read only.
    std::function<QString(const db::Value&)> shows = nullptr;
    // Number columns marked so show the same decimals, the most any of them
    // needs: one trip's miles loaded and empty read alike.
    bool sharesDecimals = false;
    // A number column so marked shows each value as the clerk typed it, its
    // own decimals and no more ("105" beside "12.5"), whatever the other rows hold.
    bool asTyped = false;
};

// A GridColumn::shows for a field kept as a code of a choice: the word the
// editor's combo box offers for it ("Diesel" for "D"); a code that is not
// among `codes` shows as stored.
std::function<QString(const db::Value&)> choiceWords(const QStringList& words, const QStringList& codes);

// A GridColumn::shows for a logical field its editor shows as a check box:
// "Yes" for a ticked box, "No" for an unticked one (a blank shows unticked).
std::function<QString(const db::Value&)> checkWords();

// A column title for a stored field name, its words apart: "TaxRateSetNo"
// "Tax Rate Set No", "IFTASortOrder" "IFTA Sort Order", "StateID" "State ID".
QString fieldTitle(const QString& fieldName);

class DatasetModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    // No columns: every field of the dataset, titled by fieldTitle().
    explicit DatasetModel(db::Dataset& dataset, std::vector<GridColumn> columns = {},
                          QObject* parent = nullptr);
    ~DatasetModel() override;

    db::Dataset& dataset() const { return *m_source.dataset(); }
    // Editing in place writes the current row (the dataset goes to Edit).
    bool editable() const { return m_editable; }
    void setEditable(bool on) { m_editable = on; }
    // Columns left of this one are keys: shown, never typed over.
    void setFirstEditableColumn(int column) { m_firstEditable = column; }
    // How a changed row the cursor leaves is written: the form's own guarded
    // save, which tells a refusal itself. Unset: the program's guarded save
    // (row_saves.h) in the grid's words: its column titles, and leaving the
    // row again or Esc as the clerk's next step.
    using RowWriter = std::function<void(db::Table&)>;
    void setRowWriter(RowWriter writer) { m_rowWriter = std::move(writer); }

    // False for a column whose field the open dataset lacks: it shows blank.
    bool columnBound(int column) const;
    // The field a column shows, and a value of it as the column shows it
    // ("" for a blank).
    QString columnField(int column) const;
    QString shownText(int column, const db::Value& value) const;

    // The dataset's current row as a model row; -1 when there is none.
    int currentRow() const { return m_current; }
    // Makes `row` the dataset's current row. A row being edited is posted
    // first when it changed, else cancelled, as moving off it does.
    bool moveTo(int row);
    // Makes `row` current and puts it in Edit, as typing into a cell begins:
    // the edit reads the row again, and a save compares with what it read.
    // False after a refusal (told), e.g. a row another program deleted.
    bool beginEdit(int row);
    // Reads every row again.
    void reload();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

Q_SIGNALS:
    void currentRowChanged(int row);

private:
    struct Row {
        db::Bookmark bookmark = 0;
        std::vector<db::Value> values;
    };
    struct Column {
        GridColumn spec;
        int fieldIndex = -1;  // -1: the dataset has no such field (blank column)
        db::FieldType type = db::FieldType::Alpha;
        int decimals = 0;     // number columns: the most any row needs, so all show alike
    };

    // The grid's words for the guarded save of its rows.
    RowSaveWords rowWords() const;
    void resolveColumns();
    void widenDecimals(const Row& row);
    int shownDecimals(const Column& column) const;
    Row readCurrent() const;
    void followState();
    void followData(const db::Field* changed);
    void setCurrent(int row);
    bool editing() const;

    db::DataSource m_source;
    std::vector<GridColumn> m_requested;
    std::vector<Column> m_columns;
    int m_sharedDecimals = 0;  // of the columns that share theirs
    std::vector<Row> m_rows;
    QHash<db::Bookmark, int> m_rowOf;
    bool m_insertRow = false;  // the last row is the one being inserted
    int m_current = -1;
    bool m_editable = false;
    RowWriter m_rowWriter;
    int m_firstEditable = 0;
    bool m_reading = false;  // reload() walks the rows; its own notifications are ignored
    db::Dataset::State m_state = db::Dataset::State::Inactive;  // as last followed
};

class DatasetGrid final : public QTableView {
    Q_OBJECT
public:
    explicit DatasetGrid(QWidget* parent = nullptr);
    ~DatasetGrid() override;

    // nullptr detaches the grid.
    void setDataset(db::Dataset* dataset, std::vector<GridColumn> columns = {});
    // nullptr while the grid reads its dataset only when shown and is hidden.
    DatasetModel* datasetModel() const { return m_model; }
    void setEditable(bool on);
    // How the rows the cursor leaves are written (DatasetModel::setRowWriter).
    void setRowWriter(DatasetModel::RowWriter writer);
    // The columns left of `column` are keys the clerk cannot type over; the
    // cursor starts in `column` and stays out of them.
    void setFirstEditableColumn(int column);
    // A cell being typed goes to its row, as leaving the cell would send it.
    void commitPendingEdit();
    // The width that shows every column whole, with the row marks, frame and
    // a vertical scroll bar.
    int fullWidth() const;
    // On: each column is as wide as its title and the values of the rows in
    // view (up to 40 characters, longer values as far as `widest` leaves
    // room), and the grid asks for fullWidth(), at most `widest` pixels, so
    // that its window opens showing them whole.
    void setShowsColumnsWhole(bool on, int widest = std::numeric_limits<int>::max());
    // While one lives, every grid built reads its dataset only while it is
    // visible: hiding drops its model and showing builds a fresh one, so a
    // grid over a large table on a page not shown costs nothing when that
    // table changes (a dialog builds its pages inside one). Nests.
    class ReadsOnlyWhenShownScope {
    public:
        ReadsOnlyWhenShownScope();
        ~ReadsOnlyWhenShownScope();
        ReadsOnlyWhenShownScope(const ReadsOnlyWhenShownScope&) = delete;
        ReadsOnlyWhenShownScope& operator=(const ReadsOnlyWhenShownScope&) = delete;
    };

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    // The key or click that opens a cell's editor first puts its row in Edit
    // (DatasetModel::beginEdit): the cell shows what is stored before the key
    // lands in it.
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;

private:
    void selectCurrent(int row);
    void attach();
    void detach();
    void fitColumns();

    db::Dataset* m_dataset = nullptr;
    std::vector<GridColumn> m_columns;
    bool m_readsOnlyWhenShown = false;
    bool m_showsColumnsWhole = false;
    int m_widest = 0;  // the most the grid asks for while it shows its columns whole

    DatasetModel* m_model = nullptr;
    bool m_editable = false;
    DatasetModel::RowWriter m_rowWriter;
    bool m_following = false;
    bool m_viewMoving = false;  // the view moved its own cursor: its selection stands
    int m_firstEditable = 0;
    int m_cursorColumn = 0;  // the column the cursor was last in, kept across reloads
};

}  // namespace ledgrix::ui
