#pragma once
// The bound operations by name, and the call protocol of POST /__shell/call:
// the body {"name": <text>, "args": [<JSON>...]} is answered with
// {"result": <JSON>} or {"error": <text>}. Every failure of the call itself
// (bad body, unknown name, wrong argument count, an operation that throws)
// is an error answer, never an exception. Thread-safe: the table is
// immutable, and operations run concurrently on the callers' threads.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/error.h"
#include "core/json.h"
#include "launcher/shell/shell.h"

namespace shell {

class OperationTable {
public:
    // Fails on an empty or duplicate name or an operation without a function.
    static core::Result<OperationTable> make(std::vector<BoundOperation> operations);

    // Runs the call that `body` describes and returns the answer as JSON
    // text.
    std::string answer(std::string_view body) const;
    // The operation names in the order they were given.
    std::vector<std::string> names() const;

    static core::Json errorAnswer(const std::string& text) { return core::Json{{"error", text}}; }

private:
    std::vector<BoundOperation> ops_;
    std::unordered_map<std::string, size_t> byName_;
};

}  // namespace shell
