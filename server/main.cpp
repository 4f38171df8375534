// tavrin-portal: the reference portal API server.
//
//   tavrin-portal --listen 127.0.0.1:8080 --data DIR [--allow-origin ORIGIN]...
//                 [--allow-private-fetch] [--public-url URL]
//                 [--admin-token-ttl SECONDS] [--fast-password-hash]
//                 [--signing-key FILE] [--signature-days N] [--demo-client DIR]
//   tavrin-portal keygen --out DIR
//   tavrin-portal sign FILE [--key KEYFILE] [--version N] [--valid-days D | --expires UNIX]
//   tavrin-portal backup --data DIR --out FILE
//   tavrin-portal restore --from FILE --data DIR
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "core/text.h"
#include "platform/paths.h"
#include "server/app/portal_server.h"
#include "server/backup/backup_commands.h"
#include "server/http/fields.h"
#include "server/update/signing_commands.h"

namespace {

int usage(const std::string& why) {
    std::cerr << "tavrin-portal: " << why << "\n"
              << "usage: tavrin-portal --listen HOST:PORT --data DIR [--allow-origin ORIGIN]... "
                 "[--allow-private-fetch] [--public-url URL] [--admin-token-ttl SECONDS] "
                 "[--fast-password-hash] [--signing-key FILE] [--signature-days N] [--demo-client DIR]\n"
              << "       tavrin-portal keygen --out DIR\n"
              << "       tavrin-portal sign FILE [--key KEYFILE] [--version N] [--valid-days D | --expires UNIX]\n"
              << "       tavrin-portal backup --data DIR --out FILE\n"
              << "       tavrin-portal restore --from FILE --data DIR\n";
    return 2;
}

std::optional<std::string> env(const char* name) {
    const char* v = std::getenv(name);
    if (!v || !*v) return std::nullopt;
    return std::string(v);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && update::isSigningCommand(argv[1]))
        return update::runSigningCommand(argv[1], std::vector<std::string>(argv + 2, argv + argc));
    if (argc > 1 && backup::isBackupCommand(argv[1]))
        return backup::runBackupCommand(argv[1], std::vector<std::string>(argv + 2, argv + argc));
    portal::PortalOptions opt;
    std::optional<std::string> signingKey = env("TAVRIN_PORTAL_SIGNING_KEY");
    opt.dataDir = "portal-data";
    std::optional<std::filesystem::path> demoClientDir;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= argc) return std::nullopt;
            return std::string(argv[++i]);
        };
        if (a == "--listen") {
            auto v = value();
            if (!v) return usage("--listen needs HOST:PORT");
            auto colon = v->rfind(':');
            auto port = colon == std::string::npos ? std::nullopt : portal::parseInteger(v->substr(colon + 1));
            if (!port || *port < 0 || *port > 65535) return usage("bad --listen value");
            opt.host = v->substr(0, colon);
            if (opt.host.size() > 2 && opt.host.front() == '[') opt.host = opt.host.substr(1, opt.host.size() - 2);
            opt.port = static_cast<int>(*port);
        } else if (a == "--data") {
            auto v = value();
            if (!v) return usage("--data needs a folder");
            opt.dataDir = *v;
        } else if (a == "--allow-origin") {
            auto v = value();
            if (!v) return usage("--allow-origin needs an origin");
            opt.allowOrigins.push_back(*v);
        } else if (a == "--public-url") {
            auto v = value();
            if (!v) return usage("--public-url needs a URL");
            opt.publicUrl = *v;
        } else if (a == "--admin-token-ttl") {
            auto v = value();
            auto n = v ? portal::parseInteger(*v) : std::nullopt;
            if (!n || *n <= 0) return usage("bad --admin-token-ttl value");
            opt.adminAccessTtl = *n;
        } else if (a == "--signing-key") {
            auto v = value();
            if (!v) return usage("--signing-key needs a key file");
            signingKey = *v;
        } else if (a == "--signature-days") {
            auto v = value();
            auto n = v ? portal::parseInteger(*v) : std::nullopt;
            if (!n || *n <= 0 || *n > 3650) return usage("bad --signature-days value");
            opt.updateSignatureValidity = *n * 24 * 3600;
        } else if (a == "--allow-private-fetch") {
            opt.allowPrivateFetch = true;
        } else if (a == "--fast-password-hash") {
            opt.fastPasswordHash = true;
        } else if (a == "--demo-client") {
            // The folder whose game.exe a new demo world publishes (the
            // Windows build's, say); default: demo-client beside this program.
            auto v = value();
            if (!v || v->empty()) return usage("--demo-client needs a folder");
            demoClientDir = *v;
        } else {
            return usage("unknown option " + a);
        }
    }
    if (signingKey) {
        auto signer = update::UpdateSigner::fromKeyFile(*signingKey);
        if (!signer) {
            std::cerr << "tavrin-portal: " << signer.error().text() << "\n";
            return 1;
        }
        opt.updateSigner = std::make_shared<const update::UpdateSigner>(std::move(*signer));
    }
    opt.adminPassword = env("TAVRIN_PORTAL_ADMIN_PASSWORD");
    opt.playerPassword = env("TAVRIN_PORTAL_PLAYER_PASSWORD");
    if (demoClientDir)
        opt.demoClientDir = *demoClientDir;
    else if (auto exe = platform::executablePath())
        opt.demoClientDir = exe->parent_path() / "demo-client";

    auto server = portal::PortalServer::create(std::move(opt));
    if (!server) {
        std::cerr << "tavrin-portal: " << server.error().text() << "\n";
        return 1;
    }
    auto& s = **server;
    if (!s.firstStartNotice().empty()) std::cout << s.firstStartNotice() << std::flush;
    auto port = s.bind();
    if (!port) {
        std::cerr << "tavrin-portal: " << port.error().text() << "\n";
        return 1;
    }
    const auto& o = s.services().opt;
    std::cout << "tavrin-portal: http://" << o.host << ":" << *port << "/api (data " << o.dataDir.string() << ")\n"
              << std::flush;
    return s.run() ? 0 : 1;
}
