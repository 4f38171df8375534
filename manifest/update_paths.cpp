#include "manifest/update_paths.h"

#include "core/text.h"
#include "core/url.h"
#include "manifest/clean_path.h"

namespace game {

core::Result<std::string> cleanUpdateRelPath(std::string_view path) {
    std::string p = core::trim(core::replaceAll(std::string(path), "\\", "/"));
    size_t lead = p.find_first_not_of('/');
    p = lead == std::string::npos ? std::string() : p.substr(lead);
    if (p.empty()) return core::Error("đường dẫn update trống");
    // The system ends a name at its first NUL: "..\0/x" would be "..".
    if (p.find('\0') != std::string::npos) return core::Error("đường dẫn update không hợp lệ: " + p);
    std::string clean = cleanPath(p);
    if (clean == "." || clean == ".." || core::startsWith(clean, "../") || core::startsWith(clean, "/"))
        return core::Error("đường dẫn update không hợp lệ: " + p);
    return clean;
}

bool isIgnoredUpdateRelPath(std::string_view path) {
    std::string p = core::replaceAll(std::string(path), "\\", "/");
    size_t b = p.find_first_not_of('/');
    if (b == std::string::npos) return false;
    size_t e = p.find_last_not_of('/');
    return core::iequals(std::string_view(p).substr(b, e - b + 1), "list.pak");
}

std::string escapeUpdateURLPath(std::string_view path) {
    std::string p = core::replaceAll(std::string(path), "\\", "/");
    size_t lead = p.find_first_not_of('/');
    p = lead == std::string::npos ? std::string() : p.substr(lead);
    std::string out;
    bool first = true;
    for (const auto& seg : core::split(p, '/')) {
        if (!first) out += '/';
        first = false;
        out += core::percentEncode(seg, "$&+:=@");
    }
    return out;
}

bool shouldSkipClientManifestFile(std::string_view relPath, std::string_view baseName) {
    std::string rel = core::toLower(core::replaceAll(std::string(relPath), "\\", "/"));
    if (rel == "list.pak" || (rel.size() > 8 && core::endsWith(rel, "/list.pak"))) return true;
    // The block index written beside a manifest is no game file either.
    if (rel == "list.pak.blocks" || (rel.size() > 15 && core::endsWith(rel, "/list.pak.blocks"))) return true;
    std::string base = core::toLower(baseName);
    return core::endsWith(base, ".tmp") || core::endsWith(base, ".part") || core::endsWith(base, ".log");
}

}  // namespace game
