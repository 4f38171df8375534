// A stand-in for Windows' tar.exe in the Windows tests: `tar -xf <zip> -C
// <folder>` unpacks a ZIP of stored entries (what the tests write) the way
// bsdtar does, refusing names with ".." elements and absolute names (it
// reports them and exits 1 after unpacking the rest). When the environment
// names a file in TAVRIN_STAND_IN_TAR_LOG, each call's arguments are appended
// to it, one per line in UTF-8, and a line "--".
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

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
    int status = 0;
    size_t at = 0;
    while (at + 30 <= zip.size() && le(zip, at, 4) == 0x04034b50) {
        uint32_t method = le(zip, at + 8, 2);
        uint32_t size = le(zip, at + 18, 4);
        uint32_t nameLength = le(zip, at + 26, 2);
        uint32_t extraLength = le(zip, at + 28, 2);
        std::string name = zip.substr(at + 30, nameLength);
        std::string data = zip.substr(at + 30 + nameLength + extraLength, size);
        at += 30 + nameLength + extraLength + size;
        if (method != 0) {
            std::fprintf(stderr, "tar: %s: unsupported compression\n", name.c_str());
            status = 1;
            continue;
        }
        if (unsafe(name)) {
            std::fprintf(stderr, "tar: %s: Path contains '..'\n", name.c_str());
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
    if (at == 0) {
        std::fprintf(stderr, "tar: Unrecognized archive format\n");
        return 1;
    }
    return status;
}
