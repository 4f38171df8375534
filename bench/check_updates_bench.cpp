// CheckUpdates with a listener serialising every progress record, all files
// present and none in the hash-check set (one file-system query per entry),
// against `find -printf` listing the same files' sizes:
//  - 100,000 entries: time against find;
//  - 1,000,000 entries: time against the 100,000 run (linear growth), and the
//    peak resident memory the check adds, against the manifest's size.
// The files are hard links to one file, so the tree costs directory entries
// only.
// With --missing, the game folder is empty, so every entry is in the answer:
// 200,000 and 2,000,000 entries, time (linear growth) and the peak resident
// memory the check adds against the manifest's and the answer's sizes.
// Usage: check_updates_bench [SMALL [LARGE]]
//        check_updates_bench --missing [SMALL [LARGE]]
#include <httplib.h>

#include <malloc.h>

#include <cstdlib>
#include <thread>
#include <tuple>

#include "bench/bench_util.h"
#include "core/http_client.h"
#include "game/update_check.h"
#include "launcher/app.h"

namespace {

using namespace bench;

std::string relPath(int i) { return "data" + std::to_string(i / 1000) + "/file" + std::to_string(i) + ".pak"; }

// Game folder `root` with `count` entries, and its manifest. A file takes at
// most 65,000 links here, so every 50,000 entries share one.
std::string makeTree(const fs::path& root, int count) {
    std::string manifest;
    manifest.reserve(size_t(count) * 90);
    const std::string hash(64, 'A');
    for (int i = 0; i < count; ++i) {
        if (i % 1000 == 0) fs::create_directories(root / ("data" + std::to_string(i / 1000)));
        fs::path origin = root / ("origin" + std::to_string(i / 50000));
        if (i % 50000 == 0) std::ofstream(origin) << "x";
        fs::create_hard_link(origin, root / relPath(i));
        manifest += relPath(i) + "|" + hash + "|1\n";
    }
    return manifest;
}

// The answer as the page receives it.
std::string answerText(const core::Json& answer) { return core::dumpJson(answer); }
std::string answerText(std::string answer) { return answer; }

// Serves `*served` from 127.0.0.1 without copying it, so the check's own
// memory shows in the figures.
struct ManifestHost {
    const std::string* served = nullptr;
    httplib::Server server;
    std::thread listener;
    int port = 0;

    ManifestHost() {
        server.Get("/list.pak", [this](const httplib::Request&, httplib::Response& res) {
            const std::string* body = served;
            res.set_content_provider(body->size(), "text/plain",
                                     [body](size_t offset, size_t length, httplib::DataSink& sink) {
                                         sink.write(body->data() + offset, std::min(length, body->size() - offset));
                                         return true;
                                     });
        });
        // A loaded machine can keep the check from reading for seconds.
        server.set_write_timeout(600, 0);
        port = server.bind_to_any_port("127.0.0.1");
        listener = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~ManifestHost() {
        server.stop();
        listener.join();
    }
};

// Every entry missing: an empty game folder, a manifest of `count` lines.
int benchMissing(int small, int large) {
    ScratchDir scratch("check-missing");
    fs::path root = scratch.path() / "game";
    fs::create_directories(root);
    auto manifestOf = [](int count) {
        std::string manifest;
        manifest.reserve(size_t(count) * 100);
        const std::string hash(64, 'A');
        for (int i = 0; i < count; ++i) manifest += relPath(i) + "|" + hash + "|" + std::to_string(i) + "\n";
        return manifest;
    };
    const std::string smallManifest = manifestOf(small), largeManifest = manifestOf(large);

    ManifestHost host;
    launcher::App app(core::makeHttpClient());
    SerialisingContext ctx;
    app.setContext(&ctx);
    launcher::AppConfig config;
    config.GameUpdateHost = "http://127.0.0.1:" + std::to_string(host.port);
    app.setConfig(config);
    game::GameEnv env = gameEnv(app, &root, scratch.path() / "data");

    struct Figures {
        double seconds = 1e300;
        int64_t peakKb = 0;
        size_t answerBytes = 0;
    };
    auto measure = [&](const std::string& manifest, int count, int rounds) {
        host.served = &manifest;
        Figures f;
        for (int round = 0; round < rounds; ++round) {
            ctx.clearTimes();
            malloc_trim(0);  // what an earlier round freed is not counted as in use
            const int64_t before = statusKb("VmRSS");
            resetPeakRss();
            std::string text;
            f.seconds = std::min(f.seconds, seconds([&] {
                text = answerText(game::checkUpdates(env));
                ctx.waitDelivered();
            }));
            f.peakKb = std::max(f.peakKb, statusKb("VmHWM") - before);
            f.answerBytes = text.size();
            if (text.find("\"total\":" + std::to_string(count) + ",") == std::string::npos ||
                text.find("\"upToDate\":false") == std::string::npos) {
                std::fprintf(stderr, "unexpected answer: %s\n", text.substr(0, 300).c_str());
                std::exit(1);
            }
        }
        return f;
    };
    measure(smallManifest, small, 1);  // warm-up
    const Figures s = measure(smallManifest, small, 3);
    const Figures l = measure(largeManifest, large, 2);

    auto mib = [](double bytes) { return bytes / (1 << 20); };
    std::printf("CheckUpdates: every entry missing, %llu records serialised\n",
                static_cast<unsigned long long>(ctx.events()));
    for (const auto& [count, manifest, f] :
         {std::tuple<int, const std::string*, const Figures*>{small, &smallManifest, &s},
          std::tuple<int, const std::string*, const Figures*>{large, &largeManifest, &l}}) {
        std::printf("  %8d entries: %7.3f s, peak RSS +%.1f MiB; manifest %.1f MiB, answer %.1f MiB "
                    "(target <= %.1f MiB: 3 x manifest + 2 x answer)\n",
                    count, f->seconds, double(f->peakKb) / 1024, mib(double(manifest->size())),
                    mib(double(f->answerBytes)), mib(3.0 * double(manifest->size()) + 2.0 * double(f->answerBytes)));
    }
    std::printf("  growth %d -> %d entries: %.2fx (target <= %.1f)\n", small, large, l.seconds / s.seconds,
                1.1 * large / small);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "--missing")
        return benchMissing(argc > 2 ? std::atoi(argv[2]) : 200000, argc > 3 ? std::atoi(argv[3]) : 2000000);
    const int small = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int large = argc > 2 ? std::atoi(argv[2]) : 1000000;
    ScratchDir scratch("check");
    fs::path smallRoot = scratch.path() / "small", largeRoot = scratch.path() / "large";
    const std::string smallManifest = makeTree(smallRoot, small);
    const std::string largeManifest = makeTree(largeRoot, large);

