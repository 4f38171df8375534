#pragma once
// The VerifyRepair operation: every file of the manifest checked by content
// (not only the hash-check list), and exactly those that differ or are
// missing downloaded again, as an update run.
#include "core/error.h"
#include "core/json.h"
#include "game/game_env.h"

namespace game {

// Fetches list.pak from the update host (signature checked as by
// CheckUpdates), compares every listed file with its manifest hash (its size
// when the manifest gives no hash), then brings the damaged ones in as
// ApplyUpdates does. "check" records while comparing, then the update run's
// records. Answers ok, checked (entries compared), damaged (relPath and
// reason, manifest order), repaired and failed (as ApplyUpdates' updated and
// failed). Fails with "Chưa cấu hình update host", "Không tải được list.pak:
// ..." or the cancellation error; CancelUpdate stops it at any point.
core::Result<core::Json> verifyRepair(const GameEnv& env);

}  // namespace game
