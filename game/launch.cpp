/*
 * Starts the game, and opens or starts the configured Auto target. launch works out the target
 * from the config, checks that it exists, writes the settings file and only then starts the
 * process; any failed step ends the call with its error. openAuto resolves its path inside the
 * game folder and then either shows a folder or runs an ".exe". Both start programs through
 * startProgram, which decides between Wine and a direct start.
 */
#include "game/launch.h"

#include <cstdio>
#include <memory>

#include "core/file_error.h"
#include "core/file_open.h"
#include "core/path_text.h"
#include "core/text.h"
#include "game/client_location.h"
#include "game/config_values.h"
#include "game/program_command.h"
#include "manifest/clean_path.h"
#include "platform/process.h"

namespace fs = std::filesystem;

namespace game {

namespace {

// The extension from the last "." of the file name, "" when there is none.
std::string extensionOf(const fs::path& p) {
    // A leading dot counts as well: a file named ".exe" gives ".exe", where fs::path::extension()
    // would give "".
    std::string name = core::pathToUtf8(p.filename());
    size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

core::Status writeWholeFile(const fs::path& path, const std::string& content) {
    std::error_code ec;
    // Has to be asked before the open, because "wb" creates the file. Only a new file gets mode
    // 0644 below; an existing one keeps the mode it had.
    bool existed = fs::exists(path, ec);
    std::unique_ptr<FILE, int (*)(FILE*)> f(core::openFile(path, "wb"), &std::fclose);
    if (!f) return core::fileErrorFromErrno("open", path);
    if (!content.empty() && std::fwrite(content.data(), 1, content.size(), f.get()) != content.size())
        return core::fileErrorFromErrno("write", path);
    // release() keeps the deleter from closing the file a second time. The result matters because
    // buffered bytes may reach the disk only here, so a full disk can first show up at this point.
    if (std::fclose(f.release()) != 0) return core::fileErrorFromErrno("close", path);
    if (!existed) fs::permissions(path, fs::perms(0644), ec);
    return std::nullopt;
}

// Starts `program` in `workDir`: a Windows program on a system that needs
// Wine for it goes through Wine; anything else starts directly, after getting
// the owner's execute bit, which files written by the downloader and the
// extractor lack.
core::Result<int> startProgram(const fs::path& program, const fs::path& workDir) {
    auto command = programCommandFor(program);
    if (!command) return command.error();
    if (!command->throughWine)
        if (auto err = platform::ensureOwnerExecutable(program)) return *err;
    return platform::startProcess(command->program, command->args, workDir);
}

}  // namespace

core::Status applyLauncherOptions(const launcher::AppConfig& config, const core::Json& options, const fs::path& gameDir) {
    std::string name = core::trim(config.GameSettingsFileName);
    if (name.empty()) return std::nullopt;
    // Stays null when options is not an object or has no "resolution"; the choice then falls
    // through to the 1024 content.
    const core::Json* resolution = nullptr;
    if (options.is_object())
        if (auto it = options.find("resolution"); it != options.end()) resolution = &*it;
    std::string choice = core::toLower(defaultText(resolution));
    // "800" may stand anywhere in the text, so "1280x800" also selects the 800 content.
    const std::string& content =
        choice.find("800") != std::string::npos ? config.GameResolution800 : config.GameResolution1024;
    if (core::isBlank(content)) return std::nullopt;

    // Both paths are cleaned before they are compared, so ".." steps are resolved first:
    // "a/../../x.ini" turns into a path above the root and is refused.
    fs::path root = core::pathFromUtf8(cleanPath(core::genericPathUtf8(gameDir)));
    fs::path target = joinClean(root, cleanPath(core::replaceAll(name, "\\", "/")));
    // A name such as "." or "sub/.." cleans to the game folder itself, which is no file to write.
    if (target == root || !isWithin(root, target)) return core::Error("settings file không hợp lệ");
    std::error_code ignored;
    // An error here is left to writeWholeFile, whose open then fails and reports it.
    fs::create_directories(target.parent_path(), ignored);
    return writeWholeFile(target, content);
}

core::Result<core::Json> launch(const GameEnv& env, const core::Json& options) {
    launcher::AppConfig config = env.syncConfig();
    fs::path dir = env.gameDir();
    LaunchTarget target = launchTarget(config, dir);
    if (target.error) return *target.error;
    std::error_code ec;
    if (!fs::exists(fs::status(target.exePath, ec))) {
        if (target.advanced)
            return core::Error("Không tìm thấy file chạy nâng cao cạnh client: " + core::pathToUtf8(target.exePath.filename()));
        return core::Error("Game chưa được cài đặt. Vui lòng tải game trước.");
    }
    // Runs after the existence check, so nothing is written for a game that is not installed, and
    // before the start, so the settings are in place when the program comes up.
    if (auto err = applyLauncherOptions(config, options, dir)) return *err;
    auto pid = startProgram(target.exePath, target.workDir);
    if (!pid) return pid.error();
    return core::Json{{"pid", *pid}, {"exePath", core::pathToUtf8(target.exePath)}, {"advancedLaunch", target.advanced}};
}

core::Result<core::Json> openAuto(const GameEnv& env) {
    launcher::AppConfig config = env.syncConfig();
    if (core::isBlank(config.GameAutoPath))
        return core::Error("Không tìm thấy thư mục Auto. Vui lòng cấu hình Thư mục Auto trong trang Admin.");
    auto path = resolveClientPath(config.GameAutoPath, env.gameDir());
    if (!path) return core::Error("Cấu hình Thư mục Auto không hợp lệ.");
    std::error_code ec;
    auto st = fs::status(*path, ec);
    if (ec || !fs::exists(st)) return core::Error("Không tìm thấy thư mục Auto.");
    if (fs::is_directory(st)) {
        auto opened = platform::openFolder(*path);
        if (!opened) return opened.error();
        return core::Json{{"ok", true}, {"type", "dir"}, {"path", path->string()}};
    }
    // The comparison ignores case, so "AUTO.EXE" passes too.
    if (core::iequals(extensionOf(*path), ".exe")) {
        // The program runs in its own folder, which may lie deeper than the game folder.
        auto pid = startProgram(*path, path->parent_path());
        if (!pid) return pid.error();
        return core::Json{{"ok", true}, {"type", "exe"}, {"path", path->string()}, {"pid", *pid}};
    }
    return core::Error("Thư mục Auto phải là thư mục hoặc file .exe.");
}

}  // namespace game
