// DownloadInstall's unpacking step (extractArchive: 7-Zip into a staging
// folder beside the archive, then the merge over the game folder) of a 1 GiB
// archive of 5,000 files, against `7zz x` alone unpacking the same archive
// into an empty folder. The archive is stored without compression, so the
// unpacking itself is as quick as it gets and the merge weighs the most.
// The staging folder and the game folder lie on one volume here.
// Usage: extract_bench [FILES [MIB]]
#include <cstdlib>

#include "bench/bench_util.h"
#include "game/extract.h"

int main(int argc, char** argv) {
    using namespace bench;
    const int files = argc > 1 ? std::atoi(argv[1]) : 5000;
    const int64_t mib = argc > 2 ? std::atoll(argv[2]) : 1024;
    auto sevenZip = platform::findProgram("7zz");
    if (!sevenZip) {
        std::fprintf(stderr, "7zz not found\n");
        return 1;
    }

    ScratchDir scratch("extract");
    const fs::path source = scratch.path() / "source", archive = scratch.path() / "game.7z";
    const uint64_t fileSize = uint64_t(mib) * (1 << 20) / uint64_t(files);
    for (int i = 0; i < files; ++i) {
        fs::path file = source / ("data" + std::to_string(i / 100)) / ("file" + std::to_string(i) + ".pak");
        fs::create_directories(file.parent_path());
        writeNoise(file, fileSize, uint64_t(i));
    }
    sh("cd '" + source.string() + "' && '" + sevenZip->string() + "' a -t7z -mx0 '" + archive.string() +
       "' . > /dev/null");
    fs::remove_all(source);

    launcher::App app(core::makeHttpClient());
    SerialisingContext ctx;
    app.setContext(&ctx);
    const fs::path game = scratch.path() / "game", data = scratch.path() / "data", plain = scratch.path() / "plain";
    game::GameEnv env = gameEnv(app, &game, data);
    env.sevenZip = [&] { return *sevenZip; };
    const fs::path staged = env.stagingDir() / "game.7z";

    auto runPlain = [&] {
        sh("'" + sevenZip->string() + "' x '" + archive.string() + "' -o'" + plain.string() + "' -y > /dev/null");
    };
    auto runOurs = [&] {
        if (auto err = game::extractArchive(env, staged, game, core::CancelToken())) {
            std::fprintf(stderr, "extractArchive: %s\n", err->text().c_str());
            std::exit(1);
        }
    };
    // Each run starts from an empty folder; clearing it is not timed. The
    // step deletes its archive, so it gets a fresh link to the same file.
    auto prepare = [&] {
        fs::remove_all(plain);
        fs::remove_all(game);
        fs::create_directories(game);
        fs::create_directories(env.stagingDir());
        fs::remove(staged);
        fs::create_hard_link(archive, staged);
        sh("sync");
    };
    prepare();
    runPlain();  // warm-up: the archive into the page cache
    double tPlain = 1e300, tOurs = 1e300;
    for (int round = 0; round < 3; ++round) {
        prepare();
        tPlain = std::min(tPlain, seconds(runPlain));
        prepare();
        tOurs = std::min(tOurs, seconds(runOurs));
    }
    size_t extracted = 0;
    for (const auto& e : fs::recursive_directory_iterator(game)) extracted += e.is_regular_file() ? 1 : 0;
    if (extracted != size_t(files)) {
        std::fprintf(stderr, "extracted %zu files of %d\n", extracted, files);
        return 1;
    }

    std::printf("Extraction: %d files, %lld MiB, 7z archive stored without compression\n", files,
                static_cast<long long>(mib));
    std::printf("  7zz x into an empty folder          %.3f s\n", tPlain);
    std::printf("  extractArchive (7zz, then merge)    %.3f s\n", tOurs);
    std::printf("  time ratio (ours / 7zz x): %.2f (target <= 1.15)\n", tOurs / tPlain);
}
