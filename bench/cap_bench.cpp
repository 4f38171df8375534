// The player's bandwidth cap: a 200 MiB download from a loopback host (a
// process of its own) capped at 20 MB/s (MB = 1,048,576 bytes) should take
// 10 s; then the same download started at 10 MB/s with the cap raised to
// 40 MB/s once half of it is in (10 s + 2.5 s), which shows a running
// transfer following a change. The uncapped time is given beside them.
// Usage: cap_bench [MIB]
#include <atomic>
#include <cstdlib>

#include "bench/pattern_host.h"
#include "game/download.h"

int main(int argc, char** argv) {
    using namespace bench;
    if (argc == 7 && std::string(argv[1]) == "--serve")
        return servePattern(std::stoull(argv[2]), {}, argv[6]);
    const uint64_t size = uint64_t(argc > 1 ? std::atoi(argv[1]) : 200) << 20;
    constexpr int64_t MB = 1 << 20;

    ScratchDir scratch("cap");
    fs::path portFile = scratch.path() / "port";
    std::string base =
        startHost({"--serve", std::to_string(size), "0", "0", "0", portFile.string()}, portFile, scratch.path());
    launcher::App app(core::makeHttpClient());
    const fs::path root = scratch.path() / "game";
    game::GameEnv env = gameEnv(app, &root, scratch.path() / "data");
    const fs::path target = scratch.path() / "data" / "temp" / "big.bin";
    std::atomic<int64_t> raiseAt{-1};
    env.progress = [&](const launcher::Progress& p) {
        if (raiseAt >= 0 && p.downloaded && *p.downloaded >= raiseAt) {
            app.http().setReceiveLimit(40 * MB);
            raiseAt = -1;
        }
    };
    auto download = [&] {
        if (auto err = game::downloadFile(env, base + "/big.bin", target, core::CancelToken())) {
            std::fprintf(stderr, "download failed: %s\n", err->text().c_str());
            std::exit(1);
        }
    };

    app.http().setReceiveLimit(0);
    const double open = seconds(download);
    app.http().setReceiveLimit(20 * MB);
    const double capped = seconds(download);
    app.http().setReceiveLimit(10 * MB);
    raiseAt = int64_t(size / 2);
    const double changed = seconds(download);
    app.http().setReceiveLimit(0);
    if (!holdsPattern(target, size)) {
        std::fprintf(stderr, "wrong content\n");
        return 1;
    }
    core::HttpRequest quit;
    quit.url = base + "/quit";
    (void)app.http().send(quit, core::CancelToken());

    const double mib = double(size) / MB;
    const double want = mib / 20, wantChanged = mib / 2 / 10 + mib / 2 / 40;
    std::printf("Bandwidth cap: %.0f MiB from a loopback host\n", mib);
    std::printf("  no cap                 %.3f s  %.1f MB/s\n", open, mib / open);
    std::printf("  cap 20 MB/s            %.3f s  %.1f MB/s  (expected %.1f s; %+.1f %%, target within 10 %%)\n", capped,
                mib / capped, want, (capped / want - 1) * 100);
    std::printf("  cap 10 -> 40 MB/s      %.3f s  (expected %.2f s; %+.1f %%)\n", changed, wantChanged,
                (changed / wantChanged - 1) * 100);
}
