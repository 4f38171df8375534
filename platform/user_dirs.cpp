#include "platform/user_dirs.h"

#include <string>

#include "core/text.h"

namespace platform {

std::optional<std::filesystem::path> userDirFromFile(std::string_view fileText, std::string_view key,
                                                     const std::filesystem::path& home) {
    const std::string name = "XDG_" + std::string(key) + "_DIR";
    std::optional<std::filesystem::path> found;
    for (const auto& rawLine : core::split(fileText, '\n')) {
        std::string line = core::trim(rawLine);
        if (line.empty() || line[0] == '#') continue;
        auto eq = line.find('=');
        if (eq == std::string::npos || core::trim(line.substr(0, eq)) != name) continue;
        std::string value = core::trim(line.substr(eq + 1));
        if (value.size() < 2 || value.front() != '"' || value.back() != '"') continue;
        // Shell double-quote escapes: a backslash takes the next character as is.
        std::string text;
        for (size_t i = 1; i + 1 < value.size(); ++i) {
            if (value[i] == '\\' && i + 2 < value.size()) ++i;
            text += value[i];
        }
        if (text == "$HOME" || core::startsWith(text, "$HOME/")) {
            if (home.empty()) continue;
            std::string rest = text.substr(5);
            while (!rest.empty() && rest.front() == '/') rest.erase(0, 1);
            found = rest.empty() ? home : home / rest;
        } else if (!text.empty() && text.front() == '/') {
            found = std::filesystem::path(text);
        }
        // The last valid line wins, as when the file is sourced by a shell.
    }
    return found;
}

}  // namespace platform
