#pragma once
// Unpacking full and patch archives into the game folder.
#include <filesystem>
#include <string_view>

#include "core/cancel.h"
#include "core/error.h"
#include "game/game_env.h"

namespace game {

inline constexpr const char* kNoSevenZip = "Không tìm thấy 7za.exe để giải nén file nén có mật khẩu/rar/7z";
inline constexpr const char* kUnsafeZipPath = "zip chứa đường dẫn không an toàn";

// ".zip", ".rar" or ".7z", any letter case.
bool isArchive(std::string_view name);

// Unpacks `archive` over `destination` as one step of `operation`: through
// a private staging folder beside the archive, then merged over the
// destination (dropping a single wrapping folder named like GameDirName). A
// failed unpack leaves the destination untouched. On success the archive is
// deleted and the "done" record goes out. Names that are not archives
// succeed without doing anything.
core::Status extractArchive(const GameEnv& env, const std::filesystem::path& archive,
                            const std::filesystem::path& destination, const core::CancelToken& operation);

// Copies the tree under `source` over `destination`, entries in lexical
// order; when `source` holds exactly one folder named `wrapper` (any letter
// case), that folder's contents are merged instead. Files of the destination
// the source lacks stay.
core::Status mergeDir(const std::filesystem::path& source, const std::filesystem::path& destination,
                      std::string_view wrapper);

// The built-in ZIP reader: writes entries straight into `destination`,
// stopping with "zip chứa đường dẫn không an toàn" at the first entry that
// would land outside it (earlier entries stay). Deletes the archive after a
// complete extraction.
core::Status extractZipStd(const std::filesystem::path& archive, const std::filesystem::path& destination);

}  // namespace game
