/*
 * Fetches a URL into a file for the game client and makes the small decisions around that
 * transfer. downloadFile fills a core::PartFileDownload from the URL and one settings snapshot,
 * then hands it to core::downloadToPartFile; the callbacks feed a TransferRate and emit progress
 * records as bytes arrive. It tries just the URL it is given: reading a mirror list, judging an
 * error and labelling a host are separate helpers.
 */
#include "game/download.h"

#include <optional>
#include <regex>

#include "core/part_file_download.h"
#include "core/sha256.h"
#include "core/text.h"
#include "core/transfer_rate.h"
#include "core/url.h"
#include "game/config_values.h"

namespace fs = std::filesystem;

namespace game {

std::string normalizeDownloadURL(std::string_view url) {
    std::string u(url);
    if (u.find("drive.google.com") == std::string::npos && u.find("docs.google.com") == std::string::npos) return u;
    // Tried in order, and the first match wins. "/document/d/DOC1/edit" misses the first two and
    // gives DOC1 through the last.
    static const std::regex patterns[] = {std::regex("/file/d/([^/]+)"), std::regex("[?&]id=([^&]+)"),
                                          std::regex("/d/([^/?]+)")};
    for (const auto& re : patterns) {
        std::smatch m;
        if (std::regex_search(u, m, re)) {
            // The id becomes a query value, so "a b/c" ends up as "a+b%2Fc".
            std::string id = core::replaceAll(core::percentEncode(m[1].str()), "%20", "+");
            return "https://drive.google.com/uc?export=download&confirm=t&id=" + id;
        }
    }
    return u;
}

std::vector<std::string> mirrorList(std::string_view text) {
    std::vector<std::string> out;
    for (const auto& line : core::split(text, '\n')) {
        // Trimming comes first, so an indented "#" line is skipped too.
        std::string entry = core::trimSpaceAndSlashes(line);
        if (!entry.empty() && entry[0] != '#') out.push_back(entry);
    }
    return out;
}

bool triesNextMirror(const core::Error& err) {
    const std::string& text = err.text();
    // Searched anywhere and before the prefixes, so a cancellation inside a "GET " error still
    // ends the attempts.
    if (text.find(core::kCanceledText) != std::string::npos) return false;
    if (core::startsWith(text, "download HTTP ")) return text == "download HTTP 404" || core::startsWith(text, "download HTTP 5");
    // The HTTP client names the request it failed: the host did not answer.
    return core::startsWith(text, "GET ");
}

std::string mirrorLabel(size_t index, const std::string& url) {
    std::string host = url;
    if (size_t scheme = host.find("://"); scheme != std::string::npos) host = host.substr(scheme + 3);
    // The path goes before the "@" search, so an "@" in a path is not taken for the end of user
    // info.
    host = host.substr(0, host.find('/'));
    if (size_t at = host.rfind('@'); at != std::string::npos) host = host.substr(at + 1);
    return "máy chủ dự phòng " + std::to_string(index + 1) + " (" + host + ")";
}

DownloadSettings downloadSettings(const launcher::AppConfig& config) {
    return {.resume = configFlagEnabled(config.GameDownloadResume),
            .showSpeed = configFlagEnabled(config.GameDownloadShowSpeed)};
}

void addSpeed(launcher::Progress& record, const core::TransferRate& rate, int64_t total) {
    record.speed = rate.bytesPerSecond();
    // A negative answer means no estimate, and the field then stays unset.
    if (int64_t left = rate.secondsLeft(total); left >= 0) record.secondsLeft = left;
}

core::Status downloadFile(const GameEnv& env, const std::string& url, const fs::path& target,
                          const core::CancelToken& operation, std::string* sha256Hex, const std::string& resumeKey) {
    const DownloadSettings settings = env.currentConfig ? downloadSettings(env.currentConfig()) : DownloadSettings{};
    core::PartFileDownload download;
    download.request.method = "GET";
    download.request.url = normalizeDownloadURL(url);
    download.request.headers = {{"User-Agent", kDownloadUserAgent}};
    download.target = target;
    download.htmlAnswerError = kHtmlInsteadOfFile;
    // The default key is the URL as passed in, not its normalized form.
    if (settings.resume) download.resume = core::ResumeOptions{.key = resumeKey.empty() ? url : resumeKey};
    core::TransferRate rate;
    // Counting starts at the offset, so bytes kept from an earlier part file do not inflate the
    // speed. The callbacks borrow locals and must not outlive this call.
    if (settings.showSpeed) download.onStart = [&rate](int64_t offset) { rate.restart(offset); };
    download.progress = [&env, &rate, showSpeed = settings.showSpeed](int64_t received, int64_t total) {
        // An unknown total of -1, or 0, gives 0 percent instead of a bad division.
        launcher::Progress record{.phase = "download",
                                  .percent = total > 0 ? received * 100 / total : 0,
                                  .message = "Đang tải: " + core::fmtBytes(received) + "/" + core::fmtBytes(total),
                                  .downloaded = received,
                                  .total = total};
        if (showSpeed) {
            rate.sample(received);
            addSpeed(record, rate, total);
        }
        env.emit(record);
    };
    std::optional<core::Sha256> digest;
    if (sha256Hex) download.digest = &digest.emplace();
    // On failure *sha256Hex keeps its old value.
    if (auto err = core::downloadToPartFile(*env.http, download, core::CancelToken::childOf(operation))) return err;
    if (sha256Hex) {
        auto bytes = digest->digest();
        *sha256Hex = core::toHexUpper(bytes.data(), bytes.size());
    }
    return std::nullopt;
}

}  // namespace game
