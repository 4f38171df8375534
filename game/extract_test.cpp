#include "game/extract.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "core/text.h"
#include "game/archive_io.h"
#include "core/path_text.h"
#include "game/testing/game_rig.h"
#include "game/testing/python_zips.h"
#include "game/testing/rar4_builder.h"

namespace fs = std::filesystem;
using game::testing::GameRig;
using testing_support::readFile;
using testing_support::TempDir;
using testing_support::writeFile;

namespace {

fs::path sevenZip() {
    auto p = platform::findProgram("7zz");
    return p ? *p : fs::path();
}

// Makes a 7z archive of `dir`'s contents with the real 7-Zip.
void make7z(const fs::path& archive, const fs::path& dir, const std::string& password) {
    std::vector<std::string> args = {"a", "-t7z", archive.string(), dir.string() + "/*", "-y"};
    if (!password.empty()) {
        args.push_back("-p" + password);
        args.push_back("-mhe=on");
    }
    auto run = platform::runProcess(sevenZip(), args, core::CancelToken());
    ASSERT_FALSE(run.error) << run.output;
}

bool hasExtractStaging(const fs::path& dir) {
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().rfind(".extract-", 0) == 0) return true;
    return false;
}

struct ExtractRig : GameRig {
    ExtractRig() {
        fs::create_directories(stagingDir());
        writeFile(gameDir() / "keep.txt", "player's own file");
        writeFile(gameDir() / "data/a.pak", "old a");
    }
    core::Status extract(const fs::path& archive) {
        return game::extractArchive(env, archive, gameDir(), core::CancelToken());
    }
    size_t doneRecords() const { return ctx.phase("done").size(); }
};

}  // namespace

TEST(Extract, IsArchiveTable) {
    for (const char* yes : {"a.zip", "A.ZIP", "b.rar", "c.7Z", "x.tar.zip"}) EXPECT_TRUE(game::isArchive(yes)) << yes;
    for (const char* no : {"a.exe", "zip", "a.zip.part", "a.tar.gz", ""}) EXPECT_FALSE(game::isArchive(no)) << no;
}

TEST(MergeDir, DropsOnlyASingleWrapperFolder) {
    struct Case {
        std::vector<std::string> files;  // under the source
        std::vector<std::string> want;   // under the destination
    };
    const Case cases[] = {
        {{"DIRECT/game.exe", "DIRECT/data/a.pak"}, {"game.exe", "data/a.pak"}},
        {{"client/game.exe"}, {"client/game.exe"}},
        {{"direct/game.exe", "readme.txt"}, {"direct/game.exe", "readme.txt"}},
        {{"direct"}, {"direct"}},  // a single file named like the wrapper
    };
    for (const auto& c : cases) {
        TempDir dir;
        for (const auto& f : c.files) writeFile(dir / ("src/" + f), f);
        fs::create_directories(dir / "dst");
        ASSERT_FALSE(game::mergeDir(dir / "src", dir / "dst", "Direct"));
        for (size_t i = 0; i < c.want.size(); ++i) EXPECT_EQ(readFile(dir / ("dst/" + c.want[i])), c.files[i]);
    }
}

TEST(MergeDir, OverwritesAndKeepsOtherFilesWithoutExecuteBits) {
    TempDir dir;
    writeFile(dir / "src/data/a.pak", "new a");
    writeFile(dir / "src/bin/tool", "#!/bin/sh\n");
    fs::permissions(dir / "src/bin/tool", fs::perms(0755));
    fs::create_directories(dir / "src/empty");
    writeFile(dir / "dst/data/a.pak", "old a");
    writeFile(dir / "dst/data/b.pak", "b");
    ASSERT_FALSE(game::mergeDir(dir / "src", dir / "dst", "direct"));
    EXPECT_EQ(readFile(dir / "dst/data/a.pak"), "new a");
    EXPECT_EQ(readFile(dir / "dst/data/b.pak"), "b");
    EXPECT_TRUE(fs::is_directory(dir / "dst/empty"));
    EXPECT_EQ(fs::status(dir / "dst/bin/tool").permissions() & fs::perms::owner_exec, fs::perms::none);
}

