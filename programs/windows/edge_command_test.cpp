/*
 * Checks the candidate order and the app window's arguments on plain strings, so no Edge and no
 * registry is needed. A table of places drives the first test; the second also passes the
 * arguments through joinWindowsArgs to see the command line that results.
 */
#include "programs/windows/edge_command.h"

#include <gtest/gtest.h>

#include "platform/windows/windows_args.h"

namespace {

TEST(EdgeCommand, LooksInAppPathsThenTheInstallFolders) {
    struct Case {
        const char* name;
        desktop::EdgePlaces places;
        std::vector<std::string> want;
    };
    const std::string x86 = R"(C:\Program Files (x86))", pf = R"(C:\Program Files)", local = R"(C:\Users\Lan\AppData\Local)";
    const std::string inX86 = x86 + R"(\Microsoft\Edge\Application\msedge.exe)";
    const std::string inPf = pf + R"(\Microsoft\Edge\Application\msedge.exe)";
    const std::string inLocal = local + R"(\Microsoft\Edge\Application\msedge.exe)";
    // In the third case joined() strips the folder's trailing backslash, so the result equals the
    // App Paths entry and is dropped, leaving two paths.
    const Case cases[] = {
        {"everything known, App Paths first",
         {R"("D:\Edge\msedge.exe")", R"(E:\Edge\msedge.exe)", x86, pf, local},
         {R"(D:\Edge\msedge.exe)", R"(E:\Edge\msedge.exe)", inX86, inPf, inLocal}},
        {"no App Paths", {"", "", x86, pf, local}, {inX86, inPf, inLocal}},
        {"App Paths naming an install folder is not tried twice",
         {inX86, "", x86 + "\\", pf, ""},
         {inX86, inPf}},
        {"nothing known", {}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(desktop::edgeCandidates(c.places), c.want) << c.name;
}

TEST(EdgeCommand, StartsAnAppWindowWithItsOwnProfile) {
    const std::string url = "http://127.0.0.1:17345/__shell/auth?secret=abc";
    const std::string data = R"(C:\Users\Lan\AppData\Local\Tavrin\edge)";
    auto args = desktop::edgeAppArgs(url, data);
    // Stops the test before the indexing below could read past the end.
    ASSERT_GE(args.size(), 2u);
    EXPECT_EQ(args[0], "--app=" + url);
    EXPECT_EQ(args[1], "--user-data-dir=" + data);
    // The command line Edge receives: a profile folder with blanks and
    // Vietnamese letters stays one argument.
    auto line = launcher::joinWindowsArgs(desktop::edgeAppArgs(url, R"(C:\Users\Thư Lan\AppData\Local\Tavrin\edge)"));
    // The quotes go round the whole argument, switch name included; arguments without blanks stay
    // bare.
    EXPECT_EQ(line, "--app=" + url + R"( "--user-data-dir=C:\Users\Thư Lan\AppData\Local\Tavrin\edge")" +
                        " --no-first-run --no-default-browser-check");
}

}  // namespace
