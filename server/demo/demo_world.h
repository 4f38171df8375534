#pragma once
// The demo world written into an empty data folder on first start: accounts,
// news, banners, web settings, payment set-up and the published demo client.
#include <string>

#include "core/error.h"
#include "server/app/services.h"

namespace demo {

// Creates the demo world in one transaction, unless the database has an
// admin by then (another instance created it first). Answers the notice to
// print once (generated passwords), possibly empty.
core::Result<std::string> createDemoWorld(portal::Services& s);

}  // namespace demo
