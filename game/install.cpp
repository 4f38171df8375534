/*
 * Gets a packed game client from a server onto the disk. downloadInstall runs the whole chain
 * under one cancel token: it reads the config, downloads into the staging folder from the main URL
 * or a mirror, then unpacks into the game folder. The two other public operations only hand back a
 * file path, for callers that do their own next step. Failures travel as return values, while
 * progress goes out through env.emit.
 */
#include "game/install.h"

#include "core/file_error.h"
#include "core/path_text.h"
#include "core/text.h"
#include "core/url.h"
#include "game/config_values.h"
#include "game/download.h"
#include "game/extract.h"
#include "game/file_ops.h"
#include "manifest/clean_path.h"

namespace fs = std::filesystem;

namespace game {

namespace {

void emitPhase(const GameEnv& env, launcher::ProgressPhase phase, const char* message) {
    env.emit({.phase = phase, .percent = 0, .message = message});
}

// The decoded last element of the URL's path; "" when there is none.
std::string lastPathElement(const std::string& url) {
    auto parsed = core::parseUrl(url);
    if (!parsed) return "";
    // Decoding comes before the split, so an encoded slash separates folders too:
    // "a%2F..%2F..%2Fx.zip" is cut down to "x.zip" and no folder part is left in the name.
    auto decoded = core::percentDecode(parsed->path);
    if (!decoded) return "";
    std::string p = core::trimRight(*decoded, '/');
    if (p.empty()) return "";
    size_t slash = p.rfind('/');
    std::string base = slash == std::string::npos ? p : p.substr(slash + 1);
    return base == "." ? "" : base;
}

}  // namespace

std::string archiveNameFromURL(const std::string& url, const std::string& fallback) {
    std::string name = lastPathElement(url);
    if (name.empty()) name = fallback;
    // The fallback is returned as given, without an isArchive check, so callers pass a usable
    // archive name.
    return isArchive(name) && name != ".." ? name : fallback;
}

core::Result<core::Json> downloadInstall(const GameEnv& env) {
    launcher::AppConfig config = env.syncConfig();
    std::string url = core::trim(config.GameDownloadURL);
    if (url.empty()) return core::Error("Chưa cấu hình URL tải Game Full trong Admin.");
    core::CancelToken operation = env.cancel->beginOperation();

    fs::path root = env.gameDir();
    fs::path staging = env.stagingDir();
    std::error_code ignored;
    fs::create_directories(root, ignored);
    fs::create_directories(staging, ignored);

    fs::path archive = staging / archiveNameFromURL(url, "game.zip");
    emitPhase(env, "download", "Đang tải game từ máy chủ...");
    auto err = downloadFile(env, url, archive, operation);
    const std::vector<std::string> mirrors = mirrorList(config.GameDownloadMirrors);
    // Every attempt writes to the same archive path, so a mirror's file keeps the name taken from
    // the main URL. The loop ends on the first success, or when triesNextMirror rejects the
    // failure; the last error is the one reported.
    for (size_t m = 0; err && m < mirrors.size() && triesNextMirror(*err); ++m) {
        emitPhase(env, "download", ("Đang tải game từ " + mirrorLabel(m, mirrors[m]) + "...").c_str());
        err = downloadFile(env, mirrors[m], archive, operation);
    }
    if (err) return *err;
    // Catches a cancel that arrived as the download finished, before the extract phase is
    // announced and the game folder is touched.
    if (auto err = operation.err()) return *err;
    emitPhase(env, "extract", "Đang giải nén...");
    if (auto err = extractArchive(env, archive, root, operation)) return *err;
    return core::Json{{"ok", true},
                      {"gameDir", core::pathToUtf8(root)},
                      {"exePath", core::pathToUtf8(joinClean(root, defaultString(config.GameExeName, "game.exe")))}};
}

core::Result<fs::path> downloadURLToTemp(const GameEnv& env, const std::string& url, const std::string& fallbackName,
                                         const core::CancelToken& operation) {
    std::string fallback = core::isBlank(fallbackName) ? std::string("download.zip") : fallbackName;
    std::string name = lastPathElement(url);
    if (name.empty()) name = fallback;
    // This also covers a fallback that is not an archive name.
    if (!isArchive(name)) name = "download.zip";
    fs::path staging = env.stagingDir();
    std::error_code ignored;
    fs::create_directories(staging, ignored);
    // filename() keeps only the last element by the platform's own rules, so on Windows a
    // backslash in the decoded name cannot lead out of staging either.
    fs::path target = staging / core::pathFromUtf8(name).filename();
    emitPhase(env, "download", "Đang tải file...");
    if (auto err = downloadFile(env, url, target, operation)) return *err;
    return target;
}

core::Result<fs::path> stageDownloadedArchive(const GameEnv& env, const std::string& path) {
    if (core::isBlank(path)) return core::Error("Không nhận được đường dẫn file tải");
    fs::path source = core::pathFromUtf8(path);
    if (!isArchive(core::pathToUtf8(source.filename()))) return source;
    fs::path staging = env.stagingDir();
    std::error_code ec;
    fs::create_directories(staging, ec);
    if (ec) return core::fileError("mkdir", staging, ec);
    fs::path target = staging / source.filename();
    // A file that already lies in staging is its own target, and the remove below would delete the
    // only copy. The remove's error is not looked at; a move that fails is reported instead.
    if (!samePath(source, target)) {
        fs::remove(target, ec);
        if (auto err = moveOrCopyFile(source, target)) return *err;
    }
    return target;
}

}  // namespace game
