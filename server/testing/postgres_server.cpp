#include "server/testing/postgres_server.h"

#include <fstream>
#include <iterator>
#include <random>

#include "core/cancel.h"
#include "core/testing/temp_dir.h"
#include "core/text.h"
#include "platform/process.h"

namespace portal::test {

namespace {

const std::filesystem::path kBin = "/usr/lib/postgresql/15/bin";

// A random port above the usual ephemeral range's start; one that turns out
// to be taken makes the server fail to start, and start() draws again.
int randomPort() {
    static std::mt19937 rng{std::random_device{}()};
    return std::uniform_int_distribution<int>(20000, 32000)(rng);
}

std::filesystem::path runuser() {
    if (auto p = platform::findProgram("runuser")) return *p;
    return "/usr/sbin/runuser";
}

}  // namespace

core::Result<std::string> PostgresServer::run(const std::string& program, const std::vector<std::string>& args,
                                              bool asOwner) {
    std::filesystem::path exe = program;
    std::vector<std::string> argv = args;
    if (asOwner && asRoot_) {
        argv.insert(argv.begin(), {"-u", "postgres", "--", program});
        exe = runuser();
    }
    auto token = core::CancelToken::withTimeout(core::CancelToken::background(), std::chrono::seconds(120));
    auto r = platform::runProcess(exe, argv, token);
    if (r.error) return core::Error(program + ": " + core::trim(r.output), *r.error);
    return r.output;
}

core::Result<std::unique_ptr<PostgresServer>> PostgresServer::start() {
    if (!std::filesystem::exists(kBin / "initdb")) return core::Error("PostgreSQL 15 is not installed (" + kBin.string() + ")");
    std::unique_ptr<PostgresServer> s(new PostgresServer());
    auto id = platform::runProcess("/usr/bin/id", {"-u"}, core::CancelToken::background());
    s->asRoot_ = !id.error && core::trim(id.output) == "0";
    s->root_ = testing_support::makeUniqueTempDir("tavrin-pg-");
    std::filesystem::permissions(s->root_, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                               std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                                               std::filesystem::perms::others_exec);
    std::filesystem::create_directories(s->root_ / "data");
    std::filesystem::create_directories(s->root_ / "run");
    {
        std::ofstream pw(s->root_ / "pwfile");
        pw << kPassword << "\n";
    }
    if (s->asRoot_) {
        auto own = s->run("/bin/chown", {"-R", "postgres:postgres", s->root_.string()}, false);
        if (!own) return own.error();
    }
    auto init = s->run((kBin / "initdb").string(),
                       {"-D", (s->root_ / "data").string(), "-U", "postgres", "--pwfile=" + (s->root_ / "pwfile").string(),
                        "--auth-host=scram-sha-256", "--auth-local=trust", "-E", "UTF8", "--no-locale", "--no-sync"},
                       true);
    if (!init) return core::Error("initdb", init.error());
    core::Status last;
    for (int attempt = 0; attempt < 8; ++attempt) {
        s->port_ = randomPort();
        last = s->startServer();
        if (!last) return s;
    }
    return *last;
}

core::Status PostgresServer::startServer() {
    std::string opts = "-p " + std::to_string(port_) + " -k " + (root_ / "run").string() +
                       " -h 127.0.0.1 -c fsync=off -c full_page_writes=off -c shared_buffers=16MB -c max_connections=40";
    auto r = run((kBin / "pg_ctl").string(),
                 {"-D", (root_ / "data").string(), "-l", (root_ / "server.log").string(), "-w", "-t", "60", "-o", opts,
                  "start"},
                 true);
    if (!r) {
        std::ifstream log(root_ / "server.log");
        std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
        return core::Error("pg_ctl start (server log: " + core::trim(text) + ")", r.error());
    }
    running_ = true;
    return std::nullopt;
}

core::Status PostgresServer::stop() {
    auto r = run((kBin / "pg_ctl").string(), {"-D", (root_ / "data").string(), "-m", "fast", "-w", "stop"}, true);
    if (!r) return core::Error("pg_ctl stop", r.error());
    running_ = false;
    return std::nullopt;
}

core::Status PostgresServer::resume() { return startServer(); }

PostgresServer::~PostgresServer() {
    if (running_) (void)run((kBin / "pg_ctl").string(), {"-D", (root_ / "data").string(), "-m", "immediate", "-w", "stop"}, true);
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
}

core::Status PostgresServer::sql(const std::string& database, const std::string& script) {
    auto r = run((kBin / "psql").string(),
                 {"-X", "-q", "-v", "ON_ERROR_STOP=1", "-h", (root_ / "run").string(), "-p", std::to_string(port_), "-U",
                  "postgres", "-d", database, "-c", script},
                 true);
    if (!r) return r.error();
    return std::nullopt;
}

core::Result<std::string> PostgresServer::value(const std::string& database, const std::string& query) {
    auto r = run((kBin / "psql").string(),
                 {"-X", "-q", "-t", "-A", "-v", "ON_ERROR_STOP=1", "-h", (root_ / "run").string(), "-p",
                  std::to_string(port_), "-U", "postgres", "-d", database, "-c", query},
                 true);
    if (!r) return r.error();
    std::string out = *r;
    if (auto nl = out.find('\n'); nl != std::string::npos) out.resize(nl);
    return out;
}

std::string PostgresServer::odbcString(const std::string& database) const {
    return "Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=" + std::to_string(port_) + ";Database=" + database +
           ";Uid=postgres;Pwd=" + kPassword;
}

}  // namespace portal::test
