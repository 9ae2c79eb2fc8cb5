// Table datasets: a cursor over one stored table (see table_int.h for its
// parts and files, dataset_int.h for how it works). This file opens and
// closes it and holds Table's interface.
#include "platform/db/table_int.h"
#include "platform/db/session.h"

#include <algorithm>

namespace ledgrix::db {

using namespace detail;

// A table name with a directory in front names its data set; else the database name does.
// So does an ":alias:" prefix (":zyn:zynTrip.db").
Database& TableSource::database() const {
    // A slash or backslash wins over a prefix, and whichever separator comes last ends the
    // directory. A name with neither leaves dir empty, which selects databaseName.
    QString dir;
    const qsizetype sep = std::max(tableName.lastIndexOf(QLatin1Char('/')), tableName.lastIndexOf(QLatin1Char('\\')));
    // A separator at position 0 means the root: left(0) would be empty and fall back to
    // databaseName. "/data/zynTrip.db" gives "/data".
    if (sep >= 0) dir = sep == 0 ? QStringLiteral("/") : tableName.left(sep);
    if (dir.isEmpty() && tableName.startsWith(QLatin1Char(':'))) {
        const qsizetype second = tableName.indexOf(QLatin1Char(':'), 1);
        // For ":zyn:zynTrip.db" the second colon is at 4, so mid(1, 3) gives "zyn". With "::" or
        // no second colon dir stays empty.
        if (second > 1) dir = tableName.mid(1, second - 1);
    }
    return defaultSession().database(dir.isEmpty() ? databaseName : dir);
}

std::shared_ptr<const TableLayout> TableSource::storedLayout() const {
    Database& d = database();
    // A Work schema that is not attached counts as having no stored table, so callers get null
    // instead of a lookup.
    if (schema == Schema::Work && !d.impl().workAttached()) return nullptr;
    return d.impl().layout(schema, tableName);
}

void TableImpl::openCursor() {
    const QString& tableName = source.tableName;
    if (tableName.isEmpty()) throw DbError(QStringLiteral("%1 has no table name").arg(self.name()));
    database = &source.database();
    db = &database->impl();
    try {
        db->requireSchema(source.schema);
        // The cursor holds this pointer until it closes, because the writer keeps only a plain
        // pointer to the layout.
        layout = db->layout(source.schema, tableName);
        if (!layout)
            throw DbError(QStringLiteral("Table %1 does not exist in %2").arg(tableName, database->directory()));
        order.open(*layout, layout->index(source.indexName));
        if (!order.index())
            throw DbError(QStringLiteral("Index %1 not found in %2").arg(source.indexName, layout->def.fileName));
        fields = layout->def.fields;
        sqlFetch = "SELECT " + layout->columnList + " FROM " + layout->qualified + " WHERE rowid = ?";
        writer.open(*db, *layout);
        check.open(*db, *layout);
        readAhead.open(*layout);
        order.compile(activeFilter());
        counter = db->counterSlot(layout->counterKey);
        list.see(version());
    } catch (...) {
        // A failed open leaves these members as on a closed cursor: database() then reports the
        // table closed, and definition() reads storage again.
        database = nullptr;
        db = nullptr;
        layout.reset();
        fields.clear();
        throw;
    }
    list.invalidate();
    current = 0;
    // Registered last, so an open that threw above has left no handle behind to remove.
    db->addHandle(this);
}

void TableImpl::closeCursor() {
    check.close();
    // The handle must go while db is still set. The test lets a cursor that never opened, or is
    // already closed, pass through here.
    if (db) db->removeHandle(this);
    db = nullptr;
    database = nullptr;
    layout.reset();
    order.close();
    list.release();
    current = 0;
    counter = nullptr;
    readAhead.close();
}

namespace {
// The unchecked cast holds because the constructor below installs a TableImpl.
TableImpl& timpl(const Dataset& d) { return static_cast<TableImpl&>(d.impl()); }
}  // namespace

Table::Table(const QString& name, const QString& tableName, const QString& databaseName) : Dataset(name) {
    m_impl = std::make_unique<TableImpl>(*this, tableName, databaseName);
}

// Closed here, while the object is still a whole Table, since the implementation was built on
// *this and calls back into it.
Table::~Table() { m_impl->close(true); }

QString Table::databaseName() const { return timpl(*this).source.databaseName; }

void Table::setDatabaseName(const QString& name) {
    // The source is read when the cursor opens. Changed under an open cursor, it would no longer
    // match the layout and statements in use.
    if (active()) throw DbError(QStringLiteral("Cannot change the database of %1 while it is open").arg(this->name()));
    timpl(*this).source.databaseName = name;
}

QString Table::tableName() const { return timpl(*this).source.tableName; }

void Table::setTableName(const QString& name) {
    if (active()) throw DbError(QStringLiteral("Cannot change the table of %1 while it is open").arg(this->name()));
    timpl(*this).source.tableName = name;
}

void Table::setSchema(Schema schema) {
    if (active()) throw DbError(QStringLiteral("Cannot change the schema of %1 while it is open").arg(this->name()));
    timpl(*this).source.schema = schema;
}

Schema Table::schema() const { return timpl(*this).source.schema; }

Database& Table::database() const {
    TableImpl& t = timpl(*this);
    if (!t.database) throw DbError(QStringLiteral("%1 is closed").arg(name()));
    return *t.database;
}

TableDef Table::definition() const {
    TableImpl& t = timpl(*this);
    // An open cursor answers from the layout it opened with, a closed one from storage.
    if (t.layout) return t.layout->def;
    auto l = t.source.storedLayout();
    if (!l) throw DbError(QStringLiteral("Table %1 does not exist").arg(t.source.tableName));
    return l->def;
}

bool Table::exists() const {
    TableImpl& t = timpl(*this);
    if (t.layout) return true;
    try {
        return t.source.storedLayout() != nullptr;
    } catch (const DbError&) {
        // A lookup that fails with a DbError is reported as no table, so callers need no handler
        // for that error.
        return false;
    }
}

QString Table::indexName() const { return timpl(*this).source.indexName; }
void Table::setIndexName(const QString& name) { timpl(*this).setIndexName(name); }

QStringList Table::indexFieldNames() const {
    TableImpl& t = timpl(*this);
    // While open, the key columns are positions in fields and are turned back into names.
    if (const IndexLayout* index = t.order.index()) {
        QStringList out;
        for (const OrderColumn& c : index->keyColumns) out.append(t.fields[static_cast<std::size_t>(c.field)].name);
        return out;
    }
    const TableDef def = definition();
    // An empty index name means the primary index, which findIndex skips. The result points into
    // def, so def has to stay alive until the field list is copied.
    const IndexDef* ix = t.source.indexName.isEmpty() ? def.primaryIndex() : def.findIndex(t.source.indexName);
    return ix ? ix->fields : QStringList();
}

void Table::setRange(const Values& start, const Values& end) { timpl(*this).setRange(start, end); }
void Table::cancelRange() { timpl(*this).cancelRange(); }
bool Table::hasRange() const { return timpl(*this).order.hasRange(); }
bool Table::findKey(const Values& key) { return timpl(*this).findKey(key); }
void Table::findNearest(const Values& key) { timpl(*this).findNearest(key); }
void Table::insert() { timpl(*this).insert(); }
// Same as insert(): posting a new row invalidates the row list, so where the insert began does not
// fix its place.
void Table::append() { timpl(*this).insert(); }
void Table::edit() { timpl(*this).edit(); }
void Table::post() { timpl(*this).postRecord(); }
void Table::cancel() { timpl(*this).cancelRecord(); }
// During an insert this cancels the new row instead, and with no current row it throws.
void Table::deleteRecord() { timpl(*this).deleteRecord(); }
void Table::emptyTable() { timpl(*this).emptyTable(); }

}  // namespace ledgrix::db
