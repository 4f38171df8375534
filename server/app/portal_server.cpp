#include "server/app/portal_server.h"

#include <thread>

#include <httplib.h>

#include <chrono>
#include <system_error>

#include "core/text.h"
#include "platform/http_server.h"
#include "server/app/health.h"
#include "server/app/route_families.h"
#include "server/auth/password.h"
#include "server/db/schema.h"
#include "server/demo/demo_world.h"
#include "server/http/cors.h"
#include "server/media/upload_serving.h"

namespace portal {

namespace fs = std::filesystem;

namespace {

// When the request this worker thread serves began (its head was in); the
// pre-routing step sets it, the logger, which runs after the answer's last
// byte on the same thread, reads and clears it. Unset for a request refused
// before routing (a malformed head).
thread_local std::chrono::steady_clock::time_point tRequestBegan{};

void serveMetrics(Services& s, const platform::HttpServer& http, httplib::Response& res) {
    res.set_header("Cache-Control", "no-store");
    res.set_content(s.metrics.render(http.openConnections()), "text/plain; version=0.0.4; charset=utf-8");
}

}  // namespace

PortalServer::~PortalServer() { stopMetrics(); }

void PortalServer::stopMetrics() {
    if (!metricsThread_.joinable()) return;
    // httplib ignores a stop that comes before its accept loop runs.
    while (!metricsHttp_->is_running() && !metricsEnded_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    metricsHttp_->stop();
    metricsThread_.join();
}

core::Result<std::unique_ptr<PortalServer>> PortalServer::create(PortalOptions opt) {
    auth::initCrypto();
    if (!opt.clock) {
        opt.clock = [] {
            return static_cast<int64_t>(std::chrono::duration_cast<std::chrono::seconds>(
                                            std::chrono::system_clock::now().time_since_epoch())
                                            .count());
        };
    }
    if (opt.dataDir.empty()) return core::Error("no data folder given");
    std::error_code ec;
    opt.dataDir = fs::absolute(opt.dataDir, ec);
    fs::create_directories(opt.dataDir / "uploads", ec);
    if (ec) return core::Error("create data folder " + opt.dataDir.string() + ": " + ec.message());

    // The key first: a key file named but missing stops the start before a
    // database or its tables are made.
    auto box = opt.secretKeyFile.empty()
                   ? auth::SecretBox::open(opt.dataDir / "secret.key", auth::SecretBox::IfMissing::Create)
                   : auth::SecretBox::open(opt.secretKeyFile, auth::SecretBox::IfMissing::Refuse);
    if (!box) return box.error();

    std::unique_ptr<db::Database> database;
    std::string where;
    if (opt.database) {
        where = "PostgreSQL";
        auto d = db::Database::connect(*opt.database);
        if (!d) return core::Error("open database", d.error());
        database = std::move(*d);
    } else {
        fs::path dbFile = opt.dataDir / "portal.db";
        where = dbFile.string();
        auto d = db::Database::open(dbFile);
        if (!d) return core::Error("open database", d.error());
        database = std::move(*d);
        // The database holds password hashes and the sealed secrets: owner only.
        fs::permissions(dbFile, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace, ec);
    }
    if (auto schema = db::upgradeSchema(*database); !schema) return core::Error(where, schema.error());

    std::unique_ptr<PortalServer> p(new PortalServer());
    p->services_ = std::make_unique<Services>(std::move(opt), std::move(database), std::move(*box));
    // A database without any admin account is new (or its first start failed
    // before committing): the demo world is created in one transaction,
    // which an instance starting beside another on the same server finds
    // already made.
    auto admins = p->services_->admins.count();
    if (!admins) return core::Error("read accounts", admins.error());
    if (*admins == 0 && p->services_->opt.seedDemo) {
        auto seeded = demo::createDemoWorld(*p->services_);
        if (!seeded) return core::Error("create demo world", seeded.error());
        p->notice_ = *seeded;
    }
    // Credits that did not reach the game database before the last stop.
    p->services_->credits.start(p->services_->opt.gameCreditPoll);
    // Idle and slow connections wait in the server's event loop, not on a
    // worker: only requests whose head is in take one.
    const auto& o = p->services_->opt;
    p->http_ = std::make_unique<platform::HttpServer>(
        o.connections, [n = std::max<size_t>(1, o.workerThreads)] { return new httplib::ThreadPool(n); });
    p->installRoutes();
    if (o.metricsListen) {
        p->metricsHttp_ = std::make_unique<httplib::Server>();
        p->metricsHttp_->Get("/metrics", [raw = p.get()](const httplib::Request&, httplib::Response& res) {
            serveMetrics(*raw->services_, *raw->http_, res);
        });
    }
    return p;
}

void PortalServer::installRoutes() {
    Services& s = *services_;
    httplib::Server& http = *http_;
    size_t maxBody = std::max(s.opt.maxFileBytes, s.opt.maxImageBytes) + 1024 * 1024;
    http.set_payload_max_length(maxBody);
    http.set_read_timeout(30, 0);
    http.set_write_timeout(30, 0);
    http.set_pre_routing_handler([cors = CorsPolicy(s.opt.allowOrigins)](const httplib::Request& req,
                                                                        httplib::Response& res) {
        tRequestBegan = std::chrono::steady_clock::now();
        return applyCors(cors, req, res) ? httplib::Server::HandlerResponse::Handled
                                         : httplib::Server::HandlerResponse::Unhandled;
    });
    http.set_logger([&s](const httplib::Request& req, const httplib::Response& res) {
        std::optional<double> seconds;
        if (tRequestBegan != std::chrono::steady_clock::time_point{})
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - tRequestBegan).count();
        tRequestBegan = {};
        s.metrics.requestServed(req.path, res.status, seconds);
    });
    // For a load balancer or the service manager: 200 when the database
    // answers and the data folder takes a new file, else 503 naming what failed.
    http.Get("/healthz", [&s](const httplib::Request&, httplib::Response& res) {
        core::Json checks = core::Json::object();
        bool healthy = true;
        auto record = [&](const char* name, const core::Status& st) {
            checks[name] = st ? st->text() : "ok";
            healthy = healthy && !st;
        };
        record("database", checkDatabase(s.db));
        record("dataFolder", checkWritable(s.opt.dataDir));
        res.status = healthy ? 200 : 503;
        res.set_header("Cache-Control", "no-store");
        res.set_content(core::dumpJson({{"status", healthy ? "ok" : "failing"}, {"checks", checks}}),
                        "application/json; charset=utf-8");
    });
    if (!s.opt.metricsListen)
        http.Get("/metrics", [this](const httplib::Request&, httplib::Response& res) {
            serveMetrics(*services_, *http_, res);
        });
    http.Get("/uploads/.*", [&s](const httplib::Request& req, httplib::Response& res) {
        media::serveUpload(s.uploads, req, res);
    });
    // Stored files are served as data, never as pages of this origin.
    http.set_post_routing_handler([](const httplib::Request& req, httplib::Response& res) {
        if (core::startsWith(req.path, "/uploads/")) {
            res.set_header("X-Content-Type-Options", "nosniff");
            res.set_header("Content-Security-Policy", "default-src 'none'; img-src 'self'; sandbox");
            if (core::startsWith(req.path, "/uploads/files/")) res.set_header("Content-Disposition", "attachment");
        }
    });
    http.set_error_handler([&s](const httplib::Request& req, httplib::Response& res) {
        // httplib refuses a Range header it cannot parse before any route
        // runs; the file's own answer decides (another unit gets the file,
        // a malformed byte range a 416 that names the size).
        if (res.status == 416 && core::startsWith(req.path, "/uploads/") && !res.has_header("Content-Range")) {
            res = httplib::Response();
            media::serveUpload(s.uploads, req, res);
            if (res.status < 400) return;
        }
        if (!res.body.empty() || req.method == "OPTIONS") return;
        std::string msg = res.status == 404   ? "Không tìm thấy đường dẫn"
                          : res.status == 413 ? "Dữ liệu gửi lên quá lớn"
                          : res.status == 405 ? "Phương thức không được hỗ trợ"
                                              : "Yêu cầu không hợp lệ";
        res.set_content(core::dumpJson({{"success", false}, {"message", msg}}), "application/json; charset=utf-8");
    });
    http.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        res.status = 500;
        res.set_content(core::dumpJson({{"success", false}, {"message", "Lỗi hệ thống, vui lòng thử lại sau"}}),
                        "application/json; charset=utf-8");
    });

    Router r(
        http, "/api", [&s](const std::string& token) { return s.sessions.resolveAccess(token); },
        [&s](const httplib::Request& req) { return s.clientAddress(req); });
    registerPlayerAuthRoutes(r, s);
    registerAdminAuthRoutes(r, s);
    registerWebSettingRoutes(r, s);
    registerAppConfigRoutes(r, s);
    registerConfigSettingRoutes(r, s);
    registerGameDbRoutes(r, s);
    registerNewsRoutes(r, s);
    registerAdminNewsRoutes(r, s);
    registerAdminBannerRoutes(r, s);
    registerPostImageRoutes(r, s);
    registerProfileRoutes(r, s);
    registerAdminUserRoutes(r, s);
    registerPlayerPaymentRoutes(r, s);
    registerPaymentCallbackRoutes(r, s);
    registerPaymentSettingRoutes(r, s);
    registerCardRoutes(r, s);
    registerDashboardRoutes(r, s);
    registerFileRoutes(r, s);
    registerLogRoutes(r, s);
    registerClientUpdateRoutes(r, s);
    registerManifestConfigRoutes(r, s);
    registerManifestCreateRoutes(r, s);
}

