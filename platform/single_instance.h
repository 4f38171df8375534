#pragma once
// One running launcher per user session: a named lock held for the life of
// the process.
#include <functional>
#include <string_view>

#include "core/error.h"

namespace platform {

struct SingleInstance {
    bool acquired = false;
    // Releases the lock; empty when not acquired. Also released when the
    // process ends, however it ends.
    std::function<void()> release;
};

// Takes the lock `name` for this user session. Held elsewhere (or refused
// for lack of access) is not an error: the answer is then not acquired.
// The lock lives in $XDG_RUNTIME_DIR, else in the temporary folder with the
// user id in the file name. Its descriptor is never inherited by children.
core::Result<SingleInstance> acquireSingleInstance(std::string_view name);

}  // namespace platform
