#pragma once
// Turns a decoded URL path into a name inside the page tree. Pure; thread-safe.
#include <optional>
#include <string>
#include <string_view>

namespace launcher::ui {

// Backslashes become "/", one leading "/" goes, then "." and empty segments
// are dropped and ".." removes the segment before it (never climbing above
// the tree's root), so "a/../b" names "b" and "../../x" names "x". A trailing
// "/" is kept when the path had one and the name is not empty, because the
// route fallback tells "tin-tuc" and "tin-tuc/" apart.
// std::nullopt for a path holding NUL: it names nothing in the tree.
std::optional<std::string> treeName(std::string_view urlPath);

// Joins a tree name and a relative name and cleans the result the same way
// (without a trailing "/").
std::string joinTreeName(std::string_view base, std::string_view name);

}  // namespace launcher::ui
