/*
 * Keeps a table view and a database dataset in step. The dataset's notifications reach followState
 * and followData, which either patch one held row or call reload() to copy all rows again; the
 * view paints from those copies, so painting does not move the dataset's cursor. In the other
 * direction a cursor move in the grid goes through moveTo, which first writes or cancels the row
 * being left. Flags guard against loops: m_reading while the model walks the dataset, m_following
 * and m_viewMoving while one side moves the other. Bookmarks, not row numbers, identify a row
 * across a reload.
 */
#include "platform/ui/dataset_model.h"

#include "platform/db/dataset_editing.h"

#include "platform/ui/catch_up.h"
#include "platform/ui/row_saves.h"
#include "platform/ui/shown_fields.h"
#include "platform/ui/field_text.h"
#include "platform/ui/message_service.h"

#include <QPointer>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QScrollBar>

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

namespace ledgrix::ui {

// The returned function holds its own copies of both lists, so it can outlive the caller's. The
// two lists pair up by position; a code whose position has no word, because `words` is the shorter
// list, comes back as the code itself.
std::function<QString(const db::Value&)> choiceWords(const QStringList& words, const QStringList& codes) {
    return [words, codes](const db::Value& value) {
        const QString code = value.toString();
        const qsizetype at = codes.indexOf(code);
        return at >= 0 && at < words.size() ? words[at] : code;
    };
}

std::function<QString(const db::Value&)> checkWords() {
    return [](const db::Value& value) {
        return !value.isNull() && value.toBool() ? QStringLiteral("Yes") : QStringLiteral("No");
    };
}

QString fieldTitle(const QString& fieldName) { return db::nameWords(fieldName); }

namespace {

bool isNumeric(db::FieldType t) {
    switch (t) {
    case db::FieldType::LongInt:
    case db::FieldType::Number:
    case db::FieldType::Money:
    case db::FieldType::AutoInc:
    case db::FieldType::Float:
    case db::FieldType::SmallInt: return true;
    default: return false;
    }
}

// Narrower than isNumeric: money and whole-number fields are right-aligned as well, but take no
// part in the counting of decimals and get their text from valueDisplayText.
bool isDecimalNumber(db::FieldType t) { return t == db::FieldType::Number || t == db::FieldType::Float; }

// Decimals a number needs, up to the four it is kept with.
int decimalsOf(const db::Value& v) {
    if (v.isNull())
        return 0;
    // The raw value counts ten-thousandths, so each trailing zero is a decimal not needed: 12.5 is
    // 125000, loses three zeros and needs 1 decimal; 105 is 1050000 and stops at 0. The lower
    // limit on `decimals` also ends the loop for zero, whose remainder stays 0 forever.
    std::int64_t raw = v.toFixed().raw();
    int decimals = 4;
    while (decimals > 0 && raw % 10 == 0) {
        raw /= 10;
        --decimals;
    }
    return decimals;
}

}  // namespace

// The callbacks are in place before the first reload(), which fills the model at once when the
// dataset is already open. Its currentRowChanged signal goes out before a caller can connect to
// it, so whoever builds a model has to ask currentRow() afterwards.
DatasetModel::DatasetModel(db::Dataset& dataset, std::vector<GridColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), m_source(&dataset), m_requested(std::move(columns)) {
    m_source.onStateChange = [this](db::DataSource&) { followState(); };
    m_source.onDataChange = [this](db::DataSource&, const db::Field* f) { followData(f); };
    m_source.onRowsReread = [this](db::DataSource&) {
        if (!m_reading) reload();
    };
    catchUpOnActivation();
    reload();
}

// m_source is declared first and therefore destroyed last, after the rows and columns. Clearing
// the callbacks here keeps a late notification from reaching members that are already gone.
DatasetModel::~DatasetModel() {
    m_source.onStateChange = nullptr;
    m_source.onDataChange = nullptr;
    m_source.onRowsReread = nullptr;
}

bool DatasetModel::editing() const {
    return db::isEditing(dataset());
}

// Runs on every reload, since field positions and types are known only while the dataset is open.
// Requested columns survive a closed dataset, unbound, so their titles still show; with none
// requested a closed dataset gives no columns at all.
void DatasetModel::resolveColumns() {
    m_columns.clear();
    db::Dataset& ds = dataset();
    const bool open = ds.active();
    if (m_requested.empty()) {
        if (!open) return;
        for (int i = 0; i < ds.fieldCount(); ++i)
            m_columns.push_back({{ds.fieldDef(i).name, QString()}, i, ds.fieldDef(i).type});
        return;
    }
    for (const GridColumn& c : m_requested) {
        Column col{c, -1, db::FieldType::Alpha};
        if (open)
            if (std::optional<db::Field> f = ds.findField(c.field)) {
                col.fieldIndex = f->index();
                col.type = f->type();
            }
        m_columns.push_back(col);
    }
}

// Needs one value per column, as readCurrent supplies. The counts only grow here and start again
// from 0 in reload(). With 4 and 3.899 in a column the count goes from 0 to 3, so the first shows
// as 4.000.
void DatasetModel::widenDecimals(const Row& row) {
    for (std::size_t c = 0; c < m_columns.size(); ++c)
        if (isDecimalNumber(m_columns[c].type)) {
            m_columns[c].decimals = std::max(m_columns[c].decimals, decimalsOf(row.values[c]));
            if (m_columns[c].spec.sharesDecimals)
                m_sharedDecimals = std::max(m_sharedDecimals, m_columns[c].decimals);
        }
}

int DatasetModel::shownDecimals(const Column& column) const {
    return column.spec.sharesDecimals ? m_sharedDecimals : column.decimals;
}

// A row being inserted, or an empty dataset, has no stored row to point at, so the bookmark stays
// 0. Columns without a field get a default value to keep `values` aligned with m_columns, which
// data() and widenDecimals index by column.
DatasetModel::Row DatasetModel::readCurrent() const {
    db::Dataset& ds = dataset();
    Row row;
    if (ds.state() != db::Dataset::State::Insert && !ds.isEmpty()) row.bookmark = ds.bookmark();
    row.values.reserve(m_columns.size());
    for (const Column& c : m_columns)
        row.values.push_back(c.fieldIndex >= 0 ? ds.field(c.fieldIndex).value() : db::Value());
    return row;
}

void DatasetModel::reload() {
    // The earlier value is put back at the end instead of plain false, so a reload inside another
    // one does not switch notifications on too soon.
    const bool wasReading = m_reading;
    m_reading = true;
    beginResetModel();
    m_rows.clear();
    m_rowOf.clear();
    m_insertRow = false;
    m_current = -1;
    m_sharedDecimals = 0;
    resolveColumns();
    db::Dataset& ds = dataset();
    if (ds.active()) {
        if (ds.state() == db::Dataset::State::Browse) {
            if (!ds.isEmpty()) {
                // The walk moves the dataset's own cursor, so controls and scroll events are held
                // back and the cursor returns to `here` afterwards. Both guards end inside this
                // block, while m_reading is still true, so whatever they report on release is
                // ignored.
                db::Dataset::ControlsDisabled quiet(ds);
                db::Dataset::ScrollEventsMuted reading(ds);
                const db::Bookmark here = ds.bookmark();
                for (ds.first(); !ds.eof(); ds.next()) {
                    m_rowOf.insert(ds.bookmark(), static_cast<int>(m_rows.size()));
                    m_rows.push_back(readCurrent());
                    widenDecimals(m_rows.back());
                }
                if (ds.bookmarkValid(here)) ds.gotoBookmark(here);
                m_current = m_rowOf.value(here, -1);
            }
        } else {
            // Rows cannot be walked while a row is being changed: show that one.
            m_rows.push_back(readCurrent());
            m_insertRow = ds.state() == db::Dataset::State::Insert;
            m_current = 0;
        }
    }
    m_state = ds.state();
    endResetModel();
    m_reading = wasReading;
    // Sent even when the number is the same as before: a reset makes views drop their current
    // cell, and the grid sets it again on this signal. It has to follow endResetModel, when the
    // new rows exist for the view.
    Q_EMIT currentRowChanged(m_current);
}

void DatasetModel::setCurrent(int row) {
    if (row == m_current) return;
    const int old = m_current;
    m_current = row;
    // The row mark is header data, so both the old and the new row must be announced to have their
    // marks redrawn. The old row may no longer exist, hence the range check.
    if (old >= 0 && old < rowCount()) Q_EMIT headerDataChanged(Qt::Vertical, old, old);
    if (row >= 0) Q_EMIT headerDataChanged(Qt::Vertical, row, row);
    Q_EMIT currentRowChanged(row);
}

void DatasetModel::followState() {
    db::Dataset& ds = dataset();
    if (m_reading) return;
    // Re-enabled controls report the state again; only a new state counts.
    if (ds.state() == m_state) return;
    m_state = ds.state();
    switch (ds.state()) {
    case db::Dataset::State::Inactive:
    case db::Dataset::State::Browse: reload(); return;
    // The held values are still right when an edit starts. The new state was recorded above, so
    // the later return to Browse counts as a change and reloads, which also brings back the stored
    // values of a cancelled row.
    case db::Dataset::State::Edit: return;
    case db::Dataset::State::Insert: {
        if (m_insertRow) return;
        const int row = static_cast<int>(m_rows.size());
        // The new row goes at the end whatever the dataset's order, and gets its proper place from
        // the reload that follows the return to Browse. setCurrent waits until endInsertRows, when
        // views know the row.
        beginInsertRows(QModelIndex(), row, row);
        m_rows.push_back(readCurrent());
        m_insertRow = true;
        endInsertRows();
        setCurrent(row);
        return;
    }
    }
}

void DatasetModel::followData(const db::Field* changed) {
    db::Dataset& ds = dataset();
    if (m_reading || !ds.active()) return;
    if (editing()) {
        if (m_current < 0 || m_current >= rowCount()) return;
        Row fresh = readCurrent();
        Row& row = m_rows[static_cast<std::size_t>(m_current)];
        // A stored row keeps the bookmark it was read with while its values change, as moveTo and
        // m_rowOf find it by that. Only the row being inserted keeps what readCurrent gave, which
        // is 0.
        if (!m_insertRow || m_current != rowCount() - 1) fresh.bookmark = row.bookmark;
        row = std::move(fresh);
        widenDecimals(row);
        Q_EMIT dataChanged(index(m_current, 0), index(m_current, columnCount() - 1));
        return;
    }
    // Outside an edit, a notification about a single field does not move the cursor or trigger a
    // reload; only one without a field is examined further.
    if (changed) return;
    // A plain scroll keeps the rows: same count, and the current row is known
    // and unchanged. Anything else reads them again.
    if (ds.isEmpty() || ds.recordCount() != static_cast<int>(m_rows.size()) || m_insertRow) {
        reload();
        return;
    }
    // Equal counts do not prove equal rows: one deleted and one added leave the number unchanged.
    // An unknown bookmark, or values that differ from the held copy, therefore forces a reload.
    // Only the current row is compared, which keeps scrolling cheap.
    const int row = m_rowOf.value(ds.bookmark(), -1);
    if (row < 0 || readCurrent().values != m_rows[static_cast<std::size_t>(row)].values) {
        reload();
        return;
    }
    setCurrent(row);
}

// True means the wanted row is now current, though perhaps under another number. Callers must read
// currentRow() afterwards instead of reusing `row`. Asking for the row that is already current
// returns at once and leaves an edit in it open.
bool DatasetModel::moveTo(int row) {
    if (row < 0 || row >= rowCount()) return false;
    if (row == m_current) return true;
    db::Dataset& ds = dataset();
    // The row is found again by its bookmark: posting the row being left, or
    // the rows other programs saved meanwhile, may have put it elsewhere.
    const bool stored = !(m_insertRow && row == rowCount() - 1);
    // Copied before anything is written, because the write can lead to reload(), which clears
    // m_rows. The row being inserted has no bookmark to return to.
    const db::Bookmark b = stored ? m_rows[static_cast<std::size_t>(row)].bookmark : 0;
    try {
        if (editing()) {
            auto* table = dynamic_cast<db::Table*>(&ds);
            if (!table) return false;
            // An untouched row is cancelled, so that merely passing through a row in Edit writes
            // nothing.
            if (!ds.modified())
                table->cancel();
            else if (m_rowWriter)
                m_rowWriter(*table);
            else
                postRow(*table, rowWords());
            if (editing()) return false;  // a rule kept the row, or a refusal told
        }
        catchUpWithOthers();
        // Checked only after the write and the catch-up, since either can remove the target row.
        // The model then reads everything again and the caller learns that the move failed.
        if (!stored || !m_rowOf.contains(b) || !ds.bookmarkValid(b)) {
            reload();
            return false;
        }
        ds.gotoBookmark(b);
        // gotoBookmark reports back through followData, which updates m_current. The comparison
        // uses the rebuilt map, not `row`: when moving from row 2 to row 5, if the write puts the
        // edited row at 8, the target is now row 4 and the move still succeeds.
        return m_current == m_rowOf.value(b, -1);
    } catch (const db::DbError& e) {
        showError(e.message());
        return false;
    }
}

// moveTo comes first so that another row's edit is finished before this one starts. A row already
// in edit is left as it is, typed values included. The final check covers an editRow that returns
// without having started the edit.
bool DatasetModel::beginEdit(int row) {
    if (!moveTo(row)) return false;
    if (editing()) return true;
    auto* table = dynamic_cast<db::Table*>(&dataset());
    if (!table) return false;
    try {
        editRow(*table, rowWords());
    } catch (const db::DbError& e) {
        showError(e.message());
        return false;
    }
    return editing();
}

RowSaveWords DatasetModel::rowWords() const {
    RowSaveWords words{{}, QStringLiteral("leave the row again"), QStringLiteral("press Esc")};
    // Columns without a field are left out, as the save has nothing to name there. The stored
    // functions use this model and its column numbers, so the words are good only while the model
    // lives and its columns stay as they are.
    for (int column = 0; column < columnCount(); ++column)
        if (columnBound(column))
            words.fields.push_back({columnField(column), headerData(column, Qt::Horizontal).toString(),
                                    [this, column](const db::Value& v) { return shownText(column, v); }});
    return words;
}

// While the dataset is closed no field could be looked up, so every column in range counts as
// bound.
bool DatasetModel::columnBound(int column) const {
    if (column < 0 || column >= columnCount())
        return false;
    return !dataset().active() || m_columns[static_cast<std::size_t>(column)].fieldIndex >= 0;
}

int DatasetModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int DatasetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant DatasetModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) return {};
    const Column& col = m_columns[static_cast<std::size_t>(index.column())];
    const db::Value& v =
        m_rows[static_cast<std::size_t>(index.row())].values[static_cast<std::size_t>(index.column())];
    switch (role) {
    case Qt::DisplayRole:
        if (col.spec.shows)
            return col.spec.shows(v);
        // A column of numbers shows each with the same decimals: 4.000 beside 3.899.
        if (isDecimalNumber(col.type) && !v.isNull())
            return QString::fromStdString(v.toFixed().toString(col.spec.asTyped ? decimalsOf(v) : shownDecimals(col)));
        return valueDisplayText(col.type, v);
    // The editor starts from the value's own text, without the zeros that display adds to line a
    // column up with its other rows.
    case Qt::EditRole: return col.spec.shows ? col.spec.shows(v) : valueDisplayText(col.type, v);
    case Qt::TextAlignmentRole:
        // A column with its own `shows` text is left-aligned even over a numeric field, because
        // words are displayed there and not the number.
        return isNumeric(col.type) && !col.spec.shows ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                   : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    default: return {};
    }
}

