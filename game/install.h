#pragma once
// The DownloadInstall operation and the staging helpers the browser-assisted
// download shares.
#include <filesystem>
#include <string>

#include "core/cancel.h"
#include "core/error.h"
#include "core/json.h"
#include "game/game_env.h"

namespace game {

// Downloads GameDownloadURL into the staging folder and unpacks it into the
// game folder. Answers ok, gameDir and exePath.
core::Result<core::Json> downloadInstall(const GameEnv& env);

// The archive file name for a download URL: the last element of its path
// when that is an archive name, else `fallback`.
std::string archiveNameFromURL(const std::string& url, const std::string& fallback);

// Downloads `url` into the staging folder under its own archive name (else
// `fallbackName`, else "download.zip") as one step of `operation`.
core::Result<std::filesystem::path> downloadURLToTemp(const GameEnv& env, const std::string& url,
                                                      const std::string& fallbackName,
                                                      const core::CancelToken& operation);

// Moves an already downloaded archive into the staging folder; other files
// are answered unchanged.
core::Result<std::filesystem::path> stageDownloadedArchive(const GameEnv& env, const std::string& path);

}  // namespace game
