#pragma once
// The "game:progress" record: the one event through which every long step
// (downloads, checks, extraction, self-update) tells the pages how far it is.
// Its keys are written here and nowhere else; schema/progress.schema.json
// describes it for every side (launcher_test checks this file against it).
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/json.h"

namespace launcher {

// The step a record reports. Written as its name, `.phase = "download"`: a
// name outside the list does not compile.
class ProgressPhase {
public:
    enum Value : uint8_t { Check, Download, Extract, Done, SelfUpdate, SelfUpdateError };
    // The names the pages receive, in Value order.
    static constexpr std::array<std::string_view, 6> kNames = {"check",       "download", "extract",
                                                                "done",        "self-update",
                                                                "self-update-error"};

    constexpr ProgressPhase(Value value) : value_(value) {}
    consteval ProgressPhase(const char* name) : value_(lookup(name)) {}

    constexpr Value value() const { return value_; }
    constexpr std::string_view name() const { return kNames[value_]; }
    constexpr bool operator==(const ProgressPhase&) const = default;

private:
    static consteval Value lookup(std::string_view name) {
        for (size_t i = 0; i < kNames.size(); ++i)
            if (kNames[i] == name) return Value(i);
        throw std::logic_error("not a progress phase");  // fails the compile
    }
    Value value_;
};

// Built with designated initializers: unset keys stay out of the record.
struct Progress {
    ProgressPhase phase;
    int64_t percent = 0;
    std::optional<std::string> message{};
    // True while the launcher replaces itself (the pages lock their controls).
    std::optional<bool> lock{};
    // Byte counts of one transfer; `total` is -1 when unknown. For a
    // file-by-file run, `total` counts files.
    std::optional<int64_t> downloaded{};
    std::optional<int64_t> total{};
    // Files compared so far (update check) or finished (update run).
    std::optional<int64_t> checked{};
    std::optional<int64_t> done{};
    // The file an update run is on, relative to the game folder.
    std::optional<std::string> file{};
    // Byte records of a transfer, when the operator turned them on: bytes
    // per second over the last few seconds, and the seconds the rest takes
    // at that speed (left out while unknown).
    std::optional<int64_t> speed{};
    std::optional<int64_t> secondsLeft{};
};

// The record's JSON: "phase" and "percent" always, the other keys when set.
core::Json toJson(const Progress& p);

// The same record as one JSON text, byte for byte core::dumpJson(toJson(p)),
// written straight into a string: a check emits one record per manifest
// entry, and building a JSON value for each costs more than the check itself.
std::string toJsonText(const Progress& p);

// Where progress records go; may be called from any thread.
using ProgressSink = std::function<void(const Progress&)>;

}  // namespace launcher
