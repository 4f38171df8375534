#pragma once
// Options for the sockets the local servers listen on.
#include <cstdint>

namespace platform {

// Lets a listening socket rebind an address whose old connections linger, but
// never share a port another socket is listening on. `socket` is the native
// handle, before it is bound.
void allowAddressReuseOnly(std::intptr_t socket);

// Lets a listening socket queue as many pending connections as the system
// allows, so a burst of parallel requests is not made to retry the connect.
void widenListenBacklog(std::intptr_t socket);

}  // namespace platform
