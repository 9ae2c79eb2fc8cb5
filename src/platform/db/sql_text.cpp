// The program's SQL text: table references written as file names, and list
// parameters that become one placeholder per item.
#include "platform/db/db_int.h"

namespace ledgrix::db::detail {

namespace {

// Copies s[i, end) to `out` and moves i to end.
void copyThrough(const std::string& s, std::size_t& i, std::size_t end, std::string& out) {
    out.append(s, i, end - i);
    i = end;
}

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
        copyThrough(s, i, j, out);
    };
    if (c == '\'') { copyQuoted('\''); return true; }
    if (c == '[') { copyQuoted(']'); return true; }
    if (c == '`') { copyQuoted('`'); return true; }
    if (c == '-' && i + 1 < s.size() && s[i + 1] == '-') {
        std::size_t j = s.find('\n', i);
        j = j == std::string::npos ? s.size() : j;
        copyThrough(s, i, j, out);
        return true;
    }
    if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
        std::size_t j = s.find("*/", i + 2);
        j = j == std::string::npos ? s.size() : j + 2;
        copyThrough(s, i, j, out);
        return true;
    }
    return false;
}

// Past the run that `quote` opens at s[i] and closes, a doubled quote staying
// inside; the end of s when the run is not closed.
std::size_t pastQuoted(const std::string& s, std::size_t i, char quote) {
    std::size_t j = i + 1;
    while (j < s.size() && !(s[j] == quote && (j + 1 >= s.size() || s[j + 1] != quote))) j += s[j] == quote ? 2 : 1;
    return std::min(j + 1, s.size());
}

// Past the name that starts at s[from].
std::size_t pastName(const std::string& s, std::size_t from) {
    while (from < s.size() && identChar(s[from])) ++from;
    return from;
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
    // Appended piece by piece: "'" + string trips GCC 12's false -Wrestrict at -O3.
    out += '\'';
    out += Date::fromYmd(y, m, d).toIso();
    out += '\'';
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
            const std::size_t end = pastQuoted(s, i, '\'');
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
            const std::size_t j = pastName(s, i + 1);
            if (j < s.size() && s[j] == ':' && j + 1 < s.size() && identChar(s[j + 1])) {
                std::size_t k = j + 1;
                while (k < s.size() && (identChar(s[k]) || s[k] == '.')) ++k;
                out += quoteIdent(sqlTableName(QString::fromStdString(s.substr(i, k - i))));
                i = k;
                continue;
            }
            copyThrough(s, i, j, out);
            continue;
        }
        if (identChar(c) && (i == 0 || (!identChar(s[i - 1]) && s[i - 1] != '.'))) {
            const std::size_t j = pastName(s, i);
            // word.db (not followed by more of a name) is a table file name.
            if (j + 2 < s.size() && s[j] == '.' && (s[j + 1] == 'd' || s[j + 1] == 'D') &&
                (s[j + 2] == 'b' || s[j + 2] == 'B') && (j + 3 >= s.size() || (!identChar(s[j + 3]) && s[j + 3] != '.'))) {
                out.append(s, i, j - i);
                i = j + 3;
                continue;
            }
            copyThrough(s, i, j, out);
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
            const std::size_t j = pastQuoted(s, i, '"');
            copyThrough(s, i, j, out);
            continue;
        }
        if (c == ':' && i + 1 < s.size() && identChar(s[i + 1])) {
            const std::size_t j = pastName(s, i + 1);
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
