#pragma once
// The game client's bound operations: CheckInstalled, CreateUpdateManifest,
// CheckUpdates, ApplyUpdates, CancelUpdate, Launch, OpenAuto and
// DownloadInstall. Appends them to `ops`; each captures `app` by reference.
#include <vector>

#include "game/game_env.h"
#include "launcher/app.h"
#include "launcher/shell/shell.h"

namespace game {

void addGameOperations(launcher::App& app, std::vector<shell::BoundOperation>& ops);
// The same over an explicit environment (tests use temporary folders).
void addGameOperations(const GameEnv& env, std::vector<shell::BoundOperation>& ops);

}  // namespace game
