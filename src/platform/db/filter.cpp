// Filters: the program's filter texts parsed into a tree, compiled to SQL for
// tables and evaluated on rows for queries, with one meaning for both:
// a blank field is unequal to every value and fails <, <=, >, >=; "= null"
// (or = '') asks for blank; 'abc*' matches texts that begin with abc.
#include "platform/db/dataset_int.h"

#include <algorithm>

namespace ledgrix::db {

using namespace detail;

namespace {

using NodePtr = std::shared_ptr<const Filter::Node>;

// Nodes are const once made and held by shared pointer, so joining filters can hang existing trees
// under a new node without copying them.
NodePtr makeNode(Filter::Node n) { return std::make_shared<const Filter::Node>(std::move(n)); }

// A node joining `a` and `b` by `kind` (and, or).
NodePtr joinNodes(Filter::Node::Kind kind, NodePtr a, NodePtr b) {
    // The operands keep their order, `a` to the left of `b`; chainTerms relies on this to list
    // terms as they were written.
    Filter::Node n;
    n.kind = kind;
    n.a = std::move(a);
    n.b = std::move(b);
    return makeNode(std::move(n));
}

// A recursive descent parser with one method per level of binding: parseOr calls parseAnd, which
// calls parseFactor. So "a = 1 or b = 2 and c = 3" groups as a = 1 or (b = 2 and c = 3). Syntax
// errors leave by exception, and field names are not looked up here.
class Parser {
public:
    explicit Parser(const QString& text) : m_text(text) {}

    // Blank text gives a null root, which the rest of the engine reads as "every row". Text left
    // over after a whole expression is refused rather than ignored: "a = 1 b = 2" fails at
    // position 7, the b.
    NodePtr parse() {
        skip();
        if (m_pos >= m_text.size()) return nullptr;
        NodePtr n = parseOr();
        skip();
        if (m_pos < m_text.size()) error(QStringLiteral("unexpected text"));
        return n;
    }

private:
    // A reference, not a copy: the text must outlive the parser, as it does in Filter::parse,
    // where the parser lasts for one expression.
    const QString& m_text;
    qsizetype m_pos = 0;

    [[noreturn]] void error(const QString& what) const {
        // Positions are told from 1. The filter text and the reason go in by one two-argument
        // arg() call, so a "%3" inside the filter text is not itself replaced.
        throw DbError(QStringLiteral("Filter syntax error at position %1 in \"%2\": %3").arg(m_pos + 1).arg(m_text, what));
    }
    void skip() {
        while (m_pos < m_text.size() && m_text[m_pos].isSpace()) ++m_pos;
    }
    static bool identStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
    static bool identChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }
    // Matches a whole word in any case and moves past it. The character after it must not continue
    // an identifier, or "order = 1" would be read as "or" followed by "der". On a mismatch at most
    // leading blanks are consumed, so the caller can try something else.
    bool keyword(const char* word) {
        skip();
        const QString w = QString::fromLatin1(word);
        if (m_text.mid(m_pos, w.size()).compare(w, Qt::CaseInsensitive) != 0) return false;
        const qsizetype end = m_pos + w.size();
        if (end < m_text.size() && identChar(m_text[end])) return false;
        m_pos = end;
        return true;
    }

