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
core::Result<UpdateList> fetchUpdateList(core::HttpClient& http, const std::string& host,
                                         const core::CancelToken& token = core::CancelToken::background());

// With a key in `env`: fetches "<listUrl>.sig" and checks it against the
// manifest bytes, the expiry and the version accepted last (user data
// "list.pak.version", raised on success). Fails with the texts of
// checkManifestSignature.
core::Status checkSignedManifest(const GameEnv& env, const UpdateList& list);

// The CheckUpdates answer as JSON text (a manifest can list millions of
// files, every one of which may be in the answer); never fails. Emits one
// "check" record per manifest entry.
std::string checkUpdates(const GameEnv& env);

}  // namespace game
