// ApplyUpdates of 2,000 files of 4 KiB (each verified) from a loopback host
// that waits 50 ms before each answer, as a far host does: with 8 files at
// once against `curl --parallel --parallel-max 8` over the same list from the
// same host, and one at a time (the default) beside them. The host is a
// separate process (this program with "--serve").
// Usage: parallel_updates_bench [FILES]
#include <httplib.h>

#include <cstdlib>
#include <thread>

#include "bench/loopback_host.h"
#include "bench/small_files.h"
#include "core/http_client.h"
#include "game/update_apply.h"
#include "launcher/app.h"

namespace {

constexpr auto kLatency = std::chrono::milliseconds(50);

// Serves "/f/<n>.bin" 50 ms after each request until "/quit".
int serve(const std::string& portFile) {
    httplib::Server server;
    server.new_task_queue = [] { return new httplib::ThreadPool(32); };
    server.set_keep_alive_max_count(1000000);
    server.set_tcp_nodelay(true);
    server.Get(R"(/f/(\d+)\.bin)", [](const httplib::Request& req, httplib::Response& res) {
        std::this_thread::sleep_for(kLatency);
        res.set_content(bench::smallFileContent(std::atoi(req.matches[1].str().c_str())), "application/octet-stream");
    });
    return bench::listenUntilQuit(server, portFile);
}

}  // namespace

int main(int argc, char** argv) {
    using namespace bench;
    if (argc == 3 && std::string(argv[1]) == "--serve") return serve(argv[2]);
    const int files = argc > 1 ? std::atoi(argv[1]) : 2000;

    ScratchDir scratch("parallel");
    fs::path portFile = scratch.path() / "port";
    std::string base = startHost({"--serve", portFile.string()}, portFile, scratch.path());

    const SmallFileSet set = smallFileSet(files, base, scratch.path());
    const core::Json& items = set.items;
    const fs::path& curlDir = set.curlDir;
    const fs::path& configFile = set.curlConfig;

    launcher::App app(core::makeHttpClient());
    SerialisingContext ctx;
    app.setContext(&ctx);
    const fs::path root = scratch.path() / "game";
    game::GameEnv env = gameEnv(app, &root, scratch.path() / "data");
    auto runOurs = [&](const char* parallel) {
        launcher::AppConfig config;
        config.GameUpdateHost = base;
        config.GameUpdateParallel = parallel;
        app.setConfig(config);
        fs::remove_all(root);
        auto answer = game::applyUpdates(env, items);
        ctx.waitDelivered();
        if (!answer || (*answer)["updated"] != files) {
            std::fprintf(stderr, "unexpected answer: %s\n",
                         answer ? core::dumpJson(*answer).substr(0, 300).c_str() : answer.error().text().c_str());
            std::exit(1);
        }
    };
    std::string curl = "curl -s -f --create-dirs --parallel --parallel-max 8 -K '" + configFile.string() + "'";
    auto runCurl = [&] {
        fs::remove_all(curlDir);
        sh(curl);
    };

    runCurl();  // warm-up
    double tCurl = 1e300, tOurs = 1e300;
    for (int round = 0; round < 3; ++round) {
        tCurl = std::min(tCurl, seconds(runCurl));
        tOurs = std::min(tOurs, seconds([&] { runOurs("8"); }));
    }
    const double tOne = seconds([&] { runOurs("1"); });  // one run: 100 s at 50 ms a file
    core::HttpRequest quit;
    quit.url = base + "/quit";
    (void)app.http().send(quit, core::CancelToken());

    std::printf("ApplyUpdates: %d files of 4 KiB, host answers after 50 ms\n", files);
    std::printf("  curl --parallel-max 8       %.3f s  %.0f files/s\n", tCurl, files / tCurl);
    std::printf("  ApplyUpdates, 8 at once     %.3f s  %.0f files/s\n", tOurs, files / tOurs);
    std::printf("  ApplyUpdates, one at a time %.3f s  %.0f files/s (the default)\n", tOne, files / tOne);
    std::printf("  throughput ratio (8 at once / curl): %.2f (target >= 0.80)\n", tCurl / tOurs);
}
