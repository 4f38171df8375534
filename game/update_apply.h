#pragma once
// The ApplyUpdates and CancelUpdate operations.
#include "core/error.h"
#include "core/json.h"
#include "game/game_env.h"

namespace game {

// Downloads each item (maps with "relPath" and "hash") from the update host
// into the staging folder, verifies it and moves it into the game folder, one
// after another. Failed files are listed in the answer's "failed"; a
// cancellation ends the run with the "context canceled" error.
core::Result<core::Json> applyUpdates(const GameEnv& env, const core::Json& items);

// The body of an update run as a step of `operation` begun by the caller,
// with `config` already read: the same files, events and answer.
core::Result<core::Json> applyUpdateItems(const GameEnv& env, const launcher::AppConfig& config,
                                          const core::Json& items, const core::CancelToken& operation);

// Cancels the operation that runs now, whichever step it is on.
core::Json cancelUpdate(launcher::CancelSlot& slot);

}  // namespace game
