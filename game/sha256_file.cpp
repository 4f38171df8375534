#include "game/sha256_file.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <vector>

#include "core/sha256.h"
#include "game/file_error.h"

namespace game {

core::Error fileErrorFromErrno(const std::string& op, const std::filesystem::path& path) {
    return fileError(op, path, std::error_code(errno, std::generic_category()));
}

core::Result<std::string> sha256File(const std::filesystem::path& path) {
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!f) return fileErrorFromErrno("open", path);
    std::setvbuf(f.get(), nullptr, _IONBF, 0);
    std::vector<char> buf(1 << 20);
    core::Sha256 hash;
    for (;;) {
        size_t n = std::fread(buf.data(), 1, buf.size(), f.get());
        if (n > 0) hash.update(buf.data(), n);
        if (n < buf.size()) {
            if (std::ferror(f.get())) return fileErrorFromErrno("read", path);
            break;
        }
    }
    auto digest = hash.digest();
    return core::toHexUpper(digest.data(), digest.size());
}

}  // namespace game
