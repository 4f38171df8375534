// tavrin-serve: the whole launcher served to an ordinary browser on loopback.
//
//   tavrin-serve [--port N] [--secret S] [--extra-ca FILE]
//
// Listens on 127.0.0.1 only (a free port without --port or with 0). Once it
// listens, prints exactly one line to standard output, the address that signs
// a browser in, "http://127.0.0.1:<port>/__shell/auth?secret=<S>"; without
// --secret, S is 32 random bytes in hexadecimal. The secret is printed
// nowhere else. Runs until the launcher quits or the process is asked to
// terminate (the shutdown hook runs first), and exits 0 then.
#include <charconv>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <string>
#include <string_view>

#include "core/http_client.h"
#include "launcher/app.h"
#include "launcher/pages/embedded_pages.h"
#include "launcher/shell/loopback_secret.h"
#include "launcher/shell/loopback_server.h"
#include "launcher/shell/request_guard.h"
#include "platform/signals.h"
#include "programs/wiring/launcher_http_client.h"
#include "programs/wiring/shell_options.h"

namespace {

constexpr const char* kUsage =
    "usage: tavrin-serve [--port N] [--secret S] [--extra-ca FILE]\n"
    "  --port N         listen on 127.0.0.1:N (default 0: a free port)\n"
    "  --secret S       the secret every request must present (default: random);\n"
    "                   1 to 256 characters of A-Z a-z 0-9 - . _ ~\n"
    "  --extra-ca FILE  PEM CA certificates trusted for HTTPS besides the system's\n"
    "                   (default: the environment variable TAVRIN_EXTRA_CA_FILE)\n";

struct ServeArgs {
    int port = 0;
    std::string secret;
    std::string extraCa;
    bool help = false;
};

core::Result<ServeArgs> parseArgs(int argc, char** argv) {
    ServeArgs out;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "-h" || arg == "--help") {
            out.help = true;
            continue;
        }
        std::string_view name = arg, value;
        bool inlineValue = false;
        if (auto eq = arg.find('='); eq != std::string_view::npos && arg.rfind("--", 0) == 0) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            inlineValue = true;
        }
        if (name != "--port" && name != "--secret" && name != "--extra-ca")
            return core::Error("unknown argument " + std::string(arg));
        if (!inlineValue) {
            if (i + 1 >= argc) return core::Error(std::string(name) + " needs a value");
            value = argv[++i];
        }
        if (name == "--port") {
            int port = -1;
            auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), port);
            if (ec != std::errc() || end != value.data() + value.size() || port < 0 || port > 65535)
                return core::Error("--port needs a number from 0 to 65535");
            out.port = port;
        } else if (name == "--extra-ca") {
            if (value.empty()) return core::Error("--extra-ca needs a file");
            out.extraCa = std::string(value);
        } else {
            if (!shell::isUsableSecret(value))
                return core::Error("--secret needs 1 to 256 characters of A-Z a-z 0-9 - . _ ~");
            out.secret = std::string(value);
        }
    }
    return out;
}

// The server a termination request closes. A request may arrive at any time
// on its own thread, so the slot is cleared before the server goes away.
std::mutex gServerMu;
shell::LoopbackServer* gServer = nullptr;

class ServerSlot {
public:
    explicit ServerSlot(shell::LoopbackServer& server) { set(&server); }
    ~ServerSlot() { set(nullptr); }
    ServerSlot(const ServerSlot&) = delete;
    ServerSlot& operator=(const ServerSlot&) = delete;

private:
    static void set(shell::LoopbackServer* server) {
        std::lock_guard<std::mutex> lock(gServerMu);
        gServer = server;
    }
};

}  // namespace

int main(int argc, char** argv) {
    auto args = parseArgs(argc, argv);
    if (!args) {
        std::cerr << "tavrin-serve: " << args.error().text() << "\n" << kUsage;
        return 2;
    }
    if (args->help) {
        std::cout << kUsage;
        return 0;
    }
    std::string secret = args->secret;
    if (secret.empty()) {
        auto generated = shell::newLoopbackSecret();
        if (!generated) {
            std::cerr << "tavrin-serve: " << core::Error("make a secret", generated.error()).text() << "\n";
            return 1;
        }
        secret = std::move(*generated);
    }

    auto http = launcher::launcherHttpClient(args->extraCa);
    if (!http) {
        std::cerr << "tavrin-serve: " << http.error().text() << "\n";
        return 2;
    }
    launcher::App app(std::move(*http));
    shell::LoopbackServer server;
    ServerSlot slot(server);
    auto installed = platform::onTerminationRequest([] {
        std::lock_guard<std::mutex> lock(gServerMu);
        if (gServer) gServer->close();
    });
    if (installed) {
        std::cerr << "tavrin-serve: " << installed->text() << "\n";
        return 1;
    }

    auto port = server.start(launcher::shellOptions(app, launcher::pages::embeddedTree()), args->port, secret);
    if (!port) {
        std::cerr << "tavrin-serve: " << port.error().text() << "\n";
        return 1;
    }
    std::cout << server.authUrl() << "\n" << std::flush;

    server.wait();
    return 0;
}
