#pragma once
// The permissions a newly created file gets. One implementation file per
// platform.
#include <filesystem>

namespace platform {

// What creating a file with mode 0666 gives in this process now: 0666
// without the bits of the process's file-creation mask.
std::filesystem::perms newFilePerms();

}  // namespace platform
