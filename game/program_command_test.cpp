#include "game/program_command.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

TEST(ProgramCommand, KindFromTheFirstBytes) {
    struct Case {
        std::string head;
        game::ProgramKind want;
    };
    const Case cases[] = {
        {"MZ", game::ProgramKind::Windows},
        {std::string("MZ\x90\0", 4), game::ProgramKind::Windows},
        {"\x7f" "ELF", game::ProgramKind::Native},
        {"#!/bin/sh", game::ProgramKind::Native},
        {"mz", game::ProgramKind::Native},
        {"M", game::ProgramKind::Native},
        {"", game::ProgramKind::Native},
    };
    for (const auto& c : cases) EXPECT_EQ(game::programKindOf(c.head), c.want) << c.head;
}

TEST(ProgramCommand, WindowsProgramsGoThroughWineWhereTheSystemCannotRunThem) {
    const fs::path exe = "/games/Luu Van/game.exe";
    const std::string missing =
        "Không tìm thấy Wine để chạy chương trình Windows game.exe: hãy cài gói wine (sudo apt install wine) "
        "hoặc đặt đường dẫn tới Wine vào biến môi trường TAVRIN_WINE";
    struct Case {
        const char* name;
        std::string head;
        bool windowsHost;
        std::string variable;
        std::optional<fs::path> onPath;
        fs::path wantProgram;  // empty: the call fails with `missing`
        std::vector<std::string> wantArgs;
    };
    const Case cases[] = {
        {"ELF starts directly", "\x7f" "E", false, "/opt/wine", fs::path("/usr/bin/wine"), exe, {}},
        {"script starts directly", "#!", false, "", std::nullopt, exe, {}},
        {"MZ on Windows starts directly", "MZ", true, "", std::nullopt, exe, {}},
        {"MZ uses the variable first", "MZ", false, "/opt/wine-9/bin/wine", fs::path("/usr/bin/wine"),
         "/opt/wine-9/bin/wine", {exe.string()}},
        {"variable is trimmed", "MZ", false, "  /opt/w ine/wine \n", std::nullopt, "/opt/w ine/wine", {exe.string()}},
        {"blank variable falls back to the path", "MZ", false, "  ", fs::path("/usr/bin/wine"), "/usr/bin/wine",
         {exe.string()}},
        {"no Wine at all", "MZ", false, "", std::nullopt, "", {}},
    };
    for (const auto& c : cases) {
        game::ProgramStartFacts facts{exe, c.head, c.windowsHost, c.variable, c.onPath};
        auto r = game::programCommand(facts);
        if (c.wantProgram.empty()) {
            ASSERT_FALSE(r) << c.name;
            EXPECT_EQ(r.error().text(), missing) << c.name;
            continue;
        }
        ASSERT_TRUE(r) << c.name << ": " << r.error().text();
        EXPECT_EQ(r->program, c.wantProgram) << c.name;
        EXPECT_EQ(r->args, c.wantArgs) << c.name;
        EXPECT_EQ(r->throughWine, !c.wantArgs.empty()) << c.name;
    }
}