QString DatasetModel::columnField(int column) const {
    return column >= 0 && column < columnCount() ? m_columns[static_cast<std::size_t>(column)].spec.field : QString();
}

QString DatasetModel::shownText(int column, const db::Value& v) const {
    if (column < 0 || column >= columnCount()) return v.toString();
    const Column& col = m_columns[static_cast<std::size_t>(column)];
    return col.spec.shows ? col.spec.shows(v) : valueDisplayText(col.type, v);
}

// The grid deletes its model whenever it detaches or attaches anew, and these functions may be
// kept longer than that. The QPointer turns null then, and the value falls back to its plain text.
// A grid without a model gives an empty list.
std::vector<ShownField> gridFields(const DatasetGrid& grid) {
    std::vector<ShownField> shown;
    const DatasetModel* model = grid.datasetModel();
    for (int c = 0; model && c < model->columnCount(); ++c)
        if (const QString field = model->columnField(c); !field.isEmpty())
            shown.push_back({field, model->headerData(c, Qt::Horizontal).toString(),
                             [m = QPointer<const DatasetModel>(model), c](const db::Value& v) {
                                 return m ? m->shownText(c, v) : v.toString();
                             }});
    return shown;
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Horizontal) {
        if (section < 0 || section >= columnCount()) return {};
        const GridColumn& c = m_columns[static_cast<std::size_t>(section)].spec;
        return c.title.isEmpty() ? fieldTitle(c.field) : c.title;
    }
    // Tested before the current row, because the row being inserted is usually both and should
    // show the star.
    if (m_insertRow && section == rowCount() - 1) return QStringLiteral("*");
    return section == m_current ? QStringLiteral("\u25B6") : QString();
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const Column& column = m_columns[static_cast<std::size_t>(index.column())];
    // Only a Table can be put in edit, and a column with `shows` displays text that is not its
    // stored value, so neither other datasets nor such columns accept typing. setData relies on
    // this check for its static_cast.
    if (m_editable && index.column() >= m_firstEditable && dynamic_cast<db::Table*>(&dataset()) &&
        column.fieldIndex >= 0 && !column.spec.shows)
        f |= Qt::ItemIsEditable;
    return f;
}

