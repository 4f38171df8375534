#include "launcher/config/config_values.h"

#include <gtest/gtest.h>

#include "launcher/config/places.h"

TEST(ConfigValues, FlagsAcceptExactlyFourWords) {
    for (const char* on : {"true", "TRUE", " yes ", "\tOn\n", "1", "Yes"}) EXPECT_TRUE(launcher::configFlagEnabled(on)) << on;
    for (const char* off : {"", "false", "0", "enabled", "y", "t", "11", "no", "o n"})
        EXPECT_FALSE(launcher::configFlagEnabled(off)) << off;
}

TEST(ConfigValues, DefaultStringTrimsAndFallsBack) {
    EXPECT_EQ(launcher::defaultString("  game.exe \t", "x"), "game.exe");
    EXPECT_EQ(launcher::defaultString(" \t\r\n", "fallback"), "fallback");
    EXPECT_EQ(launcher::defaultString("", "fallback"), "fallback");
}

TEST(ConfigValues, AppTitleTrimsAndFallsBackToTavrin) {
    launcher::AppConfig c;
    c.AppTitle = "   ";
    EXPECT_EQ(launcher::ConfiguredAppTitle(c), "Tavrin");
    c.AppTitle = "  Lưu Vân  ";
    EXPECT_EQ(launcher::ConfiguredAppTitle(c), "Lưu Vân");
}

TEST(ConfigValues, ApiBaseLosesTrailingSlashesAndDefaultsToTheBuiltInBase) {
    EXPECT_EQ(launcher::apiBaseOrBuiltin(" https://h/api// "), "https://h/api");
    EXPECT_EQ(launcher::apiBaseOrBuiltin("  "), launcher::kBuiltinApiBase);
}

TEST(Places, UserDataDirIsCreatedAndExeDirHoldsTheRunningProgram) {
    auto data = launcher::userDataDir();
    EXPECT_EQ(data.filename(), "Tavrin");
    EXPECT_TRUE(std::filesystem::is_directory(data));
#ifdef _WIN32
    EXPECT_TRUE(std::filesystem::exists(launcher::exeDir() / "config_test.exe"));
#else
    EXPECT_TRUE(std::filesystem::exists(launcher::exeDir() / "config_test"));
#endif
}
