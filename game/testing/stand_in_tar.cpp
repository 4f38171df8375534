// A stand-in for Windows' tar.exe in the Windows tests: `tar -xf <zip> -C
// <folder>` unpacks a ZIP of stored or deflated entries (what the tests and
// the portal write) the way bsdtar does, refusing names with ".." elements and absolute names (it
// reports them and exits 1 after unpacking the rest). When the environment
// names a file in TAVRIN_STAND_IN_TAR_LOG, each call's arguments are appended
// to it, one per line in UTF-8, and a line "--".
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <zlib.h>

namespace fs = std::filesystem;

namespace {

uint32_t le(const std::string& s, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(s[at + i]);
    return v;
}

std::string utf8(const std::wstring& w) { return reinterpret_cast<const char*>(fs::path(w).u8string().c_str()); }

bool unsafe(const std::string& name) {
    if (name.empty() || name[0] == '/' || name[0] == '\\' || (name.size() > 1 && name[1] == ':')) return true;
    size_t start = 0;
    for (;;) {
        size_t end = name.find_first_of("/\\", start);
        if (name.substr(start, end - start) == "..") return true;
        if (end == std::string::npos) return false;
        start = end + 1;
    }
}

// A raw deflate stream (ZIP method 8) of a known unpacked size.
bool inflateEntry(const std::string& packed, size_t unpackedSize, std::string& out) {
    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return false;
    out.assign(unpackedSize, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    z.avail_in = static_cast<uInt>(packed.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    int status = inflate(&z, Z_FINISH);
    bool whole = status == Z_STREAM_END && z.total_out == unpackedSize;
    inflateEnd(&z);
    return whole;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (const wchar_t* logPath = _wgetenv(L"TAVRIN_STAND_IN_TAR_LOG"); logPath && *logPath) {
        std::ofstream log(fs::path(logPath), std::ios::app | std::ios::binary);
        for (int i = 1; i < argc; ++i) log << utf8(argv[i]) << "\n";
        log << "--\n";
    }
    if (argc != 5 || std::wstring(argv[1]) != L"-xf" || std::wstring(argv[3]) != L"-C") {
        std::fprintf(stderr, "tar: usage: tar -xf ARCHIVE -C FOLDER\n");
        return 2;
    }
    std::ifstream in(fs::path(argv[2]), std::ios::binary);
    std::string zip((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) {
        std::fprintf(stderr, "tar: Error opening archive\n");
        return 1;
    }
    fs::path dest(argv[4]);
    // The central directory names every entry with its sizes (a streaming
    // writer leaves them after the data, so the local headers may not).
    size_t eocd = zip.size() >= 22 ? zip.size() - 22 : std::string::npos;
    while (eocd != std::string::npos && le(zip, eocd, 4) != 0x06054b50) eocd = eocd == 0 ? std::string::npos : eocd - 1;
    if (eocd == std::string::npos || le(zip, 0, 4) != 0x04034b50) {
        std::fprintf(stderr, "tar: Unrecognized archive format\n");
        return 1;
    }
    int status = 0;
    size_t at = le(zip, eocd + 16, 4);
    for (uint32_t count = le(zip, eocd + 10, 2); count > 0; --count) {
        if (at + 46 > zip.size() || le(zip, at, 4) != 0x02014b50) {
            std::fprintf(stderr, "tar: Damaged central directory\n");
            return 1;
        }
        uint32_t method = le(zip, at + 10, 2);
        uint32_t size = le(zip, at + 20, 4);
        uint32_t unpackedSize = le(zip, at + 24, 4);
        uint32_t nameLength = le(zip, at + 28, 2);
        uint32_t extraLength = le(zip, at + 30, 2);
        uint32_t commentLength = le(zip, at + 32, 2);
        uint32_t local = le(zip, at + 42, 4);
        std::string name = zip.substr(at + 46, nameLength);
        at += 46 + nameLength + extraLength + commentLength;
        if (local + 30 > zip.size()) {
            std::fprintf(stderr, "tar: %s: damaged entry\n", name.c_str());
            return 1;
        }
        size_t dataAt = local + 30 + le(zip, local + 26, 2) + le(zip, local + 28, 2);
        std::string data = zip.substr(std::min(dataAt, zip.size()), size);
        if (unsafe(name)) {
            std::fprintf(stderr, "tar: %s: Path contains '..'\n", name.c_str());
            status = 1;
            continue;
        }
        if (method == 8) {
            std::string unpacked;
            if (!inflateEntry(data, unpackedSize, unpacked)) {
                std::fprintf(stderr, "tar: %s: damaged deflate data\n", name.c_str());
                status = 1;
                continue;
            }
            data = std::move(unpacked);
        } else if (method != 0) {
            std::fprintf(stderr, "tar: %s: unsupported compression\n", name.c_str());
            status = 1;
            continue;
        }
        fs::path target = dest / fs::path(std::u8string(name.begin(), name.end()));
        if (name.back() == '/') {
            fs::create_directories(target);
            continue;
        }
        fs::create_directories(target.parent_path());
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        out << data;
    }
    return status;
}
