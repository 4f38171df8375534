#include <fstream>

#include "launcher/self_update/self_update.h"
#include "platform/process_session.h"
#include "platform/windows/system_programs.h"
#include "platform/windows/wide_text.h"

namespace launcher {

namespace {
// A path inside the script's `set "NAME=..."` lines: cmd expands %...% there
// even in quotes, so a folder named like "100%" would otherwise be cut up.
// Doubled, each percent sign reaches the variable as one.
std::string batchLiteral(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '%') out += '%';
        out += c;
    }
    return out;
}
}  // namespace

core::Status launchSelfUpdater(const std::filesystem::path& staged, const std::filesystem::path& target,
                               const std::filesystem::path& scriptDir) {
    std::error_code ec;
    auto src = std::filesystem::absolute(staged, ec);
    if (ec) return core::Error("abs " + platform::win::pathText(staged) + ": " + ec.message());
    auto dst = std::filesystem::absolute(target, ec);
    if (ec) return core::Error("abs " + platform::win::pathText(target) + ": " + ec.message());
    src = src.lexically_normal();
    dst = dst.lexically_normal();
    auto script = scriptDir / "apply-self-update.bat";
    {
        // UTF-8: the script's second line switches cmd to that code page
        // before any path is read.
        std::ofstream out(script, std::ios::binary | std::ios::trunc);
        out << selfUpdateBatchScript(batchLiteral(platform::win::pathText(src)),
                                     batchLiteral(platform::win::pathText(dst)), platform::currentProcessId());
        out.close();
        if (!out) return core::Error("write " + platform::win::pathText(script) + ": write failed");
    }
    return platform::startDetached({platform::win::pathText(platform::win::systemProgram(L"cmd.exe")), "/C", "start", "",
                                    "/min", platform::win::pathText(script)},
                                   dst.parent_path());
}

}  // namespace launcher
