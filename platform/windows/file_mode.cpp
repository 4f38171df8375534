#include "platform/file_mode.h"

namespace platform {

// Windows has no creation mask: a new file is readable and writable, which
// the standard library reports as 0666.
std::filesystem::perms newFilePerms() { return static_cast<std::filesystem::perms>(0666); }

}  // namespace platform
