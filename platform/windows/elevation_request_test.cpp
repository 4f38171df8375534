#include "platform/windows/elevation_request.h"

#include <gtest/gtest.h>

namespace {

TEST(ElevationRequest, RelaunchesTheSameExecutableWithItsArgumentsQuoted) {
    struct Case {
        std::string exe;
        std::vector<std::string> args;
        std::string parameters, directory;
    };
    const Case cases[] = {
        {R"(C:\Games\Tavrin\tavrin.exe)", {}, "", R"(C:\Games\Tavrin)"},
        {R"(C:\Program Files\Tavrin\tavrin.exe)", {"a b", "", R"(say "hi")"}, R"("a b" "" "say \"hi\"")",
         R"(C:\Program Files\Tavrin)"},
        {R"(D:\Trò chơi\tavrin.exe)", {R"(C:\Thư mục\)"}, R"("C:\Thư mục\\")", R"(D:\Trò chơi)"},
        {R"(C:\tavrin.exe)", {"x"}, "x", R"(C:\)"},
    };
    for (const auto& c : cases) {
        auto r = platform::win::elevationRequest(c.exe, c.args);
        EXPECT_EQ(r.verb, "runas");
        EXPECT_EQ(r.file, c.exe);
        EXPECT_EQ(r.parameters, c.parameters) << c.exe;
        EXPECT_EQ(r.directory, c.directory) << c.exe;
        EXPECT_EQ(r.show, 1);
    }
}

}  // namespace
