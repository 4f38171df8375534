/*
 * Rewrites a statement in one pass from left to right. At each position the first character
 * decides what kind of piece starts there, and the branch copies or translates the whole piece and
 * moves `i` past it, so nothing inside a quoted run or a `--` comment is ever taken for a
 * placeholder or a keyword. For example, `a LIKE ? AND b = ?` becomes `a ILIKE $1 AND b = $2`.
 */
#include "server/db/postgres_sql.h"

#include <cctype>

namespace db {

namespace {
bool wordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
}  // namespace

std::string toPostgresSql(std::string_view sql) {
    std::string out;
    out.reserve(sql.size() + 16);
    int next = 0;  // the number the last bare `?` got
    size_t i = 0;
    while (i < sql.size()) {
        char c = sql[i];
        if (c == '\'' || c == '"') {
            // A quote inside is written twice, which this copies as two quoted runs.
            size_t end = sql.find(c, i + 1);
            // A quote that is never closed runs to the end of the text.
            end = end == std::string_view::npos ? sql.size() : end + 1;
            out.append(sql.substr(i, end - i));
            i = end;
        } else if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
            size_t end = sql.find('\n', i);
            // The newline is left for the next round, which copies it as an ordinary character.
            end = end == std::string_view::npos ? sql.size() : end;
            out.append(sql.substr(i, end - i));
            i = end;
        } else if (c == '?') {
            size_t j = i + 1;
            while (j < sql.size() && std::isdigit(static_cast<unsigned char>(sql[j]))) ++j;
            // For `?12`, `j` stops three characters after `i`, and the two digits are copied
            // behind the `$`.
            if (j > i + 1) {
                out += '$';
                out.append(sql.substr(i + 1, j - i - 1));
            } else {
                out += '$' + std::to_string(++next);
            }
            i = j;
        } else if (wordChar(c)) {
            size_t j = i;
            while (j < sql.size() && wordChar(sql[j])) ++j;
            // Whole words are compared, so a name such as `likes` or `dislike` keeps its spelling.
            std::string_view word = sql.substr(i, j - i);
            bool like = word.size() == 4 && std::toupper(static_cast<unsigned char>(word[0])) == 'L' &&
                        std::toupper(static_cast<unsigned char>(word[1])) == 'I' &&
                        std::toupper(static_cast<unsigned char>(word[2])) == 'K' &&
                        std::toupper(static_cast<unsigned char>(word[3])) == 'E';
            if (like) out += "ILIKE";
            else out.append(word);
            i = j;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

}  // namespace db
