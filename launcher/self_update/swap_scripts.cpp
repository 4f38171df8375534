#include "launcher/self_update/self_update.h"

namespace launcher {

std::string selfUpdateBatchScript(const std::string& staged, const std::string& target, int pid) {
    std::string s;
    s += "@echo off\n";
    s += "chcp 65001 >nul\n";
    s += "set \"SRC=" + staged + "\"\n";
    s += "set \"DST=" + target + "\"\n";
    s += "set \"PID=" + std::to_string(pid) + "\"\n";
    s += ":wait\n";
    s += "tasklist /FI \"PID eq %PID%\" | findstr /R \"%PID%\" >nul\n";
    s += "if not errorlevel 1 (\n";
    s += "  timeout /t 1 /nobreak >nul\n";
    s += "  goto wait\n";
    s += ")\n";
    s += "copy /Y \"%SRC%\" \"%DST%\" >nul\n";
    s += "start \"\" \"%DST%\"\n";
    s += "del \"%SRC%\" >nul 2>nul\n";
    s += "del \"%~f0\" >nul 2>nul\n";
    return s;
}

std::string shellSingleQuote(std::string_view s) {
    std::string out = "'";
    for (char c : s) {
        if (c == '\'') out += "'\\''";
        else out += c;
    }
    return out + "'";
}

std::string selfUpdateShellScript(const std::string& staged, const std::string& target, int pid) {
    std::string s;
    s += "#!/bin/sh\n";
    s += "SRC=" + shellSingleQuote(staged) + "\n";
    s += "DST=" + shellSingleQuote(target) + "\n";
    s += "PID=" + std::to_string(pid) + "\n";
    // An exited launcher whose parent has not reaped it yet still answers
    // kill -0; as a zombie it no longer holds the executable.
    s += "while kill -0 \"$PID\" 2>/dev/null; do\n";
    s += "  case \"$(ps -o stat= -p \"$PID\" 2>/dev/null)\" in Z*) break ;; esac\n";
    s += "  sleep 1\n";
    s += "done\n";
    // Copied beside the target and renamed over it, so a failed copy never
    // leaves a half-written launcher behind.
    s += "TMP=\"$DST.update-$$\"\n";
    s += "if cp -f \"$SRC\" \"$TMP\" && chmod 755 \"$TMP\" && mv -f \"$TMP\" \"$DST\"; then :; else rm -f \"$TMP\"; fi\n";
    s += "\"$DST\" </dev/null >/dev/null 2>&1 &\n";
    s += "rm -f \"$SRC\"\n";
    s += "rm -f \"$0\"\n";
    return s;
}

}  // namespace launcher
