#pragma once
// The small-file update set of the benchmarks that fetch many files: file
// `n` is "f/<n>.bin", 4 KiB of bytes that differ between files, listed both
// as ApplyUpdates items and as a curl config fetching the same list.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/json.h"
#include "core/sha256.h"
#include "core/text.h"

namespace bench {

inline constexpr size_t kSmallFileSize = 4096;

inline std::string smallFileContent(int n) {
    std::string s(kSmallFileSize, '\0');
    uint64_t x = uint64_t(n) * 0x9E3779B97F4A7C15ull + 1;
    for (char& c : s) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        c = static_cast<char>(x);
    }
    return s;
}

struct SmallFileSet {
    core::Json items;               // ApplyUpdates' argument
    std::filesystem::path curlConfig;  // `curl -K` list writing into curlDir
    std::filesystem::path curlDir;
};

// Files 0 to `files` - 1 on the host at `base`; the curl files under `scratch`.
inline SmallFileSet smallFileSet(int files, const std::string& base, const std::filesystem::path& scratch) {
    SmallFileSet set{core::Json::array(), scratch / "curl.cfg", scratch / "curl"};
    std::string config;
    for (int i = 0; i < files; ++i) {
        std::string rel = "f/" + std::to_string(i) + ".bin";
        auto digest = core::Sha256::of(smallFileContent(i));
        set.items.push_back(core::Json{{"relPath", rel}, {"hash", core::toHexUpper(digest.data(), digest.size())}});
        config += "url = \"" + base + "/" + rel + "\"\noutput = \"" + (set.curlDir / rel).string() + "\"\n";
    }
    std::ofstream(set.curlConfig) << config;
    return set;
}

}  // namespace bench
