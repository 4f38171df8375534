/*
 * Packs a data folder into one tar file and unpacks it again. Backup takes a database snapshot,
 * writes manifest, snapshot and remaining files through TarWriter to a temporary name, and renames
 * that to the final name only after the archive is closed. Restore walks the entries in archive
 * order, insists on the manifest first, checks each name before writing, and tests the database at
 * the end. Both rely on destructors to undo partial work, so every early return cleans up after
 * itself. The order in which those guards are declared therefore matters.
 */
#include "server/backup/backup_archive.h"

#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "core/json.h"
#include "server/db/database.h"
#include "server/db/schema.h"

namespace backup {

namespace fs = std::filesystem;

namespace {

constexpr const char* kFormat = "tavrin-portal-backup";
// Written to the manifest and compared on restore: an archive marked 1 is accepted, one marked 2
// is refused.
constexpr int64_t kFormatVersion = 1;
// 65,536 bytes, the most held in memory per step, so large uploads are streamed and not loaded
// whole.
constexpr size_t kChunk = 64 * 1024;

using ArchivePtr = std::unique_ptr<archive, int (*)(archive*)>;
using EntryPtr = std::unique_ptr<archive_entry, void (*)(archive_entry*)>;

int64_t unixNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The database file and its companions are never copied as plain files.
bool isDatabaseFile(const std::string& rel) {
    // Compares the whole relative path, so only files at the top of the folder match;
    // "uploads/portal.db" is an ordinary file.
    return rel == kDatabaseName || rel == std::string(kDatabaseName) + "-wal" ||
           rel == std::string(kDatabaseName) + "-shm" || rel == std::string(kDatabaseName) + "-journal";
}

// Removes whatever a failed step left behind.
struct Cleanup {
    std::vector<fs::path> paths;
    ~Cleanup() {
        // Errors are dropped because a destructor has nobody to report to. Removing a path that is
        // already gone is no error, so this is harmless after a successful rename.
        std::error_code ec;
        for (const auto& p : paths) fs::remove(p, ec);
    }
};

// Call open() first, then addBytes() and addFile() in the order the entries should have, then
// close(). The counters grow only once an entry is completely written.
class TarWriter {
public:
    TarWriter() : a_(archive_write_new(), archive_write_free) {}

    core::Status open(const fs::path& file) {
        // Restricted pax writes plain ustar headers and adds extended ones only where an entry
        // needs them, such as for a very long name.
        if (archive_write_set_format_pax_restricted(a_.get()) != ARCHIVE_OK ||
            archive_write_open_filename(a_.get(), file.string().c_str()) != ARCHIVE_OK)
            return failure(file.string());
        return std::nullopt;
    }

    core::Status addBytes(const std::string& name, const std::string& bytes, int mode) {
        // A tar header comes before its data and states the size, so the size must be known here.
        // Bytes from memory have no file time, so the current time is used.
        if (auto e = header(name, static_cast<int64_t>(bytes.size()), mode, unixNow())) return e;
        if (archive_write_data(a_.get(), bytes.data(), bytes.size()) < 0) return failure(name);
        total_ += static_cast<int64_t>(bytes.size());
        ++count_;
        return std::nullopt;
    }

    // Streams `file` in; the size recorded is what was read when it began
    // (a file that grows meanwhile is cut there, one that shrinks fails).
    core::Status addFile(const std::string& name, const fs::path& file) {
        struct stat st {};
        if (::stat(file.c_str(), &st) != 0) return core::Error("read " + file.string() + ": cannot stat");
        std::ifstream in(file, std::ios::binary);
        if (!in) return core::Error("read " + file.string());
        const int64_t size = st.st_size;
        // The mask keeps the nine permission bits and drops the file type and setuid-like bits
        // that st_mode also carries.
        if (auto e = header(name, size, static_cast<int>(st.st_mode & 0777), st.st_mtime)) return e;
        std::vector<char> buf(kChunk);
        int64_t left = size;
        while (left > 0) {
            // Never asks for more than the header promised. A file of 150,000 bytes is read as
            // 65,536, 65,536 and 18,928.
            in.read(buf.data(), static_cast<std::streamsize>(std::min<int64_t>(left, kChunk)));
            auto got = in.gcount();
            // A short read is accepted and the loop goes on; only a read that brings nothing while
            // bytes are still owed is an error.
            if (got <= 0) return core::Error("read " + file.string() + ": it shrank while being archived");
            if (archive_write_data(a_.get(), buf.data(), static_cast<size_t>(got)) < 0) return failure(name);
            left -= got;
        }
        total_ += size;
        ++count_;
        return std::nullopt;
    }

