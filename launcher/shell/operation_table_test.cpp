/*
 * Sends call bodies through a table of small sample operations and compares the answers with the
 * expected JSON, covering results, failures inside an operation and calls refused before one runs.
 * A second test covers what make refuses and the order in which names come back.
 */
#include "launcher/shell/operation_table.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace shell {
namespace {

// One operation for each way a call can end: an argument handed back, a computed value, a returned
// error, an exception, a default result and ready-made JSON text. The error wraps another one, and
// its text joins both as "download: disk full".
std::vector<BoundOperation> sampleOperations() {
    return {
        {"Echo", 1, [](const core::Json& a) { return BoundResult(a[0]); }},
        {"Add", 2, [](const core::Json& a) { return BoundResult(a[0].get<int>() + a[1].get<int>()); }},
        {"Fail", 0, [](const core::Json&) { return BoundResult(core::Error("download", core::Error("disk full"))); }},
        {"Throw", 0, [](const core::Json&) -> BoundResult { throw std::runtime_error("boom"); }},
        {"Nothing", 0, [](const core::Json&) { return BoundResult(); }},
        {"Listed", 0, [](const core::Json&) { return BoundResult::serialised(R"({"b":[1,"x"],"a":null})"); }},
    };
}

TEST(OperationTable, AnswersCallsInTheCallProtocol) {
    // One table serves all cases; answer is const, so no case can affect a later one.
    auto table = OperationTable::make(sampleOperations());
    ASSERT_TRUE(table.ok());
    struct Case {
        std::string body;
        core::Json answer;
    } cases[] = {
        {R"({"name":"Echo","args":[{"a":[1,"x"]}]})", {{"result", {{"a", {1, "x"}}}}}},
        {R"({"name":"Add","args":[2,3]})", {{"result", 5}}},
        {R"({"name":"Nothing"})", {{"result", nullptr}}},
        {R"({"name":"Nothing","args":null})", {{"result", nullptr}}},
        {R"({"name":"Listed"})", {{"result", {{"a", nullptr}, {"b", {1, "x"}}}}}},
        {R"({"name":"Fail","args":[]})", {{"error", "download: disk full"}}},
        {R"({"name":"Throw","args":[]})", {{"error", "Throw failed: boom"}}},
        {R"({"name":"Nope","args":[]})", {{"error", "unknown operation \"Nope\""}}},
        {R"({"name":"Add","args":[1]})", {{"error", "Add takes 2 argument(s), got 1"}}},
        {R"({"name":"Echo","args":[1,2]})", {{"error", "Echo takes 1 argument(s), got 2"}}},
        {R"({"name":"Echo","args":{"0":1}})", {{"error", "invalid call: \"args\" must be an array"}}},
        {R"({"name":5,"args":[]})", {{"error", "invalid call: \"name\" must be a text"}}},
        {R"({"args":[]})", {{"error", "invalid call: \"name\" must be a text"}}},
        {R"(["Echo",[1]])", {{"error", "invalid call: the body is not a JSON object"}}},
        {R"("Echo")", {{"error", "invalid call: the body is not a JSON object"}}},
        {R"({"name":"Echo","args":[1)", {{"error", "invalid call: the body is not valid JSON"}}},
        {"", {{"error", "invalid call: the body is not valid JSON"}}},
        {"\xff\xfe", {{"error", "invalid call: the body is not valid JSON"}}},
    };
    // Answers are parsed before comparing, so spacing in the text does not matter. Listed delivers
    // "b" ahead of "a" while its expected value names "a" first. The body is printed on failure to
    // tell the cases apart.
    for (const auto& c : cases) EXPECT_EQ(core::parseJson(table->answer(c.body)).value(), c.answer) << c.body;
}

TEST(OperationTable, RefusesNamesThatCannotBeCalled) {
    // Builds an operation that is valid apart from its name, so a refusal below can come only from
    // the name.
    auto op = [](std::string name) {
        return BoundOperation{std::move(name), 0, [](const core::Json&) { return BoundResult(); }};
    };
    EXPECT_FALSE(OperationTable::make({op("A"), op("A")}).ok());
    EXPECT_FALSE(OperationTable::make({op("")}).ok());
    // Here the name is fine and the null function is the reason for the refusal.
    EXPECT_FALSE(OperationTable::make({BoundOperation{"NoFunction", 0, nullptr}}).ok());
    auto table = OperationTable::make({op("B"), op("A")});
    ASSERT_TRUE(table.ok());
    // "B" before "A" is the order given; a list sorted by name would fail here.
    EXPECT_EQ(table->names(), (std::vector<std::string>{"B", "A"}));
}

}  // namespace
}  // namespace shell
