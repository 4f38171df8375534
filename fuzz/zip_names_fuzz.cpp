// ZIP entry names through the archive reader and the built-in extraction:
// whatever the names (or the raw archive bytes), nothing is written outside
// the destination folder.
#include <fstream>

#include "fuzz/fuzz_support.h"
#include "game/archive_io.h"
#include "game/extract.h"

namespace {

// True when `dir` holds nothing but `keep`.
bool onlyHolds(const std::filesystem::path& dir, const std::filesystem::path& keep) {
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.path() != keep) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::filesystem::path root = fuzz::scratchDir() / "root";
    const std::filesystem::path destination = root / "game";
    const std::filesystem::path archive = fuzz::scratchDir() / "input.zip";
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    std::filesystem::create_directories(destination);

    std::string_view input = fuzz::asText(data + 1, size - 1);
    if (data[0] & 1) {
        // Raw archive bytes.
        std::ofstream out(archive, std::ios::binary | std::ios::trunc);
        out.write(input.data(), static_cast<std::streamsize>(input.size()));
    } else {
        // Entry names, one a line; a name ending in "/" is a folder.
        std::vector<game::ZipItem> items;
        while (!input.empty() && items.size() < 16) {
            std::string name(fuzz::splitAt(input, '\n'));
            if (name.empty()) continue;
            const bool folder = name.back() == '/';
            items.push_back({name, folder ? "" : "x", folder});
        }
        if (items.empty()) return 0;
        if (game::writeZip(archive, items)) return 0;  // a name libarchive will not store
    }

    if (auto reader = game::ArchiveReader::open(archive, game::ArchiveFormat::Zip)) {
        char buffer[4096];
        for (int i = 0; i < 64; ++i) {
            auto entry = (*reader)->next();
            if (!entry || !*entry) break;
            for (int j = 0; j < 64; ++j) {
                auto got = (*reader)->read(buffer, sizeof buffer);
                if (!got || *got == 0) break;
            }
        }
    }
    (void)game::extractZipStd(archive, destination);
    fuzz::check(onlyHolds(root, destination), "an entry was written outside the destination");
    std::filesystem::remove(archive, ec);
    return 0;
}
