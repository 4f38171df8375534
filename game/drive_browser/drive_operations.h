#pragma once
// The bound operations OpenDriveBrowser (address, save-as switch) and
// CloseDriveBrowsers: a browser window for downloads a plain request cannot
// fetch, with the direct download as fallback when no window can be used.
#include <vector>

#include "core/json.h"
#include "game/drive_browser/drive_window.h"
#include "game/game_env.h"
#include "game/operation.h"

namespace game {

inline constexpr const char* kDriveFallbackJoin = "; fallback tải trực tiếp cũng lỗi: ";

// Appends both operations; `host` may be null (no windows: OpenDriveBrowser
// goes straight to the direct download, CloseDriveBrowsers closes nothing).
// `host` must outlive the shell.
void addDriveOperations(const GameEnv& env, std::vector<Operation>& ops, DriveWindowHost* host,
                        WatchTiming timing = {});

// OpenDriveBrowser: the staged (or downloaded) file, extracted into the game
// folder when it is an archive. Answers ok, path, filename, gameDir, exePath.
core::Result<core::Json> openDriveBrowser(const GameEnv& env, DriveWindowHost* host, const std::string& url,
                                          WatchTiming timing = {});
// CloseDriveBrowsers: ok and the number of windows asked to close.
core::Json closeDriveBrowsers(DriveWindowHost* host);

}  // namespace game
