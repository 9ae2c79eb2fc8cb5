// The program's SQL text: table references written as file names, and list
// parameters that become one placeholder per item.
#include "platform/db/db_int.h"

namespace ledgrix::db::detail {

namespace {

bool identChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
           static_cast<unsigned char>(c) >= 0x80;
}

// Copies a string literal, quoted identifier or comment starting at i (other
// than double-quoted identifiers, which the callers treat themselves).
bool copyOpaque(const std::string& s, std::size_t& i, std::string& out) {
    const char c = s[i];
    auto copyQuoted = [&](char close) {
        std::size_t j = i + 1;
        while (j < s.size()) {
            if (s[j] == close) {
                if (close == '\'' && j + 1 < s.size() && s[j + 1] == '\'') { j += 2; continue; }
                break;
            }
            ++j;
        }
        j = std::min(j + 1, s.size());
        out.append(s, i, j - i);
        i = j;
    };
    if (c == '\'') { copyQuoted('\''); return true; }
    if (c == '[') { copyQuoted(']'); return true; }
    if (c == '`') { copyQuoted('`'); return true; }
    if (c == '-' && i + 1 < s.size() && s[i + 1] == '-') {
        std::size_t j = s.find('\n', i);
        j = j == std::string::npos ? s.size() : j;
        out.append(s, i, j - i);
        i = j;
        return true;
    }
    if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
        std::size_t j = s.find("*/", i + 2);
        j = j == std::string::npos ? s.size() : j + 2;
        out.append(s, i, j - i);
        i = j;
        return true;
    }
    return false;
}

bool endsWithDb(const std::string& w) {
    return w.size() > 3 && w[w.size() - 3] == '.' && (w[w.size() - 2] == 'd' || w[w.size() - 2] == 'D') &&
           (w[w.size() - 1] == 'b' || w[w.size() - 1] == 'B');
}

}  // namespace

// 'mm/dd/yyyy' (a valid date, nothing else in the literal) as 'yyyy-mm-dd'.
bool isoDateLiteral(const std::string& s, std::size_t i, std::size_t end, std::string& out) {
    if (end - i != 12 || s[i] != '\'' || s[end - 1] != '\'') return false;
    const std::string t = s.substr(i + 1, 10);
    if (t[2] != '/' || t[5] != '/') return false;
    for (std::size_t k : {0u, 1u, 3u, 4u, 6u, 7u, 8u, 9u})
        if (t[k] < '0' || t[k] > '9') return false;
    const int m = std::stoi(t.substr(0, 2)), d = std::stoi(t.substr(3, 2)), y = std::stoi(t.substr(6, 4));
    if (!Date::isValidYmd(y, m, d)) return false;
    out += "'" + Date::fromYmd(y, m, d).toIso() + "'";
    return true;
}

std::string resolveTableReferences(const QString& sqlText) {
    const std::string s = utf8(sqlText);
    std::string out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        if (s[i] == '\'') {
            // Dates in the program's SQL text are written "mm/dd/yyyy"; stored dates are ISO.
            std::size_t j = i + 1;
            while (j < s.size() && !(s[j] == '\'' && (j + 1 >= s.size() || s[j + 1] != '\''))) j += s[j] == '\'' ? 2 : 1;
            const std::size_t end = std::min(j + 1, s.size());
            if (isoDateLiteral(s, i, end, out)) {
                i = end;
                continue;
            }
        }
        if (copyOpaque(s, i, out)) continue;
        const char c = s[i];
        if (c == '"') {
            std::size_t j = i + 1;
            std::string content;
            while (j < s.size()) {
                if (s[j] == '"') {
                    if (j + 1 < s.size() && s[j + 1] == '"') { content += '"'; j += 2; continue; }
                    break;
                }
                content += s[j++];
            }
            const std::size_t end = std::min(j + 1, s.size());
            const bool fileRef = (!content.empty() && content[0] == ':') || endsWithDb(content) ||
                                 content.find('/') != std::string::npos || content.find('\\') != std::string::npos;
            if (fileRef)
                out += quoteIdent(sqlTableName(QString::fromStdString(content)));
            else
                out.append(s, i, end - i);
            i = end;
            continue;
        }
        if (c == ':' && i + 1 < s.size() && identChar(s[i + 1])) {
            // ":alias:name.db" written without quotes; a lone ":name" is a parameter.
            std::size_t j = i + 1;
            while (j < s.size() && identChar(s[j])) ++j;
            if (j < s.size() && s[j] == ':' && j + 1 < s.size() && identChar(s[j + 1])) {
                std::size_t k = j + 1;
                while (k < s.size() && (identChar(s[k]) || s[k] == '.')) ++k;
                out += quoteIdent(sqlTableName(QString::fromStdString(s.substr(i, k - i))));
                i = k;
                continue;
            }
            out.append(s, i, j - i);
            i = j;
            continue;
        }
        if (identChar(c) && (i == 0 || (!identChar(s[i - 1]) && s[i - 1] != '.'))) {
            std::size_t j = i;
            while (j < s.size() && identChar(s[j])) ++j;
            // word.db (not followed by more of a name) is a table file name.
            if (j + 2 < s.size() && s[j] == '.' && (s[j + 1] == 'd' || s[j + 1] == 'D') &&
                (s[j + 2] == 'b' || s[j + 2] == 'B') && (j + 3 >= s.size() || (!identChar(s[j + 3]) && s[j + 3] != '.'))) {
                out.append(s, i, j - i);
                i = j + 3;
                continue;
            }
            out.append(s, i, j - i);
            i = j;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

std::string expandListParams(const std::string& s, const std::unordered_map<std::string, int>& lists) {
    if (lists.empty()) return s;
    std::string out;
    out.reserve(s.size() + 32);
    std::size_t i = 0;
    while (i < s.size()) {
        if (copyOpaque(s, i, out)) continue;
        const char c = s[i];
        if (c == '"') {
            std::size_t j = i + 1;
            while (j < s.size() && !(s[j] == '"' && (j + 1 >= s.size() || s[j + 1] != '"'))) j += s[j] == '"' ? 2 : 1;
            j = std::min(j + 1, s.size());
            out.append(s, i, j - i);
            i = j;
            continue;
        }
        if (c == ':' && i + 1 < s.size() && identChar(s[i + 1])) {
            std::size_t j = i + 1;
            while (j < s.size() && identChar(s[j])) ++j;
            const std::string name = s.substr(i + 1, j - i - 1);
            auto it = lists.find(lowerAscii(name));
            if (it != lists.end()) {
                for (int n = 1; n <= it->second; ++n) {
                    if (n > 1) out += ", ";
                    out += ":" + name + "__" + std::to_string(n);
                }
            } else {
                out.append(s, i, j - i);
            }
            i = j;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

}  // namespace ledgrix::db::detail