    core::Status close() {
        // Closing writes the end-of-archive blocks and flushes what is buffered, so a full disk
        // may show only here. The file counts as complete only after this succeeds.
        if (archive_write_close(a_.get()) != ARCHIVE_OK) return failure("close");
        return std::nullopt;
    }

    int64_t count() const { return count_; }
    int64_t total() const { return total_; }

private:
    core::Status header(const std::string& name, int64_t size, int mode, int64_t mtime) {
        EntryPtr e(archive_entry_new(), archive_entry_free);
        archive_entry_set_pathname(e.get(), name.c_str());
        archive_entry_set_filetype(e.get(), AE_IFREG);
        archive_entry_set_perm(e.get(), static_cast<mode_t>(mode));
        archive_entry_set_size(e.get(), static_cast<la_int64_t>(size));
        archive_entry_set_mtime(e.get(), static_cast<time_t>(mtime), 0);
        // Anything but ARCHIVE_OK fails, libarchive's warnings included, so an entry is never
        // stored with altered metadata unnoticed.
        if (archive_write_header(a_.get(), e.get()) != ARCHIVE_OK) return failure(name);
        return std::nullopt;
    }
    core::Error failure(const std::string& what) {
        // libarchive returns null when it has recorded no message, and a std::string cannot be
        // built from null.
        const char* msg = archive_error_string(a_.get());
        return core::Error("archive " + what + ": " + (msg ? msg : "write failed"));
    }

    ArchivePtr a_;
    int64_t count_ = 0, total_ = 0;
};

// A path inside the archive that may be unpacked: relative, "/"-separated,
// no empty, "." or ".." element.
bool safeEntryName(const std::string& name) {
    // A backslash is refused because some platforms read it as a separator, which would hide a
    // ".." from the split below.
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos) return false;
    size_t start = 0;
    // `<=` lets the loop see the empty part after a trailing slash: "uploads/" has size 8, the
    // second round starts at 8, finds an empty part and fails. "a/b" ends with start at 4, past
    // its size of 3, and passes.
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        std::string part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    return true;
}

// Opens the unpacked database, checks it and fills `schemaVersion`. The output is written only
// after the integrity check has passed.
core::Status checkDatabase(const fs::path& file, int64_t* schemaVersion) {
    auto d = db::Database::open(file);
    if (!d) return core::Error("open restored database", d.error());
    if (auto e = (*d)->checkIntegrity()) return e;
    auto v = (*d)->schemaVersion();
    if (!v) return v.error();
    *schemaVersion = *v;
    // Leave the file as one piece, as the backup held it.
    if (auto e = (*d)->execScript("PRAGMA wal_checkpoint(TRUNCATE)")) return e;
    return std::nullopt;
}

}  // namespace

