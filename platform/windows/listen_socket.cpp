#include "platform/listen_socket.h"

#include <winsock2.h>

namespace platform {

void allowAddressReuseOnly(std::intptr_t socket) {
    // Windows lets an old connection's address be bound again by default;
    // SO_EXCLUSIVEADDRUSE keeps any other socket off a port we listen on
    // (SO_REUSEADDR here would allow exactly that).
    BOOL yes = TRUE;
    (void)setsockopt(static_cast<SOCKET>(socket), SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&yes),
                     sizeof(yes));
}

void widenListenBacklog(std::intptr_t socket) {
    (void)listen(static_cast<SOCKET>(socket), SOMAXCONN);
}

}  // namespace platform
