/*
 * Checks the extension lookup with one table of names that have a type and one list of names that
 * have none.
 */
#include "launcher/ui/content_types.h"

#include <gtest/gtest.h>

#include <string>

namespace launcher::ui {
namespace {

// The expected types are written out instead of using kHtmlContentType, so a change to that
// constant is noticed. "a.JPEG" covers the case folding and "app.js.map" the choice of the last
// dot.
TEST(ContentTypes, KnownExtensions) {
    struct Case {
        std::string name;
        std::string type;
    } cases[] = {
        {"index.html", "text/html; charset=utf-8"},
        {"assets/app.js", "application/javascript; charset=utf-8"},
        {"assets/app.css", "text/css; charset=utf-8"},
        {"images/logo.png", "image/png"},
        {"images/a.jpg", "image/jpeg"},
        {"images/a.JPEG", "image/jpeg"},
        {"images/a.svg", "image/svg+xml"},
        {"images/a.webp", "image/webp"},
        {"favicon.ico", "image/x-icon"},
        {"data.json", "application/json; charset=utf-8"},
        {"index.txt", "text/plain; charset=utf-8"},
        {"fonts/a.woff2", "font/woff2"},
        {"music/a.mp3", "audio/mpeg"},
        {"music/a.ogg", "audio/ogg"},
        {"music/a.wav", "audio/wav"},
        {"assets/app.js.map", "application/json; charset=utf-8"},
    };
    for (const auto& c : cases) EXPECT_EQ(contentTypeFor(c.name), c.type) << c.name;
}

TEST(ContentTypes, UnknownIsEmpty) {
    // The names cover no dot, an unregistered extension, a dot only in the folder, an empty name
    // and a lone dot.
    for (std::string name : {"README", "a.bin", "dir.d/file", "", "."}) EXPECT_EQ(contentTypeFor(name), "") << name;
}

}  // namespace
}  // namespace launcher::ui
