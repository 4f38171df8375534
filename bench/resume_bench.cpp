// A full download of 1 GiB from a loopback host (a process of its own) that
// drops the connection at three random offsets, through the download step
// every transfer uses: with resume on (one call, which asks for the rest after
// each drop) and off (as before: each drop fails the call, and the download
// is asked for again from byte 0 until one call gets through). Counts the
// body bytes received and checks the file.
// Usage: resume_bench [MIB]
#include <cstdlib>
#include <random>

#include "bench/pattern_host.h"
#include "core/testing/counting_http_client.h"
#include "game/download.h"

int main(int argc, char** argv) {
    using namespace bench;
    if (argc == 7 && std::string(argv[1]) == "--serve")
        return servePattern(std::stoull(argv[2]), {std::stoull(argv[3]), std::stoull(argv[4]), std::stoull(argv[5])},
                            argv[6]);
    const uint64_t size = uint64_t(argc > 1 ? std::atoi(argv[1]) : 1024) << 20;
    std::random_device seed;
    std::mt19937_64 gen(seed());
    std::vector<uint64_t> drops(3);
    for (auto& d : drops) d = std::uniform_int_distribution<uint64_t>(1, size - 1)(gen);
    std::sort(drops.begin(), drops.end());

    std::printf("Full download of %llu MiB, connection dropped at %llu, %llu and %llu\n",
                static_cast<unsigned long long>(size >> 20), static_cast<unsigned long long>(drops[0]),
                static_cast<unsigned long long>(drops[1]), static_cast<unsigned long long>(drops[2]));
    for (bool resume : {true, false}) {
        ScratchDir scratch(resume ? "resume-on" : "resume-off");
        fs::path portFile = scratch.path() / "port";
        std::string base = startHost({"--serve", std::to_string(size), std::to_string(drops[0]),
                                      std::to_string(drops[1]), std::to_string(drops[2]), portFile.string()},
                                     portFile, scratch.path());
        launcher::App app(core::makeHttpClient());
        testing_support::CountingHttpClient counting(app.http());
        launcher::AppConfig config;
        config.GameDownloadResume = resume ? "true" : "false";
        app.setConfig(config);
        const fs::path root = scratch.path() / "game";
        game::GameEnv env = gameEnv(app, &root, scratch.path() / "data");
        env.http = &counting;
        env.progress = nullptr;
        const fs::path target = scratch.path() / "data" / "temp" / "game.zip";

        int calls = 0;
        core::Status last;
        double t = seconds([&] {
            do {
                ++calls;
                last = game::downloadFile(env, base + "/big.bin", target, core::CancelToken());
            } while (last && calls < 10);
        });
        core::HttpRequest quit;
        quit.url = base + "/quit";
        (void)app.http().send(quit, core::CancelToken());
        if (last || !holdsPattern(target, size)) {
            std::fprintf(stderr, "download failed or wrong: %s\n", last ? last->text().c_str() : "content differs");
            return 1;
        }
        std::printf("  resume %-3s  %d call(s)  %.3f s  received %llu bytes = %.3f x the file%s\n", resume ? "on" : "off",
                    calls, t, static_cast<unsigned long long>(counting.received()),
                    double(counting.received()) / double(size), resume ? " (target <= 1.05)" : "");
    }
}
