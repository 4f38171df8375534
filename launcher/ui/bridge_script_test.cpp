/*
 * Tests the generated script as text, without running any JavaScript. literalOf cuts out the value
 * assigned to a variable, checks its characters and parses it back as JSON, so the tests compare
 * what a page would receive rather than how it is escaped. The later tests cover the choice of the
 * API base and the path from an App's configuration to the script.
 */
#include "launcher/ui/bridge_script.h"

#include <gtest/gtest.h>

#include <memory>

namespace launcher::ui {
namespace {

// The JSON literal assigned to `variable` in the script, parsed back.
core::Json literalOf(const std::string& script, const std::string& variable) {
    const std::string intro = "var " + variable + " = ";
    const size_t start = script.find(intro);
    EXPECT_NE(start, std::string::npos) << variable;
    // EXPECT does not stop the function, and ASSERT cannot be used where a value is returned, so
    // the missing case leaves by hand.
    if (start == std::string::npos) return nullptr;
    const size_t from = start + intro.size();
    // A newline inside the value is escaped in the literal, so a ';' within the text, as in
    // "alert(1); ", does not end the search early.
    const size_t end = script.find(";\n", from);
    const std::string literal = script.substr(from, end - from);
    // Unsigned matters: as a signed char a byte from 0x80 up would be negative and pass the check.
    for (unsigned char c : literal) {
        EXPECT_LT(c, 0x80) << "literal must be plain ASCII: " << literal;
        EXPECT_NE(c, '<') << literal;
        EXPECT_NE(c, '>') << literal;
    }
    auto parsed = core::parseJson(literal);
    EXPECT_TRUE(parsed.ok()) << literal;
    return parsed.ok() ? *parsed : core::Json(nullptr);
}

TEST(BridgeScript, ApiBaseIsAJsonStringLiteral) {
    const std::string bases[] = {
        "https://api.example.com/api",
        "",
        "https://x/\"; alert(1); \"",
        "https://x/</script><script>alert(1)</script>",
        "a\\b\\\"c",
        "line\nbreak\ttab\x01",
        "sep\u2028ara\u2029tors",
        "<!-- -->",
        "máy chủ 🎮",
    };
    for (const auto& base : bases) {
        const std::string script = bridgeScript(base);
        EXPECT_EQ(literalOf(script, "API_BASE"), core::Json(base)) << base;
        // Looks for the bare prefix, so a placeholder left under another name would fail as well.
        EXPECT_EQ(script.find("__TAVRIN_"), std::string::npos);
        EXPECT_EQ(script.find("</script"), std::string::npos) << base;
        // JavaScript before ES2019 treats U+2028 as a line end even inside a string literal.
        EXPECT_EQ(script.find("\u2028"), std::string::npos) << base;
    }
}

TEST(BridgeScript, InvalidUtf8BecomesReplacementCharacters) {
    // The single bad byte must become exactly one U+FFFD, with the text before it intact.
    EXPECT_EQ(literalOf(bridgeScript("http://x/\xff"), "API_BASE"), core::Json("http://x/\uFFFD"));
}

TEST(BridgeScript, CarriesTheBuiltInKeyAndThePageGlobals) {
    const std::string script = bridgeScript("http://x");
    // Compared with the accessor instead of a fixed text, so the test holds for whatever value the
    // build sets.
    EXPECT_EQ(literalOf(script, "BUILTIN_ADMIN_KEY"), core::Json(std::string(builtinAdminKey())));
    EXPECT_FALSE(builtinAdminKey().empty());
    for (const char* global : {"window.qvConfig =", "window.qvGame =", "window.__qvGoAdminLogin ="})
        EXPECT_NE(script.find(global), std::string::npos) << global;
}

TEST(BridgeScript, ApiBaseFromTheConfiguration) {
    AppConfig config;
    // The outer blanks are there to show that a stored address is not trimmed.
    config.APIBaseURL = "  https://portal.example/api/  ";
    EXPECT_EQ(bridgeApiBase(config), "  https://portal.example/api/  ") << "as stored";
    for (const char* blank : {"", "   ", "\t\n"}) {
        config.APIBaseURL = blank;
        EXPECT_EQ(bridgeApiBase(config), kBuiltinApiBase);
    }

    App app(nullptr);
    config.APIBaseURL = "https://portal.example/api";
    app.setConfig(config);
    EXPECT_EQ(literalOf(bridgeScriptFor(app), "API_BASE"), core::Json("https://portal.example/api"));
}

}  // namespace
}  // namespace launcher::ui
