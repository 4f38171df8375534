/*
 * Translates each enum value into the shell's folder id and asks the shell for the current path.
 */
#include "platform/windows/known_folders.h"

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

namespace platform::win {

std::filesystem::path knownFolder(KnownFolder which) {
    const KNOWNFOLDERID* id = nullptr;
    switch (which) {
        case KnownFolder::Desktop: id = &FOLDERID_Desktop; break;
        case KnownFolder::Downloads: id = &FOLDERID_Downloads; break;
        case KnownFolder::LocalAppData: id = &FOLDERID_LocalAppData; break;
        case KnownFolder::RoamingAppData: id = &FOLDERID_RoamingAppData; break;
        case KnownFolder::Profile: id = &FOLDERID_Profile; break;
    }
    PWSTR path = nullptr;
    std::filesystem::path out;
    if (SUCCEEDED(SHGetKnownFolderPath(*id, KF_FLAG_DEFAULT, nullptr, &path)) && path) out = path;
    // The shell allocates the string and the caller must free it, even after a failure; null is
    // allowed. By now out holds its own copy.
    CoTaskMemFree(path);
    return out;
}

}  // namespace platform::win
