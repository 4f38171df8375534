#pragma once
// The player's bandwidth cap: off, or a figure in MB/s (1 MB = 1,048,576
// bytes), kept in "download-cap.txt" in the user data folder and applied to
// the launcher's HTTP client, so every transfer follows it, a running one
// included.
#include <filesystem>
#include <optional>

#include "core/error.h"
#include "core/json.h"
#include "game/game_env.h"

namespace game {

inline constexpr double kMaxDownloadCapMBps = 10000;

// The saved cap in MB/s; 0 when off, unset or unreadable.
double savedDownloadCap(const std::filesystem::path& userDataDir);

// Applies the saved cap to `env.http`; the launcher does it once at start.
void applySavedDownloadCap(const GameEnv& env);

// GetDownloadCap: {"mbps": <cap, 0 when off>}.
core::Json getDownloadCap(const GameEnv& env);

// SetDownloadCap(value): a number or numeric text in MB/s, 0 or empty for
// off. Saves it, applies it and answers {"ok": true, "mbps": <cap>}; a value
// that is not a figure from 0 to 10000 is refused and changes nothing.
core::Result<core::Json> setDownloadCap(const GameEnv& env, const core::Json& value);

}  // namespace game
