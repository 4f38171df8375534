#include "game/manifest_create.h"

#include <gtest/gtest.h>

#include "core/testing/temp_dir.h"

namespace fs = std::filesystem;
using testing_support::readFile;
using testing_support::TempDir;
using testing_support::writeFile;

namespace {
const std::string kAbcHash = "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD";
}

TEST(CreateUpdateManifest, SuccessAnswerHasExactlyTheTenKeys) {
    TempDir dir;
    fs::path game = dir / "game";
    writeFile(game / "client/data/a.pak", "abc");
    writeFile(game / "client/Readme.txt", "abc");
    // Quotes and blanks around the typed path; relative to the game folder.
    auto answer = game::createUpdateManifestFrom(game, "  \"client\"  ", "");
    EXPECT_EQ(answer, (core::Json{{"ok", true},
                                  {"success", true},
                                  {"message", "Đã tạo list.pak trên client với 2 file"},
                                  {"sourceDir", (game / "client").string()},
                                  {"outputFile", (game / "client/list.pak").string()},
                                  {"publicURL", ""},
                                  {"files", 2},
                                  {"totalBytes", 6},
                                  {"entries", core::Json::array({
                                                  {{"RelPath", "data/a.pak"}, {"Hash", kAbcHash}, {"Size", 3}},
                                                  {{"RelPath", "Readme.txt"}, {"Hash", kAbcHash}, {"Size", 3}},
                                              })},
                                  {"client", true}}));
    EXPECT_EQ(readFile(game / "client/list.pak"),
              "data/a.pak|" + kAbcHash + "|3\nReadme.txt|" + kAbcHash + "|3\n");
}

TEST(CreateUpdateManifest, FailureAnswers) {
    TempDir dir;
    fs::path game = dir / "game";
    fs::create_directories(game / "src");
    writeFile(game / "src/a.txt", "abc");
    auto failure = [](const std::string& message) {
        return core::Json{{"ok", false}, {"success", false}, {"message", message}};
    };
    EXPECT_EQ(game::createUpdateManifestFrom(game, "", ""), failure("Thư mục nguồn không hợp lệ: missing path"));
    EXPECT_EQ(game::createUpdateManifestFrom(game, "\"\"", ""), failure("Thư mục nguồn không hợp lệ: missing path"));
    EXPECT_EQ(game::createUpdateManifestFrom(game, "../elsewhere", ""), failure("Thư mục nguồn không hợp lệ: invalid path"));
    EXPECT_EQ(game::createUpdateManifestFrom(game, "src", "."), failure("File output không hợp lệ: invalid path"));
    EXPECT_EQ(game::createUpdateManifestFrom(game, "nope", ""),
              failure("Không tìm thấy thư mục nguồn: " + (game / "nope").string()));

    fs::create_directories(game / "out/list.pak.tmp");
    auto write = game::createUpdateManifestFrom(game, "src", "out/list.pak");
    EXPECT_EQ(write["ok"], false);
    EXPECT_EQ(write["outputFile"], (game / "out/list.pak").string());
    EXPECT_EQ(write["message"].get<std::string>().rfind("Không ghi được list.pak: ", 0), 0u);

    // The block index cannot be written: the previous manifest stays.
    writeFile(game / "out2/list.pak", "previous");
    fs::create_directories(game / "out2/list.pak.blocks/occupied");
    auto index = game::createUpdateManifestFrom(game, "src", "out2/list.pak");
    EXPECT_EQ(index["ok"], false);
    EXPECT_EQ(index["outputFile"], (game / "out2/list.pak").string());
    EXPECT_EQ(index["message"].get<std::string>().rfind("Không ghi được list.pak.blocks: ", 0), 0u) << index.dump();
    EXPECT_EQ(readFile(game / "out2/list.pak"), "previous");
}
