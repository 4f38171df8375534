#include "manifest/accepted_version.h"

#include <fstream>
#include <sstream>

#include "core/file_error.h"
#include "core/path_text.h"
#include "core/text.h"

namespace fs = std::filesystem;

namespace game {

int64_t readAcceptedVersion(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string s = core::trim(text.str());
    if (s.empty() || s.size() > 18 || s.find_first_not_of("0123456789") != std::string::npos) return 0;
    return std::stoll(s);
}

core::Status recordAcceptedVersion(const fs::path& file, int64_t version) {
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    fs::path tmp = file;
    tmp += ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << version << "\n";
        out.close();
        if (!out) return core::fileErrorFromErrno("write", tmp);
    }
    fs::rename(tmp, file, ec);
    if (ec) {
        fs::remove(tmp, ec);
        return core::Error("rename " + core::pathToUtf8(file) + ": " + ec.message());
    }
    return std::nullopt;
}

}  // namespace game
