#pragma once
// Readers of the values the page sends with a bound call.
#include <string>

#include "core/json.h"
#include "launcher/app_config.h"

namespace game {

using launcher::configFlagEnabled;
using launcher::defaultString;

// The plain text of a value the page sent: a text as it is, an absent or
// null value as "<nil>", numbers and booleans in their usual form.
std::string defaultText(const core::Json* value);

}  // namespace game