bool DatasetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable)) return false;
    // The move may write another row and reload, which rebuilds m_columns; the column reference is
    // therefore taken only afterwards.
    if (!moveTo(index.row())) return false;
    const Column& col = m_columns[static_cast<std::size_t>(index.column())];
    const QString text = value.toString();
    const std::optional<db::Value> v = valueFromText(col.type, text);
    // The text is parsed before the row goes into edit, so a value that cannot be read leaves the
    // dataset as it was.
    if (!v) {
        showError(invalidValueMessage(col.type, text, headerData(index.column(), Qt::Horizontal).toString()));
        return false;
    }
    db::Dataset& ds = dataset();
    try {
        if (!editing()) static_cast<db::Table&>(ds).edit();
        if (!editing()) return false;
        // No dataChanged is emitted here: the held row is refreshed in followData when the dataset
        // reports the change.
        ds.field(col.fieldIndex).setValue(*v);
    } catch (const db::DbError& e) {
        showError(e.message());
        return false;
    }
    return true;
}

// ---- DatasetGrid -----------------------------------------------------------

namespace {
// Counts the scopes alive, so an inner one ending does not cancel the outer. A grid looks at it
// once, in its constructor, and keeps that answer after the scope has ended.
int s_readsOnlyWhenShownScopes = 0;
}

