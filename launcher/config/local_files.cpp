#include "launcher/config/local_files.h"

#include <cerrno>
#include <fstream>
#include <iterator>
#include <system_error>

#include "core/path_text.h"

namespace launcher {

namespace {

core::Error fileError(const char* op, const std::filesystem::path& path) {
    std::string reason = errno ? std::error_code(errno, std::generic_category()).message() : "I/O error";
    return core::Error(std::string(op) + " " + core::pathToUtf8(path), core::Error(reason));
}

}  // namespace

core::Result<std::string> readWholeFile(const std::filesystem::path& path) {
    std::error_code dirError;
    if (std::filesystem::is_directory(path, dirError))
        return core::Error("read " + core::pathToUtf8(path), core::Error("is a directory"));
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) return fileError("open", path);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return fileError("read", path);
    return content;
}

core::Status writeWholeFile(const std::filesystem::path& path, std::string_view content) {
    errno = 0;
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        if (!out) return fileError("open", path);
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
        out.close();
        if (!out) return fileError("write", path);
    }
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::permissions(path,
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read,
                    fs::perm_options::replace, ec);
    if (ec) return core::Error("chmod " + core::pathToUtf8(path), core::Error(ec.message()));
    return std::nullopt;
}

}  // namespace launcher
