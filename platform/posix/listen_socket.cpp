#include "platform/listen_socket.h"

#include <sys/socket.h>

namespace platform {

void allowAddressReuseOnly(std::intptr_t socket) {
    int yes = 1;
    (void)setsockopt(static_cast<int>(socket), SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
}

void widenListenBacklog(std::intptr_t socket) {
    // Calling listen() again on a listening socket only changes its backlog.
    (void)listen(static_cast<int>(socket), SOMAXCONN);
}

}  // namespace platform
