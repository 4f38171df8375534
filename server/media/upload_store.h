#pragma once
// Files under the data folder's "uploads", served at "/uploads/...". Every
// stored file gets a generated name; callers never choose a path.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/error.h"

namespace media {

struct StoredFile {
    std::string publicPath;  // "/uploads/<folder>/<name>"
    std::filesystem::path localPath;
    int64_t size = 0;
};

class UploadStore {
public:
    explicit UploadStore(std::filesystem::path root) : root_(std::move(root)) {}

    const std::filesystem::path& root() const { return root_; }
    // Writes `bytes` to "<folder>/<random>.<ext>" (the folder is one fixed
    // word chosen by the caller; `ext` is lower-case letters and digits).
    core::Result<StoredFile> save(std::string_view folder, std::string_view ext, const std::string& bytes);
    // The local file of a "/uploads/..." path, when it lies inside the root.
    std::optional<std::filesystem::path> localPathOf(const std::string& publicPath) const;
    // The "/uploads/..." path of a local file inside the root.
    std::optional<std::string> publicPathOf(const std::filesystem::path& local) const;

private:
    std::filesystem::path root_;
};

// The image type of `bytes` from its first bytes: "png", "jpg", "gif" or
// "webp"; nullopt for anything else (SVG included, since it can carry script).
std::optional<std::string> sniffImageType(std::string_view bytes);
// Lower-case extension of a file name limited to [a-z0-9], at most 8 characters; "" when none fits.
std::string safeExtension(std::string_view fileName);

}  // namespace media
