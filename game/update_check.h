#pragma once
// The CheckUpdates operation: which listed files of the game folder are
// missing or stale.
#include <string>

#include "core/error.h"
#include "core/http_client.h"
#include "core/json.h"
#include "game/game_env.h"

namespace game {

struct UpdateList {
    std::string text;     // the manifest as received
    std::string listUrl;  // where it came from
};

// GETs host + "/list.pak", then host + "/data/list.pak"; the first answer
// below 400 with a non-blank body wins. Fails with "không tải được list.pak".
core::Result<UpdateList> fetchUpdateList(core::HttpClient& http, const std::string& host);

// The CheckUpdates answer; never fails. Emits one "check" record per
// manifest entry.
core::Json checkUpdates(const GameEnv& env);

}  // namespace game