core::Result<int> PortalServer::bind() {
    const auto& o = services_->opt;
    if (o.port == 0) {
        port_ = http_->bind_to_any_port(o.host);
        if (port_ <= 0) return core::Error("cannot listen on " + o.host);
    } else {
        if (!http_->bind_to_port(o.host, o.port))
            return core::Error("cannot listen on " + o.host + ":" + std::to_string(o.port));
        port_ = o.port;
    }
    http_->widenBacklog();
    if (metricsHttp_) {
        const auto& [host, port] = *o.metricsListen;
        metricsPort_ = port == 0 ? metricsHttp_->bind_to_any_port(host) : (metricsHttp_->bind_to_port(host, port) ? port : -1);
        if (metricsPort_ <= 0) return core::Error("cannot listen for metrics on " + host + ":" + std::to_string(port));
    }
    return port_;
}

size_t PortalServer::openConnections() const { return http_->openConnections(); }

bool PortalServer::run() {
    runState_ = RunState::starting;
    if (metricsPort_ > 0 && !metricsThread_.joinable())
        metricsThread_ = std::thread([this] {
            metricsHttp_->listen_after_bind();
            metricsEnded_ = true;
        });
    bool ok = stopAsked_ || http_->listen_after_bind();
    stopMetrics();
    runState_ = RunState::ended;
    return ok;
}

void PortalServer::stop() {
    stopAsked_ = true;
    // The HTTP library ignores a stop that comes before its accept loop
    // runs: wait for a run() that has begun to get there (or to fail).
    while (runState_ == RunState::starting && !http_->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    http_->stop();
}

std::string PortalServer::serveBytes(std::string request, const std::string& peerIp) {
    return http_->serveBytes(std::move(request), peerIp);
}

}  // namespace portal
