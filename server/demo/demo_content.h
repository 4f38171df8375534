#pragma once
// The demo world's content: web settings, news in the five categories with
// cover art, banners, card types, the receiving bank account and the
// launcher configuration.
#include <string>

#include "core/error.h"
#include "server/app/services.h"

namespace demo {

// `origin` is the address absolute links are built on ("http://127.0.0.1:8080").
core::Status createDemoContent(portal::Services& s, const std::string& origin);

}  // namespace demo