TEST(MergeDir, NewFilesLookFreshlyWrittenAndExistingOnesAreRewrittenInPlace) {
    TempDir dir;
    writeFile(dir / "src/data/new.pak", "new");
    fs::permissions(dir / "src/data/new.pak", fs::perms(0400));
    fs::last_write_time(dir / "src/data/new.pak", fs::file_time_type::clock::now() - std::chrono::hours(24 * 365));
    writeFile(dir / "src/data/linked.pak", "new linked");
    writeFile(dir / "src/data/through.pak", "new through");
    // An existing target with a second name, and one that is a link to a
    // file elsewhere: both are written where they point, as a copy does.
    writeFile(dir / "dst/data/linked.pak", "old linked");
    fs::create_hard_link(dir / "dst/data/linked.pak", dir / "second-name.pak");
    writeFile(dir / "elsewhere.pak", "old through");
    fs::create_directories(dir / "dst/data");
    fs::create_symlink(dir / "elsewhere.pak", dir / "dst/data/through.pak");
    writeFile(dir / "fresh.txt", "a file written now, for its mode");
    const auto before = fs::file_time_type::clock::now() - std::chrono::minutes(1);

    ASSERT_FALSE(game::mergeDir(dir / "src", dir / "dst", "direct"));
    EXPECT_EQ(readFile(dir / "dst/data/new.pak"), "new");
    EXPECT_EQ(fs::status(dir / "dst/data/new.pak").permissions(), fs::status(dir / "fresh.txt").permissions());
    EXPECT_GT(fs::last_write_time(dir / "dst/data/new.pak"), before);
    EXPECT_EQ(readFile(dir / "second-name.pak"), "new linked");
    EXPECT_TRUE(fs::is_symlink(dir / "dst/data/through.pak"));
    EXPECT_EQ(readFile(dir / "elsewhere.pak"), "new through");
}

TEST(MergeDir, ALinkInTheSourceStillBringsTheFileItNames) {
    TempDir dir;
    writeFile(dir / "src/a/real.pak", "real");
    fs::create_directories(dir / "src/0");
    fs::create_symlink(dir / "src/a/real.pak", dir / "src/z.pak");  // after a/real.pak in merge order
    fs::create_symlink(dir / "src/a/real.pak", dir / "src/0/first.pak");  // before it
    ASSERT_FALSE(game::mergeDir(dir / "src", dir / "dst", "direct"));
    EXPECT_EQ(readFile(dir / "dst/a/real.pak"), "real");
    EXPECT_EQ(readFile(dir / "dst/z.pak"), "real");
    EXPECT_EQ(readFile(dir / "dst/0/first.pak"), "real");
    EXPECT_FALSE(fs::is_symlink(dir / "dst/z.pak"));
}

TEST(Extract, ZipThroughSevenZipDropsTheWrapperAndDeletesTheArchive) {
    ExtractRig rig;
    ASSERT_FALSE(sevenZip().empty());
    fs::path archive = rig.stagingDir() / "game.zip";
    ASSERT_FALSE(game::writeZip(archive, {{"Direct/", "", true},
                                          {"Direct/game.exe", "exe"},
                                          {"Direct/data/a.pak", "new a"},
                                          {"Direct/data/empty/", "", true}}));
    ASSERT_FALSE(rig.extract(archive));
    EXPECT_EQ(readFile(rig.gameDir() / "game.exe"), "exe");
    EXPECT_EQ(readFile(rig.gameDir() / "data/a.pak"), "new a");
    EXPECT_EQ(readFile(rig.gameDir() / "keep.txt"), "player's own file");
    EXPECT_TRUE(fs::is_directory(rig.gameDir() / "data/empty"));
    EXPECT_FALSE(fs::exists(archive));
    EXPECT_FALSE(hasExtractStaging(rig.stagingDir()));
    EXPECT_EQ(rig.ctx.records(), (std::vector<core::Json>{
                                     {{"phase", "done"}, {"percent", 100}, {"message", "Cài đặt hoàn tất!"}}}));
}

