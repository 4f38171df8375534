// The portal's configuration table against schema/launcher-config.schema.json,
// which the launcher's table and the pages' types follow too.
#include <gtest/gtest.h>

#include "core/testing/schema.h"
#include "server/settings/app_config_record.h"

namespace {

TEST(AppConfigSchema, DefaultsAreTheSchemasKeysInItsOrderWithItsDefaults) {
    const auto schema = testing_support::readSchema("launcher-config.schema.json");
    EXPECT_EQ(settings::appConfigDefaults(), testing_support::schemaDefaults(schema));
    EXPECT_EQ(schema.at("required").size(), settings::appConfigDefaults().size());
    EXPECT_EQ(schema.at("additionalProperties"), false);
}

}  // namespace
