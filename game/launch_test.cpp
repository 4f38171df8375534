/*
 * Tests launching by really starting programs. Small shell scripts stand in for the game, the Auto
 * tool, the desktop opener and Wine, and each writes its working folder and arguments to a record
 * file. The launcher does not wait for what it starts, so tests poll for that record with
 * eventually(). Other tests call applyLauncherOptions directly or check the exact error texts.
 * Environment changes are made through scope objects that restore the old values.
 */
#include "game/launch.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <thread>

#include "core/text.h"
#include "game/testing/game_rig.h"

namespace fs = std::filesystem;
using game::testing::GameRig;
using testing_support::readFile;
using testing_support::TempDir;
using testing_support::writeFile;

namespace {

// Waits generously for a file that a started (not waited for) program writes.
std::string eventually(const fs::path& p) {
    // Gives up after 500 rounds of 20 ms, about 10 seconds, and then answers "". The size is
    // checked as well because the shell creates the record file before echo has written to it.
    for (int i = 0; i < 500; ++i) {
        std::error_code ec;
        if (fs::exists(p) && fs::file_size(p, ec) > 0) return readFile(p);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return "";
}

// A program that records its working folder and arguments, written like a
// downloaded file: without execute permission.
void writeRecorder(const fs::path& program, const fs::path& record) {
    // A start in /g without arguments records "/g|" and a line break, so one comparison checks
    // both the folder and the arguments.
    writeFile(program, "#!/bin/sh\necho \"$(pwd)|$*\" > '" + record.string() + "'\n");
    // Leaves out the execute bit on purpose: the start can only work if the launcher adds it.
    fs::permissions(program, fs::perms(0644));
}

// Puts `dir` first on PATH for the test's duration.
class PathPrefix {
public:
    // old_ is copied in the initializer, before the body changes PATH, since the pointer from
    // getenv may not survive a setenv.
    explicit PathPrefix(const fs::path& dir) : old_(std::getenv("PATH") ? std::getenv("PATH") : "") {
        setenv("PATH", (dir.string() + ":" + old_).c_str(), 1);
    }
    ~PathPrefix() { setenv("PATH", old_.c_str(), 1); }

private:
    std::string old_;
};

// Sets (or, with nullptr, removes) an environment variable for the test's
// duration.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_) setenv(name_.c_str(), old_->c_str(), 1);
        else unsetenv(name_.c_str());
    }

private:
    std::string name_;
    // Empty means the variable was not set at all, which the destructor restores with unsetenv; a
    // variable set to "" is kept apart from that.
    std::optional<std::string> old_;
};

// The first bytes of a Windows executable.
void writeWindowsProgram(const fs::path& program) {
    // The length 8 is needed because the bytes contain zeros; without it the string would end
    // after the first three.
    writeFile(program, std::string("MZ\x90\0\x03\0\0\0", 8) + "This program cannot be run in DOS mode.");
}

}  // namespace

TEST(ApplyLauncherOptions, WritesTheContentForTheChosenResolution) {
    TempDir dir;
    // The default config supplies the file name "marolin.ini" and both contents that the table
    // expects.
    launcher::AppConfig c;
    struct Case {
        core::Json options;
        const char* want;
    };
    // A number is read as text, so 800 matches like "800". Unknown text, a missing key and options
    // that are no object all end in the 1024 content.
    const Case cases[] = {
        {{{"resolution", "800x600"}, {"other", 1}}, "manhinh = 0"},
        {{{"resolution", "1024x768"}}, "manhinh = 1"},
        {{{"resolution", "1280X800"}}, "manhinh = 0"},  // "800" anywhere
        {{{"resolution", 800}}, "manhinh = 0"},
        {{{"resolution", "fullscreen"}}, "manhinh = 1"},
        {core::Json::object(), "manhinh = 1"},
        {nullptr, "manhinh = 1"},
    };
    for (const auto& cs : cases) {
        // The old text is longer than the new one, so bytes left over from a write that did not
        // truncate would show up in the comparison.
        writeFile(dir / "marolin.ini", "previous content that is longer");
        ASSERT_FALSE(game::applyLauncherOptions(c, cs.options, dir.path()));
        EXPECT_EQ(readFile(dir / "marolin.ini"), cs.want) << cs.options.dump();
    }
    // "manhinh = 1", the content of the last case, is 11 bytes long: no line break is added.
    EXPECT_EQ(fs::file_size(dir / "marolin.ini"), 11u);
}

