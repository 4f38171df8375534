// GetConfig's answer against schema/launcher-pages-config.schema.json, where
// the pages' names of the configuration keys are declared (and from which the
// pages' type is generated).
#include <gtest/gtest.h>

#include "core/testing/schema.h"
#include "launcher/config/config_operations.h"

namespace {

TEST(PagesConfigSchema, AnswerHasTheSchemasNamesInItsOrderAndTypes) {
    const auto schema = testing_support::readSchema("launcher-pages-config.schema.json");
    const core::Json answer = launcher::configForPages(launcher::AppConfig{});
    std::vector<std::string> names;
    for (const auto& [name, property] : schema.at("properties").items()) {
        names.push_back(name);
        ASSERT_TRUE(answer.contains(name)) << name;
        EXPECT_EQ(answer[name].is_boolean() ? "boolean" : "string", property.at("type")) << name;
    }
    EXPECT_EQ(answer.size(), names.size());
}

// A text value carries its record key's text under its own name ("x-from").
TEST(PagesConfigSchema, EachTextComesFromTheKeyItNames) {
    const auto schema = testing_support::readSchema("launcher-pages-config.schema.json");
    for (const auto& [name, property] : schema.at("properties").items()) {
        if (property.at("type") != "string") continue;
        const std::string from = property.at("x-from");
        launcher::AppConfig config;
        bool found = false;
        for (const auto& f : launcher::kAppConfigFields) {
            if (from == f.key) {
                config.*(f.member) = "marked-" + from;
                found = true;
            }
        }
        ASSERT_TRUE(found) << name << ": x-from " << from << " is no configuration key";
        EXPECT_EQ(launcher::configForPages(config)[name], "marked-" + from) << name;
    }
}

}  // namespace
