// Values in storage: declared types, conversions on the way in and out, and
// the derived parts of table layouts.
#include "platform/db/db_int.h"

#include <cstring>
#include <limits>
#include <stdexcept>

namespace ledgrix::db::detail {

// The byte count is passed along, so text with an embedded zero character is not cut short there.
std::string utf8(const QString& s) {
    const QByteArray b = s.toUtf8();
    return std::string(b.constData(), static_cast<std::size_t>(b.size()));
}

// A quote inside the name is doubled, so a"b becomes "a""b" and cannot end the identifier early.
std::string quoteIdent(const QString& name) {
    std::string out = "\"";
    for (char c : utf8(name)) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

std::string schemaName(Schema s) { return s == Schema::Work ? "work" : "main"; }

// Bytes above ASCII stay as they are, so UTF-8 text remains valid. The counter keys of
// makeLayout() and the list names looked up by expandListParams() are folded this way.
std::string lowerAscii(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

namespace {

struct TypeInfo {
    FieldType type;
    const char* name;     // first word of the declared type and of the layout JSON
    const char* affinity; // the word that gives the column its affinity
};

// Declared types join both words, as in "DATE TEXT". The second word matters to SQLite: a bare
// DATE would get numeric affinity, while TEXT keeps ISO dates as text. ALPHA stands first because
// info() falls back to the first row.
constexpr TypeInfo Types[] = {
    {FieldType::Alpha, "ALPHA", "VARCHAR"},   {FieldType::LongInt, "LONGINT", "INTEGER"},
    {FieldType::Number, "NUMBER", "REAL"},    {FieldType::Money, "MONEY", "REAL"},
    {FieldType::Date, "DATE", "TEXT"},        {FieldType::Time, "TIME", "TEXT"},
    {FieldType::Timestamp, "TIMESTAMP", "TEXT"}, {FieldType::Logical, "LOGICAL", "INTEGER"},
    {FieldType::Memo, "MEMO", "TEXT"},        {FieldType::AutoInc, "AUTOINC", "INTEGER"},
    {FieldType::Float, "FLOAT", "REAL"},      {FieldType::SmallInt, "SMALLINT", "INTEGER"},
};

const TypeInfo& info(FieldType t) {
    for (const TypeInfo& i : Types)
        if (i.type == t) return i;
    return Types[0];
}

// A value the field refuses; the table is added by the dataset that knows it.
[[noreturn]] void refuse(const FieldDef& f, Refusal::Kind kind, const QString& value, int limit = 0,
                         const char* what = "") {
    Refusal r;
    r.kind = kind;
    r.fields = QStringList{f.name};
    r.values = QStringList{value};
    r.limit = limit;
    r.what = QLatin1String(what);
    throw FieldValueError(r, storedNamesText(r));
}

[[noreturn]] void badValue(const Value& v, const FieldDef& f, const char* what) {
    refuse(f, Refusal::Kind::NotValid, v.toString(), 0, what);
}

// `word` must already be upper case, as only `a` is folded. The length is passed separately
// because the first word of a declared type is followed by more text, not by a terminator.
bool asciiUpperEquals(const char* a, std::size_t n, const char* word) {
    if (std::strlen(word) != n) return false;
    for (std::size_t i = 0; i < n; ++i) {
        char c = a[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c != word[i]) return false;
    }
    return true;
}

int asciiFold(QChar c) {
    const ushort u = c.unicode();
    return (u >= 'a' && u <= 'z') ? u - 'a' + 'A' : u;
}

// A UTF-16 unit moved so that comparing the first differing units of two
// texts orders them by code point, as SQLite orders UTF-8 text: surrogates
// (code points above U+FFFF) go after U+E000..U+FFFF.
int codePointRank(int unit) {
    // Surrogates D800..DFFF move to F800..FFFF, and E000..FFFF moves down to D800..F7FF, so the
    // ranks stay distinct. U+FF5E gets F75E and U+1F600, whose first unit is D83D, gets F83D: the
    // higher code point sorts later, although its raw unit is smaller.
    if (unit >= 0xD800 && unit < 0xE000) return unit + 0x2000;
    if (unit >= 0xE000) return unit - 0x800;
    return unit;
}

}  // namespace

const char* fieldTypeName(FieldType t) { return info(t).name; }

// The whole name must match a row of the table, in any letter case. On false, `t` is left
// unchanged.
bool fieldTypeFromName(const QString& name, FieldType& t) {
    for (const TypeInfo& i : Types)
        if (name.compare(QLatin1String(i.name), Qt::CaseInsensitive) == 0) {
            t = i.type;
            return true;
        }
    return false;
}

// An Alpha field of size 30 gives "ALPHA VARCHAR(30)", a date "DATE TEXT". fieldTypeFromDeclared()
// reads the type and size back from this text. SQLite does not enforce the length;
// convertForField() checks it when asked to.
std::string declaredType(const FieldDef& f) {
    const TypeInfo& i = info(f.type);
    std::string out = std::string(i.name) + " " + i.affinity;
    if (f.type == FieldType::Alpha || f.type == FieldType::Memo) {
        out += '(';  // piece by piece, as GCC 12 warns falsely of "(" + string at -O3
        out += std::to_string(f.size);
        out += ')';
    }
    return out;
}

// For "ALPHA VARCHAR(30)" the scan stops at the space with n = 5, the number after the parenthesis
// gives size 30, and the first word matches Alpha. A null `decl`, which SQLite returns for
// expressions, yields false, so Statement::column() reads such a column untyped.
bool fieldTypeFromDeclared(const char* decl, FieldType& type, int& size) {
    if (!decl) return false;
    size = 0;
    std::size_t n = 0;
    while (decl[n] && decl[n] != ' ' && decl[n] != '(') ++n;
    if (const char* paren = std::strchr(decl, '('); paren) size = std::atoi(paren + 1);
    for (const TypeInfo& i : Types)
        if (asciiUpperEquals(decl, n, i.name)) {
            // "TIME" and "DATE" alone are plain SQL types too; ours always carry the affinity word.
            type = i.type;
            return true;
        }
    // Plain SQL types of tables made by SQL.
    std::string upper = decl;
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    // The tests run in order over the whole text, and the first hit wins. INT comes first, as in
    // SQLite's own affinity rules, so BIGINT becomes LongInt.
    if (upper.find("INT") != std::string::npos) { type = FieldType::LongInt; return true; }
    if (upper.find("CHAR") != std::string::npos || upper.find("TEXT") != std::string::npos ||
        upper.find("CLOB") != std::string::npos) {
        type = FieldType::Alpha;
        // VARCHAR(40) keeps its 40, while a plain TEXT column has no number and gets 255.
        if (size == 0) size = 255;
        return true;
    }
    if (upper.find("REAL") != std::string::npos || upper.find("FLOA") != std::string::npos ||
        upper.find("DOUB") != std::string::npos || upper.find("NUMERIC") != std::string::npos ||
        upper.find("DECIMAL") != std::string::npos) {
        type = FieldType::Number;
        return true;
    }
    // Types such as BLOB or DATETIME match nothing here and are left for the caller to read by
    // storage class.
    return false;
}

// Several field types share one kind. What still sets them apart, such as the narrower range of
// SmallInt, is applied in convertForField().
Value::Kind valueKindFor(FieldType t) {
    switch (t) {
    case FieldType::Alpha:
    case FieldType::Memo: return Value::Kind::Text;
    case FieldType::LongInt:
    case FieldType::AutoInc:
    case FieldType::SmallInt: return Value::Kind::Integer;
    case FieldType::Number:
    case FieldType::Money:
    case FieldType::Float: return Value::Kind::Fixed;
    case FieldType::Date: return Value::Kind::Date;
    case FieldType::Time: return Value::Kind::Time;
    case FieldType::Timestamp: return Value::Kind::DateTime;
    case FieldType::Logical: return Value::Kind::Bool;
    }
    return Value::Kind::Text;
}

// Turns a value into the kind its field holds, or throws FieldValueError naming the field. Null
// passes for each type, so whether a field must be filled is not decided here. Conversion failures
// arrive as standard exceptions and are turned into refusals at the end.
Value convertForField(const Value& v, const FieldDef& f, bool checkLength) {
    if (v.isNull()) return v;
    const Value::Kind want = valueKindFor(f.type);
    // Text and integers go on even when the kind already fits, because their length or range still
    // has to be checked.
    if (v.kind() == want && want != Value::Kind::Text && want != Value::Kind::Integer) return v;
    try {
        switch (want) {
        case Value::Kind::Text: {
            const QString s = v.toString();
            // size() counts UTF-16 units, so a character above U+FFFF uses two of the field's
            // places. Only Alpha has this limit; Memo text passes at whatever length.
            if (checkLength && f.type == FieldType::Alpha && s.size() > f.size)
                refuse(f, Refusal::Kind::TooLong, s, f.size);
            return Value(s);
        }
        case Value::Kind::Integer: {
            const std::int64_t n = v.toInt();
            // SmallInt holds -32768 to 32767, and the other integer types hold the 32-bit range.
            // 40000 is therefore refused for SmallInt but accepted for LongInt, although Value
            // itself carries 64 bits.
            const std::int64_t lo = f.type == FieldType::SmallInt ? std::numeric_limits<std::int16_t>::min()
                                                                  : std::numeric_limits<std::int32_t>::min();
            const std::int64_t hi = f.type == FieldType::SmallInt ? std::numeric_limits<std::int16_t>::max()
                                                                  : std::numeric_limits<std::int32_t>::max();
            if (n < lo || n > hi)
                refuse(f, Refusal::Kind::OutOfRange, QString::number(n));
            return Value(n);
        }
        case Value::Kind::Fixed: return Value(v.toFixed());
        case Value::Kind::Date: {
            // A day count is a date from the blank day 0 to 31/12/9999; one past
            // it (or below 0) is no date a field could hold or be compared with.
            static const std::int32_t lastDay = Date::fromYmd(9999, 12, 31).dayCount();
            const Date d = v.toDate();
            if (d.dayCount() < 0 || d.dayCount() > lastDay) badValue(v, f, "date or time");
            return Value(d);
        }
        case Value::Kind::Time: return Value(v.toTime());
        case Value::Kind::DateTime: return Value(v.toDateTime());
        case Value::Kind::Bool: return Value(v.toBool());
        case Value::Kind::Null: break;
        }
    } catch (const std::overflow_error&) {
        // A whole number too large for an amount, refused as an integer field refuses one.
        refuse(f, Refusal::Kind::OutOfRange, v.toString());
    } catch (const std::invalid_argument&) {
        badValue(v, f, want == Value::Kind::Integer ? "integer value"
                       : want == Value::Kind::Fixed ? "number"
                       : want == Value::Kind::Bool  ? "logical value"
                                                    : "date or time");
    }
    // Reached only through the Null case, which valueKindFor() does not return; both handlers
    // above end in a throw.
    return v;
}

// Writes each kind in the form the declared column types expect: logicals as integers, amounts as
// doubles, dates and times as text. The readers below rely on these forms, so a change here needs
// the matching change in readTyped().
void bindValue(sqlite3_stmt* s, int pos, const Value& v) {
    int rc = SQLITE_OK;
    switch (v.kind()) {
    case Value::Kind::Null: rc = sqlite3_bind_null(s, pos); break;
    case Value::Kind::Integer:
    case Value::Kind::Bool: rc = sqlite3_bind_int64(s, pos, v.toInt()); break;
    case Value::Kind::Fixed: rc = sqlite3_bind_double(s, pos, v.toFixed().toDouble()); break;
    case Value::Kind::Text:
    case Value::Kind::Date:
    case Value::Kind::Time: {
        const std::string t = v.kind() == Value::Kind::Text ? utf8(v.toString())
                              : v.kind() == Value::Kind::Date ? v.toDate().toIso()
                                                              : v.toTime().toText();
        // SQLITE_TRANSIENT makes SQLite copy the text during the call, which is needed because `t`
        // is gone when this block ends. An empty string still binds as empty text, not as NULL,
        // since data() is not a null pointer.
        rc = sqlite3_bind_text(s, pos, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
        break;
    }
    case Value::Kind::DateTime: {
        const std::string t = v.toDateTime().toIso();
        rc = sqlite3_bind_text(s, pos, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
        break;
    }
    }
    if (rc != SQLITE_OK)
        throw DbError(QStringLiteral("Cannot bind parameter %1: %2")
                          .arg(pos)
                          .arg(QString::fromUtf8(sqlite3_errstr(rc))),
                      rc);
}

namespace {

// A stored value to read: a result column of a statement, or a value SQLite
// hands a hook. Both read the same way.
struct ColumnSource {
    // Borrowed, not owned: the statement must stay on the same row while this is in use.
    sqlite3_stmt* s;
    int col;
    int type() const { return sqlite3_column_type(s, col); }
    sqlite3_int64 int64() const { return sqlite3_column_int64(s, col); }
    double real() const { return sqlite3_column_double(s, col); }
    const unsigned char* text() const { return sqlite3_column_text(s, col); }
    int bytes() const { return sqlite3_column_bytes(s, col); }
};

// Its members must keep the names and meanings of those in ColumnSource, because the templates
// below call them on either type.
struct ValueSource {
    sqlite3_value* v;
    int type() const { return sqlite3_value_type(v); }
    sqlite3_int64 int64() const { return sqlite3_value_int64(v); }
    double real() const { return sqlite3_value_double(v); }
    const unsigned char* text() const { return sqlite3_value_text(v); }
    int bytes() const { return sqlite3_value_bytes(v); }
};

// text() before bytes(): the length is that of the text form.
template <class Source>
QString sourceText(const Source& src) {
    const auto* p = reinterpret_cast<const char*>(src.text());
    return QString::fromUtf8(p, src.bytes());
}

// The view lies in SQLite's memory and lasts only until the value is converted again or the
// statement moves on. readTyped() parses it at once and keeps none of it. When there is no text,
// the view is empty but its pointer is still usable.
template <class Source>
std::string_view sourceView(const Source& src) {
    const auto* p = reinterpret_cast<const char*>(src.text());
    return std::string_view(p ? p : "", static_cast<std::size_t>(src.bytes()));
}

// `type`: the value's storage class, as src.type() gave it.
template <class Source>
Value fixedFromSource(const Source& src, int type) {
    if (type == SQLITE_INTEGER) {
        const sqlite3_int64 n = src.int64();
        // Dividing the limits by Scale tests whether n * Scale fits in 64 bits without doing the
        // multiplication, which could itself overflow.
        if (n > std::numeric_limits<std::int64_t>::max() / Fixed::Scale ||
            n < std::numeric_limits<std::int64_t>::min() / Fixed::Scale)
            throw DbError(QStringLiteral("Stored number %1 is out of range").arg(n));
        return Value(Fixed::fromInt(n));
    }
    // Text in an amount column comes this way too. SQLite converts the number it starts with, so
    // '12.5 kg' reads as 12.5 and 'abc' as 0.
    const double d = src.real();
    try {
        return Value(Fixed::fromDouble(d));
    } catch (const std::exception&) {
        throw DbError(QStringLiteral("Stored number %1 is out of range").arg(d));
    }
}

// Reads a value by the field's type, allowing for a storage class that does not match it. A date,
// time, timestamp or logical text that cannot be parsed comes back as Null, while an amount out of
// range throws DbError.
template <class Source>
Value readTyped(const Source& src, FieldType t) {
    // Taken before any other access, since a conversion by SQLite leaves the reported type
    // undefined.
    const int type = src.type();
    if (type == SQLITE_NULL) return Value();
    switch (t) {
    case FieldType::Alpha:
    case FieldType::Memo: return Value(sourceText(src));
    case FieldType::LongInt:
    case FieldType::AutoInc:
    case FieldType::SmallInt:
        // SQLite's own conversion would cut 2.7 down to 2. Going through Fixed rounds it to 3, and
        // exact halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
        if (type == SQLITE_FLOAT) return Value(roundQuotient(Fixed::fromDouble(src.real()).raw(),
                                                             Fixed::Scale, Rounding::HalfEven));
        return Value(static_cast<std::int64_t>(src.int64()));
    case FieldType::Number:
    case FieldType::Money:
    case FieldType::Float: return fixedFromSource(src, type);
    case FieldType::Date: {
        if (type == SQLITE_INTEGER) return Value(Date::fromDayCount(static_cast<int>(src.int64())));
        std::string_view v = sourceView(src);
        // Only the first ten characters count, so a stored "2024-03-15 10:20:00" reads as the date
        // 2024-03-15. A shorter text is passed whole.
        if (auto d = Date::fromIso(v.substr(0, 10)); d) return Value(*d);
        return Value();
    }
    case FieldType::Time: {
        if (auto tm = TimeOfDay::fromText(sourceView(src)); tm) return Value(*tm);
        return Value();
    }
    case FieldType::Timestamp: {
        if (auto dt = ledgrix::DateTime::fromIso(sourceView(src)); dt) return Value(*dt);
        return Value();
    }
    case FieldType::Logical:
        // Words have to go through Value::toBool(), because SQLite would convert a text such as
        // 'True' to the integer 0 and make it false.
        if (type == SQLITE_TEXT) {
            try {
                return Value(Value(sourceText(src)).toBool());
            } catch (const std::invalid_argument&) {
                return Value();
            }
        }
        // Anything but zero is true, so -1 and 1 both read as true.
        return Value(src.int64() != 0);
    }
    return Value();
}

}  // namespace

Value readColumn(sqlite3_stmt* s, int col, FieldType t) { return readTyped(ColumnSource{s, col}, t); }

Value readStoredValue(sqlite3_value* v, FieldType t) { return readTyped(ValueSource{v}, t); }

// With no field type to go by, the storage class decides. A date comes back as its ISO text and a
// logical as an integer. Blobs share the last case with text and are decoded as UTF-8.
Value readColumnUntyped(sqlite3_stmt* s, int col) {
    const ColumnSource src{s, col};
    switch (src.type()) {
    case SQLITE_NULL: return Value();
    case SQLITE_INTEGER: return Value(static_cast<std::int64_t>(src.int64()));
    case SQLITE_FLOAT: return fixedFromSource(src, SQLITE_FLOAT);
    default: return Value(sourceText(src));
    }
}

// Lets values of different kinds match when they stand for the same amount: Integer 5 and Fixed 5
// both have the key 5 * Scale. A null on one side only is kept away from compareValues().
bool sameFieldValue(const Value& a, const Value& b) {
    return a == b || (!a.isNull() && !b.isNull() && compareValues(a, b) == 0);
}

// Returns -1, 0 or 1. Nulls equal each other and come before all other values, as in SQLite's
// ascending order. With `nocase` only a to z fold, so "abc" equals "ABC" but "é" differs from "É".
int compareValues(const Value& a, const Value& b, bool nocase) {
    if (a.isNull() || b.isNull()) return a.isNull() == b.isNull() ? 0 : (a.isNull() ? -1 : 1);
    const bool aText = a.kind() == Value::Kind::Text, bText = b.kind() == Value::Kind::Text;
    if (aText && bText) {
        const QString x = a.toString(), y = b.toString();
        const qsizetype n = std::min(x.size(), y.size());
        for (qsizetype i = 0; i < n; ++i) {
            const int cx = nocase ? asciiFold(x[i]) : x[i].unicode();
            const int cy = nocase ? asciiFold(y[i]) : y[i].unicode();
            // The first differing unit decides. The rank is needed only here, because equal units
            // have equal ranks.
            if (cx != cy) return codePointRank(cx) < codePointRank(cy) ? -1 : 1;
        }
        // One text is the start of the other, or they are equal; the shorter goes first, so "AB"
        // precedes "ABC".
        return x.size() == y.size() ? 0 : (x.size() < y.size() ? -1 : 1);
    }
    if (aText != bText) return aText ? 1 : -1;  // numbers before text, as SQLite orders them
    // Brings both sides to one whole-number scale. Amounts count in units of 1/Scale, dates and
    // times in seconds: day 2 at 01:00 is 2 * 86400 + 3600 = 176400, and a plain date equals its
    // own midnight. The two families use different units, so comparing an amount with a date has
    // no useful meaning. Int128 keeps a large 64-bit integer times Scale from overflowing.
    auto key = [](const Value& v) -> Int128 {
        switch (v.kind()) {
        case Value::Kind::Fixed: return v.toFixed().raw();
        case Value::Kind::Integer:
        case Value::Kind::Bool: return static_cast<Int128>(v.toInt()) * Fixed::Scale;
        case Value::Kind::Date: return static_cast<Int128>(v.toDate().dayCount()) * 86400;
        case Value::Kind::DateTime: {
            const ledgrix::DateTime dt = v.toDateTime();
            return static_cast<Int128>(dt.date.dayCount()) * 86400 + dt.time.seconds;
        }
        case Value::Kind::Time: return v.toTime().seconds;
        default: return 0;
        }
    };
    const Int128 x = key(a), y = key(b);
    return x < y ? -1 : (x > y ? 1 : 0);
}

// ---- layouts

const IndexLayout* TableLayout::index(const QString& name) const {
    // An empty name asks for the table's main order and therefore gets a result even without a
    // primary index.
    if (name.isEmpty()) {
        for (const IndexLayout& ix : indexes)
            if (ix.def.primary) return &ix;
        return &naturalOrder;
    }
    // The primary index is reachable only through the empty name, even if its definition carries a
    // name of its own.
    for (const IndexLayout& ix : indexes)
        if (!ix.def.primary && ix.def.name.compare(name, Qt::CaseInsensitive) == 0) return &ix;
    // Callers must be ready for null when the name is unknown. A non-null result points into this
    // layout and lives no longer than it does.
    return nullptr;
}

namespace {

// Writes the columns as an ORDER BY clause, a negative field number standing for the rowid. For
// Name without case and then the rowid it gives ORDER BY "Name" COLLATE NOCASE, rowid.
std::string orderText(const TableLayout& t, const std::vector<OrderColumn>& cols, bool reverse) {
    std::string out = "ORDER BY ";
    for (std::size_t i = 0; i < cols.size(); ++i) {
        if (i) out += ", ";
        const OrderColumn& c = cols[i];
        out += c.field < 0 ? std::string("rowid") : quoteIdent(t.def.fields[static_cast<std::size_t>(c.field)].name);
        if (c.nocase) out += " COLLATE NOCASE";
        // Reversing flips each column, not just the first: an ascending one gets DESC and a
        // descending one loses it. Only then is the reverse clause the exact mirror of the forward
        // one.
        if (c.desc != reverse) out += " DESC";
    }
    return out;
}

}  // namespace

// Derives the names, column list and sort orders from a table definition. The steps depend on each
// other: orderText() reads the field names from t->def, and secondary indexes need the primary key
// columns collected beforehand. An index that names an unknown field throws DbError, so no partial
// layout is returned.
std::shared_ptr<TableLayout> makeLayout(const TableDef& def, Schema schema, const QString& sqlName) {
    auto t = std::make_shared<TableLayout>();
    t->def = def;
    t->schema = schema;
    t->sqlName = sqlName;
    t->qualified = quoteIdent(QString::fromStdString(schemaName(schema))) + "." + quoteIdent(sqlName);
    // Lower case because SQLite ignores ASCII case in table names: zynTrip and ZYNTRIP in the main
    // schema both give "main.zyntrip".
    t->counterKey = schemaName(schema) + "." + lowerAscii(utf8(sqlName));
    for (std::size_t i = 0; i < def.fields.size(); ++i) {
        if (i) t->columnList += ",";
        t->columnList += quoteIdent(def.fields[i].name);
        if (def.fields[i].type == FieldType::AutoInc) t->hasAutoInc = true;
    }
    // Case folding only means something for text; numeric and date columns
    // keep the plain collation so that "=" and ranges on them use the index.
    auto folds = [&](int fi, bool caseInsensitive) {
        const FieldType type = def.fields[static_cast<std::size_t>(fi)].type;
        return caseInsensitive && (type == FieldType::Alpha || type == FieldType::Memo);
    };
    const IndexDef* primary = def.primaryIndex();
    std::vector<OrderColumn> pkCols;
    if (primary)
        for (const QString& f : primary->fields) {
            const int fi = def.fieldIndex(f);
            if (fi < 0) throw DbError(QStringLiteral("Primary index of %1 names unknown field %2").arg(def.fileName, f));
            // These columns serve as tie-breakers for the other indexes and are ascending there,
            // even when the primary index itself is descending.
            pkCols.push_back({fi, folds(fi, primary->caseInsensitive), false});
        }
    auto addIndex = [&](const IndexDef& ix) {
        IndexLayout l;
        l.def = ix;
        // SQLite index names are unique within a schema, not within a table. The table name in
        // front lets two tables each have an index of the same name.
        l.sqlName = quoteIdent(sqlName + QStringLiteral("__") + (ix.primary ? QStringLiteral("primary") : ix.name));
        for (const QString& f : ix.fields) {
            const int fi = def.fieldIndex(f);
            if (fi < 0)
                throw DbError(QStringLiteral("Index %1 of %2 names unknown field %3")
                                  .arg(ix.name.isEmpty() ? QStringLiteral("(primary)") : ix.name, def.fileName, f));
            l.keyColumns.push_back({fi, folds(fi, ix.caseInsensitive), ix.descending});
        }
        l.order = l.keyColumns;
        // Rows with equal key fields would otherwise come in no fixed order, and the reverse
        // clause need not mirror the forward one. The primary key columns settle such ties, or the
        // rowid when there is no primary index.
        if (!ix.primary) {
            if (pkCols.empty()) {
                l.order.push_back({-1, false, false});
            } else {
                for (const OrderColumn& pc : pkCols) {
                    bool present = false;
                    for (const OrderColumn& kc : l.keyColumns)
                        if (kc.field == pc.field) present = true;
                    // A column already in the key cannot break a tie. With primary key Code, an
                    // index on City sorts by City, Code, while one on City, Code stays as it is.
                    if (!present) l.order.push_back(pc);
                }
            }
        }
        // Built from `order`, not `keyColumns`, so it has to follow the tie-breakers above.
        l.orderBy = orderText(*t, l.order, false);
        l.orderByReverse = orderText(*t, l.order, true);
        t->indexes.push_back(std::move(l));
    };
    if (primary) addIndex(*primary);
    for (const IndexDef& ix : def.indexes)
        if (!ix.primary) addIndex(ix);
    // Stands in for a missing primary index: index() returns it for the empty name, so it is
    // marked primary and sorts by rowid alone. Its keyColumns stay empty, as it has no key fields.
    t->naturalOrder.order = {{-1, false, false}};
    t->naturalOrder.orderBy = "ORDER BY rowid";
    t->naturalOrder.orderByReverse = "ORDER BY rowid DESC";
    t->naturalOrder.def.primary = true;
    return t;
}

}  // namespace ledgrix::db::detail
