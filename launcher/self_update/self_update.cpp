#include "launcher/self_update/self_update.h"

#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <mutex>

#include "core/file_error.h"
#include "core/file_hash.h"
#include "core/json.h"
#include "core/part_file_download.h"
#include "core/path_text.h"
#include "core/text.h"
#include "launcher/config/config_values.h"
#include "manifest/accepted_version.h"
#include "manifest/update_signature.h"

namespace launcher {

namespace {

Progress record(ProgressPhase phase, int64_t percent, bool lock, const std::string& message) {
    return Progress{.phase = phase, .percent = percent, .message = message, .lock = lock};
}

// Sleeps for `d` unless `token` is cancelled first; false when cancelled.
bool sleepFor(const core::CancelToken& token, std::chrono::milliseconds d) {
    std::mutex mu;
    std::condition_variable cv;
    bool cancelled = false;
    auto reg = token.onCancel([&] {
        std::lock_guard<std::mutex> lock(mu);
        cancelled = true;
        cv.notify_all();
    });
    std::unique_lock<std::mutex> lock(mu);
    cv.wait_for(lock, d, [&] { return cancelled; });
    return !cancelled;
}

template <class T>
bool readField(const core::Json& j, const char* key, T& out) {
    auto it = j.find(key);
    if (it == j.end() || it->is_null()) return true;
    if constexpr (std::is_same_v<T, bool>) {
        if (!it->is_boolean()) return false;
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!it->is_string()) return false;
    } else {
        if (!it->is_number_integer()) return false;
    }
    out = it->template get<T>();
    return true;
}

}  // namespace

core::Result<SelfUpdateInfo> parseSelfUpdateInfo(std::string_view body) {
    auto j = core::parseJson(body);
    if (!j) return j.error();
    if (!j->is_object()) return core::Error("self-update check: answer is not a JSON object");
    SelfUpdateInfo info;
    const struct {
        const char* key;
        bool ok;
    } fields[] = {
        {"success", readField(*j, "success", info.Success)},
        {"exists", readField(*j, "exists", info.Exists)},
        {"fileName", readField(*j, "fileName", info.FileName)},
        {"hash", readField(*j, "hash", info.Hash)},
        {"size", readField(*j, "size", info.Size)},
        {"downloadUrl", readField(*j, "downloadUrl", info.DownloadURL)},
        {"message", readField(*j, "message", info.Message)},
        {"signature", readField(*j, "signature", info.Signature)},
    };
    for (const auto& f : fields)
        if (!f.ok) return core::Error(std::string("self-update check: field ") + f.key + " has the wrong type");
    return info;
}

core::Result<SelfUpdateInfo> fetchSelfUpdateInfo(core::HttpClient& http, const std::string& apiBase,
                                                 const core::CancelToken& token) {
    core::HttpRequest req;
    req.url = core::trimRight(apiBase, '/') + "/client-update/check";
    req.headers = {{"Cache-Control", "no-cache"}};
    req.acceptGzip = true;
    auto limited = core::CancelToken::withTimeout(token, std::chrono::seconds(12));
    auto resp = http.send(req, limited);
    if (!resp) return resp.error();
    if (resp->status >= 400) return core::Error("self-update check HTTP " + std::to_string(resp->status));
    return parseSelfUpdateInfo(resp->body);
}

std::string cacheBustedURL(std::string_view url, int64_t unixMillis) {
    std::string out(url);
    out += url.find('?') == std::string_view::npos ? "?" : "&";
    return out + "t=" + std::to_string(unixMillis);
}

std::string cacheBustedURL(std::string_view url) {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::system_clock::now().time_since_epoch());
    return cacheBustedURL(url, ms.count());
}

