// What all datasets share: states, events, data sources, fields and filters.
#include "platform/db/dataset_int.h"

#include <algorithm>
#include <stdexcept>

namespace ledgrix::db {

using namespace detail;

namespace {

// Calls one handler of each data source that is still attached when its turn
// comes (a handler may detach others); an Abort ends only that handler.
template <typename Handler, typename... Args>
void tellSources(const std::vector<DataSource*>& sources, Handler DataSource::*handler, Args... args) {
    // `sources` is the dataset's live list and changes as handlers attach or detach, which would
    // upset a loop over it. The copy fixes who gets a turn: a source attached during the round is
    // not told in it.
    const std::vector<DataSource*> list = sources;
    for (DataSource* src : list) {
        // The pointer is looked up in the live list before it is followed, because a source that
        // has left may already be destroyed. The order of the two tests matters.
        if (std::find(sources.begin(), sources.end(), src) == sources.end() || !(src->*handler)) continue;
        try {
            (src->*handler)(*src, args...);
        } catch (const Abort&) {
        }
    }
}

}  // namespace

// ---------------------------------------------------------------- Impl

void Dataset::Impl::requireActive() const {
    if (state == State::Inactive)
        throw DbError(QStringLiteral("Cannot perform this operation on a closed dataset (%1)").arg(self.name()));
}

// Returns false only when the handler threw Abort, which callers of a "before" event take as a
// veto. Other exceptions pass through, and a missing handler agrees.
bool Dataset::Impl::fire(const Handler& h) {
    if (!h) return true;
    // The scroll events are known by their address, so callers must pass the dataset's own member
    // and not a copy of it, or muting has no effect. A muted event counts as agreed to.
    if (scrollEventsMuted > 0 && (&h == &self.beforeScroll || &h == &self.afterScroll)) return true;
    const Handler copy = h;  // a handler may replace itself
    try {
        copy(self);
    } catch (const Abort&) {
        return false;
    }
    return true;
}

// Works as fire() does, except that an Abort naming a field is also passed to the sources'
// onPostRefused, so that they can point at that field. Either kind of Abort returns false.
bool Dataset::Impl::firePostRule(const Handler& h) {
    if (!h) return true;
    const Handler copy = h;
    try {
        copy(self);
    } catch (const Abort& refusal) {
        if (refusal.field().isEmpty()) return false;
        const std::vector<DataSource*> list = sources;
        for (DataSource* src : list)
            if (std::find(sources.begin(), sources.end(), src) != sources.end() && src->onPostRefused)
                src->onPostRefused(*src, refusal.field());
        return false;
    }
    return true;
}

// With controls disabled the state still changes, only silently; the outermost ControlsDisabled
// guard tells the sources when it ends.
void Dataset::Impl::setState(State s) {
    if (s == state) return;
    state = s;
    if (controlsDisabled > 0) return;
    tellSources(sources, &DataSource::onStateChange);
}

// A null `field` stands for the whole record; setFieldValue() passes the one field it changed.
void Dataset::Impl::notifyData(const Field* field) {
    if (controlsDisabled > 0) return;
    tellSources(sources, &DataSource::onDataChange, field);
}

// Sources first hear that the rows were read again, then about the record: as a scroll when the
// cursor landed on another row, otherwise as a plain data change.
void Dataset::Impl::notifyRowsReread(bool movedRow) {
    if (controlsDisabled == 0)
        tellSources(sources, &DataSource::onRowsReread);
    if (state != State::Browse) return;  // a handler began an edit
    if (movedRow)
        afterScrollEvents();
    else
        notifyData(nullptr);
}

// Unlike in tellSources(), an Abort here ends the whole round: the sources after it are not asked,
// and the caller gets false.
bool Dataset::Impl::updateRecord() {
    const std::vector<DataSource*> list = sources;
    for (DataSource* src : list) {
        if (std::find(sources.begin(), sources.end(), src) == sources.end() || !src->onUpdateRecord) continue;
        try {
            src->onUpdateRecord(*src);
        } catch (const Abort&) {
            return false;
        }
    }
    return true;
}

// Settles an edit before the cursor moves: a modified record is posted, an untouched one is
// cancelled. False means the dataset is still not in Browse, for instance because the post was
// refused, and the caller must then leave the cursor where it is.
bool Dataset::Impl::checkBrowseMode() {
    if (state == State::Edit || state == State::Insert) {
        if (modified) postRecord();
        else cancelRecord();
    }
    return state == State::Browse;
}

void Dataset::Impl::open() {
    if (state != State::Inactive) return;
    // The handler may itself have opened the dataset, so the state is tested again after it;
    // opening the cursor twice is avoided that way.
    if (!fire(self.beforeOpen) || state != State::Inactive) return;
    openCursor();
    row.assign(fields.size(), Value());
    dropPending();
    buffer.clear();
    modified = false;
    // Set directly and not through setState(), so that toFirst() works on a dataset in Browse
    // before any source is told of it.
    state = State::Browse;
    try {
        toFirst();
    } catch (...) {
        closeCursor();
        state = State::Inactive;
        throw;
    }
    // Back to Inactive for a moment, because setState() does nothing when the state is the same
    // already. This way the sources get their onStateChange, and only once the first row is in
    // place.
    state = State::Inactive;
    setState(State::Browse);
    fire(self.afterOpen);
    // The afterOpen handler may have closed the dataset again, and then there is no record to
    // announce.
    if (state == State::Inactive) return;
    afterScrollEvents();
}

// A quiet close fires no events and tells no source. Nothing here posts an edit in progress: its
// buffer is cleared with the rest, so a caller who wants it kept must post first.
void Dataset::Impl::close(bool quiet) {
    if (state == State::Inactive) return;
    if (!quiet && (!fire(self.beforeClose) || state == State::Inactive)) return;
    closeCursor();
    fields.clear();
    row.clear();
    dropPending();
    pending.texts.clear();
    buffer.clear();
    modified = false;
    // A closed dataset stands at both ends, so a loop that runs until eof() ends at once.
    bof = eof = true;
    if (quiet) {
        state = State::Inactive;
        return;
    }
    setState(State::Inactive);
    fire(self.afterClose);
}

void Dataset::Impl::first() {
    requireActive();
    // The state is tested again after beforeScroll, since that handler may have begun an edit or
    // closed the dataset. The other moves below do the same.
    if (!checkBrowseMode() || !fire(self.beforeScroll) || state != State::Browse) return;
    toFirst();
    afterScrollEvents();
}

void Dataset::Impl::last() {
    requireActive();
    if (!checkBrowseMode() || !fire(self.beforeScroll) || state != State::Browse) return;
    toLast();
    afterScrollEvents();
}

void Dataset::Impl::next() { moveBy(1); }
void Dataset::Impl::prior() { moveBy(-1); }

// Returns the rows actually moved, with the sign of the direction: -5 from the third row moves two
// rows up and returns -2. At an end, with nothing moved, the sources are not told, but afterScroll
// still fires.
int Dataset::Impl::moveBy(int distance) {
    requireActive();
    if (!checkBrowseMode() || !fire(self.beforeScroll) || state != State::Browse) return 0;
    int moved = 0;
    while (distance > 0 && toNext()) { --distance; ++moved; }
    while (distance < 0 && toPrior()) { ++distance; --moved; }
    if (moved != 0) notifyData(nullptr);
    fire(self.afterScroll);
    return moved;
}

void Dataset::Impl::gotoBookmark(Bookmark b) {
    requireActive();
    if (!checkBrowseMode()) return;
    // Checked after the edit is settled, because a post can change which rows qualify, and before
    // beforeScroll, so a bookmark that is gone throws without that event.
    if (!qualifies(b)) throw DbError(QStringLiteral("Record not found: the bookmarked row of %1 is gone").arg(self.name()));
    if (!fire(self.beforeScroll) || state != State::Browse) return;
    toBookmark(b);
    afterScrollEvents();
}

// Wrong arguments throw before the edit is settled or any event fires. A search that finds nothing
// returns false after beforeScroll has fired, and afterScrollEvents() is not called.
bool Dataset::Impl::locate(const QStringList& names, const Values& values, bool caseInsensitive) {
    requireActive();
    if (names.size() != static_cast<qsizetype>(values.size()) || names.isEmpty())
        throw DbError(QStringLiteral("Locate on %1 needs one value per field").arg(self.name()));
    std::vector<int> idx;
    for (const QString& n : names) {
        const int i = fieldIndex(n);
        if (i < 0) throw DbError(QStringLiteral("Field %1 not found in %2").arg(n, self.name()));
        idx.push_back(i);
    }
    if (!checkBrowseMode() || !fire(self.beforeScroll) || state != State::Browse) return false;
    if (!locateRow(idx, values, caseInsensitive)) return false;
    afterScrollEvents();
    return true;
}

void Dataset::Impl::applyFilterChange() {
    if (state == State::Inactive) return;
    // The result is not used: the new restriction has to reach the cursor even when the edit could
    // not be settled. In that case the test below keeps the cursor from moving to the first row.
    checkBrowseMode();
    restrictionChanged();
    if (state != State::Browse) return;
    toFirst();
    afterScrollEvents();
}

namespace {
// What replaceFilter() puts back when the new filter cannot be applied.
struct FilterState {
    QString text;
    Filter filter;
    bool on;
};
}  // namespace

// Parsing comes before anything is stored, so text that fails to parse leaves the present filter
// in force.
void Dataset::Impl::setFilterText(const QString& text) { replaceFilter(text, Filter::parse(text)); }

// A filter given as an object has no text, so filterText() is empty after this.
void Dataset::Impl::setFilter(const Filter& f) { replaceFilter(QString(), f); }

void Dataset::Impl::replaceFilter(const QString& text, Filter f) {
    const FilterState old{filterText, filter, filtered};
    filterText = text;
    filter = std::move(f);
    // On a closed or unfiltered dataset the filter is only remembered.
    if (state == State::Inactive || !filtered) return;
    try {
        // A trial run: if the cursor cannot take the new filter, the old one is put back and
        // applied again before the error goes on. Only after that does applyFilterChange() settle
        // the edit and move, so a refused filter neither posts nor cancels it.
        restrictionChanged();
    } catch (...) {
        filterText = old.text;
        filter = old.filter;
        restrictionChanged();
        throw;
    }
    applyFilterChange();
}

void Dataset::Impl::setFiltered(bool on) {
    if (on == filtered) return;
    filtered = on;
    if (state == State::Inactive) return;
    try {
        restrictionChanged();
    } catch (...) {
        // The early return above has ruled out equal values, so `!on` is the old setting.
        filtered = !on;
        restrictionChanged();
        throw;
    }
    applyFilterChange();
}

// Returns -1 when there is no such field. An exact match wins over one that differs in case: with
// fields "Rate" and "RATE", asking for "RATE" finds the second, though a search ignoring case
// would stop at the first.
int Dataset::Impl::fieldIndex(const QString& name) const {
    for (std::size_t i = 0; i < fields.size(); ++i)  // the usual case: spelled as defined
        if (fields[i].name == name) return static_cast<int>(i);
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
    return -1;
}

void Dataset::Impl::setFieldValue(int index, const Value& v) {
    requireActive();
    if (state != State::Edit && state != State::Insert)
        throw DbError(QStringLiteral("Dataset %1 is not in edit or insert mode").arg(self.name()));
    if (index < 0 || index >= static_cast<int>(fields.size()))
        throw DbError(QStringLiteral("No field %1 in %2").arg(index).arg(self.name()));
    try {
        // The conversion comes before the assignment and the flags, so a refused value leaves the
        // buffer, `modified` and `assigned` as they were.
        buffer[static_cast<std::size_t>(index)] = convertForField(v, fields[static_cast<std::size_t>(index)]);
    } catch (const FieldValueError& e) {
        if (!e.refusal()) throw;
        // The conversion sees only the field, so the table's name is added here, and the error is
        // made anew from the completed refusal, logged and thrown in place of the first.
        Refusal refusal = *e.refusal();
        refusal.table = storedTable();
        const FieldValueError worded(refusal, e.engineText(), e.code());
        logRefusal(worded);
        throw worded;
    }
    modified = true;
    // `assigned` gets its size at the first assignment. It marks fields that were set at all, even
    // to the value they already had.
    if (assigned.size() != buffer.size()) assigned.assign(buffer.size(), false);
    assigned[static_cast<std::size_t>(index)] = true;
    const Field f(self, index);
    notifyData(&f);
}

// Returns a reference into the edit buffer or the current row, so it must be copied if it is to
// outlast the next move, edit or sync. In Browse, sync() runs first so that the row is up to date;
// during an edit the buffer answers alone.
const Value& Dataset::Impl::fieldValue(int index) {
    if (state == State::Browse) sync();
    if (index < 0 || index >= static_cast<int>(fields.size()))
        throw DbError(QStringLiteral("No field %1 in %2").arg(index).arg(self.name()));
    const auto i = static_cast<std::size_t>(index);
    if (state == State::Edit || state == State::Insert) return buffer[i];
    // A row's texts can wait as raw bytes and become a Value only when first read.
    if (pending.count > 0 && pending.spans[i].pending) decodeText(i);
    return row[i];
}

void Dataset::Impl::decodeText(std::size_t i) {
    PendingTexts::Span& s = pending.spans[i];
    const char* bytes = pending.bytes.data() + s.offset;
    const auto size = static_cast<qsizetype>(s.size);
    if (pending.texts.size() <= i) pending.texts.resize(fields.size());
    // The slot's buffer is used again only if nobody else shares it and it is large enough. A
    // string handed out earlier that still shares it therefore keeps its text.
    QString& text = pending.texts[i];
    unsigned char high = 0;
    // ORs all bytes together, so that one comparison tells whether any has its top bit set: "Ab"
    // gives 0x41 | 0x62 = 0x63, plain ASCII, while "é" (0xC3 0xA9) gives 0xEB and takes the UTF-8
    // path.
    for (qsizetype k = 0; k < size; ++k) high |= static_cast<unsigned char>(bytes[k]);
    if (high < 0x80) {
        // ASCII reads the same in UTF-8 and UTF-16: widen each byte.
        if (!text.isDetached() || text.capacity() < size) text = QString(size, Qt::Uninitialized);
        else text.resize(size);
        char16_t* out = reinterpret_cast<char16_t*>(text.data());
        for (qsizetype k = 0; k < size; ++k) out[k] = static_cast<unsigned char>(bytes[k]);
    } else {
        text = QString::fromUtf8(bytes, size);
    }
    row[i] = Value(text);
    s.pending = false;
    // `count` must equal the number of spans still marked pending: fieldValue() skips the spans at
    // zero, and decodePending() stops there.
    --pending.count;
}

void Dataset::Impl::decodePending() {
    for (std::size_t i = 0; i < pending.spans.size() && pending.count > 0; ++i)
        if (pending.spans[i].pending) decodeText(i);
}

// ---------------------------------------------------------------- Field

QString Field::name() const { return m_dataset->fieldDef(m_index).name; }
FieldType Field::type() const { return m_dataset->fieldDef(m_index).type; }
int Field::size() const { return m_dataset->fieldDef(m_index).size; }
// A Field holds its dataset and an index but no value, so each read goes to the row the cursor is
// on at that moment.
bool Field::isNull() const { return m_dataset->impl().fieldValue(m_index).isNull(); }
Value Field::value() const { return m_dataset->impl().fieldValue(m_index); }

namespace {
// Turns the std::invalid_argument of a failed conversion into a FieldValueError that names the
// field; other exceptions pass unchanged.
template <typename F>
auto converted(const Field& f, const Value& v, F fn) {
    try {
        return fn(v);
    } catch (const std::invalid_argument& e) {
        throw FieldValueError(QStringLiteral("Field %1: %2").arg(f.name(), QString::fromUtf8(e.what())));
    }
}
}  // namespace

std::int64_t Field::asInt() const {
    return converted(*this, m_dataset->impl().fieldValue(m_index), [](const Value& v) { return v.toInt(); });
}
Fixed Field::asFixed() const {
    return converted(*this, m_dataset->impl().fieldValue(m_index), [](const Value& v) { return v.toFixed(); });
}
QString Field::asString() const { return m_dataset->impl().fieldValue(m_index).toString(); }
Date Field::asDate() const {
    return converted(*this, m_dataset->impl().fieldValue(m_index), [](const Value& v) { return v.toDate(); });
}
bool Field::asBool() const {
    return converted(*this, m_dataset->impl().fieldValue(m_index), [](const Value& v) { return v.toBool(); });
}
void Field::setValue(const Value& v) { m_dataset->impl().setFieldValue(m_index, v); }

// ---------------------------------------------------------------- DataSource

DataSource::DataSource(Dataset* dataset) { setDataset(dataset); }
// Leaving the dataset's list here keeps dead pointers out of it, which the lookups before each
// handler call rely on.
DataSource::~DataSource() { setDataset(nullptr); }

// Keeps both sides of the link in step: the source leaves the old list before it joins the new
// one. Setting the same dataset again does nothing, so a source is listed once. No handler is
// called on attaching.
void DataSource::setDataset(Dataset* dataset) {
    if (dataset == m_dataset) return;
    if (m_dataset) {
        auto& v = m_dataset->impl().sources;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }
    m_dataset = dataset;
    if (m_dataset) m_dataset->impl().sources.push_back(this);
}

// ---------------------------------------------------------------- Dataset

Dataset::Dataset(const QString& name) : m_name(name) {}

Dataset::~Dataset() {
    if (!m_impl) return;
    // Copied because setDataset(nullptr) erases the source from this very list. It must happen
    // here, while m_impl is still alive, since the erase goes through it.
    const std::vector<DataSource*> list = m_impl->sources;
    for (DataSource* s : list) s->setDataset(nullptr);
}

void Dataset::open() { m_impl->open(); }
void Dataset::close() { m_impl->close(); }
Dataset::State Dataset::state() const { return m_impl->state; }
bool Dataset::modified() const { return m_impl->modified; }
void Dataset::first() { m_impl->first(); }
void Dataset::last() { m_impl->last(); }
void Dataset::next() { m_impl->next(); }
void Dataset::prior() { m_impl->prior(); }
int Dataset::moveBy(int distance) { return m_impl->moveBy(distance); }

bool Dataset::eof() const {
    // Even this const query can read rows again: in Browse it first catches up with changes to the
    // table. During an edit it does not, so the record being edited stays put.
    if (m_impl->state == State::Browse) m_impl->sync();
    return m_impl->eof;
}

bool Dataset::bof() const {
    if (m_impl->state == State::Browse) m_impl->sync();
    return m_impl->bof;
}

bool Dataset::isEmpty() const {
    if (m_impl->state == State::Inactive) return true;
    // A record being inserted counts, even though no row is stored yet.
    if (m_impl->state == State::Insert) return false;
    m_impl->sync();
    return !m_impl->hasRow();
}

int Dataset::recordCount() const {
    m_impl->requireActive();
    if (m_impl->state == State::Browse) m_impl->sync();
    return m_impl->count();
}

int Dataset::recNo() const {
    if (m_impl->state == State::Inactive) return 0;
    if (m_impl->state == State::Browse) m_impl->sync();
    // position() counts from 0 and record numbers from 1, which leaves 0 for a closed dataset.
    return m_impl->position() + 1;
}

Bookmark Dataset::bookmark() const {
    m_impl->requireActive();
    if (m_impl->state == State::Browse) m_impl->sync();
    return m_impl->currentBookmark();
}

// Answers false for a closed dataset or the bookmark 0 instead of throwing, so it can be asked
// before gotoBookmark().
bool Dataset::bookmarkValid(Bookmark b) const {
    if (m_impl->state == State::Inactive || b == 0) return false;
    return m_impl->qualifies(b);
}

void Dataset::gotoBookmark(Bookmark b) { m_impl->gotoBookmark(b); }

int Dataset::fieldCount() const { return static_cast<int>(m_impl->fields.size()); }

QStringList Dataset::fieldNames() const {
    QStringList out;
    for (const FieldDef& f : m_impl->fields) out.append(f.name);
    return out;
}

std::optional<Field> Dataset::findField(const QString& name) const {
    const int i = m_impl->fieldIndex(name);
    if (i < 0) return std::nullopt;
    // A Field can also write, so it needs a dataset that is not const; one taken from a const
    // Dataset can still set values.
    return Field(const_cast<Dataset&>(*this), i);
}

Field Dataset::field(const QString& name) const {
    const int i = m_impl->fieldIndex(name);
    if (i < 0) {
        // close() clears the field list, so on a closed dataset no name is found; the separate
        // text tells that from a misspelled name.
        if (m_impl->state == State::Inactive)
            throw DbError(QStringLiteral("Field %1 not found: %2 is closed").arg(name, m_name));
        throw DbError(QStringLiteral("Field %1 not found in %2").arg(name, m_name));
    }
    return Field(const_cast<Dataset&>(*this), i);
}

Field Dataset::field(int index) const {
    if (index < 0 || index >= fieldCount()) throw DbError(QStringLiteral("No field %1 in %2").arg(index).arg(m_name));
    return Field(const_cast<Dataset&>(*this), index);
}

// The reference points into the field list and is no longer valid once the dataset closes.
const FieldDef& Dataset::fieldDef(int index) const {
    if (index < 0 || index >= fieldCount()) throw DbError(QStringLiteral("No field %1 in %2").arg(index).arg(m_name));
    return m_impl->fields[static_cast<std::size_t>(index)];
}

QString Dataset::filterText() const { return m_impl->filterText; }
void Dataset::setFilterText(const QString& text) { m_impl->setFilterText(text); }
void Dataset::setFilter(const Filter& filter) { m_impl->setFilter(filter); }
bool Dataset::filtered() const { return m_impl->filtered; }
void Dataset::setFiltered(bool on) { m_impl->setFiltered(on); }

bool Dataset::locate(const QStringList& fields, const Values& values, bool caseInsensitive) {
    return m_impl->locate(fields, values, caseInsensitive);
}

// A counter and not a flag, so guards can nest: the scroll events come back when the last one
// ends.
Dataset::ScrollEventsMuted::ScrollEventsMuted(Dataset& ds) : m_ds(ds) { ++m_ds.impl().scrollEventsMuted; }
Dataset::ScrollEventsMuted::~ScrollEventsMuted() { --m_ds.impl().scrollEventsMuted; }

Dataset::ControlsDisabled::ControlsDisabled(Dataset& ds) : m_ds(ds) { ++m_ds.impl().controlsDisabled; }

Dataset::ControlsDisabled::~ControlsDisabled() {
    Impl& d = m_ds.impl();
    // Only the outermost guard tells the sources. It always sends the state change, since whether
    // the state moved in the meantime was not noted, and then one change of the whole record if
    // the dataset is open.
    if (--d.controlsDisabled > 0) return;
    try {
        const std::vector<DataSource*> list = d.sources;
        for (DataSource* s : list)
            if (s->onStateChange) s->onStateChange(*s);
        if (d.state != State::Inactive) d.notifyData(nullptr);
    } catch (...) {
        // Notifications from a destructor must not throw.
    }
}

}  // namespace ledgrix::db
