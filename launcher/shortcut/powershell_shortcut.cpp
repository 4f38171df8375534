/*
 * Supplies the script, its command line and its environment as separate pieces for a caller to
 * run. The target and the name travel in environment variables and the script text stays constant,
 * so a quote or '$' in a path is not parsed as PowerShell code.
 */
#include "launcher/shortcut/powershell_shortcut.h"

#include "launcher/shortcut/shortcut_name.h"

namespace launcher {

// -LiteralPath matters in the existence check: a name like "Game [1]" keeps its brackets, which
// -Path would read as a wildcard.
std::string shortcutPowershellScript() {
    return "$desktop = [Environment]::GetFolderPath('DesktopDirectory')\n"
           "$target = $env:QV_SHORTCUT_TARGET\n"
           "$name = $env:QV_SHORTCUT_NAME\n"
           "if ([string]::IsNullOrWhiteSpace($desktop) -or [string]::IsNullOrWhiteSpace($target) -or "
           "[string]::IsNullOrWhiteSpace($name)) { exit 0 }\n"
           "$path = Join-Path $desktop ($name + '.lnk')\n"
           "if (Test-Path -LiteralPath $path) { exit 0 }\n"
           "$shell = New-Object -ComObject WScript.Shell\n"
           "$link = $shell.CreateShortcut($path)\n"
           "$link.TargetPath = $target\n"
           "$link.WorkingDirectory = Split-Path -Parent $target\n"
           "$link.IconLocation = $target\n"
           "$link.Save()\n";
}

// Encoding turns the script's quotes and newlines into one plain argument that needs no quoting.
std::vector<std::string> powershellScriptArgs(const std::string& script) {
    return {"-NoProfile", "-ExecutionPolicy", "Bypass", "-EncodedCommand", powershellEncodedCommand(script)};
}

// The names before '=' must match the $env: names in the script.
std::vector<std::string> shortcutScriptEnv(const std::string& target, const std::string& name) {
    return {"QV_SHORTCUT_TARGET=" + target, "QV_SHORTCUT_NAME=" + name};
}

}  // namespace launcher
