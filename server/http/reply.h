#pragma once
// What a route handler answers: an HTTP status and a JSON object body that
// always carries `success`, plus `message` on failure.
#include <string>

#include "core/json.h"

namespace portal {

struct Reply {
    int status = 200;
    core::Json body = core::Json::object();
};

// `success` true merged into `body` (an object).
Reply ok(core::Json body = core::Json::object());
// `success` false and the Vietnamese `message` shown to the user.
Reply fail(int status, std::string message);

// Common refusals, with their fixed texts.
Reply badJson();                         // 400, body is not a JSON object
Reply invalidField(const std::string& key);  // 400, a field has the wrong type or value
Reply notFound(std::string what);        // 404
Reply serverError();                     // 500, details go to the server's log only

}  // namespace portal