    // operand { word operand }, joined from the left into nodes of `kind`.
    NodePtr parseChain(const char* word, Filter::Node::Kind kind, NodePtr (Parser::*operand)()) {
        NodePtr left = (this->*operand)();
        // Joining from the left turns "a or b or c" into Or(Or(a, b), c), the shape evalFilter
        // walks without deep recursion.
        while (keyword(word))
            left = joinNodes(kind, left, (this->*operand)());
        return left;
    }
    NodePtr parseOr() { return parseChain("or", Filter::Node::Kind::Or, &Parser::parseAnd); }
    NodePtr parseAnd() { return parseChain("and", Filter::Node::Kind::And, &Parser::parseFactor); }
    NodePtr parseFactor() {
        skip();
        if (keyword("not")) {
            Filter::Node n;
            n.kind = Filter::Node::Kind::Not;
            // NOT takes a single factor and so binds tighter than AND: "not a = 1 and b = 2" means
            // (not a = 1) and b = 2. Repeated NOTs nest.
            n.a = parseFactor();
            return makeNode(std::move(n));
        }
        if (m_pos < m_text.size() && m_text[m_pos] == QLatin1Char('(')) {
            ++m_pos;
            NodePtr inner = parseOr();
            skip();
            if (m_pos >= m_text.size() || m_text[m_pos] != QLatin1Char(')')) error(QStringLiteral("')' expected"));
            ++m_pos;
            return inner;
        }
        // field op literal, or literal op field
        Filter::Node n;
        n.kind = Filter::Node::Kind::Compare;
        QString field;
        // When no field name stands here, parseField returns false having passed over blanks at
        // most, so parseLiteral can read the same word again as a value, as in "null = State".
        bool fieldFirst = parseField(field);
        Value literal;
        bool prefix = false;
        if (!fieldFirst) parseLiteral(literal, prefix);
        Filter::Op op = parseOp();
        if (fieldFirst) {
            parseLiteral(literal, prefix);
        } else {
            if (!parseField(field)) error(QStringLiteral("field name expected"));
            // literal op field == field flipped-op literal
            switch (op) {
            // "5 < Qty" is kept as Qty > 5. Equality and inequality read the same from both sides
            // and need no change.
            case Filter::Op::Lt: op = Filter::Op::Gt; break;
            case Filter::Op::Gt: op = Filter::Op::Lt; break;
            case Filter::Op::Le: op = Filter::Op::Ge; break;
            case Filter::Op::Ge: op = Filter::Op::Le; break;
            default: break;
            }
        }
        n.field = field;
        n.op = op;
        n.value = literal;
        // The prefix meaning belongs to = and <> alone. With an ordering operator the star is
        // already cut off and the flag is dropped, so "Name >= 'abc*'" compares with 'abc'.
        n.prefix = prefix && (op == Filter::Op::Eq || op == Filter::Op::Ne);
        return makeNode(std::move(n));
    }
    // Brackets allow names with spaces and names spelled like keywords, such as [Tax Rate] or
    // [Not]; the name ends at the first closing bracket. Without brackets a keyword is no field
    // name, which keeps true, false and null available as literals.
    bool parseField(QString& out) {
        skip();
        if (m_pos >= m_text.size()) return false;
        if (m_text[m_pos] == QLatin1Char('[')) {
            const qsizetype end = m_text.indexOf(QLatin1Char(']'), m_pos);
            if (end < 0) error(QStringLiteral("']' expected"));
            out = m_text.mid(m_pos + 1, end - m_pos - 1);
            m_pos = end + 1;
            return true;
        }
        if (!identStart(m_text[m_pos])) return false;
        const qsizetype start = m_pos;
        qsizetype end = m_pos;
        while (end < m_text.size() && identChar(m_text[end])) ++end;
        const QString word = m_text.mid(start, end - start);
        for (const char* kw : {"true", "false", "null", "and", "or", "not"})
            if (word.compare(QLatin1String(kw), Qt::CaseInsensitive) == 0) return false;
        out = word;
        m_pos = end;
        return true;
    }
    Filter::Op parseOp() {
        skip();
        auto at = [&](const char* s) {
            const QString w = QString::fromLatin1(s);
            if (m_text.mid(m_pos, w.size()) == w) {
                m_pos += w.size();
                return true;
            }
            return false;
        };
        // The two-character operators are tried first: testing "<" earlier would take the first
        // half of "<=" or "<>" and leave the rest to be misread as a value.
        if (at("<>") || at("!=")) return Filter::Op::Ne;
        if (at("<=")) return Filter::Op::Le;
        if (at(">=")) return Filter::Op::Ge;
        if (at("=")) return Filter::Op::Eq;
        if (at("<")) return Filter::Op::Lt;
        if (at(">")) return Filter::Op::Gt;
        error(QStringLiteral("comparison operator expected"));
    }
    // Sets `out` to the value and `prefix` to true for text ending in a star; `prefix` is
    // otherwise left alone, so the caller must start it at false.
    void parseLiteral(Value& out, bool& prefix) {
        skip();
        if (m_pos >= m_text.size()) error(QStringLiteral("value expected"));
        const QChar c = m_text[m_pos];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            QString s;
            qsizetype i = m_pos + 1;
            for (;;) {
                if (i >= m_text.size()) error(QStringLiteral("unterminated text"));
                if (m_text[i] == c) {
                    // A doubled quote stands for one quote within the text: 'O''Brien' reads as
                    // O'Brien. The other kind of quote is an ordinary character here.
                    if (i + 1 < m_text.size() && m_text[i + 1] == c) {
                        s += c;
                        i += 2;
                        continue;
                    }
                    break;
                }
                s += m_text[i++];
            }
            m_pos = i + 1;
            // Only a star at the very end is a wildcard, and just one is removed; 'a*c' is
            // compared as it stands.
            if (s.endsWith(QLatin1Char('*'))) {
                prefix = true;
                s.chop(1);
            }
            out = Value(s);
            // A lone '*' would otherwise leave empty text, the same as '' which asks for blank.
            // Storing the star together with the prefix flag keeps the two apart for anyText.
            if (prefix && s.isEmpty()) out = Value(QStringLiteral("*"));  // marks "any text"
            return;
        }
        if (keyword("true")) { out = Value(true); return; }
        if (keyword("false")) { out = Value(false); return; }
        if (keyword("null")) { out = Value(); return; }
        qsizetype i = m_pos;
        if (i < m_text.size() && (m_text[i] == QLatin1Char('-') || m_text[i] == QLatin1Char('+'))) ++i;
        const qsizetype digits = i;
        while (i < m_text.size() && (m_text[i].isDigit() || m_text[i] == QLatin1Char('.'))) ++i;
        // Unquoted words that are not keywords end up here too, since no digit was found. m_pos
        // has not moved, so the error points at the start of the bad value.
        if (i == digits) error(QStringLiteral("value expected"));
        const QString num = m_text.mid(m_pos, i - m_pos);
        // A decimal point selects Fixed, its absence a 64-bit integer. A whole number beyond that
        // range, such as 9223372036854775808, is refused instead of being cut.
        if (num.contains(QLatin1Char('.'))) {
            auto f = Fixed::parse(num.toStdString());
            if (!f) error(QStringLiteral("bad number"));
            out = Value(*f);
        } else {
            bool ok = false;
            const qlonglong v = num.toLongLong(&ok);
            if (!ok) error(QStringLiteral("bad number"));
            out = Value(static_cast<std::int64_t>(v));
        }
        m_pos = i;
    }
};

