/*
 * Wraps two shell calls for callers that hold UTF-8 text: showing a message box, and opening a web
 * address with the outcome turned into a status.
 */
#include "platform/windows/shell_open.h"

#include <windows.h>
#include <shellapi.h>

#include "core/text.h"
#include "platform/windows/wide_text.h"

namespace platform::win {

int showMessageBox(const std::string& caption, const std::string& text, unsigned style) {
    return MessageBoxW(nullptr, widen(text).c_str(), widen(caption).c_str(), style);
}

core::Status openInDefaultBrowser(const std::string& url) {
    const std::string lower = core::toLower(url);
    if (!core::startsWith(lower, "http://") && !core::startsWith(lower, "https://"))
        return core::Error("open " + url + ": only http and https addresses are opened");
    auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, L"open", widen(url).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    // ShellExecuteW signals success with a value above 32. A result of 0 means out of memory and
    // is mapped, since 0 as an error code would read as success.
    if (result > 32) return std::nullopt;
    return errorWithCode("open " + url, static_cast<unsigned long>(result == 0 ? ERROR_OUTOFMEMORY : result));
}

}  // namespace platform::win