TEST(ApplyLauncherOptions, BlankNameOrContentWritesNothing) {
    TempDir dir;
    launcher::AppConfig c;
    c.GameSettingsFileName = "  ";
    // A blank name is not an error: the status is empty, just as after a write.
    EXPECT_FALSE(game::applyLauncherOptions(c, {{"resolution", "800"}}, dir.path()));
    c.GameSettingsFileName = "marolin.ini";
    c.GameResolution800 = " \r\n ";
    EXPECT_FALSE(game::applyLauncherOptions(c, {{"resolution", "800"}}, dir.path()));
    EXPECT_FALSE(fs::exists(dir / "marolin.ini"));
    c.GameResolution1024 = "  manhinh = 1\r\n";  // written byte for byte
    EXPECT_FALSE(game::applyLauncherOptions(c, {{"resolution", "1024"}}, dir.path()));
    EXPECT_EQ(readFile(dir / "marolin.ini"), "  manhinh = 1\r\n");
}

TEST(ApplyLauncherOptions, SettingsNameMustStayInTheGameFolder) {
    TempDir dir;
    fs::path game = dir / "game";
    fs::create_directories(game);
    launcher::AppConfig c;
    // The backslash must act as a separator on this platform too, and the missing folders have to
    // be created.
    c.GameSettingsFileName = "config\\sub/screen.ini";
    ASSERT_FALSE(game::applyLauncherOptions(c, {}, game));
    EXPECT_EQ(readFile(game / "config/sub/screen.ini"), "manhinh = 1");
    c.GameSettingsFileName = "/abs/screen.ini";  // taken relative to the game folder
    ASSERT_FALSE(game::applyLauncherOptions(c, {}, game));
    EXPECT_TRUE(fs::exists(game / "abs/screen.ini"));

    // "../game2/x.ini" begins with the same letters as the game folder, which a plain prefix
    // comparison would let through. "." and "sub/.." clean to the game folder itself.
    for (const char* name : {"../outside.ini", "../game2/x.ini", "a/../../x.ini", ".", "sub/.."}) {
        c.GameSettingsFileName = name;
        auto err = game::applyLauncherOptions(c, {}, game);
        ASSERT_TRUE(err) << name;
        EXPECT_EQ(err->text(), "settings file không hợp lệ") << name;
    }
    EXPECT_FALSE(fs::exists(dir / "outside.ini"));
    // The refusal has to come before any folder is created, not just before the file is written.
    EXPECT_FALSE(fs::exists(dir / "game2"));
}

TEST(Launch, StartsTheGameInItsFolderAfterWritingSettings) {
    GameRig rig;
    fs::path record = rig.root / "started.txt";
    writeRecorder(rig.gameDir() / "game.exe", record);
    auto r = game::launch(rig.env, {{"resolution", "800x600"}, {"fullscreen", true}});
    ASSERT_TRUE(r.ok()) << r.error().text();
    EXPECT_GT((*r)["pid"].get<int>(), 0);
    EXPECT_EQ((*r)["exePath"], (rig.gameDir() / "game.exe").string());
    EXPECT_EQ((*r)["advancedLaunch"], false);
    EXPECT_EQ(r->size(), 3u);
    // Nothing follows the bar because the game gets no arguments. canonical() resolves links in
    // the temporary path, as the script's pwd may report the resolved folder.
    EXPECT_EQ(eventually(record), fs::canonical(rig.gameDir()).string() + "|\n");
    EXPECT_EQ(readFile(rig.gameDir() / "marolin.ini"), "manhinh = 0");
    // The script was written without this bit, so the launcher must have set it.
    EXPECT_TRUE((fs::status(rig.gameDir() / "game.exe").permissions() & fs::perms::owner_exec) != fs::perms::none);
}