bool isTextField(const FieldDef& f) { return f.type == FieldType::Alpha || f.type == FieldType::Memo; }

bool anyText(const Filter::Node& n) {
    return n.prefix && n.value.kind() == Value::Kind::Text && n.value.toString() == QLatin1String("*");
}

// With `negate` the operator is replaced by its opposite, < by >=. That opposite alone is still
// not true for a blank column, so compileCompare adds the IS NULL test beside it.
const char* sqlOp(Filter::Op op, bool negate) {
    switch (op) {
    case Filter::Op::Eq: return negate ? "<>" : "=";
    case Filter::Op::Ne: return negate ? "=" : "<>";
    case Filter::Op::Lt: return negate ? ">=" : "<";
    case Filter::Op::Gt: return negate ? "<=" : ">";
    case Filter::Op::Le: return negate ? ">" : "<=";
    case Filter::Op::Ge: return negate ? "<" : ">=";
    }
    return "=";
}

}  // namespace

// Neither the field name nor the value is checked here, as the fields are not known yet; a
// mismatch shows when the filter is compiled, evaluated or checked.
Filter Filter::compare(const QString& field, Op op, const Value& value) {
    Node n;
    n.kind = Node::Kind::Compare;
    n.field = field;
    n.op = op;
    n.value = value;
    Filter f;
    f.m_root = makeNode(std::move(n));
    return f;
}

Filter Filter::parse(const QString& text) {
    Filter f;
    f.m_root = Parser(text).parse();
    return f;
}

// An empty filter matches every row, so it adds nothing to an AND and the other operand is
// returned as it is.
Filter operator&&(Filter a, Filter b) {
    if (!a.m_root) return b;
    if (!b.m_root) return a;
    a.m_root = joinNodes(Filter::Node::Kind::And, a.m_root, b.m_root);
    return a;
}

// If either side matches every row, so does the alternative, and the result is the empty filter
// rather than the other operand.
Filter operator||(Filter a, Filter b) {
    if (!a.m_root || !b.m_root) return Filter();
    a.m_root = joinNodes(Filter::Node::Kind::Or, a.m_root, b.m_root);
    return a;
}

Filter operator!(Filter a) {
    Filter::Node n;
    n.kind = Filter::Node::Kind::Not;
    n.a = a.m_root;  // null child: "every row", so this matches none
    Filter f;
    f.m_root = makeNode(std::move(n));
    return f;
}

// Emptiness is about the root, not about the rows matched: the negation of an empty filter has a
// root and is not empty.
bool Filter::isEmpty() const { return !m_root; }

