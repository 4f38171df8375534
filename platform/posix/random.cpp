#include "platform/random.h"

#include <cerrno>
#include <cstring>
#include <sys/random.h>

namespace platform {

core::Result<std::string> secureRandomBytes(size_t count) {
    std::string out(count, '\0');
    size_t filled = 0;
    while (filled < count) {
        ssize_t n = getrandom(out.data() + filled, count - filled, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            return core::Error(std::string("read random bytes: ") + std::strerror(errno));
        }
        filled += static_cast<size_t>(n);
    }
    return out;
}

}  // namespace platform
