#pragma once
// Publishes the demo game client: the built "game.exe" with a few data files
// as the full archive "/uploads/client/tavrin-demo-client.zip", and a newer
// copy unpacked under "/uploads/update/" with its list.pak, so a fresh
// install finds one update waiting.
#include <string>

#include "core/error.h"
#include "server/app/services.h"

namespace demo {

// Answers a line for the first-start notice when the client could not be
// published (no built game.exe, or no list.pak writer in this build).
core::Result<std::string> publishDemoClient(portal::Services& s);

}  // namespace demo
