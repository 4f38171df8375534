/*
 * Turns the JSON text of a call into the JSON text of its answer. make checks the operations once
 * and indexes them by name, so answer needs a single lookup and can rely on each entry having a
 * function. Every refusal in answer returns early as an error answer, and the operation runs only
 * after the name, the shape of the arguments and their count have passed.
 */
#include "launcher/shell/operation_table.h"

#include <exception>

namespace shell {

core::Result<OperationTable> OperationTable::make(std::vector<BoundOperation> operations) {
    OperationTable t;
    for (size_t i = 0; i < operations.size(); ++i) {
        const auto& op = operations[i];
        if (op.name.empty()) return core::Error("bound operation without a name");
        if (!op.call) return core::Error("bound operation " + op.name + " has no function");
        // The index stores positions, not pointers, so it stays valid when the vector moves into
        // ops_ below. emplace leaves an existing entry alone and returns false, which is how a
        // repeated name shows.
        if (!t.byName_.emplace(op.name, i).second) return core::Error("duplicate bound operation " + op.name);
    }
    t.ops_ = std::move(operations);
    return t;
}

std::vector<std::string> OperationTable::names() const {
    std::vector<std::string> out;
    out.reserve(ops_.size());
    for (const auto& op : ops_) out.push_back(op.name);
    return out;
}

std::string OperationTable::answer(std::string_view body) const {
    auto error = [](const std::string& text) { return core::dumpJson(errorAnswer(text)); };
    auto parsed = core::parseJson(body);
    if (!parsed) return error("invalid call: the body is not valid JSON");
    const core::Json& call = *parsed;
    if (!call.is_object()) return error("invalid call: the body is not a JSON object");
    auto name = call.find("name");
    if (name == call.end() || !name->is_string()) return error("invalid call: \"name\" must be a text");
    // The arguments are read where they lie: never copied.
    static const core::Json kNoArgs = core::Json::array();
    // Missing or null args count as an empty list: {"name":"Nothing"} reaches an operation of
    // arity 0, while one of arity 2 answers "got 0".
    const core::Json* args = &kNoArgs;
    if (auto a = call.find("args"); a != call.end() && !a->is_null()) {
        if (!a->is_array()) return error("invalid call: \"args\" must be an array");
        args = &*a;
    }

    const std::string& opName = name->get_ref<const std::string&>();
    auto found = byName_.find(opName);
    if (found == byName_.end()) return error("unknown operation " + core::dumpJson(*name));
    const BoundOperation& op = ops_[found->second];
    if (args->size() != op.arity)
        return error(op.name + " takes " + std::to_string(op.arity) + " argument(s), got " +
                           std::to_string(args->size()));

    try {
        BoundResult r = op.call(*args);
        if (r.error) return error(r.error->text());
        // The error was tested first, so a value delivered along with an error is dropped.
        if (r.valueJson.empty()) return core::dumpJson(core::Json{{"result", std::move(r.value)}});
        // Wrapped in place: a large answer is not copied once more.
        r.valueJson.insert(0, "{\"result\":");
        r.valueJson += '}';
        // The explicit move is needed: a member of a local is not moved by a plain return.
        return std::move(r.valueJson);
    } catch (const std::exception& e) {
        return error(op.name + " failed: " + e.what());
    } catch (...) {
        return error(op.name + " failed");
    }
}

}  // namespace shell
