/*
 * Puts a desktop entry for the running executable into the user's desktop folder and marks it as
 * trusted where "gio" is found. ensureDesktopShortcut gathers the inputs and hands them to
 * writeDesktopShortcut, which does the file work. An empty path means nothing had to be done; an
 * error means creating or writing the file failed. The trust mark is set only after this call
 * wrote the file, so an entry that was already there is left untouched.
 */
#include "launcher/shortcut/desktop_shortcut.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/file_open.h"
#include "core/path_text.h"
#include "core/text.h"
#include "launcher/config/config_values.h"
#include "launcher/shortcut/desktop_entry.h"
#include "launcher/shortcut/shortcut_name.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/user_dirs.h"

namespace launcher {

core::Result<std::filesystem::path> writeDesktopShortcut(const std::filesystem::path& desktopDir,
                                                         const std::string& title,
                                                         const std::filesystem::path& executable) {
    if (core::isBlank(core::pathToUtf8(executable))) return std::filesystem::path();
    std::string name = sanitizeShortcutName(defaultString(title, "Tavrin"));
    if (name.empty()) name = "Tavrin";
    std::error_code ec;
    if (desktopDir.empty() || !std::filesystem::is_directory(desktopDir, ec)) return std::filesystem::path();
    const auto target = desktopDir / (name + ".desktop");
    // symlink_status looks at the link itself, so a dangling link of that name also counts as
    // existing.
    if (std::filesystem::exists(std::filesystem::symlink_status(target, ec))) return std::filesystem::path();
    auto text = desktopEntryText(name, core::pathToUtf8(executable));
    if (!text) return std::filesystem::path();
    // Exclusive create: a file that appeared since the check is left alone.
    std::FILE* f = core::openFile(target, "wx");
    if (!f) {
        if (errno == EEXIST) return std::filesystem::path();
        return core::Error("create " + core::pathToUtf8(target) + ": " + std::strerror(errno));
    }
    // The result is kept until after fclose, which must run in either case and can itself fail
    // when buffered bytes are flushed.
    bool written = std::fwrite(text->data(), 1, text->size(), f) == text->size();
    if (std::fclose(f) != 0 || !written) {
        // A partial file left behind would count as an existing shortcut at the next start and
        // would not be replaced.
        std::filesystem::remove(target, ec);
        return core::Error("write " + core::pathToUtf8(target) + ": " + std::strerror(errno));
    }
    // Desktops start only entries that are executable (and, for some, trusted).
    std::filesystem::permissions(target, std::filesystem::perms(0755), ec);
    return target;
}

void ensureDesktopShortcut(App& app) {
    auto exe = platform::executablePath();
    if (!exe) return;
    auto written = writeDesktopShortcut(platform::userSpecialDir("DESKTOP", "Desktop"), app.currentConfig().AppTitle, *exe);
    if (!written.ok() || written->empty()) return;
    // GNOME's desktop asks before starting an untrusted entry; best effort.
    if (auto gio = platform::findProgram("gio"))
        (void)platform::runProcess(*gio, {"set", written->string(), "metadata::trusted", "true"},
                                   core::CancelToken::background());
}

}  // namespace launcher
