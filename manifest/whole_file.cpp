/*
 * Writes the file in one pass and returns the first failed step; only a failure to set the mode
 * goes unreported.
 */
#include "manifest/whole_file.h"

#include <cstdio>
#include <memory>

#include "core/file_error.h"

namespace fs = std::filesystem;

namespace game {

core::Status writeWholeFile(const fs::path& path, std::string_view bytes) {
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!f) return core::fileErrorFromErrno("open", path);
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f.get()) != bytes.size())
        return core::fileErrorFromErrno("write", path);
    // Closing flushes stdio's buffer, so a full disk may show only here.
    if (std::fclose(f.release()) != 0) return core::fileErrorFromErrno("close", path);
    std::error_code ec;
    fs::permissions(path, fs::perms(0644), ec);
    return std::nullopt;
}

}  // namespace game
