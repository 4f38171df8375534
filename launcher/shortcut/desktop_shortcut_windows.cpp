/*
 * Makes a ".lnk" to the running executable on the Windows desktop by one of two routes.
 * writeDesktopShortcut uses the shell's link object, and ensureDesktopShortcut turns to PowerShell
 * only when that answers an error. An empty path counts as success, so an existing shortcut or a
 * missing folder does not start PowerShell. Both routes take the file name from shortcutName, so
 * the script's own existence check looks for the same name.
 */
#include "launcher/shortcut/desktop_shortcut.h"

#include "core/text.h"
#include "launcher/config/config_values.h"
#include "launcher/shortcut/powershell_shortcut.h"
#include "launcher/shortcut/shortcut_name.h"
#include "platform/paths.h"
#include "platform/user_dirs.h"
#include "platform/windows/hidden_run.h"
#include "platform/windows/shell_link.h"
#include "platform/windows/system_programs.h"
#include "platform/windows/wide_text.h"

namespace launcher {

namespace {
// The result is not empty: a title such as ":/?*" passes defaultString but sanitizes to nothing,
// and the second check catches it.
std::string shortcutName(const std::string& title) {
    std::string name = sanitizeShortcutName(defaultString(title, "Tavrin"));
    return name.empty() ? "Tavrin" : name;
}
}  // namespace

core::Result<std::filesystem::path> writeDesktopShortcut(const std::filesystem::path& desktopDir,
                                                         const std::string& title,
                                                         const std::filesystem::path& executable) {
    if (executable.empty()) return std::filesystem::path();
    std::error_code ec;
    // With the error code overload a folder that cannot be examined counts as missing instead of
    // throwing.
    if (desktopDir.empty() || !std::filesystem::is_directory(desktopDir, ec)) return std::filesystem::path();
    const auto target = desktopDir / platform::win::toPath(shortcutName(title) + ".lnk");
    if (std::filesystem::exists(std::filesystem::symlink_status(target, ec))) return std::filesystem::path();
    platform::win::ShellLink link;
    link.target = executable;
    link.workDir = executable.parent_path();
    link.iconPath = executable;
    // This error is what sends ensureDesktopShortcut to the PowerShell route.
    if (auto err = platform::win::writeShellLink(target, link)) return *err;
    return target;
}

void ensureDesktopShortcut(App& app) {
    auto exe = platform::executablePath();
    if (!exe || exe->empty()) return;
    // Kept in a local so that both routes name the file after the same title.
    const std::string title = app.currentConfig().AppTitle;
    auto written = writeDesktopShortcut(platform::userSpecialDir("DESKTOP", "Desktop"), title, *exe);
    if (written.ok()) return;
    // The shell's link object failed here: the same shortcut through
    // PowerShell and "WScript.Shell", which checks for an existing one itself.
    // Its outcome is not reported.
    (void)platform::win::runHiddenAndWait(platform::win::systemProgram(L"WindowsPowerShell\\v1.0\\powershell.exe"),
                                          powershellScriptArgs(shortcutPowershellScript()),
                                          shortcutScriptEnv(platform::win::pathText(*exe), shortcutName(title)));
}

}  // namespace launcher
