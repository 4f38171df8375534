/*
 * Checks the three text functions behind the injected page runtime: where the script lands in a
 * page, what the generated script contains, and which content types count as HTML. The inputs are
 * plain strings, so no server or browser is involved.
 */
#include "launcher/shell/page_runtime.h"

#include <gtest/gtest.h>

namespace shell {
namespace {

// The cases step through the fallbacks: a head end, the first of two in mixed case, only a body
// start, and neither, where the script goes at the end, even of an empty page.
TEST(PageRuntime, ScriptGoesJustBeforeHeadEnd) {
    struct Case {
        std::string html;
        std::string injected;
    } cases[] = {
        {"<html><head><script src=\"/host-bridge.js\"></script></head><body></body></html>",
         "<html><head><script src=\"/host-bridge.js\"></script><script>RT</script></head><body></body></html>"},
        {"<HEAD><title>x</title></HEAD></head>", "<HEAD><title>x</title><script>RT</script></HEAD></head>"},
        {"<html><body class=a>x</body></html>", "<html><script>RT</script><body class=a>x</body></html>"},
        {"<p>fragment</p>", "<p>fragment</p><script>RT</script>"},
        {"", "<script>RT</script>"},
    };
    for (const auto& c : cases) EXPECT_EQ(injectScript(c.html, "RT"), c.injected);
}

TEST(PageRuntime, ScriptDefinesTheShellObjectForEveryName) {
    std::string js = pageRuntimeScript({"GetConfig", "Odd</script>Name"});
    // These searches match the runtime's source literally, spacing included, so rewording it there
    // means changing them here.
    EXPECT_NE(js.find("window.__tavrinShell = { bound: bound, call: call, on: on }"), std::string::npos);
    EXPECT_NE(js.find("\"GetConfig\""), std::string::npos);
    EXPECT_NE(js.find("/__shell/call"), std::string::npos);
    EXPECT_NE(js.find("new EventSource(\"/__shell/events\")"), std::string::npos);
    EXPECT_NE(js.find("\"__shell:script\""), std::string::npos);
    EXPECT_NE(js.find(std::string("new Event(\"") + kReadyEvent + "\")"), std::string::npos);
    EXPECT_NE(js.find("credentials: \"same-origin\""), std::string::npos);
    // Nothing in the names can close the inline script element.
    EXPECT_EQ(js.find("</script"), std::string::npos);
    // In a JavaScript string "<\/" reads as "</", so the page still sees the name unchanged.
    EXPECT_NE(js.find("Odd<\\/script>Name"), std::string::npos);
}

TEST(PageRuntime, HtmlIsRecognisedByItsMediaType) {
    EXPECT_TRUE(isHtmlContentType("text/html"));
    EXPECT_TRUE(isHtmlContentType("text/html; charset=utf-8"));
    EXPECT_TRUE(isHtmlContentType(" Text/HTML ;charset=UTF-8"));
    // The media type must match whole; a prefix test would let this one through.
    EXPECT_FALSE(isHtmlContentType("text/htmlx"));
    EXPECT_FALSE(isHtmlContentType("text/plain"));
    EXPECT_FALSE(isHtmlContentType("application/xhtml+xml"));
    EXPECT_FALSE(isHtmlContentType(""));
}

}  // namespace
}  // namespace shell
