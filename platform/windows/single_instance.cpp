/*
 * Lets one holder at a time claim a name, using the mere existence of a named mutex. Nobody locks
 * it or waits on it: the claim lasts as long as the holder's handle stays open, and the system
 * drops it if the process ends.
 */
#include "platform/single_instance.h"

#include <windows.h>

#include "platform/windows/wide_text.h"

namespace platform {

core::Result<SingleInstance> acquireSingleInstance(std::string_view name) {
    // "Local\": one launcher per Windows session; another session's
    // launcher is not blocked.
    const std::wstring fullName = L"Local\\" + win::widen(name);
    HANDLE mutex = CreateMutexW(nullptr, FALSE, fullName.c_str());
    // Read at once, before another call can change it. CreateMutexW returns a valid handle even
    // when the name already existed, so this code decides, not the handle.
    DWORD code = GetLastError();
    if (code == ERROR_ALREADY_EXISTS || code == ERROR_ACCESS_DENIED) {
        if (mutex) CloseHandle(mutex);
        return SingleInstance{};
    }
    if (!mutex) return win::errorWithCode("single-instance mutex " + win::narrow(fullName), code);
    SingleInstance held;
    held.acquired = true;
    held.release = [mutex]() mutable {
        if (mutex) CloseHandle(mutex);
        // Makes a repeated call of the same function object do nothing.
        mutex = nullptr;
    };
    return held;
}

}  // namespace platform
