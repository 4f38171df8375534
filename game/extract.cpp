#include "game/extract.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "core/file_error.h"
#include "core/file_open.h"
#include "core/path_text.h"
#include "core/text.h"
#include "game/archive_io.h"
#include "game/config_values.h"
#include "game/file_ops.h"
#include "manifest/clean_path.h"
#include "platform/file_mode.h"
#include "platform/process.h"

namespace fs = std::filesystem;

namespace game {

bool isArchive(std::string_view name) {
    std::string lower = core::toLower(name);
    return core::endsWith(lower, ".zip") || core::endsWith(lower, ".rar") || core::endsWith(lower, ".7z");
}

namespace {

void emitDone(const GameEnv& env) {
    env.emit({.phase = "done", .percent = 100, .message = "Cài đặt hoàn tất!"});
}

// The extraction staging folder beside the archive, removed with its
// contents when the scope ends.
class ExtractStaging {
public:
    static core::Result<std::unique_ptr<ExtractStaging>> create(const fs::path& besides) {
        for (int64_t stamp = unixMillis();; ++stamp) {
            fs::path dir = besides / (".extract-" + std::to_string(stamp));
            std::error_code ec;
            if (fs::create_directory(dir, ec)) return std::unique_ptr<ExtractStaging>(new ExtractStaging(dir));
            if (ec) return core::fileError("mkdir", dir, ec);
        }
    }
    ~ExtractStaging() {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    const fs::path& path() const { return dir_; }

private:
    explicit ExtractStaging(fs::path dir) : dir_(std::move(dir)) {}
    fs::path dir_;
};

std::vector<fs::directory_entry> sortedEntries(const fs::path& dir, std::error_code& ec) {
    std::vector<fs::directory_entry> entries;
    fs::directory_iterator it(dir, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) entries.push_back(*it);
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return core::pathToUtf8(a.path().filename()) < core::pathToUtf8(b.path().filename());
    });
    return entries;
}

// How the merge puts files in place.
struct Placement {
    // Renaming is allowed: the source tree holds no links (a link is carried
    // as the file it names, which must still be there when the link's turn
    // comes), and no rename has failed for lying across volumes.
    bool mayMove = false;
    fs::perms newFilePerms = fs::perms::none;
};

// Puts one extracted file at `target` with the result a copy gives (a new
// file of mode 0666 less the creation mask, stamped now): by a rename when
// the target does not exist yet and both lie on one volume, else by copying
// (an existing target is truncated and rewritten in place, keeping its mode
// and links).
core::Status placeFile(const fs::path& source, const fs::path& target, Placement& how) {
    if (how.mayMove) {
        std::error_code ec;
        if (fs::symlink_status(target, ec).type() == fs::file_type::not_found) {
            fs::rename(source, target, ec);
            if (!ec) {
                fs::permissions(target, how.newFilePerms, ec);
                if (ec) return core::fileError("chmod", target, ec);
                fs::last_write_time(target, fs::file_time_type::clock::now(), ec);
                if (ec) return core::fileError("chtimes", target, ec);
                return std::nullopt;
            }
            if (ec == std::errc::cross_device_link) how.mayMove = false;
        }
    }
    return copyFileContent(source, target);
}

core::Status mergeTree(const fs::path& root, const fs::path& dir, const fs::path& destination, Placement& how) {
    std::error_code ec;
    auto entries = sortedEntries(dir, ec);
    if (ec) return core::fileError("open", dir, ec);
    for (const auto& entry : entries) {
        fs::path rel = entry.path().lexically_relative(root);
        fs::path target = destination / rel;
        auto st = entry.symlink_status(ec);
        if (ec) return core::fileError("lstat", entry.path(), ec);
        if (fs::is_directory(st)) {
            fs::create_directories(target, ec);
            if (ec) return core::fileError("mkdir", target, ec);
            if (auto err = mergeTree(root, entry.path(), destination, how)) return err;
            continue;
        }
        if (fs::is_symlink(st)) {
            // A link is carried as the file it names, and only when that
            // file came out of the same archive.
            auto real = fs::canonical(entry.path(), ec);
            auto realRoot = fs::canonical(root, ec);
            if (ec || !isWithin(realRoot, real) || !fs::is_regular_file(real, ec)) continue;
            fs::create_directories(target.parent_path(), ec);
            if (ec) return core::fileError("mkdir", target.parent_path(), ec);
            if (auto err = copyFileContent(entry.path(), target)) return err;
            continue;
        }
        if (!fs::is_regular_file(st)) continue;
        fs::create_directories(target.parent_path(), ec);
        if (ec) return core::fileError("mkdir", target.parent_path(), ec);
        if (auto err = placeFile(entry.path(), target, how)) return err;
    }
    return std::nullopt;
}

// Streams the current entry of `reader` into `target`, checking `token`
// between pieces.
core::Status writeEntry(ArchiveReader& reader, const fs::path& target, const core::CancelToken* token) {
    std::unique_ptr<FILE, int (*)(FILE*)> out(core::openFile(target, "wb"), &std::fclose);
    if (!out) return core::fileErrorFromErrno("open", target);
    std::vector<char> buf(1 << 18);
    for (;;) {
        if (token)
            if (auto err = token->err()) return *err;
        auto n = reader.read(buf.data(), buf.size());
        if (!n) return n.error();
        if (*n == 0) break;
        if (std::fwrite(buf.data(), 1, *n, out.get()) != *n) return core::fileErrorFromErrno("write", target);
    }
    if (std::fclose(out.release()) != 0) return core::fileErrorFromErrno("close", target);
    return std::nullopt;
}

// Unpacks every entry of `archive` below `destination`; entries that would
// land outside it stop the run with kUnsafeZipPath.
core::Status unpackInto(const fs::path& archive, ArchiveFormat format, const fs::path& destination,
                        const core::CancelToken* token, bool refuseEncrypted) {
    auto reader = ArchiveReader::open(archive, format);
    if (!reader) return reader.error();
    fs::path root = core::pathFromUtf8(cleanPath(core::genericPathUtf8(destination)));
    for (;;) {
        auto entry = (*reader)->next();
        if (!entry) return entry.error();
        if (!*entry) break;
        const ArchiveEntry& e = **entry;
        fs::path target = joinClean(root, e.name);
        if (!isWithin(root, target)) return core::Error(kUnsafeZipPath);
        // A file entry must name a file below the destination: one whose
        // name is empty (or unreadable) would otherwise stand for the
        // destination folder itself.
        if (e.kind != ArchiveEntry::Kind::Folder && target == root) return core::Error(kUnsafeZipPath);
        if (e.kind == ArchiveEntry::Kind::Folder) {
            std::error_code ignored;
            fs::create_directories(target, ignored);
            continue;
        }
        if (e.kind != ArchiveEntry::Kind::File) continue;  // links and devices are not game files
        if (refuseEncrypted && e.encrypted) return core::Error("rar có mật khẩu không giải nén được: " + e.name);
        std::error_code ec;
        fs::create_directories(target.parent_path(), ec);
        if (ec) return core::fileError("mkdir", target.parent_path(), ec);
        if (auto err = writeEntry(**reader, target, token)) return err;
    }
    return std::nullopt;
}

void removeQuietly(const fs::path& p) {
    std::error_code ec;
    fs::remove(p, ec);
}

core::Error toolFailure(const core::Error& runError, const std::string& output) {
    return core::Error("7-Zip giải nén thất bại: " + runError.text() + " " + output);
}

}  // namespace