DatasetGrid::ReadsOnlyWhenShownScope::ReadsOnlyWhenShownScope() { ++s_readsOnlyWhenShownScopes; }
DatasetGrid::ReadsOnlyWhenShownScope::~ReadsOnlyWhenShownScope() { --s_readsOnlyWhenShownScopes; }

DatasetGrid::DatasetGrid(QWidget* parent)
    : QTableView(parent), m_readsOnlyWhenShown(s_readsOnlyWhenShownScopes > 0) {
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A list is one stop of the form's Tab chain; the arrows move inside it.
    setTabKeyNavigation(false);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    // Column widths follow the texts of the first rows only, however many there are.
    horizontalHeader()->setResizeContentsPrecision(50);
    // A row being edited catches up once it is written (DatasetModel::moveTo).
    catchUpAsTheClerkSteps(this, [this] { return m_dataset && !db::isEditing(*m_dataset); });
}

DatasetGrid::~DatasetGrid() = default;

// The dataset and columns are stored even when no model is built, as showEvent needs them later.
// Detaching a hidden grid also drops a model left over from the previous dataset.
void DatasetGrid::setDataset(db::Dataset* dataset, std::vector<GridColumn> columns) {
    m_dataset = dataset;
    m_columns = std::move(columns);
    if (m_readsOnlyWhenShown && !isVisible())
        detach();
    else
        attach();
}

