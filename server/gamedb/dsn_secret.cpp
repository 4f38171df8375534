#include "server/gamedb/dsn_secret.h"

#include <algorithm>

#include "core/text.h"

namespace gamedb {

namespace {

// `scheme://user:pass@host…`: the password between the first ':' and the last
// '@' of the authority.
std::string maskUrl(std::string_view dsn, size_t schemeEnd) {
    size_t start = schemeEnd + 3;
    size_t end = dsn.find_first_of("/?#", start);
    if (end == std::string_view::npos) end = dsn.size();
    std::string_view authority = dsn.substr(start, end - start);
    size_t at = authority.rfind('@');
    if (at == std::string_view::npos) return std::string(dsn);
    size_t colon = authority.substr(0, at).find(':');
    if (colon == std::string_view::npos) return std::string(dsn);
    return std::string(dsn.substr(0, start + colon + 1)) + std::string(kDsnMask) + std::string(dsn.substr(start + at));
}

// `key=value;…`: a value may be braced, `}}` standing for '}' inside.
std::string maskOdbc(std::string_view dsn) {
    std::string out;
    size_t i = 0;
    while (i < dsn.size()) {
        size_t eq = dsn.find('=', i);
        size_t semi = dsn.find(';', i);
        if (eq == std::string_view::npos || (semi != std::string_view::npos && semi < eq)) {
            size_t end = semi == std::string_view::npos ? dsn.size() : semi + 1;
            out.append(dsn.substr(i, end - i));
            i = end;
            continue;
        }
        std::string key = core::toLower(core::trim(std::string(dsn.substr(i, eq - i))));
        size_t valueStart = eq + 1, valueEnd = valueStart;
        while (valueEnd < dsn.size() && (dsn[valueEnd] == ' ' || dsn[valueEnd] == '\t')) ++valueEnd;
        if (valueEnd < dsn.size() && dsn[valueEnd] == '{') {
            ++valueEnd;
            while (valueEnd < dsn.size()) {
                if (dsn[valueEnd] == '}') {
                    if (valueEnd + 1 < dsn.size() && dsn[valueEnd + 1] == '}') {
                        valueEnd += 2;
                        continue;
                    }
                    ++valueEnd;
                    break;
                }
                ++valueEnd;
            }
        }
        valueEnd = std::min(dsn.find(';', valueEnd), dsn.size());
        out.append(dsn.substr(i, valueStart - i));
        if (key == "pwd" || key == "password")
            out.append(kDsnMask);
        else
            out.append(dsn.substr(valueStart, valueEnd - valueStart));
        if (valueEnd < dsn.size()) out += ';';
        i = valueEnd + 1;
    }
    return out;
}

}  // namespace

std::string maskDsnSecret(std::string_view dsn) {
    size_t scheme = dsn.find("://");
    if (scheme != std::string_view::npos && dsn.find_first_of(";=") > scheme) return maskUrl(dsn, scheme);
    return maskOdbc(dsn);
}

}  // namespace gamedb
