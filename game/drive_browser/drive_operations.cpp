/*
 * Runs a browser download from start to finish and binds it as an operation. A window is tried
 * first and its file is moved on to staging; if that fails for a reason other than closing or
 * stopping, the address is fetched directly. Both routes yield one file, which is unpacked into
 * the game folder when it is an archive. Progress goes out through the environment, and one cancel
 * token covers the window, the direct download and the extraction.
 */
#include "game/drive_browser/drive_operations.h"

#include "core/path_text.h"
#include "game/config_values.h"
#include "game/download.h"
#include "game/extract.h"
#include "game/install.h"
#include "manifest/clean_path.h"

namespace game {

namespace {

launcher::Progress phase(launcher::ProgressPhase name, const std::string& message) {
    return launcher::Progress{.phase = name, .percent = 0, .message = message};
}

// Failures after which the direct download is not tried: the player closed
// the window, or the operation was stopped.
bool endsWithoutFallback(const core::Error& error, const core::CancelToken& token) {
    // The reason is recognised by its text, so rewording these messages changes the behaviour. The
    // watch's stop message contains "Đã dừng" and ends the call; its time-out message does not, so
    // a time-out leads to the direct download.
    const std::string text = error.text();
    return token.cancelled() || text.find(kDriveWindowClosed) != std::string::npos ||
           text.find("Đã dừng") != std::string::npos;
}

}  // namespace

core::Result<core::Json> openDriveBrowser(const GameEnv& env, DriveWindowHost* host, const std::string& url,
                                          WatchTiming timing) {
    const core::CancelToken token = env.cancel->beginOperation();
    const launcher::AppConfig config = env.syncConfig();
    const std::filesystem::path gameDir = env.gameDir();
    std::error_code ec;
    std::filesystem::create_directories(gameDir, ec);

    env.emit(phase("download", "Đang mở trình duyệt nội bộ WebView2..."));
    core::Result<std::filesystem::path> found = core::Error(kDriveWindowUnavailable);
    if (auto downloads = userDownloadsDir(); !downloads) {
        found = downloads.error();
    } else {
        DriveWindowRequest request{url, env.userDataDir() / "drive-webview2", *downloads};
        // The callback runs on the watch thread. Capturing `env` by reference works because
        // openDriveDownloadWindow joins that thread before it returns.
        found = openDriveDownloadWindow(host, token, request, [&env](const std::string& message, int64_t size) {
            auto record = phase("download", message);
            // A size of -1 means unknown, as with partial files, and leaves the byte count unset.
            if (size >= 0) record.downloaded = size;
            env.emit(record);
        }, timing);
    }

    std::filesystem::path file;
    if (!found) {
        // A missing Downloads folder also arrives here as an error and, unless the token has
        // ended, goes on to the direct download.
        if (endsWithoutFallback(found.error(), token)) return found.error();
        env.emit(phase("download", "WebView2 không mở được, chuyển sang tải trực tiếp..."));
        auto direct = downloadURLToTemp(env, url, "download.zip", token);
        if (!direct) return core::Error(found.error().text() + kDriveFallbackJoin + direct.error().text());
        file = *direct;
    } else {
        auto staged = stageDownloadedArchive(env, found->string());
        if (!staged) return staged.error();
        file = *staged;
    }

    // A file that is not an archive is left where it is, and the answer is still ok.
    if (isArchive(core::pathToUtf8(file.filename()))) {
        env.emit(phase("extract", "Đang giải nén..."));
        if (auto err = extractArchive(env, file, gameDir, token)) return *err;
    }
    // The executable's name comes from the settings read at the start, with "game.exe" standing in
    // for a blank one.
    return core::Json{{"ok", true},
                      {"path", core::pathToUtf8(file)},
                      {"filename", core::pathToUtf8(file.filename())},
                      {"gameDir", core::pathToUtf8(gameDir)},
                      {"exePath", core::pathToUtf8(joinClean(gameDir, defaultString(config.GameExeName, "game.exe")))}};
}

core::Json closeDriveBrowsers(DriveWindowHost* host) {
    return core::Json{{"ok", true}, {"closed", host ? host->closeAll() : 0}};
}

void addDriveOperations(const GameEnv& env, std::vector<Operation>& ops, DriveWindowHost* host,
                        WatchTiming timing) {
    // `saveAs` is accepted and changes nothing.
    ops.push_back({"OpenDriveBrowser", 2, [env, host, timing](const core::Json& args) {
                       // The operation holds its own copy of `env` but a bare `host` pointer. An
                       // address that is not a string becomes an empty one.
                       const std::string url = args[0].is_string() ? args[0].get<std::string>() : std::string();
                       return openDriveBrowser(env, host, url, timing);
                   }});
    ops.push_back({"CloseDriveBrowsers", 0, [host](const core::Json&) {
                       return core::Result<core::Json>(closeDriveBrowsers(host));
                   }});
}

}  // namespace game