void DatasetGrid::showEvent(QShowEvent* event) {
    QTableView::showEvent(event);
    if (m_readsOnlyWhenShown && !m_model && m_dataset)
        attach();
}

void DatasetGrid::hideEvent(QHideEvent* event) {
    if (m_readsOnlyWhenShown)
        detach();
    QTableView::hideEvent(event);
}

void DatasetGrid::detach() {
    if (!m_model)
        return;
    DatasetModel* old = m_model;
    // Cleared before setModel, so that handlers run by the change find no model and return early.
    // The view lets go of the model before it is deleted.
    m_model = nullptr;
    setModel(nullptr);
    delete old;
}

void DatasetGrid::attach() {
    DatasetModel* old = m_model;
    m_model = m_dataset ? new DatasetModel(*m_dataset, m_columns, this) : nullptr;
    setModel(m_model);
    delete old;
    if (!m_model) return;
    // A new model starts with default settings, so the grid keeps its own copies and hands them
    // over each time it attaches.
    m_model->setEditable(m_editable);
    m_model->setRowWriter(m_rowWriter);
    m_model->setFirstEditableColumn(m_firstEditable);
    connect(m_model, &DatasetModel::currentRowChanged, this, &DatasetGrid::selectCurrent);
    connect(m_model, &QAbstractItemModel::modelReset, this, &DatasetGrid::fitColumns);
    // The row being entered widens its columns as it is typed, not only once saved.
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &DatasetGrid::fitColumns);
    connect(m_model, &QAbstractItemModel::dataChanged, this, &DatasetGrid::fitColumns);
    fitColumns();
    // setModel gives the view a new selection model, so this connection has to be made again after
    // each one.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // m_following means selectCurrent is moving the cursor to match the dataset;
                // passing that on to moveTo would send the dataset's own move back to it.
                if (m_following || !current.isValid() || !m_model) return;
                // A move the view made itself keeps the rows it chose (Ctrl+click,
                // Ctrl+Space); only a dataset that lands elsewhere sets them anew.
                m_viewMoving = true;
                const bool moved = m_model->moveTo(current.row());
                m_viewMoving = false;
                // After a refused move, or when the row landed under another number, the view's
                // cursor is brought back to the dataset's row.
                if (!moved || currentIndex().row() != m_model->currentRow()) selectCurrent(m_model->currentRow());
            });
    selectCurrent(m_model->currentRow());
}

