/*
 * Checks name cleaning, command encoding and Exec quoting with tables of input and expected text,
 * then writes real entries into a temporary folder. The file test expects a ".desktop" name and
 * mode 0755, so it fits the form of writeDesktopShortcut that writes desktop entries. Its steps
 * build on each other: the folder is first missing, then created, then filled, and the last step
 * needs the file left by the one before.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/testing/temp_dir.h"
#include "launcher/shortcut/desktop_entry.h"
#include "launcher/shortcut/desktop_shortcut.h"
#include "launcher/shortcut/shortcut_name.h"

namespace {

TEST(Shortcut, SanitizesTheTitleIntoAFileName) {
    const std::string hundred(100, 'a');
    struct Case {
        // Only a label, printed when the row fails.
        const char* name;
        std::string in, out;
    } cases[] = {
        {"colon and slash", "Tavrin: Online / Test", "Tavrin Online Test"},
        {"dots and blanks at the ends", "  ..Tavrin Online.. ", "Tavrin Online"},
        {"only forbidden characters", "<>:\"/\\|?*", ""},
        {"control characters and runs of blanks", "A\t\x01  B\n\nC", "A B C"},
        {"cut to 80 characters", hundred, std::string(80, 'a')},
        {"cut counts code points", std::string(79, 'x') + "ạb", std::string(79, 'x') + "ạ"},
        {"cut then trimmed", std::string(79, 'x') + " y", std::string(79, 'x')},
        {"vietnamese kept", "Lưu Vân Tavrin", "Lưu Vân Tavrin"},
        {"unicode blanks collapse", "A\u00a0\u3000B", "A B"},
    };
    for (const auto& c : cases) EXPECT_EQ(launcher::sanitizeShortcutName(c.in), c.out) << c.name;
}

// One, two and three ASCII letters make 2, 4 and 6 bytes of UTF-16, which covers base64 ending in
// one '=', in two and in none.
TEST(Shortcut, EncodesAPowershellCommandAsUtf16Base64) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"", ""},
        {"a", "YQA="},
        {"ab", "YQBiAA=="},
        {"abc", "YQBiAGMA"},
        {"é", "6QA="},
        {"ạ", "oR4="},
        {"😀", "PdgA3g=="},  // surrogate pair D83D DE00
        {"Write-Host 1", "VwByAGkAdABlAC0ASABvAHMAdAAgADEA"},
    };
    for (const auto& c : cases) EXPECT_EQ(launcher::powershellEncodedCommand(c.in), c.out) << c.in;
}

// '$' and '`' force the quotes even without a blank, while '%' is doubled without causing any.
TEST(Shortcut, QuotesExecArgumentsByTheDesktopEntryRules) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"/opt/tavrin/tavrin", "/opt/tavrin/tavrin"},
        {"/opt/my games/tavrin", "\"/opt/my games/tavrin\""},
        {"/opt/a$b/`x`", "\"/opt/a\\$b/\\`x\\`\""},
        {"/opt/50%/t", "/opt/50%%/t"},
        {"/opt/q\"uote\\d", "\"/opt/q\\\"uote\\\\d\""},
        {"", "\"\""},
    };
    for (const auto& c : cases) EXPECT_EQ(launcher::quoteDesktopExecArg(c.in), c.out) << c.in;

    // The path holds a single backslash; the second one here belongs to the C++ literal.
    auto text = launcher::desktopEntryText("Tavrin", "/opt/my games/a\\b");
    ASSERT_TRUE(text);
    // The Exec quoting's backslash is escaped once more as a string value.
    EXPECT_NE(text->find("\nExec=\"/opt/my games/a\\\\\\\\b\"\n"), std::string::npos) << *text;
    // The folder has a blank too, yet stands without quotes, unlike the command.
    EXPECT_NE(text->find("\nPath=/opt/my games\n"), std::string::npos) << *text;
    EXPECT_FALSE(launcher::desktopEntryText("Tavrin", "/opt/new\nline"));
}

// A file that cannot be opened reads as an empty string, so the caller's text checks fail rather
// than this helper.
std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(Shortcut, WritesTheEntryOnceAndNeverReplacesIt) {
    testing_support::TempDir scratch("tavrin-shortcut-test-");
    const auto desktop = scratch.path() / "Desktop";

    // The folder has not been created yet: the answer must be a success with an empty path, not an
    // error.
    auto none = launcher::writeDesktopShortcut(desktop, "Tavrin", "/opt/tavrin/tavrin");
    ASSERT_TRUE(none.ok());
    EXPECT_TRUE(none->empty()) << "no desktop folder, nothing written";

    std::filesystem::create_directories(desktop);
    auto written = launcher::writeDesktopShortcut(desktop, "  Tavrin: Online / Test ", "/opt/tavrin/tavrin");
    ASSERT_TRUE(written.ok()) << written.error().text();
    EXPECT_EQ(*written, desktop / "Tavrin Online Test.desktop");
    auto text = readFile(*written);
    EXPECT_NE(text.find("Exec=/opt/tavrin/tavrin\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Name=Tavrin Online Test\n"), std::string::npos) << text;
    // The mask leaves out the set-id and sticky bits. The mode is set explicitly after the file is
    // created, so the umask does not change the expected value.
    EXPECT_EQ(std::filesystem::status(*written).permissions() & std::filesystem::perms::all,
              std::filesystem::perms(0755));

    // Also leaves "Tavrin.desktop" in place for the next step.
    auto blank = launcher::writeDesktopShortcut(desktop, "   ", "/opt/tavrin/tavrin");
    ASSERT_TRUE(blank.ok());
    EXPECT_EQ(*blank, desktop / "Tavrin.desktop");

    // Foreign content, together with a different executable below, makes any overwrite visible.
    // The temporary stream closes at the end of the statement, so the text is on file before the
    // call.
    std::ofstream(desktop / "Tavrin.desktop") << "someone else's";
    auto again = launcher::writeDesktopShortcut(desktop, "Tavrin", "/elsewhere/tavrin");
    ASSERT_TRUE(again.ok());
    EXPECT_TRUE(again->empty());
    EXPECT_EQ(readFile(desktop / "Tavrin.desktop"), "someone else's");
    std::filesystem::remove_all(desktop);
}

}  // namespace
