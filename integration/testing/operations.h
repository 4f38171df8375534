#pragma once
// The three long transfers of the launcher, each run against one server URL
// in a fresh game rig, with what they leave behind made easy to inspect:
// update apply (one manifest file), full download and install (a ZIP), and
// the self-update download.
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <fcntl.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/sha256.h"
#include "core/text.h"
#include "game/archive_io.h"
#include "game/install.h"
#include "game/testing/game_rig.h"
#include "game/update_apply.h"
#include "launcher/app.h"
#include "launcher/self_update/self_update.h"

namespace integration::testing {

enum class Operation { UpdateApply, DownloadInstall, SelfUpdate };

inline const char* operationName(Operation op) {
    switch (op) {
    case Operation::UpdateApply: return "UpdateApply";
    case Operation::DownloadInstall: return "DownloadInstall";
    case Operation::SelfUpdate: return "SelfUpdate";
    }
    return "?";
}

inline std::string sha256Hex(const std::string& s) {
    auto d = core::Sha256::of(s);
    return core::toHex(d.data(), d.size());
}

// Bytes that do not compress, so a ZIP of them is as large as they are.
inline std::string randomBytes(size_t n, uint32_t seed) {
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    for (auto& c : s) c = static_cast<char>(gen());
    return s;
}

inline const std::string kOldContent = "the old, whole file";

// One operation set up in a fresh rig: the file it replaces holds
// kOldContent, the body a server must send is body(), and run() performs it
// against `url` as one call.
class TransferCase {
public:
    TransferCase(Operation op, size_t newSize, uint32_t seed) : op_(op), newContent_(randomBytes(newSize, seed)) {
        game::testing::writeFile(target(), kOldContent);
        if (op_ == Operation::DownloadInstall) {
            game::testing::TempDir tmp;
            if (auto err = game::writeZip(tmp / "client.zip", {{"game.exe", newContent_}, {"data/readme.txt", "hello"}}))
                throw std::runtime_error(err->text());
            body_ = game::testing::readFile(tmp / "client.zip");
        } else {
            body_ = newContent_;
        }
    }

    Operation op() const { return op_; }
    const std::string& body() const { return body_; }
    const std::string& newContent() const { return newContent_; }
    game::testing::GameRig& rig() { return rig_; }

    // The file this operation replaces.
    std::filesystem::path target() const {
        switch (op_) {
        case Operation::UpdateApply: return rig_.gameDir() / "data" / "a.pak";
        case Operation::DownloadInstall: return rig_.gameDir() / "game.exe";
        case Operation::SelfUpdate: return selfUpdateDir() / "Tavrin.new";
        }
        return {};
    }
    // Where the operation stages its transfers.
    std::filesystem::path stagingDir() const {
        return op_ == Operation::SelfUpdate ? selfUpdateDir() : rig_.stagingDir();
    }

    // Runs the operation against `url`; answers the failure's text, or
    // nothing on success. `token` stops a self-update; the game operations
    // are stopped through CancelUpdate.
    std::optional<std::string> run(const std::string& url, const core::CancelToken& token) {
        switch (op_) {
        case Operation::UpdateApply: {
            rig_.configure([&](launcher::AppConfig& c) { c.GameUpdateHost = url; });
            auto r = game::applyUpdates(
                rig_.env, core::Json::array({{{"relPath", "data/a.pak"}, {"hash", core::toUpper(sha256Hex(newContent_))},
                                               {"size", newContent_.size()}}}));
            if (!r) return r.error().text();
            if (!(*r)["failed"].empty()) return (*r)["failed"][0]["error"].get<std::string>();
            return std::nullopt;
        }
        case Operation::DownloadInstall: {
            rig_.configure([&](launcher::AppConfig& c) { c.GameDownloadURL = url + "client.zip"; });
            auto r = game::downloadInstall(rig_.env);
            if (!r) return r.error().text();
            return std::nullopt;
        }
        case Operation::SelfUpdate: {
            auto err = launcher::downloadSelfUpdateFile(selfUpdateApp_, url + "Tavrin", target(), sha256Hex(body_),
                                                        static_cast<int64_t>(body_.size()), token);
            if (err) return err->text();
            return std::nullopt;
        }
        }
        return "unknown operation";
    }

    // Stops the running operation the way a user or the process would.
    void cancel(const core::CancelToken& token) {
        if (op_ == Operation::SelfUpdate) token.cancel();
        else game::cancelUpdate(rig_.app.cancelSlot());
    }

    // Every regular file under the staging folder except the target itself.
    std::vector<std::string> leftovers() const {
        std::vector<std::string> out;
        std::error_code ec;
        if (!std::filesystem::exists(stagingDir(), ec)) return out;
        for (auto it = std::filesystem::recursive_directory_iterator(stagingDir(), ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            if (it->is_regular_file() && it->path() != target()) out.push_back(it->path().filename().string());
        }
        return out;
    }

private:
    std::filesystem::path selfUpdateDir() const { return rig_.root / "data" / "self-update"; }

    Operation op_;
    game::testing::GameRig rig_;
    // The launcher a self-update runs in (the game rig has none).
    launcher::App selfUpdateApp_{core::makeHttpClient()};
    std::string newContent_;
    std::string body_;
};

// Makes a file impossible to replace or change for the scope's length:
// immutable where the file system and privileges allow, else read-only in a
// read-only folder (which binds every user but root).
class ReadOnlyFile {
public:
    explicit ReadOnlyFile(std::filesystem::path path) : path_(std::move(path)) {
        int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
        int flags = 0;
        if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            int on = flags | FS_IMMUTABLE_FL;
            immutable_ = ::ioctl(fd, FS_IOC_SETFLAGS, &on) == 0;
        }
        if (fd >= 0) ::close(fd);
        if (!immutable_) {
            if (::geteuid() == 0) return;  // root ignores permissions: not possible here
            std::filesystem::permissions(path_, std::filesystem::perms(0444));
            std::filesystem::permissions(path_.parent_path(), std::filesystem::perms(0555));
            modes_ = true;
        }
    }
    ~ReadOnlyFile() {
        if (immutable_) {
            int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
            int flags = 0;
            if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
                flags &= ~FS_IMMUTABLE_FL;
                ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
            }
            if (fd >= 0) ::close(fd);
        }
        if (modes_) {
            std::error_code ec;
            std::filesystem::permissions(path_.parent_path(), std::filesystem::perms(0755), ec);
            std::filesystem::permissions(path_, std::filesystem::perms(0644), ec);
        }
    }
    bool active() const { return immutable_ || modes_; }

private:
    std::filesystem::path path_;
    bool immutable_ = false;
    bool modes_ = false;
};

}  // namespace integration::testing