void DatasetGrid::fitColumns() {
    // Each column at least as wide as its title, and as the texts of the rows
    // in view up to a third of the grid; never narrowed, so a width set by the
    // dialog or the user holds. A grid showing its columns whole fits each
    // column to its title and texts instead.
    if (!m_model)
        return;
    QHeaderView* header = horizontalHeader();
    const int widest = m_showsColumnsWhole ? 40 * fontMetrics().averageCharWidth()
                                           : std::max(header->defaultSectionSize(), width() / 3);
    std::vector<std::pair<int, int>> cut;  // a column cut at `widest`, and the width of its texts
    for (int column = 0; column < m_model->columnCount(); ++column) {
        const int title = header->sectionSizeHint(column);
        const int values = sizeHintForColumn(column);
        // In a grid 900 pixels wide with a default section of 100, the cap is 300. A title of 80
        // and texts of 450 give 300: a column now at 120 grows to that, one at 350 stays, unless
        // columns are shown whole.
        const int wanted = std::max(title, std::min(values, widest));
        if (header->sectionSize(column) < wanted || m_showsColumnsWhole)
            header->resizeSection(column, wanted);
        if (values > wanted)
            cut.emplace_back(column, values);
    }
    if (!m_showsColumnsWhole)
        return;
    // A column whose texts run past 40 characters shows them whole, left to
    // right, as far as the room the grid may take goes.
    int spare = m_widest - (fullWidth() + 1);
    for (const auto& [column, values] : cut) {
        if (spare <= 0)
            break;
        const int more = std::min(values - header->sectionSize(column), spare);
        header->resizeSection(column, header->sectionSize(column) + more);
        spare -= more;
    }
    // One pixel more for the grid line after the last column.
    setMinimumWidth(std::max(minimumWidth(), std::min(fullWidth() + 1, m_widest)));
}

