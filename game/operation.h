#pragma once
// One game operation as the pages call it: a name, the number of arguments,
// and the work. The programs bind each to the shell (programs/wiring/); a
// failed result makes the page's call reject with the error's text.
#include <cstddef>
#include <functional>
#include <string>

#include "core/error.h"
#include "core/json.h"

namespace game {

struct Operation {
    std::string name;
    // `args` is always a JSON array of exactly `arity` elements.
    size_t arity = 0;
    std::function<core::Result<core::Json>(const core::Json& args)> run;
    // Instead of `run`, for an answer too large to build as a Json value
    // first: the answer already written as JSON text. It never fails.
    std::function<std::string(const core::Json& args)> runText;
};

}  // namespace game
