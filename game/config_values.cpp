/*
 * Turns a JSON value into plain text, testing the pointer first because the later checks
 * dereference it.
 */
#include "game/config_values.h"

namespace game {

std::string defaultText(const core::Json* value) {
    if (!value || value->is_null()) return "<nil>";
    if (value->is_string()) return value->get<std::string>();
    if (value->is_boolean()) return value->get<bool>() ? "true" : "false";
    return core::dumpJson(*value);
}

}  // namespace game