    ManifestHost host;
    host.served = &smallManifest;
    launcher::App app(core::makeHttpClient());
    SerialisingContext ctx;
    app.setContext(&ctx);
    launcher::AppConfig config;
    config.GameUpdateHost = "http://127.0.0.1:" + std::to_string(host.port);
    app.setConfig(config);
    fs::path root = smallRoot;
    game::GameEnv env = gameEnv(app, &root, scratch.path() / "data");

    auto check = [&](int count) {
        std::string answer = answerText(game::checkUpdates(env));
        ctx.waitDelivered();
        if (answer.find("\"total\":" + std::to_string(count) + ",") == std::string::npos ||
            answer.find("\"upToDate\":true") == std::string::npos) {
            std::fprintf(stderr, "unexpected answer: %s\n", answer.substr(0, 300).c_str());
            std::exit(1);
        }
        return answer.size();
    };

    std::string find = "find '" + smallRoot.string() + "' -type f -printf '%s\\n' > /dev/null";
    sh(find);
    check(small);
    double tFind = 1e300, tSmall = 1e300, tLarge = 1e300;
    for (int round = 0; round < 3; ++round) {
        tFind = std::min(tFind, seconds([&] { sh(find); }));
        tSmall = std::min(tSmall, seconds([&] { check(small); }));
    }
    host.served = &largeManifest;
    root = largeRoot;
    size_t answerBytes = 0;
    int64_t rssBefore = 0, rssPeak = 0;
    for (int round = 0; round < 2; ++round) {
        rssBefore = statusKb("VmRSS");
        resetPeakRss();
        tLarge = std::min(tLarge, seconds([&] { answerBytes = check(large); }));
        rssPeak = std::max(rssPeak, statusKb("VmHWM") - rssBefore);
    }

    double manifestMib = double(largeManifest.size()) / (1 << 20);
    double limitMib = 3 * manifestMib + double(answerBytes) / (1 << 20);
    std::printf("CheckUpdates: all present, none hash-checked, %llu records serialised\n",
                static_cast<unsigned long long>(ctx.events()));
    std::printf("  %7d entries: find -printf '%%s'  %.3f s\n", small, tFind);
    std::printf("  %7d entries: CheckUpdates       %.3f s (manifest download included)\n", small, tSmall);
    std::printf("  %7d entries: CheckUpdates       %.3f s\n", large, tLarge);
    std::printf("  time ratio (ours / find) at %d: %.2f (target <= 1.2)\n", small, tSmall / tFind);
    std::printf("  growth %d -> %d entries: %.2fx (target <= %.1f)\n", small, large, tLarge / tSmall,
                1.1 * large / small);
    std::printf("  peak RSS growth at %d: %.1f MiB; manifest %.1f MiB, answer %zu bytes (target <= %.1f MiB)\n",
                large, double(rssPeak) / 1024, manifestMib, answerBytes, limitMib);
}
