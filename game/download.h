#pragma once
// The download step every transfer of the game client uses: GET with the
// launcher's user agent, status and content-type checks, the part-file step
// of core/ with "download" progress records, cancellation.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/cancel.h"
#include "core/error.h"
#include "core/transfer_rate.h"
#include "game/game_env.h"

namespace game {

inline constexpr const char* kDownloadUserAgent = "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36";
inline constexpr const char* kHtmlInsteadOfFile =
    "Server trả về HTML thay vì file. Nếu là Google Drive file lớn, hãy dùng link direct/CDN hoặc public download "
    "link hợp lệ.";

// Google Drive and Docs share links become the direct-download form; every
// other URL is answered unchanged.
std::string normalizeDownloadURL(std::string_view url);

// The operator's download settings, read from one configuration snapshot.
struct DownloadSettings {
    bool resume = false;     // keep part files and go on from them
    bool showSpeed = false;  // "speed" and "secondsLeft" in byte records
};
DownloadSettings downloadSettings(const launcher::AppConfig& config);

// The further hosts (or URLs) of a mirror setting, in order: one per line,
// surrounding white space and trailing "/" removed, blank lines and lines
// starting with "#" skipped.
std::vector<std::string> mirrorList(std::string_view text);

// Whether a failed download may succeed from another host: a transport
// error, a 5xx status or a 404. Refused content, disk errors and
// cancellation are the same from every host.
bool triesNextMirror(const core::Error& err);

// How a progress message names the mirror at `index` (from 0): "máy chủ dự
// phòng 1 (mirror.example.com)"; the page hides full addresses.
std::string mirrorLabel(size_t index, const std::string& url);

// Sets the record's speed and, when it can be told, its seconds left.
void addSpeed(launcher::Progress& record, const core::TransferRate& rate, int64_t total);

// Downloads `url` to `target` on a child token of `operation`: CancelUpdate
// aborts the transfer at once. Progress goes out as "download" records at
// most every 200 ms, plus one when the last byte is in. An existing target is
// replaced only after the whole body arrived; a failed or cancelled transfer
// deletes "<target>.part" (a failed disk write leaves it). With `sha256Hex`,
// a completed download also answers the SHA-256 of the bytes written
// (upper-case hexadecimal). With resume on, a broken or stopped transfer
// keeps its part file for the next call with the same `resumeKey` (the URL
// when empty; callers whose URL changes per call name the file instead).
core::Status downloadFile(const GameEnv& env, const std::string& url, const std::filesystem::path& target,
                          const core::CancelToken& operation, std::string* sha256Hex = nullptr,
                          const std::string& resumeKey = {});

}  // namespace game