TEST(Extract, AZipNameThatIsNotUtf8IsRefusedWhenWriting) {
    TempDir dir;
    auto written = game::writeZip(dir.path() / "a.zip", {{"ok.txt", "1"}, {"\xfa\x9b" "ata/", "", true}});
    ASSERT_TRUE(written);
    EXPECT_EQ(written->text(), "cannot write archive entry: the name is not UTF-8");
}

TEST(Extract, PasswordProtected7z) {
    ExtractRig rig;
    ASSERT_FALSE(sevenZip().empty());
    writeFile(rig.root / "content/direct/game.exe", "secret exe");
    writeFile(rig.root / "content/direct/data/a.pak", "new a");
    fs::path archive = rig.stagingDir() / "patch.7z";
    make7z(archive, rig.root / "content", "s3cret pw");

    struct Case {
        const char* password;
        const char* failure;  // nullptr: succeeds
    };
    const Case cases[] = {
        {"", "7-Zip giải nén thất bại: exit status 255 "},   // no password: no prompt, no hang
        {"wrong", "7-Zip giải nén thất bại: exit status 2 "},
        {"  s3cret pw  ", nullptr},  // surrounding blanks are not part of it
    };
    for (const auto& c : cases) {
        rig.configure([&](launcher::AppConfig& cfg) { cfg.GameExtractPassword = c.password; });
        auto err = rig.extract(archive);
        EXPECT_FALSE(hasExtractStaging(rig.stagingDir()));
        if (c.failure) {
            ASSERT_TRUE(err) << c.password;
            EXPECT_EQ(err->text().rfind(c.failure, 0), 0u) << err->text();
            EXPECT_TRUE(fs::exists(archive));
            EXPECT_EQ(readFile(rig.gameDir() / "data/a.pak"), "old a");  // untouched
            EXPECT_FALSE(fs::exists(rig.gameDir() / "game.exe"));
            EXPECT_EQ(rig.doneRecords(), 0u);
        } else {
            ASSERT_FALSE(err) << err->text();
            EXPECT_EQ(readFile(rig.gameDir() / "game.exe"), "secret exe");
            EXPECT_EQ(readFile(rig.gameDir() / "data/a.pak"), "new a");
            EXPECT_FALSE(fs::exists(archive));
            EXPECT_EQ(rig.doneRecords(), 1u);
        }
    }
}

TEST(Extract, PassesTheDocumentedArguments) {
    ExtractRig rig;
    fs::path fake = rig.root / "fake7z";
    fs::path record = rig.root / "args.txt";
    writeFile(fake, "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > '" + record.string() + "'\n");
    fs::permissions(fake, fs::perms(0755));
    rig.env.sevenZip = [fake] { return fake; };
    rig.configure([](launcher::AppConfig& c) { c.GameExtractPassword = " pw with space "; });
    fs::path archive = rig.stagingDir() / "a.7z";
    writeFile(archive, "not really");
    ASSERT_FALSE(rig.extract(archive));
    auto lines = core::split(readFile(record), '\n');
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[0], "x");
    EXPECT_EQ(lines[1], archive.string());
    EXPECT_EQ(lines[2].rfind("-o" + (rig.stagingDir() / ".extract-").string(), 0), 0u) << lines[2];
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 3, lines.end()),
              (std::vector<std::string>{"-y", "-bsp1", "-bso1", "-bse1", "-ppw with space", ""}));
}

