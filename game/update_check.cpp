#include "game/update_check.h"

#include <chrono>

#include "core/parallel_for.h"
#include "core/path_text.h"
#include "core/text.h"
#include "game/entry_kinds_ahead.h"
#include "manifest/accepted_version.h"
#include "manifest/clean_path.h"
#include "manifest/manifest_reader.h"
#include "manifest/sha256_file.h"
#include "manifest/update_paths.h"
#include "manifest/update_signature.h"

namespace fs = std::filesystem;

namespace game {

core::Result<UpdateList> fetchUpdateList(core::HttpClient& http, const std::string& host,
                                         const core::CancelToken& token) {
    for (const char* suffix : {"/list.pak", "/data/list.pak"}) {
        core::HttpRequest request;
        request.method = "GET";
        request.url = host + suffix;
        request.acceptGzip = true;  // a large manifest compresses several times over
        auto response = http.send(request, token);
        if (!response) {
            if (token.cancelled()) return response.error();
            continue;
        }
        if (response->status < 400 && !core::isBlank(response->body))
            return UpdateList{std::move(response->body), request.url};
    }
    return core::Error("không tải được list.pak");
}

core::Status checkSignedManifest(const GameEnv& env, const UpdateList& list) {
    core::HttpRequest request;
    request.method = "GET";
    request.url = list.listUrl + ".sig";
    auto response = env.http->send(request, core::CancelToken::background());
    std::string signature = response && response->status < 400 ? response->body : std::string();

    const fs::path versionFile = env.userDataDir() / "list.pak.version";
    const int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                            std::chrono::system_clock::now().time_since_epoch()).count();
    auto version = checkManifestSignature({env.updatePublicKey, now, readAcceptedVersion(versionFile)}, signature,
                                          list.text);
    if (!version) return version.error();
    if (*version > readAcceptedVersion(versionFile)) {
        if (auto err = recordAcceptedVersion(versionFile, *version))
            return core::Error("không ghi được phiên bản list.pak đã nhận", *err);
    }
    return std::nullopt;
}

namespace {

// The hash-checked entries that carry a hash, hashed up front on all cores
// (the check then reads their results in manifest order). Only these files
// are read; memory follows the hash-check list, not the manifest.
class PrehashedFiles {
public:
    PrehashedFiles(std::string_view manifest, const std::set<std::string>& hashChecked, const fs::path& root) {
        if (hashChecked.empty()) return;
        UpdateManifestCursor cursor(manifest);
        int64_t ordinal = 0;
        for (UpdateItem item; cursor.next(item); ++ordinal)
            if (!item.Hash.empty() && hashChecked.count(item.RelPath))
                files_.push_back(File{ordinal, joinClean(root, item.RelPath), {}});
        core::parallelFor(files_.size(), [&](size_t i) {
            auto hash = sha256File(files_[i].path);
            if (hash) files_[i].hash = std::move(*hash);  // empty when the file could not be read
            return true;
        });
    }

    // The hash of the entry at `ordinal` ("" when unreadable); ordinals are
    // asked for in ascending order.
    const std::string& hashOf(int64_t ordinal) {
        while (next_ < files_.size() && files_[next_].ordinal < ordinal) ++next_;
        static const std::string none;
        return next_ < files_.size() && files_[next_].ordinal == ordinal ? files_[next_].hash : none;
    }

private:
    struct File {
        int64_t ordinal;
        fs::path path;
        std::string hash;
    };
    std::vector<File> files_;
    size_t next_ = 0;
};

// Why a hash-checked `item` needs downloading, or "" when the local file is
// current. `hash` is the local file's, computed beforehand.
const char* hashCheckedReason(const UpdateItem& item, const std::string& cleanRoot, const std::string& hash) {
    const fs::path local(joinCleanUpdatePath(cleanRoot, item.RelPath));
    std::error_code ec;
    auto st = fs::status(local, ec);
    if (ec || !fs::exists(st) || fs::is_directory(st)) return "missing";
    if (!item.Hash.empty()) return hash.empty() || !core::iequals(hash, item.Hash) ? "hash" : "";
    if (item.Size > 0) {
        auto size = fs::file_size(local, ec);
        if (ec || static_cast<int64_t>(size) != item.Size) return "size";
    }
    return "";
}

// One update entry as its JSON object, keys in the order a Json object
// writes them, after a "," unless it is the first in `out`'s list.
void appendUpdateEntry(std::string& out, const UpdateItem& item, const char* reason) {
    if (out.back() != '[') out += ',';
    out += "{\"hash\":";
    core::appendJsonString(out, item.Hash);
    out += ",\"reason\":\"";
    out += reason;
    out += "\",\"relPath\":";
    core::appendJsonString(out, item.RelPath);
    out += ",\"size\":";
    out += std::to_string(item.Size);
    out += '}';
}

int64_t countItems(std::string_view manifest) {
    int64_t n = 0;
    UpdateManifestCursor cursor(manifest);
    while (cursor.skip()) ++n;
    return n;
}

}  // namespace

