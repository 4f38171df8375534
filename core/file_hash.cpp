#include "core/file_hash.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/file_open.h"
#include "core/path_text.h"
#include "core/sha256.h"

namespace core {

Result<std::string> sha256FileHex(const std::filesystem::path& path) {
    std::FILE* f = core::openFile(path, "rb");
    if (!f) return Error("open " + core::pathToUtf8(path) + ": " + std::strerror(errno));
    Sha256 h;
    std::vector<char> buf(1 << 20);
    for (;;) {
        size_t n = std::fread(buf.data(), 1, buf.size(), f);
        if (n > 0) h.update(buf.data(), n);
        if (n < buf.size()) {
            bool failed = std::ferror(f) != 0;
            int err = errno;
            std::fclose(f);
            if (failed) return Error("read " + core::pathToUtf8(path) + ": " + std::strerror(err));
            break;
        }
    }
    auto d = h.digest();
    return toHexUpper(d.data(), d.size());
}

}  // namespace core
