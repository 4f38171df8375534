#pragma once
// Content types of the page tree's files, by extension. Pure; thread-safe.
#include <string_view>

namespace launcher::ui {

inline constexpr std::string_view kHtmlContentType = "text/html; charset=utf-8";

// The type registered for `name`'s extension (case-insensitive), or the empty
// view when none is.
std::string_view contentTypeFor(std::string_view name);

}  // namespace launcher::ui