std::string checkUpdates(const GameEnv& env) {
    launcher::AppConfig config = env.syncConfig();
    if (core::isBlank(config.GameUpdateHost))
        return core::dumpJson(
            core::Json{{"updates", core::Json::array()}, {"message", "Chưa cấu hình update host"}, {"host", ""}});
    std::string host = core::trimRight(config.GameUpdateHost, '/');

    auto list = fetchUpdateList(*env.http, host);
    if (!list) {
        return core::dumpJson(core::Json{{"updates", core::Json::array()},
                                         {"message", "Không tải được list.pak: " + list.error().text()},
                                         {"host", host}});
    }
    if (!env.updatePublicKey.empty()) {
        if (auto err = checkSignedManifest(env, *list))
            return core::dumpJson(core::Json{{"updates", core::Json::array()},
                                             {"message", "Không tải được list.pak: " + err->text()},
                                             {"host", host}});
    }
    // The manifest is read line by line twice (once to count, once to
    // check) rather than held a second time as parsed entries.
    std::set<std::string> hashChecked = parseUpdateHashFiles(config.GameUpdateHashFiles);
    fs::path root = env.gameDir();
    const std::string cleanRoot = cleanPath(root.string());
    // Entries outside the hash-check set only need to exist as a file; those
    // queries start at once, beside the counting and the hashing.
    EntryKindsAhead kinds(list->text, cleanRoot, hashChecked);
    const int64_t total = countItems(list->text);
    PrehashedFiles prehashed(list->text, hashChecked, root);

    // The entries that need downloading are written straight into the
    // answer's text: a Json value per entry would cost several times the
    // text, for a manifest whose files are all missing many times the
    // manifest itself.
    std::string updates = "[";
    // Room for every entry (its line plus the keys) up front: pages the
    // answer never reaches are never touched, and the list is not copied
    // over and over while it grows.
    updates.reserve(list->text.size() + static_cast<size_t>(total) * 64 + 256);
    int64_t checked = 0;
    UpdateManifestCursor cursor(list->text);
    for (UpdateItem item; cursor.next(item);) {
        const char* reason;
        if (!hashChecked.empty() && hashChecked.count(item.RelPath) > 0) {
            const std::string& hash = !item.Hash.empty() ? prehashed.hashOf(checked) : std::string();
            reason = hashCheckedReason(item, cleanRoot, hash);
        } else {
            reason = kinds.kindOf(checked) == platform::PathKind::other ? "" : "missing";
        }
        if (*reason) appendUpdateEntry(updates, item, reason);
        ++checked;
        env.emit({.phase = "check", .percent = checked * 100 / total, .total = total, .checked = checked});
    }
    const bool upToDate = updates.size() == 1;
    updates += ']';
    // The other keys, in the order a Json object writes them ("updates"
    // sorts last), put in front of the list without copying it.
    std::string head = core::dumpJson(core::Json{{"host", host},
                                                 {"listUrl", list->listUrl},
                                                 {"localRoot", core::pathToUtf8(root)},
                                                 {"total", total},
                                                 {"checked", checked},
                                                 {"upToDate", upToDate}});
    head.back() = ',';
    head += "\"updates\":";
    updates.insert(0, head);
    updates += '}';
    return updates;
}

}  // namespace game
