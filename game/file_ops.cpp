#include "game/file_ops.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "core/file_error.h"
#include "core/file_open.h"

namespace fs = std::filesystem;

namespace game {

namespace {
using File = std::unique_ptr<FILE, int (*)(FILE*)>;
}

core::Status copyFileContent(const fs::path& source, const fs::path& target) {
    File in(core::openFile(source, "rb"), &std::fclose);
    if (!in) return core::fileErrorFromErrno("open", source);
    File out(core::openFile(target, "wb"), &std::fclose);
    if (!out) return core::fileErrorFromErrno("open", target);
    std::setvbuf(in.get(), nullptr, _IONBF, 0);
    std::setvbuf(out.get(), nullptr, _IONBF, 0);
    std::vector<char> buf(1 << 20);
    for (;;) {
        size_t n = std::fread(buf.data(), 1, buf.size(), in.get());
        if (n > 0 && std::fwrite(buf.data(), 1, n, out.get()) != n) return core::fileErrorFromErrno("write", target);
        if (n < buf.size()) {
            if (std::ferror(in.get())) return core::fileErrorFromErrno("read", source);
            break;
        }
    }
    if (std::fclose(out.release()) != 0) return core::fileErrorFromErrno("close", target);
    return std::nullopt;
}

core::Status moveOrCopyFile(const fs::path& source, const fs::path& target) {
    std::error_code ec;
    if (target.has_parent_path()) {
        fs::create_directories(target.parent_path(), ec);
        if (ec) return core::fileError("mkdir", target.parent_path(), ec);
    }
    fs::rename(source, target, ec);
    if (!ec) return std::nullopt;
    if (auto err = copyFileContent(source, target)) return err;
    fs::remove(source, ec);
    if (ec) return core::fileError("remove", source, ec);
    return std::nullopt;
}

int64_t unixMillis() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace game
