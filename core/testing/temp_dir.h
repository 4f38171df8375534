#pragma once
// Test helpers: a temporary folder of its own, removed at scope end, and
// whole-file I/O.
//
// Every TempDir is new: its name carries a random part and is taken with an
// exclusive create, so tests that run at the same time (two clones, two
// processes, two threads) never share or remove each other's folders.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>

#include "core/path_text.h"

namespace testing_support {

// Makes "<temp>/<prefix><random>" and answers it; the caller removes it.
// For folders that must outlive a scope; TempDir removes its own.
inline std::filesystem::path makeUniqueTempDir(const std::string& prefix = "tavrin-test-") {
    static std::atomic<unsigned> counter{0};
    std::random_device seed;
    std::mt19937_64 rng((uint64_t(seed()) << 32) ^ seed() ^
                        uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) ^ counter++);
    const auto base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::ostringstream name;
        name << prefix << std::hex << rng();
        std::error_code ec;
        // create_directory answers false when the name exists already.
        if (std::filesystem::create_directory(base / name.str(), ec) && !ec) return base / name.str();
    }
    throw std::runtime_error("no new temporary folder under " + base.string());
}

class TempDir {
public:
    explicit TempDir(const std::string& prefix = "tavrin-test-") : path_(makeUniqueTempDir(prefix)) {}
    ~TempDir() {
        std::error_code ec;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    // `rel` is UTF-8 text, as everywhere in the program.
    std::filesystem::path operator/(const std::string& rel) const { return path_ / core::pathFromUtf8(rel); }

private:
    std::filesystem::path path_;
};

inline void writeFile(const std::filesystem::path& p, const std::string& content) {
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << content;
}

inline std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace testing_support