TEST(Launch, AdvancedModeStartsTheExtensionlessLaunchFile) {
    GameRig rig;
    rig.configure([](launcher::AppConfig& c) { c.GameClientRootLaunchEnabled = "true"; });
    auto missing = game::launch(rig.env, {});
    ASSERT_FALSE(missing.ok());
    // The file looked for is "game", without an extension, and the text differs from the one for a
    // game that is not installed.
    EXPECT_EQ(missing.error().text(), "Không tìm thấy file chạy nâng cao cạnh client: game");

    fs::path record = rig.root / "started.txt";
    writeRecorder(rig.gameDir() / "game", record);
    auto r = game::launch(rig.env, {});
    ASSERT_TRUE(r.ok()) << r.error().text();
    EXPECT_EQ((*r)["advancedLaunch"], true);
    EXPECT_FALSE(eventually(record).empty());

    // A name with a folder part is refused while the target is worked out, before the file is
    // looked for.
    rig.configure([](launcher::AppConfig& c) { c.GameClientRootLaunchFileName = "sub/game"; });
    auto refused = game::launch(rig.env, {});
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().text(), "Tên file chạy nâng cao không được chứa đường dẫn");
}

TEST(Launch, FailuresStopBeforeTheGameStarts) {
    GameRig rig;
    auto missing = game::launch(rig.env, {});
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().text(), "Game chưa được cài đặt. Vui lòng tải game trước.");

    fs::path record = rig.root / "started.txt";
    writeRecorder(rig.gameDir() / "game.exe", record);
    // The game now exists, so the settings name is the only thing left to stop the launch.
    rig.configure([](launcher::AppConfig& c) { c.GameSettingsFileName = "../escape.ini"; });
    auto refused = game::launch(rig.env, {});
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().text(), "settings file không hợp lệ");

    // game.exe is a regular file and cannot hold x.ini. Creating the folder fails without a
    // report, then opening the file gives the error.
    rig.configure([](launcher::AppConfig& c) { c.GameSettingsFileName = "game.exe/x.ini"; });
    EXPECT_FALSE(game::launch(rig.env, {}).ok());  // the settings write fails
}

TEST(OpenAuto, ConfigurationFailures) {
    GameRig rig;
    struct Case {
        const char* path;
        const char* error;
    };
    // These files must exist, so that the last two rows get past the "not found" check and fail on
    // their extension.
    writeFile(rig.gameDir() / "auto/run.bat", "echo");
    writeFile(rig.gameDir() / "auto/run.sh", "#!/bin/sh\n");
    const Case cases[] = {
        {"  ", "Không tìm thấy thư mục Auto. Vui lòng cấu hình Thư mục Auto trong trang Admin."},
        {"../elsewhere", "Cấu hình Thư mục Auto không hợp lệ."},
        {".", "Cấu hình Thư mục Auto không hợp lệ."},
        {"auto/missing", "Không tìm thấy thư mục Auto."},
        {"auto/run.bat", "Thư mục Auto phải là thư mục hoặc file .exe."},
        {"auto/run.sh", "Thư mục Auto phải là thư mục hoặc file .exe."},
    };
    for (const auto& c : cases) {
        rig.configure([&](launcher::AppConfig& cfg) { cfg.GameAutoPath = c.path; });
        auto r = game::openAuto(rig.env);
        ASSERT_FALSE(r.ok()) << c.path;
        EXPECT_EQ(r.error().text(), c.error) << c.path;
    }
}

TEST(OpenAuto, StartsAnExeInItsOwnFolder) {
    GameRig rig;
    fs::path record = rig.root / "auto-started.txt";
    // The upper-case extension and the blanks around the configured path check that neither
    // matters.
    writeRecorder(rig.gameDir() / "tools/Auto/AUTO.EXE", record);
    rig.configure([](launcher::AppConfig& c) { c.GameAutoPath = " tools/Auto/AUTO.EXE "; });
    auto r = game::openAuto(rig.env);
    ASSERT_TRUE(r.ok()) << r.error().text();
    EXPECT_EQ((*r)["ok"], true);
    EXPECT_EQ((*r)["type"], "exe");
    EXPECT_EQ((*r)["path"], (rig.gameDir() / "tools/Auto/AUTO.EXE").string());
    EXPECT_GT((*r)["pid"].get<int>(), 0);
    EXPECT_EQ(eventually(record), fs::canonical(rig.gameDir() / "tools/Auto").string() + "|\n");
}

