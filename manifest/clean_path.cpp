#include "manifest/clean_path.h"

#include <vector>

#include "core/path_text.h"
#include "core/text.h"
#include "core/windows_case.h"

namespace game {

std::string cleanPath(std::string_view path) {
    if (path.empty()) return ".";
    bool rooted = path.front() == '/';
    std::vector<std::string_view> parts;
    size_t pos = 0;
    while (pos <= path.size()) {
        size_t end = path.find('/', pos);
        if (end == std::string_view::npos) end = path.size();
        std::string_view seg = path.substr(pos, end - pos);
        pos = end + 1;
        if (seg.empty() || seg == ".") continue;
        if (seg == "..") {
            if (!parts.empty() && parts.back() != "..")
                parts.pop_back();
            else if (!rooted)
                parts.push_back(seg);
            continue;
        }
        parts.push_back(seg);
    }
    std::string out = rooted ? "/" : "";
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) out += '/';
        out += parts[i];
    }
    return out.empty() ? "." : out;
}

std::filesystem::path joinClean(const std::filesystem::path& base, std::string_view rel) {
    auto joined = core::pathFromUtf8(joinCleanText(core::genericPathUtf8(base), rel));
    // In the system's own form: the text of an answer ("exePath") shows
    // backslashes on Windows, as every other path it answers.
    return joined.make_preferred();
}

std::string joinCleanText(std::string_view base, std::string_view rel) {
    std::string joined;
    joined.reserve(base.size() + 1 + rel.size());
    joined += base;
    joined += '/';
    for (char c : rel) joined += c == '\\' ? '/' : c;
    return cleanPath(joined);
}

bool isWithin(const std::filesystem::path& root, const std::filesystem::path& path) {
    std::string r = cleanPath(core::genericPathUtf8(root));
    std::string p = cleanPath(core::genericPathUtf8(path));
    if (p == r) return true;
    if (r != "/") r += '/';
    return core::startsWith(p, r);
}

bool samePath(const std::filesystem::path& a, const std::filesystem::path& b) {
    auto absoluteText = [](const std::filesystem::path& p) {
        std::error_code ec;
        auto abs = std::filesystem::absolute(p, ec);
        return core::genericPathUtf8(ec ? p : abs);
    };
#ifdef _WIN32
    return sameWindowsPathText(absoluteText(a), absoluteText(b));
#else
    return cleanPath(absoluteText(a)) == cleanPath(absoluteText(b));
#endif
}

bool sameWindowsPathText(std::string_view a, std::string_view b) {
    auto normal = [](std::string_view p) {
        std::string slashes(p);
        for (char& c : slashes)
            if (c == '\\') c = '/';
        return cleanPath(slashes);
    };
    return core::equalAsWindowsNames(normal(a), normal(b));
}

}  // namespace game
