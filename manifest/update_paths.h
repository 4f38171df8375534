#pragma once
// Rules for the relative paths of update files: how manifest paths are
// cleaned, which files a manifest never lists, and how a path goes into a URL.
// Update paths are "/"-separated and relative; they become native paths only
// when joined to a folder. Pure functions; thread-safe.
#include <string>
#include <string_view>

#include "core/error.h"

namespace game {

// Cleans a manifest or page-supplied relative path. Fails with
// "đường dẫn update trống" when nothing is left and with
// "đường dẫn update không hợp lệ: <path>" when it leaves the root.
core::Result<std::string> cleanUpdateRelPath(std::string_view path);

// True for the manifest itself at the root ("list.pak", any letter case).
bool isIgnoredUpdateRelPath(std::string_view path);

// The URL path form of a relative path: each segment percent-encoded.
std::string escapeUpdateURLPath(std::string_view path);

// True for files a manifest never lists: list.pak and its block index
// list.pak.blocks anywhere, and names ending
// in ".tmp", ".part" or ".log" (any letter case).
bool shouldSkipClientManifestFile(std::string_view relPath, std::string_view baseName);

// A cleaned relative path (as the manifest cursor answers it) joined to a
// cleaned root; neither needs cleaning again.
std::string joinCleanUpdatePath(const std::string& cleanRoot, std::string_view cleanRel);

}  // namespace game
