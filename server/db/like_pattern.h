#pragma once
// A LIKE pattern that matches `q` literally anywhere in a column; use it with
// "LIKE ? ESCAPE '\'" so "%", "_" and "\" in the search text stay plain.
#include <string>

namespace portal {

inline std::string containsPattern(const std::string& q) {
    std::string out = "%";
    for (char ch : q) {
        if (ch == '%' || ch == '_' || ch == '\\') out.push_back('\\');
        out.push_back(ch);
    }
    return out + "%";
}

}  // namespace portal
