#pragma once
// Made by each platform's http_server.cpp (posix/, windows/): the gate that
// holds connections until their request head is in. Only the server's own
// files include this.
#include <functional>
#include <memory>

#include "platform/http_server.h"

namespace platform {

std::unique_ptr<HttpServer::ConnectionGate> makeConnectionGate(HttpServer& server, ConnectionLimits limits,
                                                               std::function<httplib::TaskQueue*()> workers);

}  // namespace platform
