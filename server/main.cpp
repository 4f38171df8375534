// tavrin-portal: the reference portal API server. See kUsage; server/README.md
// tells an operator how to run it.
//
//
// SIGTERM or SIGINT: new connections are refused at once, requests being
// answered get up to kStopGrace to finish, then the database is closed and
// the exit status is 0 (1 if requests were still running when the grace ran
// out: they are cut off, the database is left to SQLite's journal).
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "core/text.h"
#include "platform/paths.h"
#include "platform/signals.h"
#include "server/app/portal_server.h"
#include "server/backup/backup_commands.h"
#include "server/db/postgres_target.h"
#include "server/migrate/migrate_command.h"
#include "server/http/fields.h"
#include "server/update/signing_commands.h"

namespace {

constexpr const char* kVersion = TAVRIN_PORTAL_VERSION;
// kUsage spells out the same 10 seconds as text, so the two have to change together.
constexpr auto kStopGrace = std::chrono::seconds(10);

// Plain text that nothing checks against the parser: a new option or a changed default in main has
// to be carried over here by hand.
constexpr const char* kUsage =
    "usage: tavrin-portal [--listen HOST:PORT] [--data DIR] [options]\n"
    "       tavrin-portal keygen --out DIR\n"
    "       tavrin-portal sign FILE [--key KEYFILE] [--version N] [--valid-days D | --expires UNIX]\n"
    "       tavrin-portal backup --data DIR --out FILE\n"
    "       tavrin-portal restore --from FILE --data DIR\n"
    "       tavrin-portal migrate-data --from DIR --to postgresql://USER@HOST:PORT/DATABASE [--to-password-file FILE]\n"
    "       tavrin-portal --help | --version\n"
    "\n"
    "Serves the portal API (/api/...), uploaded files (/uploads/...), /healthz and /metrics.\n"
    "\n"
    "  --listen HOST:PORT      address to serve on (default 127.0.0.1:8080; [::1]:PORT for IPv6)\n"
    "  --data DIR              data folder: portal.db, secret.key, uploads/ (default ./portal-data)\n"
    "  --database URL          keep the portal's data on PostgreSQL instead of portal.db, shared by every\n"
    "                          instance given the same URL: postgresql://USER@HOST:PORT/DATABASE\n"
    "                          (env TAVRIN_PORTAL_DATABASE); the data folder must then be shared as well\n"
    "  --database-password-file FILE  the PostgreSQL password (env TAVRIN_PORTAL_DATABASE_PASSWORD, or\n"
    "                          libpq's PGPASSWORD / ~/.pgpass); never in the URL on the command line\n"
    "  --database-pool N       PostgreSQL connections held at most (default 8)\n"
    "  --secret-key FILE       the key sealing stored secrets, instead of DIR/secret.key; it must\n"
    "                          exist (every instance sharing one database needs the same key)\n"
    "  --public-url URL        origin for absolute links, e.g. https://game.example (default: from\n"
    "                          the request's Host, https when a trusted proxy says so)\n"
    "  --trusted-proxy CIDR    a reverse proxy whose X-Forwarded-For, X-Real-IP and X-Forwarded-Proto\n"
    "                          are believed; repeatable (env TAVRIN_PORTAL_TRUSTED_PROXIES, comma-separated)\n"
    "  --metrics-listen HOST:PORT  serve /metrics there only, not on --listen\n"
    "  --allow-origin ORIGIN   a page origin allowed to call the API besides loopback; repeatable\n"
    "  --allow-private-fetch   image fetch-by-link may reach private addresses\n"
    "  --admin-token-ttl SECONDS  console access token lifetime (default 900)\n"
    "  --signing-key FILE      signs update lists and self-update answers (env TAVRIN_PORTAL_SIGNING_KEY)\n"
    "  --signature-days N      validity of those signatures (default 30)\n"
    "  --demo-client DIR       folder whose game.exe a new demo world publishes\n"
    "  --fast-password-hash    weakest password hashing, for tests only\n"
    "\n"
    "A new data folder gets the demo world; its generated passwords are printed once\n"
    "(env TAVRIN_PORTAL_ADMIN_PASSWORD / TAVRIN_PORTAL_PLAYER_PASSWORD choose them).\n"
    "SIGTERM/SIGINT: stop accepting, finish running requests (up to 10 s), exit 0.\n";

// Returns the status so that main can write `return usage(...)`. A bad command line exits with 2,
// whereas a failed start exits with 1.
int usage(const std::string& why) {
    std::cerr << "tavrin-portal: " << why << "\n" << kUsage;
    return 2;
}

// Splits at the last colon, so the colons of an IPv6 address stay in the host: "[::1]:8080" gives
// "::1" and 8080. Text without a colon, or with nothing before it, as in ":8080", is refused. Port
// 0 is let through; main prints the port that bind() returns, not the one asked for.
std::optional<std::pair<std::string, int>> hostPort(const std::string& v) {
    auto colon = v.rfind(':');
    auto port = colon == std::string::npos ? std::nullopt : portal::parseInteger(v.substr(colon + 1));
    if (!port || *port < 0 || *port > 65535) return std::nullopt;
    std::string host = v.substr(0, colon);
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    if (host.empty()) return std::nullopt;
    return std::pair{host, static_cast<int>(*port)};
}

// A variable that is set but empty counts as unset, so `NAME=` in a service file leaves the
// default in place.
std::optional<std::string> env(const char* name) {
    const char* v = std::getenv(name);
    if (!v || !*v) return std::nullopt;
    return std::string(v);
}

}  // namespace

