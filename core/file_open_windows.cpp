#include "core/file_open.h"

#include <cerrno>
#include <string>

namespace core {

std::FILE* openFile(const std::filesystem::path& path, const char* mode) {
    std::wstring wideMode;
    for (const char* c = mode; *c; ++c) wideMode += static_cast<wchar_t>(static_cast<unsigned char>(*c));
    // The C runtime's "x" (fail when the file exists) is spelled by the
    // open flags on Windows: refuse an existing file here.
    if (wideMode.find(L'x') != std::wstring::npos) {
        wideMode.erase(wideMode.find(L'x'), 1);
        std::error_code ec;
        if (std::filesystem::exists(path, ec)) {
            errno = EEXIST;
            return nullptr;
        }
    }
    return _wfopen(path.c_str(), wideMode.c_str());
}

}  // namespace core
