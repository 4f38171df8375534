#pragma once
// The demo world's two accounts: admin "admin" and player "demo".
#include <string>

#include "core/error.h"
#include "server/app/services.h"

namespace demo {

// Creates both accounts. Passwords come from the options, else are generated;
// the answer lists the generated ones (printed once by the caller, never
// stored in clear).
core::Result<std::string> createDemoAccounts(portal::Services& s);

}  // namespace demo
