#pragma once
// Writes a ZIP archive from in-memory entries. The one place that names the
// archive library, so another platform can swap it.
#include <filesystem>
#include <string>
#include <vector>

#include "core/error.h"

namespace media {

struct ZipEntry {
    std::string name;  // "/"-separated path inside the archive
    std::string bytes;
    int mode = 0644;
};

// Replaces `output` (through "<output>.tmp").
core::Status writeZip(const std::filesystem::path& output, const std::vector<ZipEntry>& entries);

}  // namespace media
