/*
 * Stores uploaded bytes under a root folder and translates between disk paths and "/uploads/..."
 * paths. Saving returns both forms of the new file's path. The two translations work on path text
 * alone and never look at the disk, so a path they return may name a folder or nothing at all. The
 * free functions at the end derive a file type from leading bytes and an extension from a name.
 */
#include "server/media/upload_store.h"

#include <system_error>

#include "core/text.h"
#include "platform/atomic_file.h"
#include "server/auth/password.h"

namespace media {

namespace fs = std::filesystem;

core::Result<StoredFile> UploadStore::save(std::string_view folder, std::string_view ext, const std::string& bytes) {
    std::error_code ec;
    fs::path dir = root_ / std::string(folder);
    fs::create_directories(dir, ec);
    if (ec) return core::Error("create " + dir.string() + ": " + ec.message());
    std::string name = auth::randomHex(12);
    if (!ext.empty()) name.append(".").append(ext);
    fs::path target = dir / name;
    // Other instances may serve the folder: the file appears whole or not at all.
    if (auto err = platform::replaceFileAtomically(target, bytes)) return *err;
    return StoredFile{"/uploads/" + std::string(folder) + "/" + name, target, static_cast<int64_t>(bytes.size())};
}

std::optional<fs::path> UploadStore::localPathOf(const std::string& publicPath) const {
    if (!core::startsWith(publicPath, "/uploads/")) return std::nullopt;
    // The 9 is the length of "/uploads/". Normalising must come before the check: "a/../../x" does
    // not start with ".." until it has become "../x", which is then refused.
    fs::path rel = fs::path(publicPath.substr(9)).lexically_normal();
    if (rel.empty() || rel.is_absolute() || core::startsWith(rel.string(), "..")) return std::nullopt;
    return root_ / rel;
}

std::optional<std::string> UploadStore::publicPathOf(const fs::path& local) const {
    // Both sides are normalised so that "." and ".." parts cannot hide where the file lies; one
    // outside the root comes out starting with "..".
    fs::path rel = local.lexically_normal().lexically_relative(root_.lexically_normal());
    if (rel.empty() || rel.is_absolute() || core::startsWith(rel.string(), "..")) return std::nullopt;
    return "/uploads/" + rel.generic_string();
}

std::optional<std::string> sniffImageType(std::string_view b) {
    // The size test comes first: substr throws when `at` is past the end, and short input must
    // simply not match.
    auto starts = [&](std::string_view magic, size_t at = 0) {
        return b.size() >= at + magic.size() && b.substr(at, magic.size()) == magic;
    };
    if (starts("\x89PNG\r\n\x1a\n")) return "png";
    if (starts("\xff\xd8\xff")) return "jpg";
    if (starts("GIF87a") || starts("GIF89a")) return "gif";
    // Bytes 4 to 7 of a RIFF file hold its length, so they are skipped.
    if (starts("RIFF") && starts("WEBP", 8)) return "webp";
    return std::nullopt;
}

std::string safeExtension(std::string_view fileName) {
    // The last dot counts: "Pack.TAR.GZ" gives "gz", while "name." and "a.b_c" give "".
    auto dot = fileName.rfind('.');
    if (dot == std::string_view::npos) return "";
    std::string ext = core::toLower(fileName.substr(dot + 1));
    if (ext.empty() || ext.size() > 8) return "";
    for (char c : ext)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return "";
    return ext;
}

}  // namespace media
