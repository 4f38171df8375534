// CreateUpdateManifest over 2,000 files / 1 GiB against sha256sum over the
// same files: the manifest is bound by hashing, so its throughput should come
// close to the system tool's.
#include "bench/bench_util.h"
#include "game/manifest_create.h"

int main() {
    using namespace bench;
    constexpr int kFiles = 2000;
    constexpr uint64_t kTotal = 1ull << 30;
    ScratchDir scratch("manifest");
    fs::path src = scratch.path() / "src";
    for (int i = 0; i < kFiles; ++i) {
        fs::path dir = src / std::string("d").append(std::to_string(i % 20));
        fs::create_directories(dir);
        uint64_t size = kTotal / kFiles + (i < static_cast<int>(kTotal % kFiles) ? 1 : 0);
        writeNoise(dir / std::string("f").append(std::to_string(i)).append(".bin"), size, static_cast<uint64_t>(i));
    }
    fs::path out = scratch.path() / "list.pak";
    std::string sha256sum = "find '" + src.string() + "' -type f -print0 | xargs -0 sha256sum > /dev/null";

    // Warm the page cache, then alternate the two.
    sh(sha256sum);
    double tTool = 1e300, tOurs = 1e300;
    for (int round = 0; round < 3; ++round) {
        tTool = std::min(tTool, seconds([&] { sh(sha256sum); }));
        tOurs = std::min(tOurs, seconds([&] {
                             auto answer = game::createUpdateManifestFrom(scratch.path(), src.string(), out.string());
                             if (answer["files"] != kFiles) std::exit(1);
                         }));
    }
    double mib = double(kTotal) / (1 << 20);
    std::printf("CreateUpdateManifest: %d files, %.0f MiB\n", kFiles, mib);
    std::printf("  sha256sum            %.3f s  %.0f MiB/s\n", tTool, mib / tTool);
    std::printf("  CreateUpdateManifest %.3f s  %.0f MiB/s\n", tOurs, mib / tOurs);
    std::printf("  throughput ratio (ours / sha256sum): %.2f (target >= 0.90)\n", tTool / tOurs);
}
