#include "server/update/manifest_paths.h"

#include "core/text.h"

namespace update {

namespace fs = std::filesystem;

core::Result<fs::path> resolveUploadsPath(const fs::path& dataDir, const std::string& typed,
                                          const std::string& fallback) {
    std::string t = core::trim(typed);
    while (!t.empty() && t.front() == '"') t.erase(t.begin());
    while (!t.empty() && t.back() == '"') t.pop_back();
    if (core::isBlank(t)) t = fallback;
    if (core::isBlank(t)) return core::Error("đường dẫn trống");
    fs::path p(t);
    if (p.is_relative()) p = dataDir / p;
    std::error_code ec;
    fs::path resolved = fs::weakly_canonical(p, ec);
    fs::path root = fs::weakly_canonical(dataDir / "uploads", ec);
    if (ec) return core::Error("không đọc được thư mục dữ liệu");
    auto rel = resolved.lexically_relative(root);
    if (rel.empty() || core::startsWith(rel.generic_string(), "..") || rel.is_absolute())
        return core::Error("đường dẫn phải nằm trong thư mục uploads của server");
    return resolved;
}

}  // namespace update
