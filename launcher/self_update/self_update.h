#pragma once
// Launcher self-update: asks the portal whether a different build is
// published, downloads and verifies it, starts a swap script that replaces
// the executable once this process has exited, and quits.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/cancel.h"
#include "core/error.h"
#include "core/http_client.h"
#include "launcher/app.h"

namespace launcher {

// The answer of GET "/client-update/check".
struct SelfUpdateInfo {
    bool Success = false;
    bool Exists = false;
    std::string FileName;
    std::string Hash;  // hexadecimal, either case
    int64_t Size = 0;  // 0 or less: not given
    std::string DownloadURL;
    std::string Message;
    std::string Signature;  // signature text over hash, file name and version; empty when unsigned
};

// Decodes the check answer; missing keys keep their zero values, a value of
// the wrong type fails.
core::Result<SelfUpdateInfo> parseSelfUpdateInfo(std::string_view body);

// GET <apiBase>/client-update/check, 12 s for the whole exchange.
core::Result<SelfUpdateInfo> fetchSelfUpdateInfo(core::HttpClient& http, const std::string& apiBase,
                                                 const core::CancelToken& token);

// `url` with "?t=" (or "&t=" when it already holds a "?") and the time in
// Unix milliseconds appended.
std::string cacheBustedURL(std::string_view url);
std::string cacheBustedURL(std::string_view url, int64_t unixMillis);

// Streams `url` (cache-busted) into `destination` through "<destination>.part",
// reporting "self-update" progress records on `app`, then checks the SHA-256
// against `expectedHash` when that is not blank (a mismatch deletes the file
// and fails with "hash launcher mới không khớp"). `token` is the task's own.
core::Status downloadSelfUpdateFile(App& app, const std::string& url, const std::filesystem::path& destination,
                                    const std::string& expectedHash, int64_t size, const core::CancelToken& token);

// The swap script for Windows: fifteen lines, each ended by "\n".
std::string selfUpdateBatchScript(const std::string& staged, const std::string& target, int pid);
// The swap script for POSIX shells: waits until `pid` is gone, copies
// `staged` over `target` (kept executable), starts it, and deletes `staged`
// and itself. Paths are single-quoted, never interpolated.
std::string selfUpdateShellScript(const std::string& staged, const std::string& target, int pid);
// `s` as one single-quoted shell word.
std::string shellSingleQuote(std::string_view s);

// Writes the platform's swap script ("apply-self-update.bat" run by cmd on
// Windows, "apply-self-update.sh" run by sh elsewhere) into `scriptDir` and
// starts it detached, in the target's folder, with this process's id.
core::Status launchSelfUpdater(const std::filesystem::path& staged, const std::filesystem::path& target,
                               const std::filesystem::path& scriptDir);

struct SelfUpdateSettings {
    std::chrono::milliseconds delay{2500};
    // The user data folder; "self-update" is made under it.
    std::filesystem::path userDataDir;
    // The running executable; empty when it cannot be had.
    std::filesystem::path executable;
    // Ends the process when there is no shell context to quit through.
    std::function<void()> exitProcess;
    // The Ed25519 public key (base64) a new build must be signed with; empty:
    // builds are taken unsigned. The program passes its built-in key.
    std::string updatePublicKey;
    // Unix seconds, for the signature's expiry; tests substitute a clock.
    std::function<int64_t()> clock;
};

// With a key in `settings`: checks `info.Signature` over the announced hash,
// the file name and the version, against the expiry and the version accepted
// last ("self-update/launcher.version" in user data, raised on success).
// Fails with the texts of checkLauncherSignature.
core::Status checkSignedSelfUpdate(const SelfUpdateSettings& settings, const SelfUpdateInfo& info);

// The background task started at start-up. Reports only through progress
// records; `token` stops it (the process is ending), CancelUpdate does not.
void checkSelfUpdateInBackground(App& app, const SelfUpdateSettings& settings, const core::CancelToken& token);

}  // namespace launcher
