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
    static const std::regex patterns[] = {std::regex("/file/d/([^/]+)"), std::regex("[?&]id=([^&]+)"),
                                          std::regex("/d/([^/?]+)")};
    for (const auto& re : patterns) {
        std::smatch m;
        if (std::regex_search(u, m, re)) {
            std::string id = core::replaceAll(core::percentEncode(m[1].str()), "%20", "+");
            return "https://drive.google.com/uc?export=download&confirm=t&id=" + id;
        }
    }
    return u;
}

DownloadSettings downloadSettings(const launcher::AppConfig& config) {
    return {.resume = configFlagEnabled(config.GameDownloadResume),
            .showSpeed = configFlagEnabled(config.GameDownloadShowSpeed)};
}

void addSpeed(launcher::Progress& record, const core::TransferRate& rate, int64_t total) {
    record.speed = rate.bytesPerSecond();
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
    if (settings.resume) download.resume = core::ResumeOptions{.key = resumeKey.empty() ? url : resumeKey};
    core::TransferRate rate;
    if (settings.showSpeed) download.onStart = [&rate](int64_t offset) { rate.restart(offset); };
    download.progress = [&env, &rate, showSpeed = settings.showSpeed](int64_t received, int64_t total) {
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
    if (auto err = core::downloadToPartFile(*env.http, download, core::CancelToken::childOf(operation))) return err;
    if (sha256Hex) {
        auto bytes = digest->digest();
        *sha256Hex = core::toHexUpper(bytes.data(), bytes.size());
    }
    return std::nullopt;
}

}  // namespace game
