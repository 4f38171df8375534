/*
 * Turns relative update paths from manifests or callers into the forms used elsewhere: a cleaned
 * path, a percent-encoded URL path, or a path joined to a root. Backslashes count as "/" in the
 * cleaning, matching and escaping functions. cleanUpdateRelPath answers an already clean path at
 * once and sends the rest through trimming, stripping of leading slashes and cleanPath, then
 * refuses a result outside the root. joinCleanUpdatePath does no cleaning of its own, so its
 * inputs must have been cleaned before. No state is kept between calls.
 */
#include "manifest/update_paths.h"

#include "core/text.h"
#include "core/url.h"
#include "manifest/clean_path.h"

namespace game {

namespace {

// Has to cover whatever core::trim strips; a character missing here would let the quick path
// return a name that the full cleaning shortens.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// True when cleaning hands `path` back unchanged, as it does for nearly every
// manifest line: names joined by single "/", none of them "." or "..", no
// backslash, NUL, surrounding space or leading or trailing "/".
bool isAlreadyClean(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.back() == '/' || isSpace(path.front()) || isSpace(path.back()))
        return false;
    size_t start = 0;
    // Runs one step past the end and pretends a "/" stands there, so the last name gets the same
    // check as the others: for "a/.." the step i = 4 compares "..".
    for (size_t i = 0; i <= path.size(); ++i) {
        char c = i < path.size() ? path[i] : '/';
        if (c == '\\' || c == '\0') return false;
        if (c != '/') continue;
        std::string_view name = path.substr(start, i - start);
        if (name.empty() || name == "." || name == "..") return false;
        start = i + 1;
    }
    return true;
}

}  // namespace

core::Result<std::string> cleanUpdateRelPath(std::string_view path) {
    if (isAlreadyClean(path)) return std::string(path);
    // Trimming comes before the slashes are stripped, since a leading space would otherwise hide a
    // leading "/" from the search below.
    std::string p = core::trim(core::replaceAll(std::string(path), "\\", "/"));
    size_t lead = p.find_first_not_of('/');
    p = lead == std::string::npos ? std::string() : p.substr(lead);
    if (p.empty()) return core::Error("đường dẫn update trống");
    // The system ends a name at its first NUL: "..\0/x" would be "..".
    if (p.find('\0') != std::string::npos) return core::Error("đường dẫn update không hợp lệ: " + p);
    std::string clean = cleanPath(p);
    // Compares whole names, so "..data/a" passes. "." is refused too: "a/.." cleans to the root
    // itself, which names no file. The message carries the converted, trimmed path, so "\..\x" is
    // reported as "../x".
    if (clean == "." || clean == ".." || core::startsWith(clean, "../") || core::startsWith(clean, "/"))
        return core::Error("đường dẫn update không hợp lệ: " + p);
    return clean;
}

bool isIgnoredUpdateRelPath(std::string_view path) {
    std::string converted;  // only for a path that holds backslashes
    if (path.find('\\') != std::string_view::npos) converted = core::replaceAll(std::string(path), "\\", "/");
    // Replacement swaps one character for one, so an empty `converted` can only mean that there
    // was no backslash.
    std::string_view p = converted.empty() ? path : std::string_view(converted);
    size_t b = p.find_first_not_of('/');
    if (b == std::string::npos) return false;
    size_t e = p.find_last_not_of('/');
    // Outer slashes are cut off but inner ones stay: "/List.Pak/" gives b = 1, e = 8 and matches,
    // "data/list.pak" does not.
    return core::iequals(p.substr(b, e - b + 1), "list.pak");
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
        // Encoding one segment at a time keeps "/" as the separator. The second argument lists
        // extra characters that stay as they are.
        out += core::percentEncode(seg, "$&+:=@");
    }
    return out;
}

bool shouldSkipClientManifestFile(std::string_view relPath, std::string_view baseName) {
    std::string rel = core::toLower(core::replaceAll(std::string(relPath), "\\", "/"));
    // The "/" in the suffix makes it match a whole file name, so "mylist.pak" is still listed.
    if (rel == "list.pak" || (rel.size() > 8 && core::endsWith(rel, "/list.pak"))) return true;
    // The block index written beside a manifest is no game file either.
    if (rel == "list.pak.blocks" || (rel.size() > 15 && core::endsWith(rel, "/list.pak.blocks"))) return true;
    // The endings are looked for in baseName alone; relPath is not split, so the caller must pass
    // the matching last name.
    std::string base = core::toLower(baseName);
    return core::endsWith(base, ".tmp") || core::endsWith(base, ".part") || core::endsWith(base, ".log");
}

std::string joinCleanUpdatePath(const std::string& cleanRoot, std::string_view cleanRel) {
    // A root of "." adds nothing, and "/" already ends in the separator: "/" and "a" give "/a",
    // "data" and "a" give "data/a".
    if (cleanRoot == ".") return std::string(cleanRel);
    std::string path;
    path.reserve(cleanRoot.size() + 1 + cleanRel.size());
    path += cleanRoot;
    if (cleanRoot != "/") path += '/';
    path += cleanRel;
    return path;
}

}  // namespace game
