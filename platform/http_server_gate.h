#pragma once
// What HttpServer asks of each platform's waiting room (posix/ and
// windows/http_server.cpp): the gate that holds connections until their
// request head is in. Only the server's own files include this.
#include <cstddef>
#include <functional>

#include "platform/http_server.h"

namespace platform {

HttpServer::Gate* newGate(HttpServer& server, ConnectionLimits limits, std::function<httplib::TaskQueue*()> workers);
void deleteGate(HttpServer::Gate* gate);
// Starts the loop and the workers; again after a stop.
void startGate(HttpServer::Gate& gate);
// Closes the waiting connections, then waits for the requests being served.
void stopGate(HttpServer::Gate& gate);
// A new connection from the accept loop; never blocks.
void admitToGate(HttpServer::Gate& gate, socket_t sock);
size_t gateConnections(const HttpServer::Gate& gate);

}  // namespace platform
