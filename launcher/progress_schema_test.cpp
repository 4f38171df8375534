// The "game:progress" record against schema/progress.schema.json, from which
// the pages' type is generated.
#include <gtest/gtest.h>

#include <set>

#include "core/testing/schema.h"
#include "launcher/progress.h"

namespace {

std::set<std::string> keysOf(const core::Json& record) {
    std::set<std::string> out;
    for (const auto& [key, value] : record.items()) out.insert(key);
    return out;
}

TEST(ProgressSchema, PhasesAreTheSchemasEnumerationInItsOrder) {
    const auto schema = testing_support::readSchema("progress.schema.json");
    std::vector<std::string> names(launcher::ProgressPhase::kNames.begin(), launcher::ProgressPhase::kNames.end());
    EXPECT_EQ(names, schema.at("$defs").at("ProgressPhase").at("enum").get<std::vector<std::string>>());
}

TEST(ProgressSchema, RecordKeysAreTheSchemasPropertiesAndRequiredOnesAlwaysThere) {
    const auto schema = testing_support::readSchema("progress.schema.json");
    std::set<std::string> properties, required;
    for (const auto& [key, value] : schema.at("properties").items()) properties.insert(key);
    for (const auto& key : schema.at("required")) required.insert(key.get<std::string>());

    const launcher::Progress bare{.phase = "check", .percent = 0};
    const launcher::Progress full{.phase = "download", .percent = 5, .message = "m", .lock = true, .downloaded = 1,
                                  .total = 2, .checked = 3, .done = 4, .file = "f", .speed = 6, .secondsLeft = 7};
    EXPECT_EQ(keysOf(launcher::toJson(bare)), required);
    EXPECT_EQ(keysOf(launcher::toJson(full)), properties);
    EXPECT_EQ(keysOf(core::parseJson(launcher::toJsonText(full)).value()), properties);
}

}  // namespace
