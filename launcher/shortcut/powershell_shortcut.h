#pragma once
// The PowerShell form of the desktop shortcut, for a system where the shell's
// link object cannot be reached directly: the script, and the command line
// and environment that run it. Pure functions; thread-safe.
#include <string>
#include <vector>

namespace launcher {

// Reads the desktop folder, QV_SHORTCUT_TARGET and QV_SHORTCUT_NAME; exits 0
// when any is blank or a shortcut of that name exists; otherwise saves a
// shortcut through "WScript.Shell" with the target, its folder as working
// folder and the target as icon.
std::string shortcutPowershellScript();

// The arguments after "powershell" that run `script` without a profile.
std::vector<std::string> powershellScriptArgs(const std::string& script);

// The two environment entries the script reads.
std::vector<std::string> shortcutScriptEnv(const std::string& target, const std::string& name);

}  // namespace launcher
