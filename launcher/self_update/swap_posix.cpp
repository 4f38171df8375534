#include <fstream>

#include "core/file_error.h"
#include "launcher/self_update/self_update.h"
#include "platform/process_session.h"

namespace launcher {

core::Status launchSelfUpdater(const std::filesystem::path& staged, const std::filesystem::path& target,
                               const std::filesystem::path& scriptDir) {
    std::error_code ec;
    auto src = std::filesystem::absolute(staged, ec);
    if (ec) return core::Error("abs " + staged.string() + ": " + ec.message());
    auto dst = std::filesystem::absolute(target, ec);
    if (ec) return core::Error("abs " + target.string() + ": " + ec.message());
    auto script = scriptDir / "apply-self-update.sh";
    {
        std::ofstream out(script, std::ios::binary | std::ios::trunc);
        out << selfUpdateShellScript(src.lexically_normal().string(), dst.lexically_normal().string(),
                                     platform::currentProcessId());
        out.close();
        if (!out) return core::fileErrorFromErrno("write", script);
    }
    std::filesystem::permissions(script, std::filesystem::perms(0644), ec);
    return platform::startDetached({"sh", script.string()}, dst.parent_path());
}

}  // namespace launcher