void DatasetGrid::setShowsColumnsWhole(bool on, int widest) {
    m_showsColumnsWhole = on;
    m_widest = widest;
    fitColumns();
}

void DatasetGrid::setRowWriter(DatasetModel::RowWriter writer) {
    m_rowWriter = std::move(writer);
    if (m_model) m_model->setRowWriter(m_rowWriter);
}

void DatasetGrid::setEditable(bool on) {
    m_editable = on;
    if (m_model) m_model->setEditable(on);
    setEditTriggers(on ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::AnyKeyPressed
                       : QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(on);  // Tab moves from cell to cell only where cells are typed in
}

void DatasetGrid::setFirstEditableColumn(int column) {
    m_firstEditable = column;
    // Raised only, so a remembered column further right is kept. The selectCurrent below then
    // moves a cursor that stands in a key column.
    m_cursorColumn = std::max(m_cursorColumn, column);
    if (m_model) {
        m_model->setFirstEditableColumn(column);
        selectCurrent(m_model->currentRow());
    }
}

void DatasetGrid::commitPendingEdit() {
    if (state() != QAbstractItemView::EditingState) return;
    if (QWidget* editor = indexWidget(currentIndex())) {
        // The text must be committed, which leads to setData, before the editor closes and takes
        // it along.
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

// The scroll bar's width is counted even when it is hidden, so its later appearance does not cover
// part of the last column.
int DatasetGrid::fullWidth() const {
    int width = verticalHeader()->isVisible() ? verticalHeader()->sizeHint().width() : 0;
    for (int c = 0; c < horizontalHeader()->count(); ++c)
        width += columnWidth(c);
    return width + 2 * frameWidth() + verticalScrollBar()->sizeHint().width();
}

void DatasetGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    if (!current.isValid() || !m_model) return;
    // The nested call made by setCurrentIndex arrives with column m_firstEditable, fails this test
    // and records the cursor column, so the redirection happens once. When m_firstEditable lies
    // past the last column there is no cell to go to and the cursor stays.
    if (current.column() < m_firstEditable && m_firstEditable < m_model->columnCount()) {
        // Into the keys: the cursor goes to the first column typed in instead.
        selectionModel()->setCurrentIndex(m_model->index(current.row(), m_firstEditable),
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        return;
    }
    m_cursorColumn = current.column();
}

bool DatasetGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    const EditTriggers opening = DoubleClicked | SelectedClicked | EditKeyPressed | AnyKeyPressed;
    // Only a trigger that is switched on, over an editable cell, with no editor open yet, puts the
    // row in edit; other calls pass straight to the base class.
    if (m_model && index.isValid() && state() != EditingState && (trigger & opening & editTriggers()) &&
        (m_model->flags(index) & Qt::ItemIsEditable)) {
        if (!m_model->beginEdit(index.row())) return false;
        // The edit may have read the rows again: the cell is found anew.
        const QModelIndex cell = m_model->index(m_model->currentRow(), index.column());
        if (!cell.isValid()) return false;
        return QTableView::edit(cell, trigger, event);
    }
    return QTableView::edit(index, trigger, event);
}

void DatasetGrid::selectCurrent(int row) {
    if (!m_model || !selectionModel() || m_viewMoving) return;
    m_following = true;
    if (row < 0) {
        selectionModel()->clearSelection();
    } else {
        // The current cell's column wins; after a reset there is none and the remembered column is
        // used. With column 3 remembered and m_firstEditable at 1 the cursor returns to 3; with 0
        // remembered it goes to 1.
        const int column = std::max(currentIndex().isValid() ? currentIndex().column() : m_cursorColumn,
                                    m_firstEditable);
        const QModelIndex target = m_model->index(row, column);
        selectionModel()->setCurrentIndex(
            target, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        scrollTo(target);
    }
    m_following = false;
}

}  // namespace ledgrix::ui