TEST(Extract, CancelUpdateEndsTheSevenZipRun) {
    ExtractRig rig;
    fs::path fake = rig.root / "slow7z";
    fs::path started = rig.root / "started";
    writeFile(fake, "#!/bin/sh\necho working\ntouch '" + started.string() + "'\nexec sleep 60\n");
    fs::permissions(fake, fs::perms(0755));
    rig.env.sevenZip = [fake] { return fake; };
    fs::path archive = rig.stagingDir() / "big.zip";
    writeFile(archive, "zip bytes");
    core::CancelToken operation = rig.app.beginOperationContext();
    auto run = std::async(std::launch::async,
                          [&] { return game::extractArchive(rig.env, archive, rig.gameDir(), operation); });
    for (int i = 0; i < 1000 && !fs::exists(started); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    rig.app.cancelCurrent();
    auto err = run.get();
    ASSERT_TRUE(err);
    EXPECT_EQ(err->text(), "7-Zip giải nén thất bại: context canceled working\n");
    EXPECT_TRUE(operation.cancelled());
    EXPECT_TRUE(fs::exists(archive));
    EXPECT_FALSE(hasExtractStaging(rig.stagingDir()));
}

TEST(Extract, NotAnArchiveIsLeftAlone) {
    ExtractRig rig;
    fs::path file = rig.stagingDir() / "setup.exe";
    writeFile(file, "exe");
    ASSERT_FALSE(rig.extract(file));
    EXPECT_TRUE(fs::exists(file));
    EXPECT_EQ(rig.doneRecords(), 0u);
}

TEST(Extract, WithoutSevenZipOnlyPlainZipsUseTheBuiltInReader) {
    ExtractRig rig;
    rig.env.sevenZip = [] { return fs::path(); };
    fs::path zip = rig.stagingDir() / "game.zip";
    ASSERT_FALSE(game::writeZip(zip, {{"direct/game.exe", "exe"}, {"data\\b.pak", "b"}}));
    ASSERT_FALSE(rig.extract(zip));
    // The built-in reader keeps the wrapper folder and writes straight in.
    EXPECT_EQ(readFile(rig.gameDir() / "direct/game.exe"), "exe");
    EXPECT_EQ(readFile(rig.gameDir() / "data/b.pak"), "b");
    EXPECT_FALSE(fs::exists(zip));
    EXPECT_EQ(rig.doneRecords(), 1u);

    writeFile(rig.stagingDir() / "x.7z", "7z");
    writeFile(rig.stagingDir() / "y.zip", "zip");
    for (const char* name : {"x.7z", "y.zip"}) {
        if (std::string(name) == "y.zip") rig.configure([](launcher::AppConfig& c) { c.GameExtractPassword = "pw"; });
        auto err = rig.extract(rig.stagingDir() / name);
        ASSERT_TRUE(err) << name;
        EXPECT_EQ(err->text(), game::kNoSevenZip);
    }
}

TEST(ExtractZipStd, StopsAtTheFirstEntryLeavingTheDestination) {
    const char* unsafe[] = {"../evil.txt", "..\\evil.txt", "a/../../evil.txt"};
    for (const char* name : unsafe) {
        TempDir dir;
        fs::path zip = dir / "p.zip";
        ASSERT_FALSE(game::writeZip(zip, {{"first.txt", "1"}, {"/rooted.txt", "r"}, {name, "evil"}, {"later.txt", "2"}}));
        auto err = game::extractZipStd(zip, dir / "dst");
        ASSERT_TRUE(err) << name;
        EXPECT_EQ(err->text(), "zip chứa đường dẫn không an toàn");
        EXPECT_EQ(readFile(dir / "dst/first.txt"), "1");
        EXPECT_EQ(readFile(dir / "dst/rooted.txt"), "r");  // a leading "/" stays inside
        EXPECT_FALSE(fs::exists(dir / "evil.txt"));
        EXPECT_FALSE(fs::exists(dir / "dst/later.txt"));
        EXPECT_TRUE(fs::exists(zip));
    }
}

TEST(ExtractZipStd, NotAZipFails) {
    TempDir dir;
    writeFile(dir / "fake.zip", "this is not a zip archive");
    EXPECT_TRUE(game::extractZipStd(dir / "fake.zip", dir / "dst"));
    EXPECT_TRUE(fs::exists(dir / "fake.zip"));
}

TEST(Extract, RarIsUnpackedByTheArchiveLibraryAndMerged) {
    for (bool haveSevenZip : {true, false}) {
        ExtractRig rig;
        if (!haveSevenZip) rig.env.sevenZip = [] { return fs::path(); };
        fs::path rar = rig.stagingDir() / "client.rar";
        writeFile(rar, game::testing::Rar4Builder()
                           .folder("direct")
                           .file("direct/game.exe", "rar exe")
                           .folder("direct/data")
                           .file("direct/data/a.pak", "rar a")
                           .finish());
        auto err = rig.extract(rar);
        ASSERT_FALSE(err) << err->text();
        EXPECT_EQ(readFile(rig.gameDir() / "game.exe"), "rar exe");
        EXPECT_EQ(readFile(rig.gameDir() / "data/a.pak"), "rar a");
        EXPECT_EQ(readFile(rig.gameDir() / "keep.txt"), "player's own file");
        EXPECT_FALSE(fs::exists(rar));
        EXPECT_FALSE(hasExtractStaging(rig.stagingDir()));
        EXPECT_EQ(rig.doneRecords(), 1u);
    }
}

TEST(ExtractZipStd, AFileEntryWithoutANameNeverStandsForTheDestination) {
    TempDir dir;
    writeFile(dir / "p.zip", game::testing::kPythonZipNamelessEntry);
    fs::create_directories(dir / "dst");
    auto err = game::extractZipStd(dir / "p.zip", dir / "dst");
    ASSERT_TRUE(err);
    EXPECT_EQ(err->text(), game::kUnsafeZipPath);
    EXPECT_EQ(readFile(dir / "dst/first.txt"), "first");
    EXPECT_TRUE(fs::is_directory(dir / "dst"));
    EXPECT_FALSE(fs::exists(dir / "dst/later.txt"));
    EXPECT_TRUE(fs::exists(dir / "p.zip"));
}

TEST(Extract, EncryptedOrDamagedRarLeavesTheGameFolderAlone) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"locked.rar",
         game::testing::Rar4Builder().file("game.exe", "plain first").file("data/a.pak", "locked", true).finish()},
        {"damaged.rar", "Rar!\x1a\x07 but nothing else"},
    };
    for (const auto& c : cases) {
        // The archive library cannot read these. Without a 7-Zip program the
        // tool is what is missing; with one, 7-Zip gets the archive and its
        // own failure is reported.
        for (bool haveSevenZip : {false, true}) {
            ExtractRig rig;
            if (!haveSevenZip) rig.env.sevenZip = [] { return fs::path(); };
            fs::path rar = rig.stagingDir() / c.name;
            writeFile(rar, c.bytes);
            auto err = rig.extract(rar);
            ASSERT_TRUE(err) << c.name;
            if (haveSevenZip)
                EXPECT_EQ(err->text().rfind("7-Zip giải nén thất bại: exit status ", 0), 0u) << err->text();
            else
                EXPECT_EQ(err->text(), game::kNoSevenZip) << c.name;
            EXPECT_FALSE(fs::exists(rig.gameDir() / "game.exe"));
            EXPECT_EQ(readFile(rig.gameDir() / "data/a.pak"), "old a");
            EXPECT_TRUE(fs::exists(rar));
            EXPECT_FALSE(hasExtractStaging(rig.stagingDir()));
            EXPECT_EQ(rig.doneRecords(), 0u);
        }
    }
}