core::Result<BackupSummary> createBackup(const fs::path& dataDir, const fs::path& out) {
    std::error_code ec;
    const fs::path dbFile = dataDir / kDatabaseName;
    if (!fs::is_regular_file(dbFile, ec)) return core::Error("no database at " + dbFile.string());
    if (fs::exists(out, ec)) return core::Error(out.string() + " already exists");
    // For "portal.tar" these are "portal.tar.part" and "portal.tar.db-part". Being in the same
    // folder as `out`, the finished archive can be renamed without crossing file systems.
    fs::path partial = out, snapshot = out;
    partial += ".part";
    snapshot += ".db-part";
    // Declared before `tar`, so destroyed after it: the archive is closed first and its file
    // removed then.
    Cleanup cleanup;
    cleanup.paths = {partial, snapshot, fs::path(snapshot.string() + "-journal")};
    // Leftovers of an interrupted run would otherwise get in the way of the new copy.
    fs::remove(partial, ec);
    fs::remove(snapshot, ec);

    BackupSummary summary;
    {
        // The inner block closes this connection as soon as the snapshot is made, before the
        // slower archiving starts.
        auto live = db::Database::open(dbFile);
        if (!live) return core::Error("open database", live.error());
        auto v = (*live)->schemaVersion();
        if (!v) return v.error();
        summary.schemaVersion = *v;
        if (auto e = (*live)->snapshotTo(snapshot)) return core::Error("copy database", *e);
    }
    fs::permissions(snapshot, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace, ec);

    TarWriter tar;
    if (auto e = tar.open(partial)) return *e;
    const core::Json manifest{{"format", kFormat},
                              {"version", kFormatVersion},
                              {"schemaVersion", summary.schemaVersion},
                              {"createdAt", unixNow()}};
    // The manifest must be the first file entry, because restoreBackup refuses any file that comes
    // before it.
    if (auto e = tar.addBytes(kManifestName, core::dumpJson(manifest) + "\n", 0600)) return *e;
    // Read from the snapshot but stored under the database's own name, so unpacking puts it where
    // a server looks for it.
    if (auto e = tar.addFile(kDatabaseName, snapshot)) return *e;
    // Every other file of the folder, in a stable order; links are skipped
    // (the server never makes them).
    std::vector<std::pair<std::string, fs::path>> files;
    // The error_code forms do not throw. A failed start or step ends the loop with `ec` set, and
    // the check after the loop turns that into an error instead of a shorter backup.
    for (fs::recursive_directory_iterator it(dataDir, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec) || it->is_symlink(ec)) continue;
        std::string rel = fs::relative(it->path(), dataDir, ec).generic_string();
        // The snapshot stands in for the live database files and a fresh manifest was already
        // written, so copying either here would store the name twice.
        if (ec || rel.empty() || isDatabaseFile(rel) || rel == kManifestName) continue;
        files.emplace_back(rel, it->path());
    }
    if (ec) return core::Error("list " + dataDir.string() + ": " + ec.message());
    // Pairs compare by relative path first, which makes the order independent of the directory
    // listing.
    std::sort(files.begin(), files.end());
    for (const auto& [rel, path] : files)
        if (auto e = tar.addFile(rel, path)) return *e;
    if (auto e = tar.close()) return *e;
    // The archive contains secret.key and the database, so access is narrowed before it gets its
    // final name.
    fs::permissions(partial, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace, ec);
    fs::rename(partial, out, ec);
    if (ec) return core::Error("rename " + out.string() + ": " + ec.message());
    fs::remove(snapshot, ec);
    summary.files = tar.count();
    summary.bytes = tar.total();
    return summary;
}