TEST(OpenAuto, ShowsAFolderWithTheDesktopOpener) {
    GameRig rig;
    fs::path bin = rig.root / "bin";
    fs::path record = rig.root / "opened.txt";
    writeRecorder(bin / "xdg-open", record);
    // The opener is looked up on PATH, so the script must be executable from the start. PathPrefix
    // puts its folder first, ahead of a real xdg-open.
    fs::permissions(bin / "xdg-open", fs::perms(0755));
    PathPrefix path(bin);
    fs::create_directories(rig.gameDir() / "auto");
    rig.configure([](launcher::AppConfig& c) { c.GameAutoPath = "auto"; });
    auto r = game::openAuto(rig.env);
    ASSERT_TRUE(r.ok()) << r.error().text();
    EXPECT_EQ(*r, (core::Json{{"ok", true}, {"type", "dir"}, {"path", (rig.gameDir() / "auto").string()}}));
    std::string line = eventually(record);
    // Only the part from the bar on is compared, as the opener's working folder does not matter
    // here.
    EXPECT_EQ(line.substr(line.find('|')), "|" + (rig.gameDir() / "auto").string() + "\n");
}

TEST(Launch, AWindowsProgramStartsThroughTheConfiguredWine) {
    GameRig rig;
    fs::path wine = rig.root / "wine-bin/fake-wine";
    fs::path record = rig.root / "wine-started.txt";
    writeRecorder(wine, record);
    fs::permissions(wine, fs::perms(0755));
    ScopedEnv variable("TAVRIN_WINE", wine.c_str());

    writeWindowsProgram(rig.gameDir() / "game.exe");
    auto r = game::launch(rig.env, {});
    ASSERT_TRUE(r.ok()) << r.error().text();
    EXPECT_EQ((*r)["exePath"], (rig.gameDir() / "game.exe").string());
    // Wine runs in the game folder and gets the program's full path as its only argument.
    EXPECT_EQ(eventually(record),
              fs::canonical(rig.gameDir()).string() + "|" + (rig.gameDir() / "game.exe").string() + "\n");

    // The old record has to go first, or eventually() would return the text of the first start at
    // once.
    fs::remove(record);
    writeWindowsProgram(rig.gameDir() / "tools/Auto.exe");
    rig.configure([](launcher::AppConfig& c) { c.GameAutoPath = "tools/Auto.exe"; });
    auto autoRun = game::openAuto(rig.env);
    ASSERT_TRUE(autoRun.ok()) << autoRun.error().text();
    // Auto.exe goes through Wine as well, but in its own folder "tools" and not in the game
    // folder.
    EXPECT_EQ(eventually(record), fs::canonical(rig.gameDir() / "tools").string() + "|" +
                                      (rig.gameDir() / "tools/Auto.exe").string() + "\n");
}

TEST(Launch, AWindowsProgramWithoutWineFailsNamingThePackage) {
    GameRig rig;
    fs::path emptyBin = rig.root / "empty-bin";
    fs::create_directories(emptyBin);
    ScopedEnv variable("TAVRIN_WINE", nullptr);
    // With the variable unset and PATH reduced to an empty folder, a Wine installed on the test
    // machine is not picked up from either.
    ScopedEnv path("PATH", emptyBin.c_str());
    writeWindowsProgram(rig.gameDir() / "game.exe");
    auto r = game::launch(rig.env, {});
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().text(),
              "Không tìm thấy Wine để chạy chương trình Windows game.exe: hãy cài gói wine (sudo apt install wine) "
              "hoặc đặt đường dẫn tới Wine vào biến môi trường TAVRIN_WINE");
}
