#include "launcher/config/env_file.h"

#include <gtest/gtest.h>

#include "launcher/config/testing/config_test_support.h"

using config_testing::WorkingFolder;
using EnvMap = std::map<std::string, std::string>;

TEST(EnvFile, ReadsTheLineGrammar) {
    WorkingFolder dir;
    auto path = dir.write("x.env",
                          "\xEF\xBB\xBF# comment\n"
                          "export API_BASE_URL=\"https://portal.example.com/api/\"\r\n"
                          "  PORT   =   3000  \n"
                          "\n"
                          "   # indented comment\n"
                          "no_equals_here\n"
                          "1BAD=x\n"
                          "BAD-NAME=x\n"
                          "=no name\n"
                          "_ok_2=a=b=c\n"
                          "EXPORT UPPER=x\n"
                          "exportNAME=kept\n"
                          "\xEF\xBB\xBF  BOM_LINE = 'single \\t quoted' \n"
                          "DUP=first\n"
                          "DUP=second\n"
                          "EMPTY=\n"
                          "LAST=no newline at end");
    EXPECT_EQ(launcher::readEnvFile(path), (EnvMap{
                                               {"API_BASE_URL", "https://portal.example.com/api/"},
                                               {"PORT", "3000"},
                                               {"_ok_2", "a=b=c"},
                                               {"exportNAME", "kept"},
                                               {"BOM_LINE", "single \t quoted"},
                                               {"DUP", "second"},
                                               {"EMPTY", ""},
                                               {"LAST", "no newline at end"},
                                           }));
    EXPECT_TRUE(launcher::readEnvFile(dir.path() / "missing.env").empty());
}

TEST(EnvFile, AnOverlongLineEndsTheReadingAndKeepsEarlierLines) {
    WorkingFolder dir;
    std::string longLine = "LONG=" + std::string(launcher::kEnvMaxLine, 'x');
    auto path = dir.write("x.env", "BEFORE=1\n" + longLine + "\nAFTER=2\n");
    EXPECT_EQ(launcher::readEnvFile(path), (EnvMap{{"BEFORE", "1"}}));

    std::string fits = "FITS=" + std::string(launcher::kEnvMaxLine - 5, 'y');
    path = dir.write("y.env", fits + "\nAFTER=2\n");
    auto read = launcher::readEnvFile(path);
    EXPECT_EQ(read.size(), 2u);
    EXPECT_EQ(read["AFTER"], "2");
}

TEST(EnvFile, InvalidUtf8IsKeptInValuesAndSkippedInNames) {
    WorkingFolder dir;
    auto path = dir.write("x.env", "RAW=a\xFF\xFE" "b\nN\xC3\xA9=x\nOK=1\n");
    EXPECT_EQ(launcher::readEnvFile(path), (EnvMap{{"RAW", "a\xFF\xFE" "b"}, {"OK", "1"}}));
}

TEST(EnvFile, CleanValueStripsMatchingQuotesAndReplacesEscapes) {
    struct Case { std::string in, out; };
    for (const Case& c : std::vector<Case>{
             {"  plain  ", "plain"},
             {"\"double\"", "double"},
             {"'single'", "single"},
             {"\"mismatched'", "\"mismatched'"},
             {"\"", "\""},
             {"''", ""},
             {"a\\nb\\rc\\td", "a\nb\rc\td"},
             {"'say \\\"hi\\\"'", "say \"hi\""},
             {"C:\\\\path", "C:\\path"},
             {"\"  inner blanks  \"", "  inner blanks  "},
         }) {
        EXPECT_EQ(launcher::cleanEnvValue(c.in), c.out) << c.in;
    }
}

TEST(EnvFile, ApiBaseComesFromUrlKeysThenFromThePort) {
    struct Case { EnvMap env; std::string url; };
    for (const Case& c : std::vector<Case>{
             {{{"API_BASE_URL", " https://a.example/api/ "}, {"QV_API_BASE_URL", "https://b.example/api"}}, "https://a.example/api"},
             {{{"API_BASE_URL", "not a url"}, {"QV_API_BASE_URL", "https://b.example/api"}}, "https://b.example/api"},
             {{{"QV_SERVER_API_BASE_URL", "http://c.example:81/api"}, {"PORT", "3000"}}, "http://c.example:81/api"},
             {{{"API_BASE_URL", "ftp://x/"}, {"PORT", "3000"}}, "http://127.0.0.1:3000/api"},
             {{{"PORT", " 65535 "}}, "http://127.0.0.1:65535/api"},
             {{{"PORT", "0"}}, ""},
             {{{"PORT", "65536"}}, ""},
             {{{"PORT", "123456"}}, ""},
             {{{"PORT", "80a"}}, ""},
             {{{"PORT", "0080"}}, "http://127.0.0.1:0080/api"},
             {{{"PORT", " "}, {"SERVER_PORT", "4000"}}, "http://127.0.0.1:4000/api"},
             {{{"PORT", "3000"}, {"SERVER_PORT", "4000"}}, "http://127.0.0.1:3000/api"},
             {{{"PORT", "bad"}, {"SERVER_PORT", "4000"}}, ""},
             {{{"PORT", "3000"}, {"API_HOST", " //api.example// "}, {"API_SCHEME", " HTTPS "}}, "https://api.example:3000/api"},
             {{{"PORT", "3000"}, {"API_SCHEME", "ftp"}}, "http://127.0.0.1:3000/api"},
             {{{"PORT", "3000"}, {"API_HOST", "bad host"}}, ""},
             {{}, ""},
         }) {
        EXPECT_EQ(launcher::apiBaseFromEnv(c.env), c.url) << c.url;
    }
}

TEST(EnvFile, LoadFindsTheFileInTheWorkingFolder) {
    WorkingFolder dir;
    auto none = launcher::loadAPIBaseFromEnv();
    EXPECT_EQ(none.url, "");
    dir.write(".env", "export QV_API_BASE_URL=\"https://portal.example.com/api/\"\n");
    auto found = launcher::loadAPIBaseFromEnv();
    EXPECT_EQ(found.url, "https://portal.example.com/api");
    EXPECT_EQ(found.path, dir.path() / ".env");
}
