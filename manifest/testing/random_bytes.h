#pragma once
// Test data for the block and hash tests: reproducible pseudo-random bytes.
#include <cstdint>
#include <random>
#include <string>

namespace game::testing {

// `n` bytes from a generator seeded with `seed`: the same bytes every run.
inline std::string randomBytes(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (auto& c : s) c = static_cast<char>(rng());
    return s;
}

inline const uint8_t* u8(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

}  // namespace game::testing
