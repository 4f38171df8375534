// Archives on Windows, where no archive library is built: reading goes
// through the tar.exe that Windows 10 and 11 carry in System32 (libarchive's
// bsdtar, which reads ZIP, 7z and RAR), writing ZIP is done here (stored
// entries). The reader unpacks the whole archive once into a private folder
// and hands out what landed there: bsdtar itself refuses names with ".." and
// absolute names, so nothing lands outside that folder.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "core/cancel.h"
#include "core/file_error.h"
#include "core/file_open.h"
#include "core/path_text.h"
#include "core/text.h"
#include "game/archive_io.h"
#include "platform/process.h"

namespace game {

namespace fs = std::filesystem;

namespace {

// tar.exe of the system folder, else one on the program search path.
std::optional<fs::path> tarProgram() {
    if (const wchar_t* root = _wgetenv(L"SystemRoot"); root && *root) {
        fs::path system = fs::path(root) / L"System32" / L"tar.exe";
        std::error_code ec;
        if (fs::is_regular_file(system, ec)) return system;
    }
    return platform::findProgram("tar");
}

// The format from the first bytes, as libarchive would recognise it.
bool hasFormat(const fs::path& path, ArchiveFormat format) {
    std::ifstream in(path, std::ios::binary);
    std::array<char, 8> head{};
    in.read(head.data(), head.size());
    std::string_view h(head.data(), static_cast<size_t>(in.gcount()));
    if (format == ArchiveFormat::Zip) return h.substr(0, 4) == std::string_view("PK\x03\x04", 4) || h.substr(0, 4) == std::string_view("PK\x05\x06", 4);
    return h.substr(0, 6) == std::string_view("Rar!\x1a\x07", 6);
}

class UnpackedReader : public ArchiveReader {
public:
    UnpackedReader(fs::path root, std::vector<ArchiveEntry> entries)
        : root_(std::move(root)), entries_(std::move(entries)) {}
    ~UnpackedReader() override {
        file_.reset();
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    core::Result<std::optional<ArchiveEntry>> next() override {
        file_.reset();
        if (index_ >= entries_.size()) return std::optional<ArchiveEntry>();
        const ArchiveEntry& e = entries_[index_++];
        if (e.kind == ArchiveEntry::Kind::File) {
            fs::path p = root_ / core::pathFromUtf8(e.name);
            file_.reset(core::openFile(p, "rb"));
            if (!file_) return core::fileErrorFromErrno("open", p);
        }
        return std::optional<ArchiveEntry>(e);
    }

    core::Result<size_t> read(char* buffer, size_t size) override {
        if (!file_) return size_t{0};
        size_t n = std::fread(buffer, 1, size, file_.get());
        if (n < size && std::ferror(file_.get())) return core::Error("read " + entries_[index_ - 1].name + ": " + std::strerror(errno));
        return n;
    }

private:
    struct Close {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    fs::path root_;
    std::vector<ArchiveEntry> entries_;
    size_t index_ = 0;
    std::unique_ptr<std::FILE, Close> file_;
};

// Every entry under `root`, depth first, each folder's entries in lexical
// order, names relative with "/".
void collect(const fs::path& root, const fs::path& dir, std::vector<ArchiveEntry>& out, std::error_code& ec) {
    std::vector<fs::directory_entry> entries;
    for (fs::directory_iterator it(dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) entries.push_back(*it);
    if (ec) return;
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
    for (const auto& entry : entries) {
        ArchiveEntry e;
        e.name = core::genericPathUtf8(entry.path().lexically_relative(root));
        auto st = entry.symlink_status(ec);
        if (ec) return;
        if (fs::is_directory(st)) {
            e.kind = ArchiveEntry::Kind::Folder;
            out.push_back(e);
            collect(root, entry.path(), out, ec);
            if (ec) return;
        } else {
            e.kind = fs::is_regular_file(st) ? ArchiveEntry::Kind::File : ArchiveEntry::Kind::Other;
            out.push_back(e);
        }
    }
}

fs::path privateFolder() {
    std::error_code ec;
    fs::path base = fs::temp_directory_path(ec);
    if (ec) return {};
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path candidate = base / ("tavrin-unpack-" + std::to_string(std::rand()) + "-" + std::to_string(++counter));
        if (fs::create_directory(candidate, ec) && !ec) return candidate;
    }
    return {};
}

// CRC-32 (ISO-HDLC), for the ZIP writer.
uint32_t crc32(const std::string& data) {
    static const auto table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : data) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

void put16(std::string& out, uint32_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}
void put32(std::string& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

}  // namespace

core::Result<std::unique_ptr<ArchiveReader>> ArchiveReader::open(const fs::path& path, ArchiveFormat format) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return core::Error(core::pathToUtf8(path) + ": cannot open archive");
    if (!hasFormat(path, format))
        return core::Error(core::pathToUtf8(path) + ": not a " + (format == ArchiveFormat::Zip ? "ZIP" : "RAR") + " archive");
    auto tar = tarProgram();
    if (!tar) return core::Error(core::pathToUtf8(path) + ": no tar.exe to read the archive with");
    fs::path root = privateFolder();
    if (root.empty()) return core::Error(core::pathToUtf8(path) + ": no temporary folder to unpack into");
    auto run = platform::runProcess(*tar, {"-xf", core::pathToUtf8(path), "-C", core::pathToUtf8(root)}, core::CancelToken());
    if (run.error) {
        fs::remove_all(root, ec);
        std::string output = run.output;
        while (!output.empty() && (output.back() == '\n' || output.back() == '\r')) output.pop_back();
        return core::Error(core::pathToUtf8(path) + ": tar: " + output, *run.error);
    }
    std::vector<ArchiveEntry> entries;
    collect(root, root, entries, ec);
    if (ec) {
        auto err = core::fileError("list", root, ec);
        fs::remove_all(root, ec);
        return err;
    }
    return std::unique_ptr<ArchiveReader>(new UnpackedReader(root, std::move(entries)));
}

core::Status writeZip(const fs::path& path, const std::vector<ZipItem>& items) {
    std::string body, central;
    for (const auto& item : items) {
        // The entries are flagged UTF-8.
        if (!core::isValidUtf8(item.name)) return core::Error("cannot write archive entry: the name is not UTF-8");
        const std::string name = item.folder && (item.name.empty() || item.name.back() != '/') ? item.name + "/" : item.name;
        const std::string& data = item.folder ? std::string() : item.content;
        uint32_t crc = crc32(data);
        uint32_t offset = static_cast<uint32_t>(body.size());
        // Flag 0x0800: the name is UTF-8. Method 0: stored.
        std::string common;
        put16(common, 20);
        put16(common, 0x0800);
        put16(common, 0);
        put16(common, 0);       // time
        put16(common, 0x21);    // date 1980-01-01
        put32(common, crc);
        put32(common, static_cast<uint32_t>(data.size()));
        put32(common, static_cast<uint32_t>(data.size()));
        put16(common, static_cast<uint32_t>(name.size()));
        put16(common, 0);
        put32(body, 0x04034b50);
        body += common + name + data;
        put32(central, 0x02014b50);
        put16(central, 20);
        central += common;
        put16(central, 0);  // comment
        put16(central, 0);  // disk
        put16(central, 0);  // internal attributes
        put32(central, item.folder ? 0x10 : 0);
        put32(central, offset);
        central += name;
    }
    std::string end;
    put32(end, 0x06054b50);
    put16(end, 0);
    put16(end, 0);
    put16(end, static_cast<uint32_t>(items.size()));
    put16(end, static_cast<uint32_t>(items.size()));
    put32(end, static_cast<uint32_t>(central.size()));
    put32(end, static_cast<uint32_t>(body.size()));
    put16(end, 0);
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> out(core::openFile(path, "wb"), &std::fclose);
    if (!out) return core::fileErrorFromErrno("create", path);
    std::string all = body + central + end;
    if (std::fwrite(all.data(), 1, all.size(), out.get()) != all.size()) return core::fileErrorFromErrno("write", path);
    if (std::fclose(out.release()) != 0) return core::fileErrorFromErrno("close", path);
    return std::nullopt;
}

}  // namespace game