TEST(Extract, ARarTheLibraryCannotReadGoesToSevenZipWithThePassword) {
    ExtractRig rig;
    fs::path fake = rig.root / "fake7z";
    fs::path record = rig.root / "args.txt";
    // Writes one file into the staging folder named by "-o…", as 7-Zip would.
    writeFile(fake, "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > '" + record.string() +
                        "'\nout=$(echo \"$3\" | cut -c3-)\necho unlocked > \"$out/game.exe\"\n");
    fs::permissions(fake, fs::perms(0755));
    rig.env.sevenZip = [fake] { return fake; };
    rig.configure([](launcher::AppConfig& c) { c.GameExtractPassword = " pw "; });
    fs::path rar = rig.stagingDir() / "locked.rar";
    writeFile(rar, game::testing::Rar4Builder().file("early.txt", "read by the library").file("game.exe", "x", true).finish());
    ASSERT_FALSE(rig.extract(rar));
    auto args = core::split(readFile(record), '\n');
    ASSERT_EQ(args.size(), 9u);
    EXPECT_EQ(args[1], rar.string());
    EXPECT_EQ(args[7], "-ppw");
    EXPECT_EQ(readFile(rig.gameDir() / "game.exe"), "unlocked\n");
    // The staging folder was emptied before 7-Zip ran: nothing of the
    // library's partial run is merged.
    EXPECT_FALSE(fs::exists(rig.gameDir() / "early.txt"));
    EXPECT_FALSE(fs::exists(rar));
    EXPECT_EQ(rig.doneRecords(), 1u);
}
