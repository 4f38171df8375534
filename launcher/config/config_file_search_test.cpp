#include "launcher/config/config_file_search.h"

#include <gtest/gtest.h>

#include "launcher/config/places.h"
#include "launcher/config/testing/config_test_support.h"
#include "launcher/config/update_ini.h"

using config_testing::WorkingFolder;

TEST(ConfigFileSearch, PrefersWorkingFolderThenParentReleaseThenRelease) {
    WorkingFolder dir;
    EXPECT_EQ(launcher::updateIniPath(), launcher::exeDir() / "update.ini");
    EXPECT_EQ(launcher::updateIniWritePath(), launcher::exeDir() / "update.ini");

    dir.write("release/update.ini", "x");
    EXPECT_EQ(launcher::updateIniPath(), dir.path() / "release" / "update.ini");
    dir.write("../release/update.ini", "x");
    EXPECT_EQ(launcher::updateIniPath(), dir.path().parent_path() / "release" / "update.ini");
    // Any kind of entry counts.
    std::filesystem::create_directory(dir.path() / "update.ini");
    EXPECT_EQ(launcher::updateIniPath(), dir.path() / "update.ini");
    EXPECT_TRUE(launcher::updateIniPath().is_absolute());
    // The write path never moves.
    EXPECT_EQ(launcher::updateIniWritePath(), launcher::exeDir() / "update.ini");
}

TEST(ConfigFileSearch, LoadsTheApiBaseFromUpdateIni) {
    WorkingFolder dir;
    auto none = launcher::loadAPIBaseFromUpdateIni();
    EXPECT_EQ(none.url, "");
    EXPECT_EQ(none.path, launcher::exeDir() / "update.ini");

    dir.write("update.ini", "https://Portal.Example.com/api///\n");
    auto plain = launcher::loadAPIBaseFromUpdateIni();
    EXPECT_EQ(plain.url, "https://Portal.Example.com/api");
    EXPECT_EQ(plain.path, dir.path() / "update.ini");

    dir.write("update.ini", launcher::encryptUpdateIniURL("http://10.0.0.5:8080/api") + "\n");
    EXPECT_EQ(launcher::loadAPIBaseFromUpdateIni().url, "http://10.0.0.5:8080/api");

    dir.write("update.ini", "*** not base64 ***");
    auto invalid = launcher::loadAPIBaseFromUpdateIni();
    EXPECT_EQ(invalid.url, "");
    EXPECT_EQ(invalid.path, dir.path() / "update.ini");
}
