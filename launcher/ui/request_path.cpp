/*
 * Reduces paths to clean tree names with one segment stack shared by both functions, so URL paths
 * and joined names obey the same rules.
 */
#include "launcher/ui/request_path.h"

#include <vector>

namespace launcher::ui {

namespace {

std::string cleanSegments(std::string_view s) {
    std::vector<std::string_view> kept;
    size_t start = 0;
    // The bound includes s.size(): "a/" yields a last empty segment, which is dropped, and start
    // then moves past the end and stops the loop.
    while (start <= s.size()) {
        size_t end = s.find('/', start);
        if (end == std::string_view::npos) end = s.size();
        std::string_view segment = s.substr(start, end - start);
        if (segment == "..") {
            if (!kept.empty()) kept.pop_back();
        } else if (!segment.empty() && segment != ".") {
            kept.push_back(segment);
        }
        start = end + 1;
    }
    std::string out;
    for (auto segment : kept) {
        if (!out.empty()) out += '/';
        out += segment;
    }
    return out;
}

}  // namespace

std::optional<std::string> treeName(std::string_view urlPath) {
    if (urlPath.find('\0') != std::string_view::npos) return std::nullopt;
    std::string s(urlPath);
    for (char& c : s)
        if (c == '\\') c = '/';
    if (!s.empty() && s.front() == '/') s.erase(0, 1);
    // Read before cleaning, which loses it. "/a/../" cleans to an empty name and so gets no slash
    // back.
    const bool trailingSlash = !s.empty() && s.back() == '/';
    std::string name = cleanSegments(s);
    if (trailingSlash && !name.empty()) name += '/';
    return name;
}

std::string joinTreeName(std::string_view base, std::string_view name) {
    std::string joined(base);
    joined += '/';
    joined += name;
    return cleanSegments(joined);
}

}  // namespace launcher::ui
