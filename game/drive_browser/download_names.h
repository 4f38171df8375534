#pragma once
// Fresh file names for downloads saved by the browser window, so that no
// existing file is ever touched.
#include <filesystem>
#include <string_view>

namespace game {

// `folder` joined with the last element of `suggested` ("download" when that
// is empty, "." or ".."), numbered "name (1).ext", "name (2).ext", ... until
// neither the name nor its ".wkdownload" companion exists.
std::filesystem::path uniqueDownloadPath(const std::filesystem::path& folder, std::string_view suggested);

}  // namespace game
