#include "launcher/config/update_ini.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/base64.h"
#include "launcher/config/secure_cipher.h"
#include "launcher/config/testing/config_test_support.h"
#include "launcher/config/update_ini_ops.h"

using config_testing::WorkingFolder;

TEST(UpdateIni, EncryptedUrlRoundTripsWithoutTrailingSlashes) {
    const std::string encrypted = launcher::encryptUpdateIniURL("  https://portal.example.com/api/// ");
    EXPECT_EQ(core::base64Decode(encrypted), launcher::secureCipher("https://portal.example.com/api"));
    EXPECT_EQ(launcher::decryptUpdateIniContent(encrypted + "\n"), "https://portal.example.com/api");
    // Line breaks inside the base64 text are skipped.
    std::string wrapped = encrypted.substr(0, 10) + "\r\n" + encrypted.substr(10);
    EXPECT_EQ(launcher::decryptUpdateIniContent(wrapped), "https://portal.example.com/api");
}

TEST(UpdateIni, DecodesPlainUrlsAndRejectsGarbage) {
    struct Case { std::string content, url; };
    for (const Case& c : std::vector<Case>{
             {"  https://Portal.Example.com/API/// \n", "https://Portal.Example.com/API"},
             {"HTTP://h:81/api/", "HTTP://h:81/api"},
             {"", ""},
             {" \n\t", ""},
             {"not base64 at all!", ""},
             {"abc", ""},
             {"Zm9v====", ""},
             {"http:/one-slash", ""},
         }) {
        EXPECT_EQ(launcher::decryptUpdateIniContent(c.content), c.url) << c.content;
    }
    // Valid base64 of bytes that were not enciphered under this key: some text
    // comes out, and it is not an http URL.
    EXPECT_EQ(launcher::decryptUpdateIniContent(core::base64Encode("https://x/")).rfind("https://", 0), std::string::npos);
}

TEST(UpdateIni, WriteThenInspectGivesBackTheUrl) {
    WorkingFolder dir;
    const auto path = dir.path() / "sub" / "update.ini";
    auto written = launcher::writeUpdateIniAt(path, " https://portal.example.com/api/ ");
    EXPECT_EQ(written["ok"], true) << written.dump();
    EXPECT_EQ(written["valid"], true);
    EXPECT_EQ(written["apiBaseUrl"], "https://portal.example.com/api");
    EXPECT_EQ(written["path"], path.string());
    EXPECT_EQ(written["message"], "Đã tạo và kiểm tra update.ini");
    const std::string encrypted = written["encrypted"];
    EXPECT_EQ(launcher::encryptUpdateIniURL("https://portal.example.com/api"), encrypted);

    std::ifstream in(path, std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, encrypted + "\n");
#ifndef _WIN32  // Windows files carry no POSIX modes
    auto perms = std::filesystem::status(path).permissions();
    EXPECT_EQ(perms & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                  std::filesystem::perms::group_read | std::filesystem::perms::others_read);
#endif

    auto inspected = launcher::inspectUpdateIniAt(path);
    EXPECT_EQ(inspected, (core::Json{{"ok", true},
                                     {"path", path.string()},
                                     {"encrypted", encrypted},
                                     {"apiBaseUrl", "https://portal.example.com/api"},
                                     {"valid", true},
                                     {"message", "Đã giải mã update.ini"}}));

    // A second write replaces the file whole.
    EXPECT_EQ(launcher::writeUpdateIniAt(path, "http://127.0.0.1:9000/api")["ok"], true);
    EXPECT_EQ(launcher::inspectUpdateIniAt(path)["apiBaseUrl"], "http://127.0.0.1:9000/api");
}

TEST(UpdateIni, WriteRefusesInvalidUrlsAndReportsWriteFailures) {
    WorkingFolder dir;
    auto bad = launcher::writeUpdateIniAt(dir.path() / "update.ini", "portal.example.com/api");
    EXPECT_EQ(bad, (core::Json{{"ok", false}, {"message", "URL API không hợp lệ. Ví dụ: http://127.0.0.1:8080/api"}}));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "update.ini"));

    std::filesystem::create_directories(dir.path() / "taken" / "update.ini");
    auto failed = launcher::writeUpdateIniAt(dir.path() / "taken" / "update.ini", "https://h/api");
    EXPECT_EQ(failed["ok"], false);
    EXPECT_EQ(failed["path"], (dir.path() / "taken" / "update.ini").string());
    EXPECT_FALSE(failed["message"].get<std::string>().empty());
}

TEST(UpdateIni, InspectReportsMissingAndInvalidFiles) {
    WorkingFolder dir;
    auto missing = launcher::inspectUpdateIniAt(dir.path() / "update.ini");
    EXPECT_EQ(missing, (core::Json{{"ok", false}, {"path", (dir.path() / "update.ini").string()},
                                   {"message", "Chưa có update.ini"}}));

    // Enciphered under another key: garbage bytes, carried as valid UTF-8.
    auto path = dir.write("update.ini", core::base64Encode(launcher::rc4("another key", "https://h/api")) + "\n");
    auto other = launcher::inspectUpdateIniAt(path);
    EXPECT_EQ(other["ok"], false);
    EXPECT_EQ(other["valid"], false);
    EXPECT_EQ(other["message"], "Nội dung update.ini không phải URL API hợp lệ");
    EXPECT_NO_THROW((void)other.dump());

    dir.write("update.ini", "%%%");
    auto garbage = launcher::inspectUpdateIniAt(path);
    EXPECT_EQ(garbage["encrypted"], "%%%");
    EXPECT_EQ(garbage["apiBaseUrl"], "");
    EXPECT_EQ(garbage["valid"], false);
}
