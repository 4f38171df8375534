#pragma once
// Fetches an image from an http(s) address for the console's "save image by
// link": size cap, time limit, at most three redirects, and no loopback or
// private destinations unless allowed. The host name is resolved once and
// the connection pinned to the checked address, so a second DNS answer
// cannot redirect the fetch inward.
#include <cstddef>
#include <string>

#include "core/error.h"

namespace media {

struct FetchLimits {
    size_t maxBytes = 5 * 1024 * 1024;
    int timeoutSeconds = 10;
    bool allowPrivate = false;
};

// The body of a successful (2xx) answer. Errors carry a Vietnamese text fit
// for the console.
core::Result<std::string> fetchImageBytes(const std::string& url, const FetchLimits& limits);

}  // namespace media
