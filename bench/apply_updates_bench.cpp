// ApplyUpdates of 10,000 files of 4 KiB (each verified against its hash) from
// a loopback host, against one `curl` process fetching the same files with
// `-K` (one connection reused). The host is a separate process (this program
// with "--serve"), keeping connections open for any number of requests.
// Usage: apply_updates_bench [FILES]
#include <httplib.h>

#include <cstdlib>
#include <thread>

#include "bench/loopback_host.h"
#include "bench/small_files.h"
#include "core/http_client.h"
#include "game/update_apply.h"
#include "launcher/app.h"

namespace {


// Serves "/f/<n>.bin" until "/quit"; writes its port to `portFile`.
int serve(const std::string& portFile) {
    httplib::Server server;
    server.set_keep_alive_max_count(1000000);
    server.set_tcp_nodelay(true);  // else each answer waits for a delayed ACK
    server.Get(R"(/f/(\d+)\.bin)", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content(bench::smallFileContent(std::atoi(req.matches[1].str().c_str())), "application/octet-stream");
    });
    return bench::listenUntilQuit(server, portFile);
}

}  // namespace

int main(int argc, char** argv) {
    using namespace bench;
    if (argc == 3 && std::string(argv[1]) == "--serve") return serve(argv[2]);
    const int files = argc > 1 ? std::atoi(argv[1]) : 10000;

    ScratchDir scratch("apply");
    fs::path portFile = scratch.path() / "port";
    std::string base = startHost({"--serve", portFile.string()}, portFile, scratch.path());

    const SmallFileSet set = smallFileSet(files, base, scratch.path());
    const core::Json& items = set.items;
    const fs::path& curlDir = set.curlDir;
    const fs::path& configFile = set.curlConfig;

    launcher::App app(core::makeHttpClient());
    SerialisingContext ctx;
    app.setContext(&ctx);
    launcher::AppConfig config;
    config.GameUpdateHost = base;
    app.setConfig(config);
    const fs::path root = scratch.path() / "game";
    game::GameEnv env = gameEnv(app, &root, scratch.path() / "data");

    std::string curl = "curl -s -f --create-dirs -K '" + configFile.string() + "'";
    auto runCurl = [&] {
        fs::remove_all(curlDir);
        sh(curl);
    };
    auto runOurs = [&] {
        fs::remove_all(root);
        auto answer = game::applyUpdates(env, items);
        ctx.waitDelivered();
        if (!answer || (*answer)["updated"] != files) {
            std::fprintf(stderr, "unexpected answer: %s\n",
                         answer ? core::dumpJson(*answer).substr(0, 300).c_str() : answer.error().text().c_str());
            std::exit(1);
        }
    };
    runCurl();  // warm-up
    double tCurl = 1e300, tOurs = 1e300;
    for (int round = 0; round < 3; ++round) {
        tCurl = std::min(tCurl, seconds(runCurl));
        tOurs = std::min(tOurs, seconds(runOurs));
    }
    core::HttpRequest quit;
    quit.url = base + "/quit";
    (void)app.http().send(quit, core::CancelToken());

    double mib = double(files) * kSmallFileSize / (1 << 20);
    std::printf("ApplyUpdates: %d files of 4 KiB from a loopback host, %llu progress records serialised\n", files,
                static_cast<unsigned long long>(ctx.events()));
    std::printf("  curl -K (one process)  %.3f s  %.0f files/s  %.1f MiB/s\n", tCurl, files / tCurl, mib / tCurl);
    std::printf("  ApplyUpdates           %.3f s  %.0f files/s  %.1f MiB/s\n", tOurs, files / tOurs, mib / tOurs);
    std::printf("  throughput ratio (ours / curl): %.2f (target >= 0.80)\n", tCurl / tOurs);
}