core::Status mergeDir(const fs::path& source, const fs::path& destination, std::string_view wrapper) {
    fs::path from = source;
    std::error_code ec;
    auto top = sortedEntries(source, ec);
    if (ec) return core::fileError("open", source, ec);
    if (top.size() == 1 && top[0].is_directory(ec) && !top[0].is_symlink(ec) &&
        core::iequals(core::pathToUtf8(top[0].path().filename()), wrapper))
        from = top[0].path();
    Placement how;
    how.mayMove = true;
    for (fs::recursive_directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_symlink(ec)) how.mayMove = false;
    if (ec) how.mayMove = false;
    how.newFilePerms = platform::newFilePerms();
    return mergeTree(from, from, destination, how);
}

core::Status extractZipStd(const fs::path& archive, const fs::path& destination) {
    if (auto err = unpackInto(archive, ArchiveFormat::Zip, destination, nullptr, false)) return err;
    removeQuietly(archive);
    return std::nullopt;
}

core::Status extractArchive(const GameEnv& env, const fs::path& archive, const fs::path& destination,
                            const core::CancelToken& operation) {
    std::string name = core::pathToUtf8(archive.filename());
    if (!isArchive(name)) return std::nullopt;
    launcher::AppConfig config = env.currentConfig();
    std::string password = core::trim(config.GameExtractPassword);
    std::string wrapper = defaultString(config.GameDirName, "direct");
    bool rar = core::endsWith(core::toLower(name), ".rar");

    fs::path tool;
    if (!rar) {
        tool = env.sevenZip();
        if (tool.empty()) {
            if (!core::endsWith(core::toLower(name), ".zip") || !password.empty()) return core::Error(kNoSevenZip);
            if (auto err = extractZipStd(archive, destination)) return err;
            emitDone(env);
            return std::nullopt;
        }
    }

    auto staging = ExtractStaging::create(archive.parent_path());
    if (!staging) return staging.error();
    const fs::path& out = (*staging)->path();

    if (rar) {
        // 7za has no RAR codec: the archive library unpacks RAR archives
        // into the staging folder. What it cannot read (an encrypted or
        // damaged archive) goes to a 7-Zip program when there is one, into
        // an emptied staging folder; without one the tool is what is missing.
        core::CancelToken step = core::CancelToken::childOf(operation);
        auto err = unpackInto(archive, ArchiveFormat::Rar, out, &step, true);
        if (err && operation.cancelled()) return err;
        if (err) {
            tool = env.sevenZip();
            if (tool.empty()) return core::Error(kNoSevenZip);
            std::error_code ec;
            fs::remove_all(out, ec);
            if (!ec) fs::create_directory(out, ec);
            if (ec) return core::fileError("mkdir", out, ec);
        }
    }
    if (!tool.empty()) {
        std::vector<std::string> args = {"x", core::pathToUtf8(archive), "-o" + core::pathToUtf8(out), "-y", "-bsp1", "-bso1", "-bse1"};
        if (!password.empty()) args.push_back("-p" + password);
        auto run = platform::runProcess(tool, args, core::CancelToken::childOf(operation));
        if (run.error) return toolFailure(*run.error, run.output);
    }

    if (auto err = mergeDir(out, destination, wrapper)) return err;
    removeQuietly(archive);
    emitDone(env);
    return std::nullopt;
}

}  // namespace game