core::Result<BackupSummary> restoreBackup(const fs::path& from, const fs::path& dataDir) {
    std::error_code ec;
    if (fs::exists(dataDir, ec)) {
        if (!fs::is_directory(dataDir, ec)) return core::Error(dataDir.string() + " is not a folder");
        if (!fs::is_empty(dataDir, ec))
            return core::Error(dataDir.string() + " is not empty: restore only into an empty or new folder");
    }
    fs::create_directories(dataDir, ec);
    if (ec) return core::Error("create " + dataDir.string() + ": " + ec.message());
    // The folder was empty: on any failure it is emptied again.
    struct Empty {
        fs::path dir;
        bool armed = true;
        // Removes the contents but keeps the folder itself, even one this call created. It must
        // not be armed before the emptiness check, or a refused folder would lose its files.
        ~Empty() {
            if (!armed) return;
            std::error_code e;
            for (fs::directory_iterator it(dir, e), end; !e && it != end; it.increment(e)) fs::remove_all(it->path(), e);
        }
    } emptyOnFailure{dataDir};

    ArchivePtr a(archive_read_new(), archive_read_free);
    // Only tar is enabled, without any compression filter.
    archive_read_support_format_tar(a.get());
    if (archive_read_open_filename(a.get(), from.string().c_str(), kChunk) != ARCHIVE_OK)
        return core::Error("open " + from.string() + ": " + archive_error_string(a.get()));
    BackupSummary summary;
    bool sawManifest = false, sawDatabase = false;
    archive_entry* entry = nullptr;
    std::vector<char> buf(kChunk);
    for (;;) {
        int rc = archive_read_next_header(a.get(), &entry);
        if (rc == ARCHIVE_EOF) break;
        if (rc != ARCHIVE_OK) return core::Error("read " + from.string() + ": " + archive_error_string(a.get()));
        const std::string name = archive_entry_pathname(entry) ? archive_entry_pathname(entry) : "";
        // Directory entries are not needed, since parents are created from the file names below.
        if (archive_entry_filetype(entry) == AE_IFDIR) continue;
        // Links and devices are refused along with bad names. So are the database's companions: a
        // "portal.db-wal" beside the database could be replayed when it is opened.
        if (archive_entry_filetype(entry) != AE_IFREG || !safeEntryName(name) || (isDatabaseFile(name) && name != kDatabaseName))
            return core::Error("backup entry \"" + name + "\" is not a plain file inside the data folder");
        // The manifest is checked but neither written to the folder nor counted, so `files` is one
        // lower than createBackup reported.
        if (name == kManifestName) {
            std::string text;
            for (la_ssize_t n; (n = archive_read_data(a.get(), buf.data(), buf.size())) > 0;) text.append(buf.data(), n);
            auto j = core::parseJson(text);
            if (!j || !j->is_object() || j->value("format", "") != kFormat)
                return core::Error(from.string() + " is not a tavrin-portal backup");
            if (j->value("version", int64_t(0)) > kFormatVersion)
                return core::Error(from.string() + " was written by a newer tavrin-portal");
            sawManifest = true;
            continue;
        }
        if (!sawManifest) return core::Error(from.string() + " is not a tavrin-portal backup");
        const fs::path target = dataDir / fs::path(name);
        fs::create_directories(target.parent_path(), ec);
        if (ec) return core::Error("create " + target.parent_path().string() + ": " + ec.message());
        std::ofstream outFile(target, std::ios::binary | std::ios::trunc);
        if (!outFile) return core::Error("write " + target.string());
        for (;;) {
            la_ssize_t n = archive_read_data(a.get(), buf.data(), buf.size());
            if (n < 0) return core::Error("read " + name + ": " + archive_error_string(a.get()));
            if (n == 0) break;
            outFile.write(buf.data(), n);
            summary.bytes += n;
        }
        // Closed by hand so that a failed flush shows in the stream state and is reported before
        // the file is counted.
        outFile.close();
        if (!outFile) return core::Error("write " + target.string());
        // Set after writing, so a mode without write permission cannot block the unpacking.
        fs::permissions(target, static_cast<fs::perms>(archive_entry_perm(entry) & 0777), fs::perm_options::replace,
                        ec);
        ++summary.files;
        if (name == kDatabaseName) sawDatabase = true;
    }
    if (!sawManifest || !sawDatabase) return core::Error(from.string() + " holds no database");
    // Runs while the guard is still armed, so a damaged database empties the folder again.
    if (auto e = checkDatabase(dataDir / kDatabaseName, &summary.schemaVersion))
        return core::Error("restored database", *e);
    // The database and the key are the owner's alone, whatever the archive said.
    for (const char* name : {kDatabaseName, "secret.key"})
        if (fs::exists(dataDir / name, ec))
            fs::permissions(dataDir / name, fs::perms::owner_read | fs::perms::owner_write,
                            fs::perm_options::replace, ec);
    // The last step: every return above leaves the guard armed.
    emptyOnFailure.armed = false;
    return summary;
}

}  // namespace backup