core::Status downloadSelfUpdateFile(App& app, const std::string& url, const std::filesystem::path& destination,
                                    const std::string& expectedHash, int64_t size, const core::CancelToken& token) {
    core::HttpRequest req;
    req.url = cacheBustedURL(url);
    req.headers = {{"Cache-Control", "no-cache"}, {"User-Agent", "Tavrin SelfUpdater"}};
    core::PartFileDownload download{.request = req, .target = destination, .size = size};
    download.progress = [&app](int64_t received, int64_t total) {
        auto r = record("self-update", total > 0 ? received * 100 / total : 0, true,
                        "Đang tải launcher mới: " + core::fmtBytes(received) + "/" + core::fmtBytes(total));
        r.downloaded = received;
        r.total = total;
        app.emitProgress(r);
    };
    if (auto err = core::downloadToPartFile(app.http(), download, token)) return err;

    std::string want = core::trim(expectedHash);
    if (want.empty()) return std::nullopt;
    auto got = core::sha256FileHex(destination);
    if (!got) return got.error();
    if (!core::iequals(*got, want)) {
        std::error_code ec;
        std::filesystem::remove(destination, ec);
        return core::Error("hash launcher mới không khớp");
    }
    return std::nullopt;
}

core::Status checkSignedSelfUpdate(const SelfUpdateSettings& settings, const SelfUpdateInfo& info) {
    const auto versionFile = settings.userDataDir / "self-update" / "launcher.version";
    const int64_t now = settings.clock ? settings.clock()
                                       : std::chrono::duration_cast<std::chrono::seconds>(
                                             std::chrono::system_clock::now().time_since_epoch())
                                             .count();
    auto version = game::checkLauncherSignature({settings.updatePublicKey, now, game::readAcceptedVersion(versionFile)},
                                                info.Signature, core::trim(info.FileName), core::trim(info.Hash));
    if (!version) return version.error();
    if (*version > game::readAcceptedVersion(versionFile)) {
        if (auto err = game::recordAcceptedVersion(versionFile, *version))
            return core::Error("không ghi được phiên bản launcher đã nhận", *err);
    }
    return std::nullopt;
}

void checkSelfUpdateInBackground(App& app, const SelfUpdateSettings& settings, const core::CancelToken& token) {
    if (!sleepFor(token, settings.delay)) return;
    const std::string apiBase = apiBaseOrBuiltin(app.currentConfig().APIBaseURL);

    auto info = fetchSelfUpdateInfo(app.http(), apiBase, token);
    if (!info || !info->Success || !info->Exists) return;
    const std::string announced = core::trim(info->Hash);
    if (announced.empty() || settings.executable.empty()) return;
    auto local = core::sha256FileHex(settings.executable);
    if (!local || core::iequals(*local, announced)) return;

    // A build this launcher cannot trust is never fetched: the player is told
    // why, and the window stays closable.
    if (!settings.updatePublicKey.empty()) {
        if (auto err = checkSignedSelfUpdate(settings, *info)) {
            app.emitProgress(record("self-update-error", 0, false, "Tự cập nhật launcher thất bại: " + err->text()));
            return;
        }
    }

    app.setSelfUpdateLocked(true);
    app.emitProgress(record("self-update", 0, true, "Đang cập nhật launcher..."));

    const auto dir = settings.userDataDir / "self-update";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    std::string stagedName = core::lastPathElement(core::trim(info->FileName));
    if (stagedName.empty()) stagedName = core::pathToUtf8(settings.executable.filename());
    const auto staged = dir / (stagedName + ".new");
    std::filesystem::remove(staged, ec);

    std::string address = core::trim(info->DownloadURL);
    if (address.empty()) address = apiBase + "/client-update/download";

    if (auto err = downloadSelfUpdateFile(app, address, staged, announced, info->Size, token)) {
        app.setSelfUpdateLocked(false);
        app.emitProgress(record("self-update-error", 0, false, "Tự cập nhật launcher thất bại: " + err->text()));
        return;
    }
    app.emitProgress(record("self-update", 100, true, "Tải xong, đang khởi động lại launcher..."));
    if (auto err = launchSelfUpdater(staged, settings.executable, dir)) {
        app.setSelfUpdateLocked(false);
        app.emitProgress(record("self-update-error", 0, false, "Không thể khởi động updater: " + err->text()));
        return;
    }
    sleepFor(token, std::chrono::milliseconds(500));
    app.setSelfUpdateLocked(false);
    if (auto* ctx = app.context()) ctx->quit();
    else if (settings.exitProcess) settings.exitProcess();
}

}  // namespace launcher
