/*
 * Builds the text of a desktop entry in memory and touches no file. Control characters are refused
 * first, then the lines are put together one by one. The command passes through two layers, Exec
 * quoting inside and string escaping outside, because a reader undoes them in the opposite order.
 */
#include "launcher/shortcut/desktop_entry.h"

#include <filesystem>

#include "core/path_text.h"

namespace launcher {

namespace {

// Escapes for a string value of a desktop entry (applied when the file is
// read, before the Exec quoting is undone).
std::string escapeStringValue(std::string_view s) {
    std::string out;
    for (char c : s) {
        if (c == '\\') out += "\\\\";
        else out += c;
    }
    return out;
}

bool hasControlCharacter(std::string_view s) {
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7F) return true;
    return false;
}

}  // namespace

std::string quoteDesktopExecArg(std::string_view arg) {
    constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";
    std::string out;
    bool quote = arg.empty() || arg.find_first_of(kReserved) != std::string_view::npos;
    if (quote) out += '"';
    for (char c : arg) {
        // The four escaped characters are all in kReserved, so an argument holding one is quoted
        // and the escape lands inside the quotes.
        if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) out += '\\';
        out += c;
        if (c == '%') out += '%';  // a lone % would start a field code
    }
    if (quote) out += '"';
    return out;
}

std::optional<std::string> desktopEntryText(std::string_view name, std::string_view executable) {
    // Must come first: a newline in either text would end its line early and start another key.
    if (hasControlCharacter(name) || hasControlCharacter(executable)) return std::nullopt;
    const std::string folder = core::pathToUtf8(core::pathFromUtf8(executable).parent_path());
    std::string text = "[Desktop Entry]\n";
    text += "Type=Application\n";
    text += "Version=1.0\n";
    text += "Name=" + escapeStringValue(name) + "\n";
    text += "Exec=" + escapeStringValue(quoteDesktopExecArg(executable)) + "\n";
    // Path is no command line, so the folder is neither quoted nor has its '%' doubled.
    text += "Path=" + escapeStringValue(folder) + "\n";
    text += "Terminal=false\n";
    text += "Categories=Game;\n";
    return text;
}

}  // namespace launcher
