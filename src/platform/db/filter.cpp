// Filters: the program's filter texts parsed into a tree, compiled to SQL for
// tables and evaluated on rows for queries, with one meaning for both:
// a blank field is unequal to every value and fails <, <=, >, >=; "= null"
// (or = '') asks for blank; 'abc*' matches texts that begin with abc.
#include "platform/db/dataset_int.h"

namespace ledgrix::db {

using namespace detail;

namespace {

using NodePtr = std::shared_ptr<const Filter::Node>;

NodePtr makeNode(Filter::Node n) { return std::make_shared<const Filter::Node>(std::move(n)); }

class Parser {
public:
    explicit Parser(const QString& text) : m_text(text) {}

    NodePtr parse() {
        skip();
        if (m_pos >= m_text.size()) return nullptr;
        NodePtr n = parseOr();
        skip();
        if (m_pos < m_text.size()) error(QStringLiteral("unexpected text"));
        return n;
    }

private:
    const QString& m_text;
    qsizetype m_pos = 0;

    [[noreturn]] void error(const QString& what) const {
        throw DbError(QStringLiteral("Filter syntax error at position %1 in \"%2\": %3").arg(m_pos + 1).arg(m_text, what));
    }
    void skip() {
        while (m_pos < m_text.size() && m_text[m_pos].isSpace()) ++m_pos;
    }
    static bool identStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
    static bool identChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }
    bool keyword(const char* word) {
        skip();
        const QString w = QString::fromLatin1(word);
        if (m_text.mid(m_pos, w.size()).compare(w, Qt::CaseInsensitive) != 0) return false;
        const qsizetype end = m_pos + w.size();
        if (end < m_text.size() && identChar(m_text[end])) return false;
        m_pos = end;
        return true;
    }

    NodePtr parseOr() {
        NodePtr left = parseAnd();
        while (keyword("or")) {
            Filter::Node n;
            n.kind = Filter::Node::Kind::Or;
            n.a = left;
            n.b = parseAnd();
            left = makeNode(std::move(n));
        }
        return left;
    }
    NodePtr parseAnd() {
        NodePtr left = parseFactor();
        while (keyword("and")) {
            Filter::Node n;
            n.kind = Filter::Node::Kind::And;
            n.a = left;
            n.b = parseFactor();
            left = makeNode(std::move(n));
        }
        return left;
    }
    NodePtr parseFactor() {
        skip();
        if (keyword("not")) {
            Filter::Node n;
            n.kind = Filter::Node::Kind::Not;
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
        n.prefix = prefix && (op == Filter::Op::Eq || op == Filter::Op::Ne);
        return makeNode(std::move(n));
    }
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
        if (at("<>") || at("!=")) return Filter::Op::Ne;
        if (at("<=")) return Filter::Op::Le;
        if (at(">=")) return Filter::Op::Ge;
        if (at("=")) return Filter::Op::Eq;
        if (at("<")) return Filter::Op::Lt;
        if (at(">")) return Filter::Op::Gt;
        error(QStringLiteral("comparison operator expected"));
    }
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
            if (s.endsWith(QLatin1Char('*'))) {
                prefix = true;
                s.chop(1);
            }
            out = Value(s);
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
        if (i == digits) error(QStringLiteral("value expected"));
        const QString num = m_text.mid(m_pos, i - m_pos);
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

Filter operator&&(Filter a, Filter b) {
    if (!a.m_root) return b;
    if (!b.m_root) return a;
    Filter::Node n;
    n.kind = Filter::Node::Kind::And;
    n.a = a.m_root;
    n.b = b.m_root;
    Filter f;
    f.m_root = makeNode(std::move(n));
    return f;
}

Filter operator||(Filter a, Filter b) {
    if (!a.m_root || !b.m_root) return Filter();
    Filter::Node n;
    n.kind = Filter::Node::Kind::Or;
    n.a = a.m_root;
    n.b = b.m_root;
    Filter f;
    f.m_root = makeNode(std::move(n));
    return f;
}

Filter operator!(Filter a) {
    Filter::Node n;
    n.kind = Filter::Node::Kind::Not;
    n.a = a.m_root;  // null child: "every row", so this matches none
    Filter f;
    f.m_root = makeNode(std::move(n));
    return f;
}

bool Filter::isEmpty() const { return !m_root; }

namespace detail {

Value filterLiteral(const Filter::Node& n, const FieldDef& f) {
    if (n.value.isNull()) return n.value;
    try {
        return convertForField(n.value, f, false);
    } catch (const DbError&) {
        throw DbError(QStringLiteral("Filter value '%1' does not suit field %2").arg(n.value.toString(), f.name));
    }
}

int filterField(const Filter::Node& n, const std::vector<FieldDef>& fields) {
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (fields[i].name.compare(n.field, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
    throw DbError(QStringLiteral("Field %1 in the filter does not exist").arg(n.field));
}

void compileFilter(const Filter::Node* n, const std::vector<FieldDef>& fields, bool negate, std::string& sql,
                   Values& binds) {
    if (!n) {
        sql += negate ? "0" : "1";
        return;
    }
    switch (n->kind) {
    case Filter::Node::Kind::Not: compileFilter(n->a.get(), fields, !negate, sql, binds); return;
    case Filter::Node::Kind::And:
    case Filter::Node::Kind::Or: {
        const bool isAnd = (n->kind == Filter::Node::Kind::And) != negate;
        sql += "(";
        compileFilter(n->a.get(), fields, negate, sql, binds);
        sql += isAnd ? " AND " : " OR ";
        compileFilter(n->b.get(), fields, negate, sql, binds);
        sql += ")";
        return;
    }
    case Filter::Node::Kind::Compare: break;
    }
    const int fi = filterField(*n, fields);
    const FieldDef& f = fields[static_cast<std::size_t>(fi)];
    const std::string col = quoteIdent(f.name);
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
        default: sql += negate ? "1" : "0"; return;
        }
    }
    // A positive comparison is false for a blank field; its negation true.
    const bool positive = (n->op == Filter::Op::Ne) == negate;  // = or <, <=, ... not negated
    std::string lhs = col;
    if (n->prefix && isTextField(f)) lhs = "substr(" + col + ",1," + std::to_string(lit.toString().size()) + ")";
    const bool ne = (n->op == Filter::Op::Ne) != negate;
    if (n->op == Filter::Op::Eq || n->op == Filter::Op::Ne) {
        sql += ne ? "(" + col + " IS NULL OR " + lhs + " <> ?)" : lhs + " = ?";
    } else {
        sql += negate ? "(" + col + " IS NULL OR " + lhs + " " + sqlOp(n->op, true) + " ?)"
                      : lhs + " " + sqlOp(n->op, false) + " ?";
    }
    (void)positive;
    binds.push_back(lit);
}

bool evalFilter(const Filter::Node* n, const std::vector<FieldDef>& fields, const Values& row) {
    if (!n) return true;
    switch (n->kind) {
    case Filter::Node::Kind::Not: return !evalFilter(n->a.get(), fields, row);
    case Filter::Node::Kind::And: return evalFilter(n->a.get(), fields, row) && evalFilter(n->b.get(), fields, row);
    case Filter::Node::Kind::Or: return evalFilter(n->a.get(), fields, row) || evalFilter(n->b.get(), fields, row);
    case Filter::Node::Kind::Compare: break;
    }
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
    if (v.isNull()) return n->op == Filter::Op::Ne;
    Value left = v;
    if (n->prefix && isTextField(f)) left = Value(v.toString().left(lit.toString().size()));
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

}  // namespace detail
}  // namespace ledgrix::db
