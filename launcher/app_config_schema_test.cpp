// The launcher's configuration table against schema/launcher-config.schema.json,
// which the portal's table and the pages' types follow too.
#include <gtest/gtest.h>

#include "core/testing/schema.h"
#include "launcher/app_config.h"

namespace {

using Defaults = std::vector<std::pair<std::string, std::string>>;

TEST(AppConfigSchema, FieldsAreTheSchemasKeysInItsOrderWithItsDefaults) {
    const auto schema = testing_support::readSchema("launcher-config.schema.json");
    Defaults expected = testing_support::schemaDefaults(schema);
    const launcher::AppConfig defaults;
    Defaults fields;
    for (const auto& f : launcher::kAppConfigFields) fields.emplace_back(f.key, defaults.*(f.member));
    // Build settings (a brand's API base, name and launcher file name)
    // replace these defaults.
    for (auto& [key, value] : expected) {
        if (key == "apiBaseUrl") value = launcher::kBuiltinApiBase;
        if (key == "appTitle" || key == "appTrayTitle") value = launcher::kBuiltinAppTitle;
        if (key == "clientSelfUpdateFileName") value = TAVRIN_BUILTIN_SELF_UPDATE_FILE;
    }
    EXPECT_EQ(fields, expected);
    EXPECT_EQ(launcher::appConfigToJson(defaults).size(), schema.at("required").size());
}

}  // namespace