namespace detail {

// Converts the literal to the field's type, for the SQL and the row evaluation alike, so both
// compare the same value. The result can be null even when the literal was not, so callers test
// the returned value for blank. FieldValueError derives from DbError, so its handler has to stand
// first.
Value filterLiteral(const Filter::Node& n, const FieldDef& f) {
    if (n.value.isNull()) return n.value;
    const QString engineText = QStringLiteral("Filter value '%1' does not suit field %2").arg(n.value.toString(), f.name);
    try {
        return convertForField(n.value, f, false);
    } catch (const FieldValueError& e) {
        // The value the field refused, said as the field refuses it (by its caption).
        if (e.refusal()) throw FieldValueError(*e.refusal(), engineText, e.code());
        throw DbError(engineText);
    } catch (const DbError&) {
        throw DbError(engineText);
    }
}

// Finds the field by name in any case and returns its position, the first match winning.
// evalCompare uses the same position in the row, so a row must hold its values in the order of
// `fields`.
int filterField(const Filter::Node& n, const std::vector<FieldDef>& fields) {
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (fields[i].name.compare(n.field, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
    throw DbError(QStringLiteral("Field %1 in the filter does not exist").arg(n.field));
}

namespace {

// The operands of a chain of one kind (a OR b OR c ...), however it nests,
// gathered without recursion so that any number of alternatives compiles flat.
std::vector<const Filter::Node*> chainTerms(const Filter::Node* n) {
    std::vector<const Filter::Node*> terms, pending{n};
    while (!pending.empty()) {
        const Filter::Node* t = pending.back();
        pending.pop_back();
        if (t && t->kind == n->kind) {
            // `b` goes on the stack before `a` so that `a` comes off first and the terms come out
            // left to right: Or(Or(x, y), z) gives x, y, z. Null children are kept as terms, since
            // they mean "every row".
            pending.push_back(t->b.get());
            pending.push_back(t->a.get());
        } else {
            terms.push_back(t);
        }
    }
    return terms;
}

// QString counts UTF-16 units, and a character outside the basic plane takes two. Taking such a
// pair as one step keeps it whole and matches the counting of SQLite's substr. Text shorter than
// asked for is returned entire.
QString codePointPrefix(const QString& text, qsizetype codePoints) {
    qsizetype i = 0;
    for (qsizetype seen = 0; i < text.size() && seen < codePoints; ++seen)
        i += (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ? 2 : 1;
    return text.left(i);
}

qsizetype codePointCount(const QString& text) {
    qsizetype n = 0;
    for (qsizetype i = 0; i < text.size(); ++i, ++n)
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ++i;
    return n;
}

// A term that asks for one exact, non-blank value of a field once the
// negation is applied ("F = v", or "F <> v" under NOT): alternatives of this
// form on one field become one IN list. Blank is told by the value as the
// field reads it: 0 in a date field asks for a blank date, as it does alone.
bool isPlainEquality(const Filter::Node* t, const std::vector<FieldDef>& fields, bool negate) {
    // Null values stay out of the lists because IN with a NULL does not find blank fields; those
    // terms are compiled on their own to IS NULL.
    if (!t || t->kind != Filter::Node::Kind::Compare || t->prefix || t->value.isNull()) return false;
    const bool equality = negate ? t->op == Filter::Op::Ne : t->op == Filter::Op::Eq;
    if (!equality) return false;
    const FieldDef& f = fields[static_cast<std::size_t>(filterField(*t, fields))];
    return !(isTextField(f) && anyText(*t)) && !filterLiteral(*t, f).isNull();
}

void compileCompare(const Filter::Node* n, const std::vector<FieldDef>& fields, bool negate, std::string& sql,
                    Values& binds);

// Terms joined by `op` in a balanced tree of parentheses: the nesting grows
// with the logarithm of the count, far inside SQLite's parser and depth limits.
void compileBalanced(const std::vector<std::string>& parts, std::size_t from, std::size_t to, const char* op,
                     std::string& sql) {
    // A range must hold at least one part, or the halving would never end. Five parts become ((p0
    // p1) (p2 (p3 p4))) with `op` between the neighbours.
    if (to - from == 1) {
        sql += parts[from];
        return;
    }
    const std::size_t mid = from + (to - from) / 2;
    sql += "(";
    compileBalanced(parts, from, mid, op, sql);
    sql += op;
    compileBalanced(parts, mid, to, op, sql);
    sql += ")";
}

// Appends to `sql` and `binds`, one value for each question mark and in the same order. The
// negation is carried down to the comparisons instead of writing NOT: in SQL the NOT of an unknown
// result is still unknown, and rows with a blank field would be lost.
void compileNode(const Filter::Node* n, const std::vector<FieldDef>& fields, bool negate, std::string& sql,
                 Values& binds) {
    if (!n) {
        sql += negate ? "0" : "1";
        return;
    }
    switch (n->kind) {
    case Filter::Node::Kind::Not: compileNode(n->a.get(), fields, !negate, sql, binds); return;
    case Filter::Node::Kind::And:
    case Filter::Node::Kind::Or: break;
    case Filter::Node::Kind::Compare: compileCompare(n, fields, negate, sql, binds); return;
    }
    // A negated chain swaps its operator while its terms are negated one by one: NOT (a OR b)
    // becomes NOT a AND NOT b.
    const bool isAnd = (n->kind == Filter::Node::Kind::And) != negate;
    std::vector<std::string> parts;
    // field index -> position in parts of its IN list and the values of that list
    std::vector<std::pair<int, std::size_t>> lists;
    std::vector<Values> listValues;
    // "State = 'TX' OR Qty > 5 OR State = 'OK'" gives two parts, State IN (?,?) and Qty > ?, with
    // the values TX, OK and then 5. Collecting values per part is what keeps them in step, since
    // OK is met after 5.
    std::vector<Values> binding;  // the bound values of each part
    for (const Filter::Node* t : chainTerms(n)) {
        // Merging holds for alternatives only: two equalities on one field under AND must both be
        // true. The test looks at the operator after negation, so NOT (F <> 1 AND F <> 2) also
        // becomes F IN (1, 2).
        if (!isAnd && isPlainEquality(t, fields, negate)) {
            const int fi = filterField(*t, fields);
            const Value lit = filterLiteral(*t, fields[static_cast<std::size_t>(fi)]);
            auto it = std::find_if(lists.begin(), lists.end(), [fi](const auto& l) { return l.first == fi; });
            if (it == lists.end()) {
                // The first equality on a field reserves an empty part at its place; the text is
                // written after the loop, when the number of values is known.
                lists.emplace_back(fi, parts.size());
                listValues.push_back({});
                parts.emplace_back();
                binding.push_back({});
                // Adding to the vector may have moved its elements, so the iterator is taken
                // afresh; its offset also indexes listValues.
                it = lists.end() - 1;
            }
            listValues[static_cast<std::size_t>(it - lists.begin())].push_back(lit);
            continue;
        }
        std::string part;
        Values b;
        compileNode(t, fields, negate, part, b);
        parts.push_back(std::move(part));
        binding.push_back(std::move(b));
    }
    for (std::size_t l = 0; l < lists.size(); ++l) {
        const Values& values = listValues[l];
        std::string& part = parts[lists[l].second];
        part = quoteIdent(fields[static_cast<std::size_t>(lists[l].first)].name);
        if (values.size() == 1) {
            part += " = ?";
        } else {
            part += " IN (";
            for (std::size_t i = 0; i < values.size(); ++i) part += i ? ",?" : "?";
            part += ")";
        }
        binding[lists[l].second] = values;
    }
    // The parts keep their order in the text, so their values bind in order.
    compileBalanced(parts, 0, parts.size(), isAnd ? " AND " : " OR ", sql);
    for (const Values& b : binding) binds.insert(binds.end(), b.begin(), b.end());
}

void compileCompare(const Filter::Node* n, const std::vector<FieldDef>& fields, bool negate, std::string& sql,
                    Values& binds) {
    const int fi = filterField(*n, fields);
    const FieldDef& f = fields[static_cast<std::size_t>(fi)];
    const std::string col = quoteIdent(f.name);
    // This comes before the conversion because the star here is a mark, not a value to compare the
    // field with.
    if (isTextField(f) && anyText(*n)) {
        const bool wantText = (n->op == Filter::Op::Eq) != negate;
        sql += col + (wantText ? " IS NOT NULL" : " IS NULL");
        return;
    }
    const Value lit = filterLiteral(*n, f);
    if (lit.isNull()) {
        switch (n->op) {
        case Filter::Op::Eq: sql += col + (negate ? " IS NOT NULL" : " IS NULL"); return;
        case Filter::Op::Ne: sql += col + (negate ? " IS NULL" : " IS NOT NULL"); return;
        // Ordering against blank holds for no row, so the term is a constant: 0, or 1 when
        // negated. evalCompare answers false for the same case and evalFilter inverts it.
        default: sql += negate ? "1" : "0"; return;
        }
    }
    // A positive comparison is false for a blank field; its negation true.
    // SQLite's substr counts code points, as the row evaluation does.
    std::string lhs = col;
    // 'abc*' compares substr(F,1,3) with 'abc'. The length is that of the converted literal, the
    // very value bound below.
    if (n->prefix && isTextField(f))
        lhs = "substr(" + col + ",1," + std::to_string(codePointCount(lit.toString())) + ")";
    const bool ne = (n->op == Filter::Op::Ne) != negate;
    if (n->op == Filter::Op::Eq || n->op == Filter::Op::Ne) {
        // For a blank column "F <> ?" is unknown in SQL and would drop the row, hence the IS NULL
        // alternative. Likewise NOT Qty < 5 becomes (Qty IS NULL OR Qty >= ?). The positive forms
        // need no such guard, as unknown already excludes the row.
        sql += ne ? "(" + col + " IS NULL OR " + lhs + " <> ?)" : lhs + " = ?";
    } else {
        sql += negate ? "(" + col + " IS NULL OR " + lhs + " " + sqlOp(n->op, true) + " ?)"
                      : lhs + " " + sqlOp(n->op, false) + " ?";
    }
    binds.push_back(lit);
}

// The counterpart of compileCompare for a row in memory; a change of meaning in one must be made
// in the other. It takes no negation, because its answer is plainly true or false and evalFilter
// can invert it.
bool evalCompare(const Filter::Node* n, const std::vector<FieldDef>& fields, const Values& row) {
    const int fi = filterField(*n, fields);
    const FieldDef& f = fields[static_cast<std::size_t>(fi)];
    const Value& v = row[static_cast<std::size_t>(fi)];
    if (isTextField(f) && anyText(*n)) return (n->op == Filter::Op::Eq) == !v.isNull();
    const Value lit = filterLiteral(*n, f);
    if (lit.isNull()) {
        if (n->op == Filter::Op::Eq) return v.isNull();
        if (n->op == Filter::Op::Ne) return !v.isNull();
        return false;
    }
    // A blank field differs from the non-blank literal and fails the other operators, so the
    // answer is settled before compareValues is reached.
    if (v.isNull()) return n->op == Filter::Op::Ne;
    Value left = v;
    if (n->prefix && isTextField(f)) left = Value(codePointPrefix(v.toString(), codePointCount(lit.toString())));
    const int c = compareValues(left, lit);
    switch (n->op) {
    case Filter::Op::Eq: return c == 0;
    case Filter::Op::Ne: return c != 0;
    case Filter::Op::Lt: return c < 0;
    case Filter::Op::Gt: return c > 0;
    case Filter::Op::Le: return c <= 0;
    case Filter::Op::Ge: return c >= 0;
    }
    return false;
}

}  // namespace

void compileFilter(const Filter::Node* n, const std::vector<FieldDef>& fields, bool negate, std::string& sql,
                   Values& binds) {
    compileNode(n, fields, negate, sql, binds);
}

bool evalFilter(const Filter::Node* n, const std::vector<FieldDef>& fields, const Values& row) {
    if (!n) return true;
    switch (n->kind) {
    case Filter::Node::Kind::Not: return !evalFilter(n->a.get(), fields, row);
    case Filter::Node::Kind::And:
    case Filter::Node::Kind::Or: {
        // Chains built one term at a time nest on the left: walk down them in
        // a loop rather than a recursion as deep as the number of terms.
        const bool isAnd = n->kind == Filter::Node::Kind::And;
        const Filter::Node* t = n;
        // Or(Or(a, b), c) tests c first, then b, and leaves a for the call after the loop. A false
        // term settles an AND and a true one an OR, and the remaining terms are then not
        // evaluated.
        for (; t && t->kind == n->kind; t = t->a.get())
            if (evalFilter(t->b.get(), fields, row) != isAnd) return !isAnd;
        return evalFilter(t, fields, row);
    }
    case Filter::Node::Kind::Compare: break;
    }
    return evalCompare(n, fields, row);
}

// Compiles the filter and discards the SQL, for the sake of the exceptions. Compiling visits each
// term, so an unknown field or unsuitable value is found even where evalFilter would stop before
// reaching it, or where there is no row to evaluate.
void checkFilter(const Filter::Node* n, const std::vector<FieldDef>& fields) {
    std::string sql;
    Values binds;
    compileNode(n, fields, false, sql, binds);
}

}  // namespace detail
}  // namespace ledgrix::db
