#pragma once
// Reading (and, for tests and tools, writing) ZIP and RAR archives. One
// implementation file per platform (libarchive on Linux, the system's
// tar.exe on Windows); nothing else in the project names the library.
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/error.h"

namespace game {

enum class ArchiveFormat { Zip, Rar };

struct ArchiveEntry {
    enum class Kind { File, Folder, Other };  // Other: links, devices
    std::string name;  // as stored; may hold "..", a leading "/" or backslashes
    Kind kind = Kind::File;
    bool encrypted = false;
};

// Walks an archive's entries in stored order. Not thread-safe; one reader
// per thread.
class ArchiveReader {
public:
    virtual ~ArchiveReader() = default;
    // Opens `path` as exactly `format`; other formats are refused.
    static core::Result<std::unique_ptr<ArchiveReader>> open(const std::filesystem::path& path, ArchiveFormat format);
    // The next entry, or nullopt after the last.
    virtual core::Result<std::optional<ArchiveEntry>> next() = 0;
    // Reads the current entry's data; 0 at its end.
    virtual core::Result<size_t> read(char* buffer, size_t size) = 0;
};

struct ZipItem {
    std::string name;  // stored exactly as given
    std::string content;
    bool folder = false;
};

// Writes a ZIP holding `items` in order (deflated with libarchive; stored
// entries on Windows).
core::Status writeZip(const std::filesystem::path& path, const std::vector<ZipItem>& items);

}  // namespace game
