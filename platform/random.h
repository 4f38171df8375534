#pragma once
// Bytes from the operating system's cryptographically secure generator.
#include <cstddef>
#include <string>

#include "core/error.h"

namespace platform {

core::Result<std::string> secureRandomBytes(size_t count);

}  // namespace platform
