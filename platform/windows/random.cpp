/*
 * Fills a string from the system's preferred random generator and returns either all the bytes
 * asked for or an error, never a partly filled string.
 */
#include "platform/random.h"

#include <windows.h>
#include <bcrypt.h>

#include <climits>

#include "platform/windows/wide_text.h"

namespace platform {

core::Result<std::string> secureRandomBytes(size_t count) {
    std::string out(count, '\0');
    size_t filled = 0;
    while (filled < count) {
        // The length parameter is 32 bits wide, so a count above ULONG_MAX takes several passes; a
        // count of zero takes none.
        ULONG chunk = static_cast<ULONG>(std::min<size_t>(count - filled, ULONG_MAX));
        NTSTATUS status = BCryptGenRandom(nullptr, reinterpret_cast<PUCHAR>(out.data() + filled), chunk,
                                          BCRYPT_USE_SYSTEM_PREFERRED_RNG);
        if (status < 0) return core::Error("read random bytes: NTSTATUS " + std::to_string(static_cast<unsigned long>(status)));
        filled += chunk;
    }
    return out;
}

}  // namespace platform
