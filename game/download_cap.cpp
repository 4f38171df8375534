/*
 * Converts a cap between text, a small file and the HTTP client's receive limit. Saved text and
 * new values both pass through parseCap, so they obey the same range. setDownloadCap writes the
 * file before it changes the client, so a failed write leaves the running limit alone.
 */
#include "game/download_cap.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/file_error.h"
#include "core/file_open.h"
#include "core/text.h"

namespace fs = std::filesystem;

namespace game {

namespace {

constexpr const char* kCapFile = "download-cap.txt";

// A figure from 0 to the maximum, written with a point or a comma.
std::optional<double> parseCap(std::string text) {
    text = core::replaceAll(core::trim(text), ",", ".");
    // Empty text means off, unlike malformed text, which gives no value.
    if (text.empty()) return 0.0;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // Parsing must reach the end, so "2 MB" fails. The finite check is needed for "nan", which
    // passes both range comparisons.
    if (end != text.c_str() + text.size() || !std::isfinite(v) || v < 0 || v > kMaxDownloadCapMBps)
        return std::nullopt;
    return v;
}

int64_t bytesPerSecond(double mbps) { return static_cast<int64_t>(std::llround(mbps * 1048576.0)); }

}  // namespace

double savedDownloadCap(const fs::path& userDataDir) {
    FILE* f = core::openFile(userDataDir / kCapFile, "rb");
    if (!f) return 0;
    char buf[64] = {};
    size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    return parseCap(std::string(buf, n)).value_or(0);
}

void applySavedDownloadCap(const GameEnv& env) {
    env.http->setReceiveLimit(bytesPerSecond(savedDownloadCap(env.userDataDir())));
}

core::Json getDownloadCap(const GameEnv& env) { return core::Json{{"mbps", savedDownloadCap(env.userDataDir())}}; }

core::Result<core::Json> setDownloadCap(const GameEnv& env, const core::Json& value) {
    std::optional<double> cap;
    // A number is checked as text by the same parser; a boolean or array matches no branch and is
    // refused.
    if (value.is_number()) cap = parseCap(core::dumpJson(value));
    else if (value.is_string()) cap = parseCap(value.get<std::string>());
    else if (value.is_null()) cap = 0.0;
    if (!cap) return core::Error("Giới hạn tốc độ phải là số MB/s từ 0 đến 10000");

    const fs::path dir = env.userDataDir();
    std::error_code ec;
    fs::create_directories(dir, ec);
    const fs::path path = dir / kCapFile;
    FILE* f = core::openFile(path, "wb");
    if (!f) return core::fileErrorFromErrno("open", path);
    char text[64];
    std::snprintf(text, sizeof text, "%.3f\n", *cap);
    const size_t len = std::char_traits<char>::length(text);
    const bool written = std::fwrite(text, 1, len, f) == len;
    // fclose comes first so the file is closed even after a short write; it can also report
    // buffered bytes that failed to reach the disk.
    if (std::fclose(f) != 0 || !written) return core::fileErrorFromErrno("write", path);
    env.http->setReceiveLimit(bytesPerSecond(*cap));
    return core::Json{{"ok", true}, {"mbps", *cap}};
}

}  // namespace game
