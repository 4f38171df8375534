/*
 * Cleans raw registry and folder texts into an ordered list of paths to try for Edge, and builds
 * the arguments it is started with. Nothing here touches the disk, so a listed path may not exist.
 */
#include "programs/windows/edge_command.h"

#include <algorithm>

#include "core/text.h"

namespace desktop {

namespace {
std::string unquoted(const std::string& s) {
    std::string t = core::trim(s);
    if (t.size() >= 2 && t.front() == '"' && t.back() == '"') t = t.substr(1, t.size() - 2);
    return t;
}

std::string joined(const std::string& base, const std::string& rest) {
    // An unknown folder must stay empty so edgeCandidates skips it; otherwise it would become a
    // path from the drive's root.
    if (base.empty()) return {};
    std::string b = base;
    while (!b.empty() && (b.back() == '\\' || b.back() == '/')) b.pop_back();
    return b + "\\" + rest;
}
}  // namespace

std::vector<std::string> edgeCandidates(const EdgePlaces& places) {
    const std::string tail = "Microsoft\\Edge\\Application\\msedge.exe";
    std::vector<std::string> out;
    for (const auto& p : {unquoted(places.appPathMachine), unquoted(places.appPathUser),
                          joined(unquoted(places.programFilesX86), tail), joined(unquoted(places.programFiles), tail),
                          joined(unquoted(places.localAppData), tail)}) {
        if (p.empty()) continue;
        // Windows paths ignore case, so spellings differing only in case count as one; the earlier
        // is kept.
        if (std::none_of(out.begin(), out.end(), [&](const std::string& q) { return core::iequals(q, p); }))
            out.push_back(p);
    }
    return out;
}

std::vector<std::string> edgeAppArgs(const std::string& url, const std::string& userDataDir) {
    return {"--app=" + url, "--user-data-dir=" + userDataDir, "--no-first-run", "--no-default-browser-check"};
}

}  // namespace desktop
