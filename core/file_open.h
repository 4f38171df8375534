#pragma once
// Opening a C stream on a path whatever its characters: the path's own
// encoding (UTF-16 on Windows) reaches the system untranslated. One
// implementation file per platform.
#include <cstdio>
#include <filesystem>

namespace core {

// std::fopen for a path; `mode` is fopen's ("rb", "wb", "wx", ...). Null with
// errno set on failure.
std::FILE* openFile(const std::filesystem::path& path, const char* mode);

}  // namespace core
