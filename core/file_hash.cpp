#include "core/file_hash.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "core/file_open.h"
#include "core/path_text.h"
#include "core/sha256.h"

namespace core {

namespace {
constexpr size_t kLargeBuffer = 1 << 20;
}  // namespace

Result<std::string> sha256FileHex(const std::filesystem::path& path) {
    std::FILE* f = core::openFile(path, "rb");
    if (!f) return Error("open " + core::pathToUtf8(path) + ": " + std::strerror(errno));
    Sha256 h;
    // A small file (most update files are) is read through a buffer on the
    // stack; a larger one goes on through a large buffer, not zeroed first.
    char small[16 * 1024];
    std::unique_ptr<char[]> large;
    char* buf = small;
    size_t size = sizeof small;
    for (;;) {
        size_t n = std::fread(buf, 1, size, f);
        if (n > 0) h.update(buf, n);
        if (n == size && !large) {
            large.reset(new char[kLargeBuffer]);
            buf = large.get();
            size = kLargeBuffer;
            continue;
        }
        if (n < size) {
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
