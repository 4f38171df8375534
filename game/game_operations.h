#pragma once
// The game client's bound operations: CheckInstalled, CreateUpdateManifest,
// CheckUpdates, ApplyUpdates, CancelUpdate, Launch, OpenAuto and
// DownloadInstall, VerifyRepair, and the player's bandwidth cap (GetDownloadCap,
// SetDownloadCap). Appends them to `ops`; each holds a copy of `env`.
#include <vector>

#include "game/game_env.h"
#include "game/operation.h"

namespace game {

void addGameOperations(const GameEnv& env, std::vector<Operation>& ops);

}  // namespace game
