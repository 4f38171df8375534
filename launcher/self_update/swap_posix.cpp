/*
 * Writes the shell swap script for this process and starts it detached. The script waits until
 * this process is gone, so the swap happens only once the caller quits.
 */
#include <fstream>

#include "core/file_error.h"
#include "core/path_text.h"
#include "launcher/self_update/self_update.h"
#include "platform/process_session.h"

namespace launcher {

core::Status launchSelfUpdater(const std::filesystem::path& staged, const std::filesystem::path& target,
                               const std::filesystem::path& scriptDir) {
    std::error_code ec;
    // Made absolute because the script runs in the target's folder, where relative paths would
    // point elsewhere.
    auto src = std::filesystem::absolute(staged, ec);
    if (ec) return core::Error("abs " + core::pathToUtf8(staged) + ": " + ec.message());
    auto dst = std::filesystem::absolute(target, ec);
    if (ec) return core::Error("abs " + core::pathToUtf8(target) + ": " + ec.message());
    auto script = scriptDir / "apply-self-update.sh";
    {
        std::ofstream out(script, std::ios::binary | std::ios::trunc);
        out << selfUpdateShellScript(core::pathToUtf8(src.lexically_normal()), core::pathToUtf8(dst.lexically_normal()),
                                     platform::currentProcessId());
        // Closed before the check so that a failed flush is caught and a cut-off script is never
        // started.
        out.close();
        if (!out) return core::fileErrorFromErrno("write", script);
    }
    std::filesystem::permissions(script, std::filesystem::perms(0644), ec);
    return platform::startDetached({"sh", core::pathToUtf8(script)}, dst.parent_path());
}

}  // namespace launcher
