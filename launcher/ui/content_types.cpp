/*
 * Finds a content type by comparing a name's lowercased extension with a fixed table, whose keys
 * must therefore be lowercase and start with a dot.
 */
#include "launcher/ui/content_types.h"

#include <array>
#include <string>
#include <utility>

#include "core/text.h"

namespace launcher::ui {

namespace {

// The count is written out, so a new row needs it raised. The views refer to constants and stay
// valid after the lookup returns.
constexpr std::array<std::pair<std::string_view, std::string_view>, 20> kTypes{{
    {".html", kHtmlContentType},
    {".htm", kHtmlContentType},
    {".js", "application/javascript; charset=utf-8"},
    {".mjs", "application/javascript; charset=utf-8"},
    {".css", "text/css; charset=utf-8"},
    {".json", "application/json; charset=utf-8"},
    {".map", "application/json; charset=utf-8"},
    {".txt", "text/plain; charset=utf-8"},
    {".png", "image/png"},
    {".jpg", "image/jpeg"},
    {".jpeg", "image/jpeg"},
    {".gif", "image/gif"},
    {".svg", "image/svg+xml"},
    {".webp", "image/webp"},
    {".ico", "image/x-icon"},
    {".woff2", "font/woff2"},
    {".woff", "font/woff"},
    {".mp3", "audio/mpeg"},
    {".ogg", "audio/ogg"},
    {".wav", "audio/wav"},
}};

}  // namespace

std::string_view contentTypeFor(std::string_view name) {
    const size_t slash = name.rfind('/');
    const size_t dot = name.rfind('.');
    // A dot before the last slash belongs to a folder: in "dir.d/file" the dot is at 3 and the
    // slash at 5, so there is no extension.
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
    // Only the last extension counts: "app.js.map" is looked up as ".map".
    const std::string ext = core::toLower(name.substr(dot));
    for (const auto& [known, type] : kTypes)
        if (known == ext) return type;
    return {};
}

}  // namespace launcher::ui
