// The body of POST /__shell/call through the operation table: every input is
// answered with exactly one of "result" or "error", and the answer
// serialises.
#include <stdexcept>

#include "fuzz/fuzz_support.h"
#include "launcher/shell/operation_table.h"

namespace {

const shell::OperationTable& table() {
    static const shell::OperationTable t = [] {
        std::vector<shell::BoundOperation> ops;
        ops.push_back({"Ping", 0, [](const core::Json&) { return shell::BoundResult("pong"); }});
        ops.push_back({"Echo", 1, [](const core::Json& args) { return shell::BoundResult(args.at(0)); }});
        ops.push_back({"Join", 2, [](const core::Json& args) {
                           return shell::BoundResult(args.at(0).get<std::string>() + args.at(1).get<std::string>());
                       }});
        ops.push_back({"Fail", 1, [](const core::Json&) { return shell::BoundResult(core::Error("refused")); }});
        ops.push_back({"Throw", 0, [](const core::Json&) -> shell::BoundResult { throw std::runtime_error("boom"); }});
        auto made = shell::OperationTable::make(std::move(ops));
        if (!made) fuzz::fail("table: " + made.error().text());
        return std::move(*made);
    }();
    return t;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto parsed = core::parseJson(table().answer(fuzz::asText(data, size)));
    fuzz::check(parsed.ok(), "answer is not JSON");
    const core::Json& answer = *parsed;
    fuzz::check(answer.is_object(), "answer is not an object");
    const bool hasResult = answer.contains("result");
    const bool hasError = answer.contains("error");
    fuzz::check(hasResult != hasError, "answer must hold exactly one of result and error: " + core::dumpJson(answer));
    if (hasError) fuzz::check(answer["error"].is_string(), "error is not text");
    (void)core::dumpJson(answer);
    return 0;
}
