#pragma once
// URL parsing and percent-encoding (RFC 3986 subset used by the launcher).
// Pure functions; thread-safe.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace core {

struct Url {
    std::string scheme;    // lower-cased
    std::string userinfo;  // raw, without "@"
    std::string host;      // raw; IPv6 literals keep their brackets
    std::string port;      // digits, empty when absent
    std::string path;      // raw (still percent-encoded)
    std::string query;     // raw, without "?"; `hasQuery` tells an empty "?" apart
    std::string fragment;  // raw, without "#"
    bool hasQuery = false;

    std::string toString() const;
    // host[:port]
    std::string authority() const { return port.empty() ? host : host + ":" + port; }
};

// Parses an absolute URL ("scheme://authority/path?query#fragment").
// Returns nullopt for relative references, control characters, spaces in the
// authority or a malformed port.
std::optional<Url> parseUrl(std::string_view text);

// Percent-encodes every byte outside the unreserved set and `keep`.
std::string percentEncode(std::string_view s, std::string_view keep = "");
// Decodes %XX escapes; nullopt on a malformed escape. "+" is left as is.
std::optional<std::string> percentDecode(std::string_view s);

// Query parameters in order, names and values decoded ("+" as blank).
std::vector<std::pair<std::string, std::string>> parseQuery(std::string_view query);
// The first value of `name`, if present.
std::optional<std::string> queryValue(std::string_view query, std::string_view name);

}  // namespace core
