#pragma once
// How the route handlers answer when the game database link is on but the
// game database cannot be used: the player sees a short notice, the
// operator finds the driver's own text in the activity log.
#include "server/app/services.h"
#include "server/http/reply.h"
#include "server/users/game_players.h"

namespace portal {

inline Reply gameDbDown(Services& s, const core::Error& e) {
    s.log.record("system", "gamedb_error", e.text(), "");
    return fail(503, users::kGameDbDown);
}

}  // namespace portal