// Hands over to a subcommand if the first argument names one; otherwise it collects the settings,
// creates the server, binds, prints the addresses and serves until run() returns. Environment
// values are read before the option loop so that options can override them. Settings that need
// several options, or that can fail on their content, are resolved after the loop, before the
// server is created.
int main(int argc, char** argv) {
    // A subcommand is recognised only as the first argument and gets everything after its name;
    // the option loop below does not run for it. With no further arguments both pointers are equal
    // and the vector is empty.
    if (argc > 1 && update::isSigningCommand(argv[1]))
        return update::runSigningCommand(argv[1], std::vector<std::string>(argv + 2, argv + argc));
    if (argc > 1 && migrate::isMigrateCommand(argv[1]))
        return migrate::runMigrateCommand(std::vector<std::string>(argv + 2, argv + argc));
    if (argc > 1 && backup::isBackupCommand(argv[1]))
        return backup::runBackupCommand(argv[1], std::vector<std::string>(argv + 2, argv + argc));
    portal::PortalOptions opt;
    std::vector<std::string> trustedProxies;
    if (auto list = env("TAVRIN_PORTAL_TRUSTED_PROXIES")) trustedProxies = portal::splitRangeList(*list);
    bool proxiesOnCommandLine = false;
    std::optional<std::string> signingKey = env("TAVRIN_PORTAL_SIGNING_KEY");
    opt.dataDir = "portal-data";
    std::optional<std::filesystem::path> demoClientDir;
    db::PostgresSetting database;
    if (auto url = env("TAVRIN_PORTAL_DATABASE")) database.url = *url;
    database.passwordFromEnvironment = env("TAVRIN_PORTAL_DATABASE_PASSWORD");
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the next argument and moves i past it, so the loop does not read it again as an
        // option. It must be called once per option, and it takes whatever comes next, even text
        // that starts with dashes.
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= argc) return std::nullopt;
            return std::string(argv[++i]);
        };
        // Acts as soon as the loop reaches it: a bad option before it still ends in a usage error,
        // while those after it are not looked at.
        if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            return 0;
        } else if (a == "--version") {
            std::cout << "tavrin-portal " << kVersion << "\n";
            return 0;
        } else if (a == "--listen") {
            auto v = value();
            if (!v) return usage("--listen needs HOST:PORT");
            auto hp = hostPort(*v);
            if (!hp) return usage("bad --listen value");
            std::tie(opt.host, opt.port) = *hp;
        } else if (a == "--metrics-listen") {
            auto v = value();
            // A missing value and a malformed one end in the same message.
            auto hp = v ? hostPort(*v) : std::nullopt;
            if (!hp) return usage("--metrics-listen needs HOST:PORT");
            opt.metricsListen = *hp;
        } else if (a == "--trusted-proxy") {
            // The command line replaces the environment's list, as for every other setting.
            auto v = value();
            if (!v) return usage("--trusted-proxy needs an address or CIDR range");
            // Only the first use clears the list; later ones add to it. With one range in the
            // environment and options A and B, the result is A and B.
            if (!proxiesOnCommandLine) trustedProxies.clear();
            proxiesOnCommandLine = true;
            // The text is stored unchecked; TrustedProxies::parse judges the whole list after the
            // loop.
            trustedProxies.push_back(*v);
        } else if (a == "--data") {
            auto v = value();
            if (!v) return usage("--data needs a folder");
            opt.dataDir = *v;
        } else if (a == "--database") {
            auto v = value();
            if (!v || v->empty()) return usage("--database needs a postgresql:// URL");
            database.url = *v;
            // Lets postgresTarget tell this URL from one that came out of the environment; kUsage
            // rules out a password in a URL on the command line.
            database.urlFromCommandLine = true;
        } else if (a == "--database-password-file") {
            auto v = value();
            if (!v || v->empty()) return usage("--database-password-file needs a file");
            database.passwordFile = *v;
        } else if (a == "--database-pool") {
            auto v = value();
            auto n = v ? portal::parseInteger(*v) : std::nullopt;
            // The range check also makes the cast to size_t below harmless, as no negative number
            // gets that far.
            if (!n || *n < 2 || *n > 1000) return usage("--database-pool needs a number from 2 to 1000");
            database.poolSize = static_cast<size_t>(*n);
        } else if (a == "--secret-key") {
            auto v = value();
            if (!v || v->empty()) return usage("--secret-key needs a key file");
            opt.secretKeyFile = *v;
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
            // Days become seconds: 30 days are 2,592,000.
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
            // Stray words without dashes end up here too, so a mistyped subcommand is reported as
            // an unknown option.
            return usage("unknown option " + a);
        }
    }
    // Done after the loop because the URL, password file and pool size may come in any order. With
    // no URL, opt.database is left as it was.
    if (!database.url.empty()) {
        auto target = db::postgresTarget(database);
        if (!target) return usage("--database: " + target.error().text());
        opt.database = std::move(*target);
    }
    auto proxies = portal::TrustedProxies::parse(trustedProxies);
    if (!proxies) return usage("--trusted-proxy: " + proxies.error().text());
    opt.trustedProxies = std::move(*proxies);
    // A key that was named but cannot be loaded ends the start; the server does not run on without
    // signing.
    if (signingKey) {
        auto signer = update::UpdateSigner::fromKeyFile(*signingKey);
        if (!signer) {
            std::cerr << "tavrin-portal: " << signer.error().text() << "\n";
            return 1;
        }
        opt.updateSigner = std::make_shared<const update::UpdateSigner>(std::move(*signer));
    }
    // These passwords have no command-line option; the environment is their only source here.
    opt.adminPassword = env("TAVRIN_PORTAL_ADMIN_PASSWORD");
    opt.playerPassword = env("TAVRIN_PORTAL_PLAYER_PASSWORD");
    // The option wins over the folder beside the program. If the program's own path is unknown,
    // demoClientDir keeps its initial value.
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
    // Flushed at once, so the notice is out even if binding fails next; the generated passwords in
    // it are not shown again.
    if (!s.firstStartNotice().empty()) std::cout << s.firstStartNotice() << std::flush;
    // Binding is a step of its own before run(), so that a port in use is reported as a failed
    // start and the real port is known for the line below.
    auto port = s.bind();
    if (!port) {
        std::cerr << "tavrin-portal: " << port.error().text() << "\n";
        return 1;
    }
    // opt was moved into the server, so from here on the settings are read from the server's own
    // copy.
    const auto& o = s.services().opt;
    std::cout << "tavrin-portal: http://" << o.host << ":" << *port << "/api (data " << o.dataDir.string() << ")\n";
    // Relies on a positive metrics port occurring only when metricsListen is set, because the next
    // line dereferences it.
    if (s.metricsPort() > 0)
        std::cout << "tavrin-portal: metrics on " << o.metricsListen->first << ":" << s.metricsPort() << "\n";
    // run() blocks, and output to a pipe or file is buffered; without the flush a supervisor
    // waiting for the address would not see it.
    std::cout << std::flush;

    // The termination request runs on a thread of its own: it stops the
    // server and, should the running requests outlast the grace, ends the
    // process without them. It holds `mu` until it waits, so run() returning
    // early cannot free the server under its stop(); main returns only after
    // it is done.
    static std::mutex mu;
    // Being static, these need no capture and stay valid for the handler whatever happens to
    // main's frame. runEnded and handlerDone are read and written only under `mu`; stopping is
    // atomic because it is also used without the lock.
    static std::condition_variable changed;
    static bool runEnded = false, handlerDone = false;
    static std::atomic<bool> stopping{false};
    auto installed = platform::onTerminationRequest([&s] {
        // exchange() returns the previous value, so a second signal leaves at once and neither
        // calls stop() again nor restarts the grace.
        if (stopping.exchange(true)) return;
        std::unique_lock lock(mu);
        if (!runEnded) {
            std::cerr << "tavrin-portal: stopping (open connections: " << s.openConnections() << ")\n";
            s.stop();
            // wait_for releases `mu` while it waits, which is what lets main take the lock and set
            // runEnded. The predicate covers spurious wake-ups, and false means the grace ran out.
            if (!changed.wait_for(lock, kStopGrace, [] { return runEnded; })) {
                std::cerr << "tavrin-portal: requests still running after " << kStopGrace.count()
                          << " s; exiting without them\n";
                // _Exit runs no destructors or exit handlers, so the server is not torn down under
                // the threads still using it.
                std::_Exit(1);
            }
        }
        // Reached both when the requests finished in time and when run() had already returned
        // before the handler got the lock.
        handlerDone = true;
        changed.notify_all();
    });
    // The test is the other way round from the results above: a value here is the error.
    if (installed) {
        std::cerr << "tavrin-portal: " << installed->text() << "\n";
        return 1;
    }
    bool served = s.run();
    {
        std::unique_lock lock(mu);
        // Changed under `mu`, so the handler cannot miss it between testing its predicate and
        // starting to wait.
        runEnded = true;
        changed.notify_all();
        // Waiting gives up `mu`, so a handler that has set stopping but does not hold the lock yet
        // gets its turn; it then finds runEnded true, skips stop() and reports itself done.
        if (stopping) changed.wait(lock, [] { return handlerDone; });
    }
    // Must follow the wait above, because the handler's `s` refers to the object destroyed here.
    server->reset();  // closes the database
    if (stopping) std::cerr << "tavrin-portal: stopped\n";
    // The status comes from run() alone; a stop by signal is not an error in itself.
    return served ? 0 : 1;
}
