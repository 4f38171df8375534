/*
 * Splits an absolute URL into raw parts and joins them again, and converts between raw and
 * percent-encoded text. parseUrl cuts from the outside in: scheme, fragment, query, path, and then
 * the authority into userinfo, host and port. It decodes nothing; parseQuery does that for the
 * query, after the text is split at its separators, so an encoded "&" or "=" stays part of its
 * name or value.
 */
#include "core/url.h"

#include "core/text.h"

namespace core {

namespace {

bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isUnreserved(char c) { return isAlpha(c) || isDigit(c) || c == '-' || c == '.' || c == '_' || c == '~'; }
int hexValue(char c) {
    if (isDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string Url::toString() const {
    std::string out = scheme + "://";
    if (!userinfo.empty()) out += userinfo + "@";
    out += authority() + path;
    // `hasQuery` keeps the "?" of an empty query, and the second test covers a Url filled in by
    // hand without the flag. An empty fragment has no such flag, so a trailing "#" is lost.
    if (hasQuery || !query.empty()) out += "?" + query;
    if (!fragment.empty()) out += "#" + fragment;
    return out;
}

std::optional<Url> parseUrl(std::string_view text) {
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7f) return std::nullopt;
    size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0 || !isAlpha(text[0])) return std::nullopt;
    for (size_t i = 1; i < colon; ++i) {
        char c = text[i];
        if (!(isAlpha(c) || isDigit(c) || c == '+' || c == '-' || c == '.')) return std::nullopt;
    }
    Url u;
    u.scheme = toLower(text.substr(0, colon));
    std::string_view rest = text.substr(colon + 1);
    if (!startsWith(rest, "//")) return std::nullopt;
    rest.remove_prefix(2);

    // The fragment is cut before the query because it may hold a "?" itself: "h/p#a?b" has the
    // fragment "a?b" and no query. Both go before the path search, since either may hold a "/".
    size_t hash = rest.find('#');
    if (hash != std::string_view::npos) {
        u.fragment = std::string(rest.substr(hash + 1));
        rest = rest.substr(0, hash);
    }
    size_t q = rest.find('?');
    if (q != std::string_view::npos) {
        u.query = std::string(rest.substr(q + 1));
        u.hasQuery = true;
        rest = rest.substr(0, q);
    }
    size_t slash = rest.find('/');
    std::string_view authority = rest.substr(0, slash);
    if (slash != std::string_view::npos) u.path = std::string(rest.substr(slash));
    if (authority.find(' ') != std::string_view::npos) return std::nullopt;

    // The last "@" ends the userinfo, so an earlier one stays part of it.
    size_t at = authority.rfind('@');
    if (at != std::string_view::npos) {
        u.userinfo = std::string(authority.substr(0, at));
        authority = authority.substr(at + 1);
    }
    std::string_view hostPort = authority;
    size_t portColon = std::string_view::npos;
    // A bracketed IPv6 host has colons of its own, so the port is looked for only right after "]":
    // in "[::1]:443" the bracket is at 4 and the port colon at 5.
    if (startsWith(hostPort, "[")) {
        size_t close = hostPort.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        if (close + 1 < hostPort.size()) {
            if (hostPort[close + 1] != ':') return std::nullopt;
            portColon = close + 1;
        }
    } else {
        portColon = hostPort.rfind(':');
    }
    if (portColon != std::string_view::npos) {
        u.port = std::string(hostPort.substr(portColon + 1));
        hostPort = hostPort.substr(0, portColon);
        // A colon with nothing after it passes with an empty port, and toString() then leaves the
        // colon out.
        for (char c : u.port)
            if (!isDigit(c)) return std::nullopt;
    }
    u.host = std::string(hostPort);
    return u;
}

std::string percentEncode(std::string_view s, std::string_view keep) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        if (isUnreserved(c) || keep.find(c) != std::string_view::npos) {
            out += c;
        } else {
            // Unsigned, as a negative char would shift to a negative index: byte 0xC6 gives 12 and
            // 6, thus "%C6".
            auto b = static_cast<unsigned char>(c);
            out += '%';
            out += hex[b >> 4];
            out += hex[b & 15];
        }
    }
    return out;
}

std::optional<std::string> percentDecode(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') {
            out += s[i];
            continue;
        }
        // Both hex digits must lie inside the text: in "bad%2" the "%" is at 3, and 3 + 2 reaches
        // the size of 5.
        if (i + 2 >= s.size()) return std::nullopt;
        int hi = hexValue(s[i + 1]), lo = hexValue(s[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return out;
}

std::vector<std::pair<std::string, std::string>> parseQuery(std::string_view query) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const std::string& part : split(query, '&')) {
        if (part.empty()) continue;
        size_t eq = part.find('=');
        // "+" becomes a blank before decoding, so an escaped plus survives: "a+b%2Bc" gives "a
        // b+c". Without "=", the whole part is the name and the value is empty.
        std::string name = replaceAll(part.substr(0, eq), "+", " ");
        std::string value = eq == std::string::npos ? "" : replaceAll(part.substr(eq + 1), "+", " ");
        auto n = percentDecode(name), v = percentDecode(value);
        // A malformed escape drops only this parameter; the others are still returned.
        if (!n || !v) continue;
        out.emplace_back(std::move(*n), std::move(*v));
    }
    return out;
}

std::optional<std::string> queryValue(std::string_view query, std::string_view name) {
    for (auto& [k, v] : parseQuery(query))
        if (k == name) return v;
    return std::nullopt;
}

}  // namespace core
