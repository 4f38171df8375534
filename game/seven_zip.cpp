#include "game/seven_zip.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "core/file_open.h"
#include "game/file_ops.h"
#include "platform/process.h"

// Bracketing symbols of the carried tool (seven_zip_blob.S, made by CMake).
extern "C" {
extern const char tavrin_7zz_begin[];
extern const char tavrin_7zz_end[];
}

namespace fs = std::filesystem;

namespace game {

std::string_view embeddedSevenZip() {
    return std::string_view(tavrin_7zz_begin, static_cast<size_t>(tavrin_7zz_end - tavrin_7zz_begin));
}

namespace {

bool sameContent(const fs::path& file, std::string_view bytes) {
    std::error_code ec;
    auto size = fs::file_size(file, ec);
    if (ec || size != bytes.size()) return false;
    std::unique_ptr<FILE, int (*)(FILE*)> f(core::openFile(file, "rb"), &std::fclose);
    if (!f) return false;
    std::vector<char> buf(1 << 20);
    size_t offset = 0;
    for (;;) {
        size_t n = std::fread(buf.data(), 1, buf.size(), f.get());
        if (n == 0) break;
        if (offset + n > bytes.size() || std::string_view(buf.data(), n) != bytes.substr(offset, n)) return false;
        offset += n;
    }
    return offset == bytes.size();
}

bool entryExists(const fs::path& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

}  // namespace

fs::path embeddedSevenZipPath(const fs::path& userDataDir) {
    std::string_view bytes = embeddedSevenZip();
    if (bytes.empty()) return {};
    fs::path bin = userDataDir / "bin";
    fs::path path = bin / kSevenZipName;
    if (sameContent(path, bytes)) return path;
    std::error_code ec;
    fs::create_directories(bin, ec);
    if (ec) return {};
    // Written beside and renamed over, so a copy another extraction is
    // running right now is never rewritten in place.
    fs::path tmp = bin / (std::string(kSevenZipName) + "." + std::to_string(unixMillis()) + ".tmp");
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            fs::remove(tmp, ec);
            return {};
        }
    }
    fs::permissions(tmp, fs::perms(0755), ec);
    if (!ec) fs::rename(tmp, path, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(tmp, ignored);
        return {};
    }
    return path;
}

fs::path findSevenZip(const fs::path& launcherDir, const fs::path& workingDir) {
    std::vector<fs::path> candidates = {launcherDir / kSevenZipName, launcherDir / "bin" / kSevenZipName};
    if (!workingDir.empty()) {
        candidates.push_back(workingDir / kSevenZipName);
        candidates.push_back(workingDir / ".." / "node_modules" / "7zip-bin" / kSevenZipBinPlatform / "x64" / kSevenZipBinName);
        candidates.push_back(workingDir / ".." / ".." / "node_modules" / "7zip-bin" / kSevenZipBinPlatform / "x64" /
                             kSevenZipBinName);
    }
    for (const auto& c : candidates)
        if (entryExists(c)) return c;
    for (const char* name : kSevenZipSearchNames)
        if (auto found = platform::findProgram(name)) return *found;
    return {};
}

fs::path sevenZipPath(const fs::path& userDataDir, const fs::path& launcherDir) {
    if (auto embedded = embeddedSevenZipPath(userDataDir); !embedded.empty()) return embedded;
    std::error_code ec;
    fs::path cwd = fs::current_path(ec);
    return findSevenZip(launcherDir, ec ? fs::path() : cwd);
}

}  // namespace game
