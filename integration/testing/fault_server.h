#pragma once
// A loopback HTTP server that answers every request with one scripted fault
// (socket_server.h does the sockets). Stopped and joined, stalled
// connections included, by its destructor.
#include <algorithm>
#include <chrono>
#include <string>
#include <string_view>
#include <thread>

#include "integration/testing/socket_server.h"

namespace integration::testing {

enum class Fault {
    None,       // 200 with the whole body and its length
    Reset,      // the length announced, `resetAt` bytes sent, then a TCP reset
    Stall,      // the length announced, half the body sent, then silence
    NotFound,   // 404
    ServerError,  // 500
    Html,       // 200 with a web page instead of the file
    Truncated,  // the length announced, half the body sent, then a clean close
    NoLength,   // the whole body without a length, ended by closing
    Trickle,    // the whole body in small pieces with pauses
};

class FaultServer {
public:
    FaultServer(Fault fault, std::string body, size_t resetAt = 0)
        : fault_(fault), body_(std::move(body)), resetAt_(std::min(resetAt, body_.size())) {}

    std::string url(const std::string& path = "/") const { return server_.url(path); }
    int requests() const { return server_.requests(); }

private:
    void answer(int fd, const std::string&) {
        const std::string length = "Content-Length: " + std::to_string(body_.size()) + "\r\n";
        const std::string fileHead = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n";
        const std::string_view body = body_;
        switch (fault_) {
        case Fault::None:
            SocketServer::sendAll(fd, fileHead + length + "\r\n");
            SocketServer::sendAll(fd, body);
            break;
        case Fault::Reset:
            SocketServer::sendAll(fd, fileHead + length + "\r\n");
            SocketServer::sendAll(fd, body.substr(0, resetAt_));
            SocketServer::resetSoon(fd);
            break;
        case Fault::Stall:
            SocketServer::sendAll(fd, fileHead + length + "\r\n");
            SocketServer::sendAll(fd, body.substr(0, body.size() / 2));
            server_.holdSilent(fd);
            break;
        case Fault::NotFound:
            SocketServer::sendAll(fd, "HTTP/1.1 404 Not Found\r\nContent-Type: text/plain\r\nContent-Length: 9\r\nConnection: close\r\n\r\nnot found");
            break;
        case Fault::ServerError:
            SocketServer::sendAll(fd, "HTTP/1.1 500 Internal Server Error\r\nContent-Type: text/plain\r\nContent-Length: 6\r\n"
                                      "Connection: close\r\n\r\nbroken");
            break;
        case Fault::Html: {
            const std::string page = "<!doctype html><html><body>Sign in to download</body></html>";
            SocketServer::sendAll(fd, "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                                          std::to_string(page.size()) + "\r\nConnection: close\r\n\r\n" + page);
            break;
        }
        case Fault::Truncated:
            SocketServer::sendAll(fd, fileHead + length + "\r\n");
            SocketServer::sendAll(fd, body.substr(0, body.size() / 2));
            ::shutdown(fd, SHUT_WR);
            break;
        case Fault::NoLength:
            SocketServer::sendAll(fd, fileHead + "\r\n");
            SocketServer::sendAll(fd, body);
            ::shutdown(fd, SHUT_WR);
            break;
        case Fault::Trickle:
            SocketServer::sendAll(fd, fileHead + length + "\r\n");
            for (size_t at = 0; at < body.size() && !server_.stopping(); at += 2048) {
                if (!SocketServer::sendAll(fd, body.substr(at, 2048))) break;
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            break;
        }
    }

    const Fault fault_;
    const std::string body_;
    const size_t resetAt_;
    // Last: its threads stop before the members above go.
    SocketServer server_{[this](int fd, const std::string& head) { answer(fd, head); }};
};

}  // namespace integration::testing
